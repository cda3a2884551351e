// Rendering for the scripts: Camera (with its clear flags), Ray and Light.
#include "bindings/Bindings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Ray.h"
#include "engine/render/Texture.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

// Binds rays, cameras, lights and textures for scripts. A camera turns a screen or viewport point
// into a Ray value, which scripts can inspect, alter and hand to the physics queries. Main camera
// and main light are reached through static properties on their classes, without needing an
// instance first.
void RegisterEngineRender(lua_State* L) {
    // Origin is written in place, but assigning direction rebuilds the ray from its current
    // origin, so the new direction passes through the same constructor as in a freshly made ray.
    // Binding direction as a plain field would skip that step.
    lua::Class<Ray>(L, "Engine", "Ray")
        .Constructor([](Vector3 origin, Vector3 direction) { return Ray(origin, direction); })
        .Field("origin", &Ray::origin)
        .Property(
            "direction", [](const Ray& r) { return r.direction; },
            [](Ray& r, Vector3 d) { r = Ray(r.origin, d); })
        .Method("GetPoint", &Ray::GetPoint);

    lua::Enum(L, "Engine", "CameraClearFlags", kCameraClearFlagsNames);

    // Aspect is the one instance property listed here with a setter, and ResetAspect goes with it;
    // the pixel sizes can only be read.
    lua::Class<Camera, Behaviour>(L, "Engine", "Camera")
        .StaticProperty("main", &Camera::main)
        .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
        .Describe()
        .Property("aspect", &Camera::aspect, &Camera::SetAspect)
        .Property("pixelRect", &Camera::pixelRect)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
        .Method("ScreenPointToRay", [](Camera& c, Vector3 p) { return c.ScreenPointToRay(p); })
        .Method("ViewportPointToRay", &Camera::ViewportPointToRay);

    lua::Enum(L, "Engine", "LightType", kLightTypeNames);
    // Registered after LightType, whose names scripts use for the type field.
    lua::Class<Light, Behaviour>(L, "Engine", "Light")
        .StaticProperty("main", &Light::main)
        .Describe()
        .Field("type", &Light::type);  // "lightType" in templates, where "type" names the component

    // Textures as scripts see them (a dissolve's transition texture, say): name and size.
    lua::Class<Texture, Object>(L, "Engine", "Texture")
        .Property("width", &Texture::width)
        .Property("height", &Texture::height);
}

}  // namespace client::bindings
