// Rendering for the scripts: Camera (with its clear flags), Ray, Light, textures and SkinnedMeshRenderer.
#include "bindings/Bindings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Ray.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

void RegisterEngineRender(lua_State* L) {
    lua::Class<Ray>(L, "Engine", "Ray").Describe();

    lua::Enum(L, "Engine", "CameraClearFlags", kCameraClearFlagsNames);
    // Templates give no aspect: scripts only.
    lua::Class<Camera, Behaviour>(L, "Engine", "Camera")
        .Describe()
        .Property("aspect", &Camera::aspect, &Camera::SetAspect);

    lua::Enum(L, "Engine", "LightType", kLightTypeNames);
    lua::Enum(L, "Engine", "LightShadows", kLightShadowsNames);
    lua::Class<Light, Behaviour>(L, "Engine", "Light")
        .Describe()
        .Field("type", &Light::type);  // "lightType" in templates, where "type" names the component

    lua::Class<Texture, Object>(L, "Engine", "Texture").Describe();
    lua::Class<Texture2D, Texture>(L, "Engine", "Texture2D").Describe();

    lua::Enum(L, "Engine", "ShadowCastingMode", kShadowCastingModeNames);
    lua::Class<SkinnedMeshRenderer, Behaviour>(L, "Engine", "SkinnedMeshRenderer").Describe();
}

}  // namespace client::bindings
