/*
 * Decides whether a pointer hits a mask's rectangle and computes the padded clip rectangle;
 * without a rectangle, hits pass and the clip is empty.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/RectTransformUtility.h"

namespace engine {

bool RectMask2D::IsRaycastLocationValid(Vector2 sp, Camera* cam) {
    RectTransform* rt = rectTransform();
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(rt, sp, cam, padding);
}

Rect RectMask2D::clipRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    // Width 100 with padding.x 10 and padding.z 20 leaves 70; padding larger than the rectangle
    // gives 0, never a negative size.
    return Rect(r.x + padding.x, r.y + padding.y, std::max(0.0f, r.width - padding.x - padding.z),
                std::max(0.0f, r.height - padding.y - padding.w));
}

bool Mask::IsRaycastLocationValid(Vector2 sp, Camera* cam) {
    RectTransform* rt = rectTransform();
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(rt, sp, cam);
}

}  // namespace engine
