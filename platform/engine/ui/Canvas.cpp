/*
 * Keeps a list of enabled canvases and fits the rectangle, position and scale of root screen-space
 * ones to the screen or camera view. Two frame hooks drive this: the one after input refits the
 * listed canvases, and the one before drawing refits them again, runs the registry's rebuilds and
 * raises willRenderCanvases. Several setters also refit at once. Enabling, disabling or
 * reparenting a canvas makes the graphics below it look up their canvas again.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRegistry.h"

namespace engine {

namespace {
// The vector is allocated once and never freed, so a canvas destroyed during static destruction
// can still erase itself from it.
std::vector<Canvas*>& Canvases() {
    static auto* v = new std::vector<Canvas*>();
    return *v;
}
}  // namespace

// Copies the settings only. m_disabling starts out false, and the copy enters the canvas list
// through its own OnEnable.
Canvas::Canvas(const Canvas& o)
    : UIBehaviour(o),
      m_renderMode(o.m_renderMode),
      m_worldCamera(o.m_worldCamera),
      m_planeDistance(o.m_planeDistance),
      m_scaleFactor(o.m_scaleFactor),
      m_referencePixelsPerUnit(o.m_referencePixelsPerUnit),
      m_sortingOrder(o.m_sortingOrder),
      m_overrideSorting(o.m_overrideSorting),
      m_pixelPerfect(o.m_pixelPerfect) {}

Canvas::~Canvas() {
    std::erase(Canvases(), this);
    UIRegistry::UnregisterCanvas(this);
}

const std::vector<Canvas*>& Canvas::allCanvases() {
    return Canvases();
}

Event<>& Canvas::willRenderCanvases() {
    static auto* e = new Event<>();
    return *e;
}

void Canvas::Awake() {
    ui_detail::EnsureHooks();
    EnsureRectTransform();
}

void Canvas::OnEnable() {
    ui_detail::EnsureHooks();
    Canvases().push_back(this);
    RefreshGraphics();
    UpdateCanvasRect();
}

void Canvas::OnDisable() {
    std::erase(Canvases(), this);
    // FindCanvasFor skips a canvas with this flag set, so the lookup below does not depend on
    // isActiveAndEnabled() having turned false already.
    m_disabling = true;  // graphics below move to the next canvas up (or none)
    RefreshGraphics();
    m_disabling = false;
}

void Canvas::OnTransformParentChanged() {
    if (isActiveAndEnabled()) RefreshGraphics();
}

void Canvas::RefreshGraphics() {
    if (GameObject* go = gameObject())
        for (Graphic* g : go->GetComponentsInChildren<Graphic>(true)) g->UpdateCanvasMembership();
}

void Canvas::SetRenderMode(RenderMode m) {
    m_renderMode = m;
    UpdateCanvasRect();
}

Camera* Canvas::worldCamera() const {
    return ui_detail::AsCamera(m_worldCamera.get());
}
void Canvas::SetWorldCamera(Camera* cam) {
    m_worldCamera = Ref<Object>(ui_detail::AsObject(cam));
    UpdateCanvasRect();
}

void Canvas::SetScaleFactor(float s) {
    if (!(s > 0)) s = 1;  // zero, negative and NaN factors would collapse the canvas
    if (s == m_scaleFactor) return;
    m_scaleFactor = s;
    // On a root screen-space canvas with an enabled CanvasScaler, this refit asks the scaler
    // again, and a positive answer replaces the factor just set.
    UpdateCanvasRect();
    if (GameObject* go = gameObject())
        for (Graphic* g : go->GetComponentsInChildren<Graphic>(true)) g->OnCanvasScaleChanged();
}

// The search includes `t` itself, so callers that want a canvas above this one pass the parent. A
// null `t` gives null.
Canvas* Canvas::FindCanvasFor(const Transform* t) {
    for (; t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (auto* cv = ComponentCast<Canvas>(c.get()); cv && cv->isActiveAndEnabled() && !cv->m_disabling)
                return cv;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return FindCanvasFor(p) == nullptr;
}

// Restarts the search above each canvas found until none is left: for enabled canvases A > B > C,
// C yields A. Without a canvas above, the result is this one.
Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    for (Canvas* up = FindCanvasFor(c->transform()->parent()); up;
         up = FindCanvasFor(up->transform()->parent()))
        c = up;
    return const_cast<Canvas*>(c);
}

// The root's mode and camera decide, so a nested canvas's own settings play no part. Without a
// usable camera, a camera canvas gives null, while a world canvas falls back to the main camera.
Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->m_renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* cam = root->worldCamera();
    if (root->m_renderMode == RenderMode::ScreenSpaceCamera && !ui_detail::IsCameraUsable(cam))
        return nullptr;
    if (root->m_renderMode == RenderMode::WorldSpace && !ui_detail::IsCameraUsable(cam))
        return ui_detail::MainCamera();
    return cam;
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    if (root->m_renderMode == RenderMode::ScreenSpaceCamera) {
        Camera* cam = root->worldCamera();
        if (ui_detail::IsCameraUsable(cam)) return ui_detail::CameraPixelRect(cam);
    }
    return Rect(0, 0, float(Screen::width()), float(Screen::height()));
}

void Canvas::UpdateCanvasRect() {
    if (!isActiveAndEnabled() || m_renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect px = pixelRect();
    if (CanvasScaler* sc = GetComponent<CanvasScaler>(); sc && sc->isActiveAndEnabled()) {
        float f = sc->ComputeScaleFactor(px.size());
        // Written straight to the field, because SetScaleFactor would call back into this method.
        // It must happen before `s` is read below.
        if (f > 0) m_scaleFactor = f;
    }
    float s = m_scaleFactor;
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    // With both anchors on one point the size delta is the full size: 1440 x 2560 pixels at factor
    // 2 give 720 x 1280 canvas units.
    rt->SetSizeDelta(px.size() / s);
    Camera* cam = m_renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;
    Vector3 pos;
    Quaternion rot;
    float perPixel = 1;
    if (cam && ui_detail::IsCameraUsable(cam) &&
        ui_detail::CanvasPlacement(cam, m_planeDistance, pos, rot, perPixel)) {
        // The comparisons here and below skip writes when nothing moved, since the frame hooks run
        // this method twice a frame.
        if (rt->position() != pos || rt->rotation() != rot) rt->SetPositionAndRotation(pos, rot);
        float ws = perPixel * s;
        Vector3 ps = rt->parent() ? rt->parent()->lossyScale() : Vector3(1);
        // Divides out the parent's scale so that the canvas ends up with world scale `ws`: with
        // perPixel 0.01, s 2 and a parent scale of 4, the local scale is 0.02 / 4 = 0.005. An axis
        // where the parent's scale is zero takes `ws` undivided.
        Vector3 ls(ps.x ? ws / ps.x : ws, ps.y ? ws / ps.y : ws, ps.z ? ws / ps.z : ws);
        if (rt->localScale() != ls) rt->SetLocalScale(ls);
    } else {
        // Reached by overlays and by camera canvases that could not be placed. The pivot is the
        // middle, so a 1440 x 2560 screen puts the canvas at (720, 1280, 0).
        Vector3 center(px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0);
        if (rt->position() != center || rt->rotation() != math::Identity())
            rt->SetPositionAndRotation(center, math::Identity());
        if (rt->localScale() != Vector3(s, s, s)) rt->SetLocalScale(Vector3(s, s, s));
    }
}

void Canvas::ForceUpdateCanvases() {
    // Loops over a copy, so canvases that join or leave the list meanwhile do not invalidate the
    // iteration. Refitting comes first so that the rebuilds work with the current sizes.
    for (Canvas* c : std::vector<Canvas*>(Canvases())) c->UpdateCanvasRect();
    UIRegistry::PerformUpdate();
}

namespace ui_detail {
void EnsureHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    // After input sampling: canvases follow the screen before the event system casts rays.
    PlayerLoop::AddHook(LoopPhase::Input, 100, [] {
        for (Canvas* c : std::vector<Canvas*>(Canvases())) c->UpdateCanvasRect();
    });
    // Before drawing: layout, meshes, then the will-render event.
    PlayerLoop::AddHook(LoopPhase::Render, -100, [] {
        Canvas::ForceUpdateCanvases();
        Canvas::willRenderCanvases().Invoke();
    });
    PlayerLoop::onReset().Add([] {
        Canvases().clear();
        UIRegistry::Clear();
    });
}
}  // namespace ui_detail

}  // namespace engine
