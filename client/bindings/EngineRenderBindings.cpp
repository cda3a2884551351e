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
    lua::Class<Ray>(L, "Engine", "Ray")
        .Constructor([](Vector3 origin, Vector3 direction) { return Ray(origin, direction); })
        .Field("origin", &Ray::origin)
        .Property(
            "direction", [](const Ray& r) { return r.direction; },
            [](Ray& r, Vector3 d) { r = Ray(r.origin, d); })
        .Method("GetPoint", &Ray::GetPoint);

    lua::Enum(L, "Engine", "CameraClearFlags", kCameraClearFlagsNames);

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
    lua::Enum(L, "Engine", "LightShadows", kLightShadowsNames);
    lua::Class<Light, Behaviour>(L, "Engine", "Light")
        .StaticProperty("main", &Light::main)
        .Describe()
        .Field("type", &Light::type);  // "lightType" in templates, where "type" names the component

    lua::Class<Texture, Object>(L, "Engine", "Texture")
        .Property("width", &Texture::width)
        .Property("height", &Texture::height);
    lua::Class<Texture2D, Texture>(L, "Engine", "Texture2D")
        .Method("GetPixel", &Texture2D::GetPixel)
        .Method("EncodeToPNG", [](const Texture2D& t) { return t.EncodeToPNG(); });

    lua::Enum(L, "Engine", "ShadowCastingMode", kShadowCastingModeNames);
    lua::Class<SkinnedMeshRenderer, Behaviour>(L, "Engine", "SkinnedMeshRenderer")
        .Property("bones", &SkinnedMeshRenderer::bones, &SkinnedMeshRenderer::SetBones)
        .Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone)
        .Field("sortingOrder", &SkinnedMeshRenderer::sortingOrder)
        .Property("vertexCount",
                  [](SkinnedMeshRenderer& r) { return r.sharedMesh() ? r.sharedMesh()->vertexCount() : 0; })
        .Property("subMeshCount",
                  [](SkinnedMeshRenderer& r) { return r.sharedMesh() ? r.sharedMesh()->subMeshCount() : 0; })
        .Property("materialCount", [](SkinnedMeshRenderer& r) { return int(r.sharedMaterials().size()); })
        // The main texture of shared material i, or nil.
        .Method("GetMainTexture",
                [](SkinnedMeshRenderer& r, int i) -> Texture2D* {
                    auto mats = r.sharedMaterials();
                    if (i < 0 || size_t(i) >= mats.size() || !mats[size_t(i)]) return nullptr;
                    return dynamic_cast<Texture2D*>(mats[size_t(i)]->mainTexture());
                })
        .Method("UpdateSkin", &SkinnedMeshRenderer::UpdateSkin)
        // The world position of vertex i of the last skinning (UpdateSkin); (0, 0, 0) past the end.
        .Method("GetSkinnedVertex", [](SkinnedMeshRenderer& r, int i) {
            const auto& v = r.skinnedMesh().vertices;
            return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : Vector3(0);
        });
}

}  // namespace client::bindings
