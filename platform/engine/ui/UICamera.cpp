/*
 * Wraps the engine camera in free functions that also take a null camera. The ray, projection and
 * viewport helpers then treat screen pixels as world units, while the remaining queries return
 * false or zero. Each call reads the camera afresh, so no state is kept between calls.
 */
#include "engine/ui/UICamera.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine::ui_detail {

UIRay ScreenPointToRay(Camera* cam, Vector2 sp) {
    // Starting at z = -100, the ray meets the z = 0 plane, where screen-space points lie, at
    // distance 100.
    if (!cam) return {Vector3(sp.x, sp.y, -100.0f), Vector3(0, 0, 1)};
    Ray r = cam->ScreenPointToRay(sp);
    return {r.origin, r.direction};
}

Vector3 WorldToScreenPoint(Camera* cam, Vector3 world) {
    if (!cam) return world;
    return cam->WorldToScreenPoint(world);
}

Rect CameraPixelRect(Camera* cam) {
    if (!cam) return Rect(0, 0, float(Screen::width()), float(Screen::height()));
    return cam->pixelRect();
}

bool IsCameraUsable(Camera* cam) {
    return cam && cam->isActiveAndEnabled();
}

float CameraFarClip(Camera* cam) {
    return cam ? cam->farClipPlane() : 0.0f;
}
float CameraDepth(Camera* cam) {
    return cam ? cam->depth() : 0.0f;
}

bool CanvasPlacement(Camera* cam, float planeDistance, Vector3& position, Quaternion& rotation,
                     float& worldPerPixel) {
    if (!cam) return false;
    Transform* t = cam->transform();
    Rect px = cam->pixelRect();
    // The negated test also rejects NaN; the height is a divisor below.
    if (!(px.height > 0)) return false;
    float d = planeDistance;
    if (!cam->orthographic()) d = std::clamp(d, cam->nearClipPlane(), cam->farClipPlane());
    rotation = t->rotation();
    position = t->position() + t->forward() * d;
    // Height of the view at distance d. With a 60 degree field of view, d = 100 and 1080 pixels: 2
    // * 100 * tan(30°) = 115.47, so about 0.107 world units per pixel.
    float viewHeight = cam->orthographic() ? 2.0f * cam->orthographicSize()
                                           : 2.0f * d * std::tan(cam->fieldOfView() * 0.5f * math::Deg2Rad);
    worldPerPixel = viewHeight / px.height;
    return worldPerPixel > 0 && std::isfinite(worldPerPixel);
}

uint64_t CameraProjectionKey(Camera* cam) {
    if (!cam) return 0;
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return uint64_t(u);
    };
    Rect r = cam->pixelRect();
    uint64_t h = cam->orthographic() ? 1 : 2;
    // Multiplying before each xor makes the key depend on order, so swapped values give different
    // keys.
    for (float f : {cam->orthographicSize(), cam->fieldOfView(), cam->nearClipPlane(), cam->aspect(), r.x,
                    r.y, r.width, r.height})
        h = h * 1099511628211ull ^ bits(f);
    return h;
}

Camera* AsCamera(Object* o) {
    return dynamic_cast<Camera*>(o);
}
Object* AsObject(Camera* c) {
    return c;
}
Camera* MainCamera() {
    return Camera::main();
}

}  // namespace engine::ui_detail
