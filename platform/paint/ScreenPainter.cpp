/*
 * Turns pointer 0 into brush strokes on paint surfaces. Update reads the pointer, finds a surface
 * along the camera ray and paints from the previous hit to the new one. The remembered surface and
 * texture coordinate carry a stroke from frame to frame, and a frame without a hit ends it.
 */
#include "paint/ScreenPainter.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/UIQuery.h"
#include "engine/physics/Collider.h"
#include "paint/PaintSurface.h"

namespace paint {

using namespace engine;

namespace {
// Pointer 0 of the application's pointer family: down, and where.
bool PointerDown(Vector2& pos) {
    switch (Application::pointerFamily()) {
        case PointerFamily::Mouse:
            pos = Vector2(Input::mousePosition());
            return Input::GetMouseButton(0);
        case PointerFamily::Touch: {
            Touch t;
            if (!Input::TryGetTouch(0, t)) return false;
            pos = t.position;
            return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        }
        case PointerFamily::None:
            break;
    }
    return false;
}
}  // namespace

PaintSurface* RaycastSurface(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                             PaintSurface* only) {
    // Hits on objects without a matching surface are passed over, so they do not block the paint.
    // `hit` is written only when a surface is returned.
    for (RaycastHit& h : Physics::RaycastAll(ray, maxDistance, layerMask)) {
        Collider* c = h.collider();
        auto* s = c ? c->gameObject()->GetComponent<PaintSurface>() : nullptr;
        if (s && (!only || s == only)) {
            hit = h;
            return s;
        }
    }
    return nullptr;
}

ScreenPainter::~ScreenPainter() = default;

Brush ScreenPainter::brush() const {
    return {size, hardness, color, erase, brushTexture.get()};
}

void ScreenPainter::OnCloned(const CloneMap& map) {
    map.Remap(surface);
    map.Remap(camera);
    // The defaulted copy constructor copies m_last too; without the reset a clone could continue
    // the original's stroke.
    m_last.Reset();
}

void ScreenPainter::Update() {
    Vector2 pos;
    Camera* cam = camera.get() ? camera.get() : Camera::main();
    PaintSurface* hitSurface = nullptr;
    RaycastHit hit;
    if (cam && PointerDown(pos) && !UIQuery::IsPointerOverUI(pos))
        hitSurface = RaycastSurface(cam->ScreenPointToRay(pos), hit, maxDistance, layerMask, surface.get());
    if (!hitSurface) {
        m_last.Reset();
        return;
    }
    Vector2 uv = hit.textureCoord;
    // With hits at u = 0.2 and then 0.5 on one surface, the first frame paints a dab at 0.2 and
    // the second a stroke from 0.2 to 0.5. A different surface starts afresh, because the stored
    // coordinate belongs to the old one.
    hitSurface->PaintStroke(m_last.get() == hitSurface ? m_lastUV : uv, uv, brush());
    m_last = Ref<PaintSurface>(hitSurface);
    m_lastUV = uv;
}

// Object templates.
VORNIX_REGISTER_COMPONENT(ScreenPainter, .Describe<ScreenPainter>());

}  // namespace paint
