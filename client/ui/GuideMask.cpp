/*
 * Builds the mask on demand and steers it through the hole values in its material and the target
 * in its ray-cast filter. The circle, rectangle and click variants go through ShowGuideMask, which
 * makes the copy if there is none and then runs their setup at once. Update later shrinks a
 * circle, or picks up the flag a rectangle has set, and then runs Tweencallback. CloseGuideMask
 * drops the copy, so the next show makes a new one.
 */
#include "ui/GuideMask.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/UIShaders.h"

namespace client {

using namespace engine;

// EventPenetrate.

EventPenetrate::~EventPenetrate() = default;

bool EventPenetrate::IsRaycastLocationValid(Vector2 sp, Camera* eventCamera) {
    GameObject* tg = target.get();
    // With no target the mask takes the touch wherever it lands.
    if (!tg) return true;
    auto* rect = dynamic_cast<RectTransform*>(tg->transform());
    return !(rect && RectTransformUtility::RectangleContainsScreenPoint(rect, sp, eventCamera));
}

// GuideHole.

GuideHole::~GuideHole() = default;

void GuideHole::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    Transform* parent = transform()->parent();
    // The search starts at the parent; a canvas on this object counts only when it has no parent.
    Canvas* canvas = parent ? parent->gameObject()->GetComponentInParent<Canvas>() : GetComponent<Canvas>();
    // Read right to left: vertex to world, then world to canvas. Without a canvas the identity
    // leaves uv1 at the vertex's local position.
    Matrix4x4 toCanvas = canvas
                             ? canvas->transform()->worldToLocalMatrix() * transform()->localToWorldMatrix()
                             : Matrix4x4(1.0f);
    for (UIVertex& v : vh.vertices()) v.uv1 = Vector2(toCanvas * Vector4(v.position, 1));
}

// GuideMask.

namespace {
Ref<GuideMask>& Current() {
    static Ref<GuideMask> instance;
    return instance;
}
RectTransform* RectOf(GameObject* go) {
    return go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
}
}  // namespace

// Only the setting is copied. The copy holds no mask, so its first show builds one under its own
// transform.
GuideMask::GuideMask(const GuideMask& o) : MonoBehaviour(o), maskAlpha(o.maskAlpha) {}

GuideMask::~GuideMask() = default;

GuideMask* GuideMask::Instance() {
    return Current().get();
}

void GuideMask::Awake() {
    RegisterUIShaders();
    Current() = Ref<GuideMask>(this);
}

void GuideMask::OnDestroy() {
    CloseGuideMask();
}

void GuideMask::ShowGuideMask(const std::function<void()>& cb) {
    ShowTween = false;
    // `_rectTrans` tells whether a mask is up: it is set only once the copy has passed the checks
    // below, and CloseGuideMask clears it.
    if (!_rectTrans.get()) {
        auto* prefab = Resources::Load<Prefab>(kTemplate);
        GameObject* copy = prefab ? prefab->Instantiate(transform(), false) : nullptr;
        auto* image = copy ? copy->GetComponent<Image>() : nullptr;
        auto* filter = copy ? copy->GetComponent<EventPenetrate>() : nullptr;
        if (!image || !filter || !RectOf(copy)) {
            Debug::LogError(std::string("GuideMask: the built-in template '") + kTemplate +
                            "' is missing or lacks its RectTransform, Image or EventPenetrate");
            if (copy) DestroyImmediate(copy);
            return;
        }
        guide = Ref<GameObject>(copy);
        _rectTrans = Ref<RectTransform>(RectOf(copy));
        _rawImage = Ref<Image>(image);
        image->SetColor(Color(1, 1, 1, maskAlpha));
        Material* m = image->material();
        // SetHole writes values meant for the hole shader, so an image with another material, or
        // none, gets the owned one. That one is made once and outlives the copy.
        if (!m || m->shader() != kGuideMaskShader) {
            if (!m_ownMaterial) {
                m_ownMaterial = std::make_unique<Material>(kGuideMaskShader);
                m_ownMaterial->SetColor(Color(0, 0, 0, 0.75f));  // the mask's shade
            }
            m = m_ownMaterial.get();
            image->SetMaterial(m);
        }
        _materia = Ref<Material>(m);
        ev = Ref<EventPenetrate>(filter);
    }
    // Runs before ShowGuideMask returns, which is why the callers' lambdas can capture their
    // arguments by reference.
    if (cb) cb();
}

