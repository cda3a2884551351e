/*
 * Finds the objects under the pointer by casting rays derived from the main camera, in 3D or in
 * 2D. The 3D methods all come down to RaycastByRay, which writes its result into the shared static
 * raycastHit. The 2D methods take their starting point from PointerWorld2D and keep no state. Only
 * the 2D path turns down a pointer over the UI, so a caller of the 3D casts tests OnUI itself
 * where that matters.
 */
#include "stage/RayCastObject.h"

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "stage/InputUtils.h"

namespace client {

using namespace engine;

namespace {
constexpr float kLength2D = 1000;

bool PointerWorld2D(Vector2& out) {
    if (InputUtils::OnUI()) return false;
    Camera* cam = Camera::main();
    if (!cam) return false;
    Vector3 w = cam->ScreenToWorldPoint(Vector3(InputUtils::PointerPosition(), 0));
    out = Vector2(w.x, w.y);
    return true;
}
}  // namespace

GameObject* RayCastObject::RaycastByRay(const Ray& ray) {
    if (!Physics::Raycast(ray, raycastHit, Physics::Infinity, Physics::DefaultRaycastLayers)) return nullptr;
    Collider* c = raycastHit.collider();
    return c ? c->gameObject() : nullptr;
}

GameObject* RayCastObject::RaycastMouse() {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    return RaycastByRay(cam->ScreenPointToRay(InputUtils::PointerPosition()));
}

bool RayCastObject::RaycastMousePoint(Vector3& point) {
    if (RaycastMouse()) {
        // raycastHit was filled by the RaycastMouse call just above. Any later 3D cast through
        // this class overwrites it, so the point is copied out at once.
        point = raycastHit.point;
        return true;
    }
    point = Vector3(0, 0, 0);
    return false;
}

GameObject* RayCastObject::Recast2DObject(const std::string& layerName) {
    Vector2 origin;
    if (!PointerWorld2D(origin)) return nullptr;
    // The cast takes a bit mask, not a layer number: layer 5 becomes 1 << 5 = 32.
    int mask = LayerMask::ShiftedBit(LayerMask::NameToLayer(layerName));
    // The ray runs down from the pointer, so an object well below it can be hit too, not just one
    // at the pointer itself.
    RaycastHit2D hit = Physics2D::Raycast(origin, Vector2(0, -1), kLength2D, mask);
    return hit ? hit.collider()->gameObject() : nullptr;
}

std::optional<std::vector<GameObject*>> RayCastObject::Recast2DAllObjects(const std::string& layerName) {
    Vector2 origin;
    if (!PointerWorld2D(origin)) return std::nullopt;
    int mask = LayerMask::ShiftedBit(LayerMask::NameToLayer(layerName));
    auto hits = Physics2D::RaycastAll(origin, Vector2(0, -1), kLength2D, mask);
    if (hits.empty()) return std::nullopt;
    std::vector<GameObject*> out;
    out.reserve(hits.size());
    for (const RaycastHit2D& h : hits) out.push_back(h.collider()->gameObject());
    return out;
}

}  // namespace client
