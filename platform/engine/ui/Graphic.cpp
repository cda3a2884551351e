/*
 * Keeps a UI element registered with the canvas it sits under, builds its mesh on demand, fades
 * its tint and decides whether a screen point may hit it. Enabling or reparenting looks the canvas
 * up again and marks everything dirty, while disabling and destroying drop the registration. A
 * vertex change only sets a flag and queues the graphic; the mesh is built by the next mesh() call
 * on a dirty graphic or by a direct Rebuild. Fades run beside this: they change the tint, not the
 * vertices, and keep going by queueing the graphic again after each unfinished step.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIRegistry.h"

namespace engine {

// Copies the settings and the current tint only. Registration, mesh, running fade and dirty flag
// start at their defaults, so a copy joins a canvas through its own OnEnable and builds its own
// mesh.
Graphic::Graphic(const Graphic& o)
    : UIBehaviour(o),
      m_color(o.m_color),
      m_raycastTarget(o.m_raycastTarget),
      m_raycastPadding(o.m_raycastPadding),
      m_material(o.m_material),
      m_tint(o.m_tint) {}

Graphic::~Graphic() {
    Unregister();
}

void Graphic::Unregister() {
    // The canvas may already be gone, so its address serves only as a lookup key. Clearing it
    // afterwards makes the repeated calls from OnDisable, OnDestroy and the destructor do nothing.
    if (m_registeredIn) UIRegistry::UnregisterGraphic(m_registeredIn, this);
    m_registeredIn = nullptr;
    m_canvas.Reset();
}

void Graphic::SetColor(Color c) {
    if (c == m_color) return;
    m_color = c;
    SetVerticesDirty();
}

Material* Graphic::defaultGraphicMaterial() {
    // One shared instance, made on first use and never freed; changing it affects each graphic
    // that has no material of its own.
    static Material* m = [] {
        auto* mat = new Material("UI/Default");
        mat->SetName("Default UI Material");
        return mat;
    }();
    return m;
}

Material* Graphic::material() const {
    Material* m = m_material.get();
    return m ? m : defaultGraphicMaterial();
}

void Graphic::SetMaterial(Material* m) {
    m_material = Ref<Material>(m);
    SetMaterialDirty();
}

void Graphic::Awake() {
    ui_detail::EnsureHooks();
    EnsureRectTransform();
}

void Graphic::OnEnable() {
    UpdateCanvasMembership();
    SetAllDirty();
}

void Graphic::OnDisable() {
    Unregister();
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnDestroy() {
    Unregister();
}

void Graphic::OnTransformParentChanged() {
    UpdateCanvasMembership();
    SetAllDirty();
}

void Graphic::UpdateCanvasMembership() {
    Canvas* now = isActiveAndEnabled() ? Canvas::FindCanvasFor(transform()) : nullptr;
    // Both the reference and the registry key must match to keep the registration. An inactive
    // graphic finds no canvas here, so it falls through and ends up unregistered.
    if (now && now == m_canvas.get() && now == m_registeredIn) return;
    Unregister();
    m_canvas = Ref<Canvas>(now);
    m_registeredIn = now;
    if (now) UIRegistry::RegisterGraphic(now, this);
}

Canvas* Graphic::canvas() const {
    return m_canvas.get();
}

int Graphic::depth() const {
    Canvas* c = m_canvas.get();
    if (!c) return -1;
    // Pre-order index of this object below the canvas object.
    int index = 0;
    bool found = false;
    const Transform* target = transform();
    auto walk = [&](auto& self, const Transform* t) -> void {
        if (found) return;
        if (t == target) {
            found = true;
            return;
        }
        // Counts this object before its children, so the canvas object has index 0. Inactive
        // children are skipped with their subtrees: of three childless children with the first one
        // inactive, the third gets index 2.
        ++index;
        for (Transform* k : t->children()) {
            if (!k->gameObject()->activeInHierarchy()) continue;
            self(self, k);
            if (found) return;
        }
    };
    walk(walk, c->transform());
    return found ? index : -1;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    if (!useAlpha) target.a = m_tint.a;
    // Written as a negation so that a NaN duration also takes the instant path. UpdateTween
    // divides by the duration, which must therefore be positive while a fade is active.
    if (!(duration > 0)) {
        m_fade.active = false;
        m_tint = target;
        return;
    }
    // Starts from the tint reached so far, so a fade that interrupts another one continues without
    // a jump.
    m_fade = {m_tint,   target,          ignoreTimeScale ? Time::unscaledTime() : Time::time(),
              duration, ignoreTimeScale, true};
    UIRegistry::QueueGraphicRebuild(this);  // the registry advances fades each frame
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color c = m_tint;
    c.a = alpha;
    CrossFadeColor(c, duration, ignoreTimeScale, true);
}

void Graphic::UpdateTween() {
    if (!m_fade.active) return;
    float now = m_fade.unscaled ? Time::unscaledTime() : Time::time();
    // A fade started at 10 with duration 0.5 is at t = 0.2 when the clock shows 10.1. From 1 on,
    // the target is assigned exactly and the graphic is no longer queued from here.
    float t = (now - m_fade.start) / m_fade.duration;
    if (t >= 1) {
        m_tint = m_fade.to;
        m_fade.active = false;
    } else {
        m_tint = Color::Lerp(m_fade.from, m_fade.to, std::max(t, 0.0f));
        UIRegistry::QueueGraphicRebuild(this);
    }
}

Color Graphic::renderColor() const {
    Color c = m_tint;
    c.a *= CanvasGroup::GetAlpha(transform());
    return c;
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    m_verticesDirty = true;
    UIRegistry::QueueGraphicRebuild(this);
}

void Graphic::SetLayoutDirty() {
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::SetMaterialDirty() {}

void Graphic::OnRectTransformDimensionsChange() {
    SetVerticesDirty();
    // A resize during the UI update can come from the layout pass itself, and marking layout again
    // from there would ask for another pass each time.
    if (!UIRegistry::isPerformingUpdate()) SetLayoutDirty();
}

const UIMesh& Graphic::mesh() {
    if (m_verticesDirty) Rebuild();
    return m_mesh;
}

void Graphic::Rebuild() {
    // Cleared before the mesh is filled, so that a change made while filling marks the graphic
    // again, and a modifier that asks for this same graphic's mesh gets the old one instead of
    // recursing.
    m_verticesDirty = false;
    // One reused helper; a rebuild started from inside another (a modifier asking for some
    // other graphic's mesh) gets its own.
    static thread_local VertexHelper shared;
    static thread_local int depth = 0;
    VertexHelper local;
    VertexHelper& vh = depth == 0 ? shared : local;
    ++depth;
    // Lowers the depth on an exception too; otherwise later rebuilds on this thread would never
    // get the shared helper again.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth};
    vh.Clear();
    if (rectTransform()) OnPopulateMesh(vh);
    if (GameObject* go = gameObject()) {
        const auto& comps = go->components();
        // Indexing with the size read again each round tolerates a modifier that adds components.
        // The enabled state is not checked here, so a disabled modifier must itself leave the mesh
        // alone.
        for (size_t i = 0; i < comps.size(); ++i)
            if (auto* m = dynamic_cast<IMeshModifier*>(comps[i].get())) m->ModifyMesh(vh);
    }
    vh.FillMesh(m_mesh);
    ++m_meshVersion;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetPixelAdjustedRect();
    Color32 c = ToColor32(m_color);
    vh.AddVert(Vector3(r.xMin(), r.yMin(), 0), c, Vector2(0, 0));
    vh.AddVert(Vector3(r.xMin(), r.yMax(), 0), c, Vector2(0, 1));
    vh.AddVert(Vector3(r.xMax(), r.yMax(), 0), c, Vector2(1, 1));
    vh.AddVert(Vector3(r.xMax(), r.yMin(), 0), c, Vector2(1, 0));
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(Vector2 sp, Camera* eventCamera) {
    if (!isActiveAndEnabled()) return false;
    bool ignoreParentGroups = false;
    for (Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        const auto& comps = t->gameObject()->components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            // A canvas with its own sorting ends the climb, but only after the remaining filters
            // on the same object have been asked.
            if (auto* cv = ComponentCast<Canvas>(c); cv && cv->isActiveAndEnabled() && cv->overrideSorting())
                stop = true;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
            if (!filter) continue;
            if (!c->isActiveAndEnabled()) continue;
            if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
                // Once a group has asked to ignore its parents, groups met later are skipped,
                // while other kinds of filter still count. The group that asks is still tested
                // itself.
                if (ignoreParentGroups) continue;
                if (g->ignoreParentGroups()) ignoreParentGroups = true;
                if (!g->IsRaycastLocationValid(sp, eventCamera)) return false;
            } else if (!filter->IsRaycastLocationValid(sp, eventCamera)) {
                return false;
            }
        }
        if (stop) break;
    }
    return true;
}

float Graphic::pixelsPerUnit() const {
    Canvas* c = m_canvas.get();
    return c ? c->scaleFactor() : 1.0f;
}

Rect Graphic::GetPixelAdjustedRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    Canvas* c = m_canvas.get();
    if (!c || !c->pixelPerfect() || c->renderMode() == RenderMode::WorldSpace) return r;
    float s = c->scaleFactor();
    // Rounds edges in pixels and converts back to canvas units: at scale 2, an edge at 10.3
    // becomes 21 pixels, which is 10.5. The size follows from the snapped edges.
    auto snap = [s](float v) { return std::round(v * s) / s; };
    float x0 = snap(r.xMin()), y0 = snap(r.yMin()), x1 = snap(r.xMax()), y1 = snap(r.yMax());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Graphic* BaseMeshEffect::graphic() const {
    return GetComponent<Graphic>();
}

void BaseMeshEffect::OnEnable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}
void BaseMeshEffect::OnDisable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

}  // namespace engine