// Type 0 is a circle: x and y are its centre, z its current radius. Type 1 is a rectangle: (x, y)
// and (z, w) are two opposite corners. Positions are in the canvas's local space.
void GuideMask::SetHole(float maskType, Vector4 origin) {
    if (Material* m = _materia.get()) {
        m->SetFloat("_MaskType", maskType);
        m->SetVector("_Origin", origin);
    }
}

// The circle encloses the target's rectangle, widened by offset. A target without a RectTransform
// changes nothing, not even the stored callback.
void GuideMask::CreateCircleMaskoffset(GameObject* target, float offset, std::function<void()> cb) {
    RectTransform* rect = RectOf(target);
    if (!rect) return;
    Vector2 c = GetTargetCenter(rect);
    CreateCircleMask(Vector3(c, 0), GetTargetRad(rect) + offset, target);
    Tweencallback = std::move(cb);
}

// x and y shift the centre before it is converted to canvas space, so they are not canvas units.
void GuideMask::CreateCircleMaskPos(GameObject* target, float offset, float x, float y,
                                    std::function<void()> cb) {
    RectTransform* rect = RectOf(target);
    if (!rect) return;
    Vector2 c = GetTargetCenter(rect, x, y);
    CreateCircleMask(Vector3(c, 0), GetTargetRad(rect) + offset, target);
    Tweencallback = std::move(cb);
}

void GuideMask::CreateCircleMask(Vector3 pos, float rad, GameObject* target) {
    ShowGuideMask([&] {
        ShowTween = true;
        if (EventPenetrate* e = ev.get()) e->target = Ref<GameObject>(target);
        if (RectTransform* r = _rectTrans.get()) r->SetSizeDelta(Vector2(0, 0));
        CurRadNum = rad;
        // The circle starts 1000 wider than asked and Update shrinks it to CurRadNum: for rad 80,
        // z starts at 1080.
        SetHole(0, Vector4(pos.x, pos.y, rad + 1000, 20));
    });
}

void GuideMask::CreateRectangleMask(GameObject* target, std::function<void()> cb) {
    if (RectTransform* rect = RectOf(target)) {
        Vector3 corners[4];
        rect->GetWorldCorners(corners);
        CreateRectangleMaskRect(Vector3(WorldToCanvasPos(corners[0]), 0),
                                Vector3(WorldToCanvasPos(corners[2]), 0), target);
    } else {
        // Without a RectTransform the rectangle has no size and the filter no target, so the mask
        // takes the touches everywhere.
        CreateRectangleMaskRect(Vector3(0), Vector3(0), nullptr);
    }
    Tweencallback = std::move(cb);
}

void GuideMask::CreateRectangleMaskRect(Vector3 pos1, Vector3 pos2, GameObject* target) {
    ShowGuideMask([&] {
        // Leaves the callback to a later Update, since CreateRectangleMask stores Tweencallback
        // only after this method has returned.
        callback = true;
        if (EventPenetrate* e = ev.get()) e->target = Ref<GameObject>(target);
        if (RectTransform* r = _rectTrans.get()) r->SetSizeDelta(Vector2(0, 0));
        SetHole(1, Vector4(pos1.x, pos1.y, pos2.x, pos2.y));
    });
}

void GuideMask::CreateMaskClick(std::function<void()> Clickcallback, const std::function<void()>& cb,
                                bool black) {
    ShowGuideMask([&] {
        if (!_rectTrans.get()) return;
        if (Image* image = _rawImage.get())
            image->SetColor(black ? Color(0, 0, 0, maskAlpha) : Color(1, 1, 1, 0));
        if (auto* button = guide.get() ? guide->GetComponent<Button>() : nullptr) {
            // The mask may be reused from an earlier call, whose click callback would otherwise
            // fire as well.
            button->onClick().RemoveAllListeners();
            if (Clickcallback) button->onClick().AddListener(std::move(Clickcallback));
        }
        if (cb) cb();
    });
}

