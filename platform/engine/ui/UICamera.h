// The UI's use of cameras, in one place: screen-point rays, world-to-screen projection,
// a camera's pixel rectangle and the placement of a canvas in front of its camera.
// A null camera means screen space: a screen point (x, y) is the world point (x, y, 0)
// seen along +z.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Object;

namespace ui_detail {

struct UIRay {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
};

UIRay ScreenPointToRay(Camera* cam, Vector2 screenPoint);
Vector3 WorldToScreenPoint(Camera* cam, Vector3 world);
// The camera's viewport in screen pixels; the whole screen for a null camera.
Rect CameraPixelRect(Camera* cam);
bool IsCameraUsable(Camera* cam);
float CameraFarClip(Camera* cam);
float CameraDepth(Camera* cam);
// World placement of a screen-space-camera canvas `planeDistance` in front of `cam`,
// with `worldPerPixel` world units per screen pixel at that distance.
bool CanvasPlacement(Camera* cam, float planeDistance, Vector3& position, Quaternion& rotation,
                     float& worldPerPixel);
// Changes whenever the camera's projection or viewport changes.
uint64_t CameraProjectionKey(Camera* cam);
Camera* AsCamera(Object* o);
Camera* MainCamera();
Object* AsObject(Camera* c);

}  // namespace ui_detail
}  // namespace engine
