// 2D textures: RGBA pixels with 8 bits per channel, row 0 at the bottom (texture
// coordinate (0,0) is the lower-left corner). PNG in and out through libpng.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite;

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, std::string name = {});

    template <class M>
    static void Describe(M& m) {
        m.Method("GetPixel", &Texture2D::GetPixel).Method("EncodeToPNG", [](const Texture2D& t) {
            return t.EncodeToPNG();
        });
    }
    Texture2D(const Texture2D& o);
    ~Texture2D() override;

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    // The largest PNG side LoadImage takes (deployment setting "maxImageSide"; 0: no limit).
    static inline std::atomic<int> maxImageSide{8192};

    // Decodes a PNG into this texture (size and pixels replaced). False, with `error`
    // set, when the data is no PNG, its header names more than maxImageSide pixels a side,
    // or the data is too short for the size it names (both checked before the pixels are
    // allocated); the texture is unchanged then.
    bool LoadImage(const uint8_t* data, size_t size, std::string* error = nullptr);
    bool LoadImage(const std::vector<uint8_t>& png, std::string* error = nullptr) {
        return LoadImage(png.data(), png.size(), error);
    }
    static std::unique_ptr<Texture2D> FromPNG(const std::vector<uint8_t>& png, std::string* error = nullptr);
    // The same checks of the header, but the pixels are decoded when first read (a draw, a
    // pixel query, an encode): a texture nothing looks at costs its PNG bytes only. Data
    // that fails then logs one error line and leaves the pixels transparent black.
    static std::unique_ptr<Texture2D> FromPNGOnDemand(std::vector<uint8_t>&& png,
                                                      std::string* error = nullptr);
    // Whether the pixels are still to be decoded.
    bool pixelsPending() const { return m_png != nullptr; }
    // PNG bytes; `fast` trades size for speed (screenshots).
    std::vector<uint8_t> EncodeToPNG(bool fast = false) const;

    Color32 GetPixel32(int x, int y) const;  // clamped to the edges
    Color GetPixel(int x, int y) const;
    void SetPixel32(int x, int y, Color32 c);
    void SetPixel(int x, int y, Color c);
    // Bilinear sample at texture coordinates (u, v) in [0, 1], clamped.
    Color GetPixelBilinear(float u, float v) const;
    const std::vector<Color32>& GetPixels32() const {
        if (m_png) DecodePending();
        return m_pixels;
    }
    void SetPixels32(std::vector<Color32> pixels);  // size must be width * height
    void Fill(Color32 c);
    void Resize(int width, int height);  // pixels cleared to transparent black

    // Marks the pixels as changed (renderers re-upload when the version moves).
    void Apply() {
        ++m_version;
        MarkAllChanged();
    }
    // The same when only the rectangle (x, y, w, h) changed: the renderer uploads just that.
    void ApplyRegion(int x, int y, int w, int h) {
        ++m_version;
        MarkChanged({x, y, w, h});
    }
    uint32_t version() const { return m_version; }

    // A sprite covering the whole texture (pivot in the centre, 100 pixels per unit),
    // made on first use and owned by the texture.
    Sprite* defaultSprite();

private:
    void DecodePending() const;
    // Forgets the PNG still to decode (its pixels are being replaced).
    void DropPending() { m_png.reset(); }

    int m_width = 0, m_height = 0;
    mutable std::vector<Color32> m_pixels;
    mutable std::shared_ptr<const std::vector<uint8_t>> m_png;  // undecoded PNG (shared by copies)
    uint32_t m_version = 1;
    std::unique_ptr<Sprite> m_defaultSprite;
};

}  // namespace engine
