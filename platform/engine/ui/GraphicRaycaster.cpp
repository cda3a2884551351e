/*
 * Finds which graphics of a canvas lie under the pointer and reports them as hits, front-most
 * first. Enabled ray casters sit in one shared list, which they join in OnEnable and leave in
 * OnDisable or on destruction. Raycast picks the camera, lets RaycastGraphics collect and sort the
 * candidates, then drops those facing away or behind the ray and appends the rest to the caller's
 * results. Screen bounds are cached on each graphic under a key made from the transform,
 * rectangle, screen and camera state, so an unmoved scene is rejected with a few comparisons.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Raycasters.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRegistry.h"

namespace engine {

namespace {
std::vector<BaseRaycaster*>& Raycasters() {
    // Allocated once and never freed, so ray casters destroyed during program exit can still
    // remove themselves from it.
    static auto* v = new std::vector<BaseRaycaster*>();
    return *v;
}

bool HasOwnRaycaster(const Canvas* c) {
    // Only an active ray caster counts. When it is switched off, the canvas falls to the nearest
    // ray-casting canvas above it.
    for (auto& comp : c->gameObject()->components())
        if (auto* r = dynamic_cast<GraphicRaycaster*>(comp.get()); r && r->isActiveAndEnabled()) return true;
    return false;
}

// Sibling-index path from `root` down to `t` (draw order: lexicographic).
void PathFrom(const Transform* root, const Transform* t, std::vector<int>& path) {
    path.clear();
    // A graphic in the third child of the root's first child gets {0, 2}; the root itself gets an
    // empty path.
    for (; t && t != root; t = t->parent()) path.push_back(t->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
}
}  // namespace

BaseRaycaster::~BaseRaycaster() {
    std::erase(Raycasters(), this);
}
const std::vector<BaseRaycaster*>& BaseRaycaster::allRaycasters() {
    return Raycasters();
}
void BaseRaycaster::OnEnable() {
    // The search keeps a ray caster from being listed twice if it is enabled again without having
    // been disabled.
    if (std::find(Raycasters().begin(), Raycasters().end(), this) == Raycasters().end())
        Raycasters().push_back(this);
}
void BaseRaycaster::OnDisable() {
    std::erase(Raycasters(), this);
}

Canvas* GraphicRaycaster::canvas() const {
    return GetComponent<Canvas>();
}

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // For an overlay canvas this is the canvas's own sorting order, whereas renderOrderPriority
    // uses the root canvas's. Other render modes fall back to the base values.
    if (c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay) return c->sortingOrder();
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->rootCanvas()->sortingOrder();
    return BaseRaycaster::renderOrderPriority();
}

namespace {
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
// Identifies the geometry a cached screen bound was computed under.
uint64_t BoundsKey(Camera* cam) {
    uint64_t h = Mix(Transform::changeVersion(), RectTransform::geometryVersion());
    // Width fills the upper 32 bits and height the lower, so swapping the two gives a different
    // value.
    h = Mix(h, uint64_t(Screen::width()) << 32 | uint64_t(Screen::height()));
    if (cam) {
        // The address separates bounds computed for different cameras; the projection key catches
        // changes to the same camera.
        h = Mix(h, reinterpret_cast<uintptr_t>(cam));
        h = Mix(h, ui_detail::CameraProjectionKey(cam));
    }
    return h | 1;  // never 0, the "not computed" key
}

void ComputeBounds(RectTransform* rt, Camera* cam, Rect& out, bool& bounded) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    Vector2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (Vector3& w : c) {
        Vector3 s = ui_detail::WorldToScreenPoint(cam, w);
        // The negated test also catches a NaN depth. The rectangle is left unset here, so callers
        // must look at the bounded flag first.
        if (cam && !(s.z > 0)) {  // behind the camera: no simple bound
            bounded = false;
            return;
        }
        mn = glm::min(mn, Vector2(s));
        mx = glm::max(mx, Vector2(s));
    }
    bounded = std::isfinite(mn.x) && std::isfinite(mn.y) && std::isfinite(mx.x) && std::isfinite(mx.y);
    // One pixel of margin on each side keeps rounding from rejecting a point on the edge: corners
    // from 100 to 200 give 99 to 201. This is only a quick filter, and the exact test follows.
    out = Rect(mn.x - 1, mn.y - 1, mx.x - mn.x + 2, mx.y - mn.y + 2);
}
}  // namespace

void GraphicRaycaster::RaycastGraphics(Canvas* canvas, Camera* cam, Vector2 pos,
                                       std::vector<Graphic*>& results) {
    results.clear();
    if (!canvas) return;
    const uint64_t key = BoundsKey(cam);
    // Tests run from cheap to costly: flags, cached bounds, exact rectangle, far plane, then the
    // filters up the hierarchy. An unbounded graphic skips the quick rejection and goes straight
    // to the exact test.
    auto test = [&](const std::vector<Graphic*>& list) {
        for (Graphic* g : list) {
            if (!g->raycastTarget() || !g->isActiveAndEnabled()) continue;
            RectTransform* rt = g->cachedRectTransform();
            if (!rt) continue;
            Graphic::RaycastBounds& b = g->m_raycastBounds;
            if (b.key != key) {
                ComputeBounds(rt, cam, b.rect, b.bounded);
                b.key = key;
            }
            Vector4 pad = g->raycastPadding();
            bool grows =
                pad.x < 0 || pad.y < 0 || pad.z < 0 || pad.w < 0;  // negative padding reaches outside
            if (b.bounded && !grows &&
                !(pos.x >= b.rect.xMin() && pos.x <= b.rect.xMax() && pos.y >= b.rect.yMin() &&
                  pos.y <= b.rect.yMax()))
                continue;
            if (!RectTransformUtility::RectangleContainsScreenPoint(rt, pos, cam, pad)) continue;
            if (cam) {
                // The far-plane check uses the object's position, not the point under the pointer.
                Vector3 w = g->transform()->position();
                Vector3 s = ui_detail::WorldToScreenPoint(cam, w);
                if (s.z > ui_detail::CameraFarClip(cam)) continue;
            }
            if (g->Raycast(pos, cam)) results.push_back(g);
        }
    };
    test(UIRegistry::GetGraphicsForCanvas(canvas));
    // Nested canvases without a ray caster of their own.
    for (Canvas* sub : Canvas::allCanvases()) {
        // Climbs to the nearest canvas that is either the one being tested or has a ray caster of
        // its own. If a canvas in between has one, the nested graphics belong to that canvas and
        // are left out here, so they are not reported twice.
        if (sub == canvas || HasOwnRaycaster(sub)) continue;
        Canvas* owner = nullptr;
        for (Canvas* up = Canvas::FindCanvasFor(sub->transform()->parent()); up;
             up = Canvas::FindCanvasFor(up->transform()->parent())) {
            if (up == canvas || HasOwnRaycaster(up)) {
                owner = up;
                break;
            }
        }
        if (owner == canvas) test(UIRegistry::GetGraphicsForCanvas(sub));
    }
    if (results.size() < 2) return;
    const Transform* root = canvas->transform();
    std::vector<std::pair<std::vector<int>, Graphic*>> keyed;
    keyed.reserve(results.size());
    for (Graphic* g : results) {
        keyed.emplace_back();
        PathFrom(root, g->transform(), keyed.back().first);
        keyed.back().second = g;
    }
    // Descending order puts later siblings first and children before their parents, because a
    // longer path is greater than its own prefix: {0}, {0, 1} and {2} become {2}, {0, 1}, {0}.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) results[i] = keyed[i].second;
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return;
    Camera* cam = eventCamera();
    Vector2 pos = eventData.position;
    if (cam) {
        Rect px = ui_detail::CameraPixelRect(cam);
        if (pos.x < px.xMin() || pos.y < px.yMin() || pos.x > px.xMax() || pos.y > px.yMax()) return;
    }
    static thread_local std::vector<Graphic*> hits;
    RaycastGraphics(c, cam, pos, hits);
    // Without a camera there is no depth to measure, so such hits keep distance 0, as on an
    // overlay.
    bool overlay = c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay || !cam;
    ui_detail::UIRay ray = ui_detail::ScreenPointToRay(cam, pos);
    int count = int(hits.size());
    for (int i = 0; i < count; ++i) {
        Graphic* g = hits[size_t(i)];
        GameObject* go = g->gameObject();
        Vector3 fwd = g->transform()->forward();
        if (ignoreReversedGraphics) {
            Vector3 dir = cam ? ray.direction : Vector3(0, 0, 1);
            // A graphic seen exactly edge-on gives 0 and is dropped as well.
            if (glm::dot(dir, fwd) <= 0) continue;
        }
        float distance = 0;
        if (!overlay) {
            // Intersects the ray with the graphic's plane: from the origin along +z, a plane
            // facing z at 10 gives distance 10. A zero denominator means the ray runs parallel to
            // the plane, and a negative distance means the plane lies behind the ray's start.
            float denom = glm::dot(fwd, ray.direction);
            if (denom == 0) continue;
            distance = glm::dot(fwd, g->transform()->position() - ray.origin) / denom;
            if (distance < 0) continue;
        }
        RaycastResult r;
        r.m_gameObject = Ref<GameObject>(go);
        r.module = this;
        r.distance = distance;
        r.screenPosition = pos;
        // Counts the hits already in the list, which is not cleared here, so numbering continues
        // across ray casters that share it.
        r.index = float(results.size());
        r.depth = count - i;  // front-most has the highest depth
        r.sortingOrder = c->sortingOrder();
        r.worldPosition = ray.origin + ray.direction * distance;
        r.worldNormal = -fwd;
        results.push_back(r);
    }
}

}  // namespace engine
