/*
 * Packs textures, unrotated, into one square atlas with stb_rect_pack. It sizes a padded box for
 * each texture, lets the packer place them all, then copies the pixels and reports each place as a
 * fraction of the atlas, in input order. It is all or nothing: on failure the result is null and
 * `rects` is empty.
 */
#include "engine/render/TextureAtlas.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

namespace engine {

std::unique_ptr<Texture2D> PackTextures(const std::vector<const Texture2D*>& textures, int padding,
                                        int atlasSize, std::vector<Rect>& rects) {
    rects.clear();
    if (atlasSize <= 0 || padding < 0) return nullptr;
    std::vector<stbrp_rect> boxes(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        const Texture2D* t = textures[i];
        if (!t || t->width() <= 0 || t->height() <= 0) return nullptr;
        // The id leads from a placed box back to its texture and its entry in `rects`.
        boxes[i].id = int(i);
        // The padding goes right of and above each texture; the last row and column may go
        // without it.
        boxes[i].w = std::min(t->width() + padding, atlasSize);
        boxes[i].h = std::min(t->height() + padding, atlasSize);
        if (t->width() > atlasSize || t->height() > atlasSize) return nullptr;
    }
    stbrp_context ctx;
    // One node per column of the atlas lets stb_rect_pack work with exact widths instead of
    // rounding them up.
    std::vector<stbrp_node> nodes(static_cast<size_t>(atlasSize));
    stbrp_init_target(&ctx, atlasSize, atlasSize, nodes.data(), int(nodes.size()));
    // An empty list skips the packer and yields a fully transparent atlas.
    if (!boxes.empty() && !stbrp_pack_rects(&ctx, boxes.data(), int(boxes.size()))) return nullptr;
    auto atlas = std::make_unique<Texture2D>(atlasSize, atlasSize, "atlas");
    std::vector<Color32> pixels(size_t(atlasSize) * size_t(atlasSize), Color32{0, 0, 0, 0});
    rects.resize(textures.size());
    for (const stbrp_rect& b : boxes) {
        const Texture2D& t = *textures[size_t(b.id)];
        const auto& src = t.GetPixels32();
        for (int y = 0; y < t.height(); ++y)
            std::copy_n(src.begin() + ptrdiff_t(size_t(y) * size_t(t.width())), t.width(),
                        pixels.begin() + ptrdiff_t(size_t(b.y + y) * size_t(atlasSize) + size_t(b.x)));
        float s = float(atlasSize);
        // The padding is left out: a 64 wide texture at x = 128 in a 256 atlas gets x 0.5 and
        // width 0.25.
        rects[size_t(b.id)] =
            Rect(float(b.x) / s, float(b.y) / s, float(t.width()) / s, float(t.height()) / s);
    }
    atlas->SetPixels32(std::move(pixels));
    atlas->Apply();
    return atlas;
}

}  // namespace engine
