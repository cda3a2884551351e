// Conversions between screen points and UI rectangles. With a camera the screen point
// is a ray through the camera; without one (screen-space overlay) it is the ray from
// (x, y, -100) along +z, so a canvas's world coordinates are screen pixels.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // The two conversions to a point give it as a second result (bound beside).
    template <class M>
    static void Describe(M& m) {
        m.Static("RectangleContainsScreenPoint", [](RectTransform& rt, Vector2 sp,
                                                    std::optional<Camera*> cam) {
             return RectangleContainsScreenPoint(&rt, sp, cam.value_or(nullptr));
         }).Static("WorldToScreenPoint", [](Camera* cam, Vector3 w) { return WorldToScreenPoint(cam, w); });
    }

    // The point where the screen point's ray meets the rectangle's plane, in the
    // rectangle's local coordinates; false (and (0, 0)) when the ray misses the plane.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector3& worldPoint);
    // True when the screen point falls inside the rectangle (shrunk by padding: left,
    // bottom, right, top).
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* cam = nullptr,
                                             Vector4 padding = Vector4(0));
    // World point to screen pixels (x, y); without a camera the world x, y.
    static Vector2 WorldToScreenPoint(Camera* cam, Vector3 worldPoint);
    static Rect PixelAdjustRect(RectTransform* rect);
    static void FlipLayoutOnAxis(RectTransform* rect, int axis, bool keepPositioning, bool recursive);
};

}  // namespace engine
