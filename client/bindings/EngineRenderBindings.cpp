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
    lua::Class<SkinnedMeshRenderer, Behaviour>(L, "Engine", "SkinnedMeshRenderer")
        .Describe()
        // The main texture of shared material i, or nil.
        .Method("GetMainTexture", [](SkinnedMeshRenderer& r, int i) -> Texture2D* {
            auto mats = r.sharedMaterials();
            if (i < 0 || size_t(i) >= mats.size() || !mats[size_t(i)]) return nullptr;
            return dynamic_cast<Texture2D*>(mats[size_t(i)]->mainTexture());
        });
}

}  // namespace client::bindings