void GuideMask::SetTargetNil() {
    // The hole stays drawn, but without a target the filter no longer lets touches through it.
    if (EventPenetrate* e = ev.get()) e->target = {};
}

void GuideMask::CloseGuideMask() {
    if (!_rectTrans.get()) return;
    // Clearing `_rectTrans` makes a second close return early, such as the one from OnDestroy.
    _rawImage = {};
    _rectTrans = {};
    // The material can serve the next copy too, so the old hole is reset here.
    SetHole(1, Vector4(0));
    if (GameObject* g = guide.get()) Destroy(g);
}

void GuideMask::Update() {
    if (ShowTween && _materia.get()) {
        Vector4 origin = _materia->GetVector("_Origin");
        // Each frame closes a share of the remaining gap, which alone would never quite reach the
        // end, so the shrink stops once it is within 25. With CurRadNum 80 and a frame of 0.02 s
        // the share is 0.3: 1080 goes to 780, then 570, until z is at most 105. The clamp keeps a
        // long frame from overshooting.
        if (origin.z > CurRadNum + 25) {
            origin.z = origin.z + (CurRadNum - origin.z) * std::clamp(Time::deltaTime() * 15, 0.0f, 1.0f);
            _materia->SetVector("_Origin", origin);
        } else {
            ShowTween = false;
            if (Tweencallback) {
                // Runs a copy, with ShowTween already cleared, because the callback may open the
                // next mask and so replace Tweencallback and start a new shrink.
                auto run = Tweencallback;
                run();
            }
        }
    } else if (callback) {
        // Cleared before the call, so a callback that opens another rectangle can set it again.
        callback = false;
        if (Tweencallback) {
            auto run = Tweencallback;
            run();
        }
    }
}

Vector2 GuideMask::WorldToCanvasPos(Vector3 world) {
    if (!_canvas.get()) _canvas = Ref<Canvas>(GetComponent<Canvas>());
    Canvas* canvas = _canvas.get();
    RectTransform* rect = canvas ? RectOf(canvas->gameObject()) : nullptr;
    Vector2 local(0, 0);
    if (!rect) return local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(world.x, world.y),
                                                             canvas->GetComponent<Camera>(), local);
    return local;
}

Vector2 GuideMask::GetTargetCenter(RectTransform* rect) {
    return GetTargetCenter(rect, 0, 0);
}

Vector2 GuideMask::GetTargetCenter(RectTransform* rect, float _x, float _y) {
    if (!rect) return Vector2(0, 0);
    Vector3 c[4];
    rect->GetWorldCorners(c);
    // Corner 0 to 3 spans the width and 0 to 1 the height. Corners 0 at (100, 200), 1 at (100,
    // 260) and 3 at (300, 200) give the centre (200, 230), before the shift.
    Vector3 center(c[0].x + (c[3].x - c[0].x) * 0.5f + _x, c[0].y + (c[1].y - c[0].y) * 0.5f + _y, 0);
    return WorldToCanvasPos(center);
}

float GuideMask::GetTargetRad(RectTransform* rect) {
    if (!rect) return 0;
    Vector3 c[4];
    rect->GetWorldCorners(c);
    // Half the diagonal, so the circle passes through the corners: a 30 by 40 rectangle on the
    // canvas gives 25.
    return glm::length(WorldToCanvasPos(c[2]) - WorldToCanvasPos(c[0])) * 0.5f;
}

VORNIX_REGISTER_COMPONENT(GuideMask, .Describe<GuideMask>());
VORNIX_REGISTER_COMPONENT(EventPenetrate, .Describe<EventPenetrate>());
VORNIX_REGISTER_COMPONENT(GuideHole);

}  // namespace client
