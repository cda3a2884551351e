#include "stage/CombineAtlas.h"

#include "engine/core/Debug.h"
#include "engine/render/TextureAtlas.h"

namespace client {

using namespace engine;

std::unique_ptr<CombineAtlas> PackRendererTextures(const std::vector<Renderer*>& renderers,
                                                   const std::string& owner, const std::string& what) {
    if (renderers.empty()) return nullptr;
    Texture2D white(1, 1, "white");
    white.Fill({255, 255, 255, 255});
    std::vector<const Texture2D*> textures;
    for (Renderer* r : renderers) {
        Material* m = r->sharedMaterial();
        auto* t = m ? dynamic_cast<Texture2D*>(m->mainTexture()) : nullptr;
        textures.push_back(t ? t : &white);
    }
    auto out = std::make_unique<CombineAtlas>();
    out->texture = PackTextures(textures, kCombineAtlasPadding, kCombineAtlasSize, out->rects);
    if (!out->texture) {
        Debug::LogError(what + " on '" + owner + "': the main textures of its " +
                        std::to_string(renderers.size()) + " pieces do not fit one " +
                        std::to_string(kCombineAtlasSize) + " x " + std::to_string(kCombineAtlasSize) +
                        " atlas; nothing is combined");
        return nullptr;
    }
    out->texture->SetName(owner + " atlas");
    Material* first = renderers[0]->sharedMaterial();
    out->material = first ? std::make_unique<Material>(*first) : std::make_unique<Material>();
    out->material->SetName(owner + " combined");
    out->material->SetMainTexture(out->texture.get());
    return out;
}

void RemapUV(Mesh& mesh, const Rect& rect) {
    for (Vector2& uv : mesh.uv) uv = Vector2(rect.x + uv.x * rect.width, rect.y + uv.y * rect.height);
    mesh.MarkChanged();
}

}  // namespace client
