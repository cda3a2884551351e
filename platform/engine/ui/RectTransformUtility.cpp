/*
 * Turns screen points into points on a rectangle's plane, tests whether they fall inside, and
 * mirrors a rectangle's layout along one axis. The screen queries all end in RayToLocal, which
 * intersects a ray with the plane and expresses the hit in the rectangle's own axes. Nothing is
 * stored between calls, so each result reflects the transform at that moment.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UICamera.h"

namespace engine {

namespace {
// Local (x, y) of the world point where the ray meets the plane z = 0 of the transform.
bool RayToLocal(const Matrix4x4& m, const ui_detail::UIRay& ray, Vector2& local, Vector3* world) {
    Vector3 o(m[3]), x(m[0]), y(m[1]);
    // The normal is left unnormalised: its length appears in both the numerator and the
    // denominator of t and cancels out.
    Vector3 n = glm::cross(x, y);
    float denom = glm::dot(n, ray.direction);
    if (std::fabs(denom) < 1e-12f || !std::isfinite(denom)) return false;
    float t = glm::dot(n, o - ray.origin) / denom;
    if (!std::isfinite(t) || t < 0) return false;  // parallel or behind the ray
    Vector3 p = ray.origin + ray.direction * t;
    Vector3 w = p - o;
    float xx = glm::dot(x, x), xy = glm::dot(x, y), yy = glm::dot(y, y);
    // Solves w = a * x + b * y by the axes' dot products, so scaled or skewed axes work too. With
    // x = (2,0,0), y = (0,3,0) and w = (4,6,0), det is 36 and local is (72/36, 72/36) = (2, 2). A
    // zero-length axis or parallel axes give det 0 and are rejected.
    float det = xx * yy - xy * xy;
    if (std::fabs(det) < 1e-20f) return false;
    float wx = glm::dot(w, x), wy = glm::dot(w, y);
    local = Vector2((wx * yy - wy * xy) / det, (wy * xx - wx * xy) / det);
    if (world) *world = p;
    return std::isfinite(local.x) && std::isfinite(local.y);
}
}  // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 sp, Camera* cam,
                                                              Vector2& localPoint) {
    localPoint = Vector2(0, 0);
    if (!rect) return false;
    Vector2 p;
    if (!RayToLocal(rect->localToWorldMatrix(), ui_detail::ScreenPointToRay(cam, sp), p, nullptr))
        return false;
    localPoint = p;
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 sp, Camera* cam,
                                                              Vector3& worldPoint) {
    worldPoint = Vector3(0);
    if (!rect) return false;
    Vector2 p;
    return RayToLocal(rect->localToWorldMatrix(), ui_detail::ScreenPointToRay(cam, sp), p, &worldPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 sp, Camera* cam,
                                                        Vector4 pad) {
    Vector2 p;
    if (!ScreenPointToLocalPointInRectangle(rect, sp, cam, p)) return false;
    Rect r = rect->rect();
    // Points exactly on the padded border count as inside; negative padding enlarges the area.
    return p.x >= r.xMin() + pad.x && p.x <= r.xMax() - pad.z && p.y >= r.yMin() + pad.y &&
           p.y <= r.yMax() - pad.w;
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* cam, Vector3 w) {
    Vector3 s = ui_detail::WorldToScreenPoint(cam, w);
    return Vector2(s.x, s.y);
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rect) {
    return rect ? rect->rect() : Rect();
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int axis, bool keepPositioning,
                                            bool recursive) {
    if (!rect || axis < 0 || axis > 1) return;
    // Children are flipped with keepPositioning false even when the root keeps its position, so
    // their placement mirrors within it.
    if (recursive)
        for (Transform* c : rect->children())
            if (auto* rc = ComponentCast<RectTransform>(c)) FlipLayoutOnAxis(rc, axis, false, true);
    Vector2 pivot = rect->pivot();
    pivot[axis] = 1.0f - pivot[axis];
    rect->SetPivot(pivot);
    if (keepPositioning) return;
    Vector2 ap = rect->anchoredPosition();
    ap[axis] = -ap[axis];
    rect->SetAnchoredPosition(ap);
    Vector2 mn = rect->anchorMin(), mx = rect->anchorMax();
    float t = mn[axis];
    // Mirrored anchors swap roles to keep min below max: 0.1..0.4 becomes 0.6..0.9.
    mn[axis] = 1 - mx[axis];
    mx[axis] = 1 - t;
    rect->SetAnchorMin(mn);
    rect->SetAnchorMax(mx);
}

}  // namespace engine
