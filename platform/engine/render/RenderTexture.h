// Render textures: a texture that cameras draw into (Camera::SetTargetTexture) and that
// materials and raw images show. The pixels live on the render device; ReadPixels copies
// them back (see engine/draw/Graphics.h).
#pragma once

#include "engine/render/Texture.h"

namespace engine {

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24, std::string name = {})
        : Texture(std::move(name)),
          m_width(std::max(width, 1)),
          m_height(std::max(height, 1)),
          m_depth(depth) {
        wrapMode = TextureWrapMode::Clamp;
    }
    RenderTexture(const RenderTexture&) = default;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int depth() const { return m_depth; }
    // Changes the size; the device storage is rebuilt on the next draw.
    void SetSize(int width, int height) {
        m_width = std::max(width, 1), m_height = std::max(height, 1);
        ++m_version;
    }
    uint32_t version() const { return m_version; }

private:
    int m_width, m_height, m_depth;
    uint32_t m_version = 1;
};

}  // namespace engine
