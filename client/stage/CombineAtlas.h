// The atlas step of both mesh combiners: the main textures of the renderers' shared
// materials packed into one 1024 x 1024 texture 10 pixels apart, a material made from the
// first one's shader and properties with the atlas as "_MainTex" (and without the first one's
// other texture maps, which do not follow the atlas's coordinates), and per renderer the
// rectangle of each of its materials in the atlas; and the remapping of a mesh's first
// texture coordinates into them. A renderer with several materials (an avatar's merged
// parts) packs each one, and each sub-mesh is remapped into the rectangle of the material it
// is drawn with (sub-mesh s with material s, the last one past the end).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace client {

struct CombineAtlas {
    std::unique_ptr<engine::Texture2D> texture;
    std::unique_ptr<engine::Material> material;
    std::vector<std::vector<engine::Rect>> rects;  // per renderer, per material (at least one)
};

inline constexpr int kCombineAtlasSize = 1024;
inline constexpr int kCombineAtlasPadding = 10;

// None (after one error line naming `owner`) when the textures do not fit or there is no
// renderer. A renderer without a main texture packs as one white texel.
std::unique_ptr<CombineAtlas> PackRendererTextures(const std::vector<engine::Renderer*>& renderers,
                                                   const std::string& owner, const std::string& what);
// u' = rect.x + u * rect.width, v' = rect.y + v * rect.height, with the rectangle of each
// vertex's sub-mesh (`rects` by material, as above; a vertex of several sub-meshes takes the
// first one's, a vertex of none the first rectangle).
void RemapUV(engine::Mesh& mesh, const std::vector<engine::Rect>& rects);

}  // namespace client
