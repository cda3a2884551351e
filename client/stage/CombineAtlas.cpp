/*
 * Builds a shared atlas and material for a set of renderers, then moves mesh coordinates into it.
 * PackRendererTextures flattens the renderers' materials into one texture list, packs it and
 * splits the rectangles back per renderer. RemapUV then takes one renderer's rectangles and
 * rewrites the mesh it is given.
 */
#include "stage/CombineAtlas.h"

#include <algorithm>
#include <map>

#include "engine/core/Debug.h"
#include "engine/render/TextureAtlas.h"

namespace client {

using namespace engine;

std::unique_ptr<CombineAtlas> PackRendererTextures(const std::vector<Renderer*>& renderers,
                                                   const std::string& owner, const std::string& what) {
    if (renderers.empty()) return nullptr;
    // The list below points at this local, so it has to live until packing is done.
    Texture2D white(1, 1, "white");
    white.Fill({255, 255, 255, 255});
    std::vector<const Texture2D*> textures;
    std::vector<size_t> counts;  // materials per renderer
    for (Renderer* r : renderers) {
        std::vector<Material*> materials = r->sharedMaterials();
        // A renderer without materials still counts as one entry, which keeps its rectangle list
        // from being empty.
        if (materials.empty()) materials.push_back(nullptr);
        for (Material* m : materials) {
            auto* t = m ? dynamic_cast<Texture2D*>(m->mainTexture()) : nullptr;
            textures.push_back(t ? t : &white);
        }
        counts.push_back(materials.size());
    }
    auto out = std::make_unique<CombineAtlas>();
    std::vector<Rect> packed;
    out->texture = PackTextures(textures, kCombineAtlasPadding, kCombineAtlasSize, packed);
    if (!out->texture) {
        Debug::LogError(what + " on '" + owner + "': the main textures of its " +
                        std::to_string(renderers.size()) + " pieces do not fit one " +
                        std::to_string(kCombineAtlasSize) + " x " + std::to_string(kCombineAtlasSize) +
                        " atlas; nothing is combined");
        return nullptr;
    }
    out->texture->SetName(owner + " atlas");
    size_t next = 0;
    // Cuts the flat list back up in the same order: counts {2, 1} give the first renderer
    // rectangles 0 and 1 and the second rectangle 2.
    for (size_t n : counts) {
        out->rects.emplace_back(packed.begin() + long(next), packed.begin() + long(next + n));
        next += n;
    }
    Material* first = renderers[0]->sharedMaterial();
    // A copy, so that renaming it and changing its textures leaves the piece's own material as it
    // was.
    out->material = first ? std::make_unique<Material>(*first) : std::make_unique<Material>();
    out->material->SetName(owner + " combined");
    // The first piece's other maps (a normal map, ...) follow its own coordinates, not the
    // atlas's: they are left out.
    for (const auto& [name, texture] : first ? first->textures() : std::map<std::string, Ref<Texture>>{})
        if (name != "_MainTex") out->material->SetTexture(name, nullptr);
    out->material->SetMainTexture(out->texture.get());
    return out;
}

// Works in place, so a second call would shrink the coordinates again; pass a mesh that may be
// altered. Coordinates outside 0 to 1 land outside their rectangle.
void RemapUV(Mesh& mesh, const std::vector<Rect>& rects) {
    if (rects.empty()) return;
    std::vector<int> of(mesh.uv.size(), -1);  // the sub-mesh whose rectangle a vertex takes
    for (int s = 0; s < mesh.subMeshCount(); ++s)
        for (int i : mesh.GetTriangles(s))
            if (i >= 0 && size_t(i) < of.size() && of[size_t(i)] < 0) of[size_t(i)] = s;
    for (size_t v = 0; v < mesh.uv.size(); ++v) {
        // The clamps pick a valid rectangle: with two of them, an unclaimed vertex (-1) uses 0 and
        // one of sub-mesh 3 uses 1. With rect.x 0.5 and width 0.25, u 0.4 becomes 0.6.
        const Rect& rect = rects[std::min(size_t(std::max(of[v], 0)), rects.size() - 1)];
        Vector2& uv = mesh.uv[v];
        uv = Vector2(rect.x + uv.x * rect.width, rect.y + uv.y * rect.height);
    }
    mesh.MarkChanged();
}

}  // namespace client
