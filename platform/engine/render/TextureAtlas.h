// Packing textures into one atlas (stb_rect_pack): each texture is copied pixel for pixel
// into an `atlasSize` x `atlasSize` texture, `padding` pixels apart, and its place is given
// as a rectangle in normalised atlas coordinates (x, y, width, height; y up).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

// None when the textures do not all fit (or a size is not positive).
std::unique_ptr<Texture2D> PackTextures(const std::vector<const Texture2D*>& textures, int padding,
                                        int atlasSize, std::vector<Rect>& rects);

}  // namespace engine
