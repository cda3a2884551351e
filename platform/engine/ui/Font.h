// Fonts on FreeType: glyph metrics and bitmaps rendered on demand into a shared alpha
// atlas (one per font), the texture a renderer samples for text. The default font is
// DejaVu Sans from the system's fonts-dejavu-core package.
//
// A character the font lacks is drawn from its fallback font (the default font's is the
// first of `fallbackFontPaths` on the system, a CJK face from fonts-wqy-microhei), into the
// font's own atlas; one neither has gets a box glyph. Without a fallback font on the system
// the first such character logs one warning line. A font that cannot be loaded logs one error
// line and draws every character as a box.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/UITypes.h"

namespace engine {

// Zeroed memory from calloc, left untouched on construction: the system hands out zero pages
// on first write, so an atlas costs only the rows its glyphs fill.
template <class T>
struct ZeroPageAllocator {
    using value_type = T;
    ZeroPageAllocator() = default;
    template <class U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // already zero
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const ZeroPageAllocator<U>&) const noexcept {
        return true;
    }
};

// 8-bit coverage atlas of rendered glyphs.
class FontAtlas : public Texture {
public:
    using Pixels = std::vector<uint8_t, ZeroPageAllocator<uint8_t>>;
    FontAtlas(int w, int h)
        : Texture("FontAtlas"), m_width(w), m_height(h), m_pixels(size_t(w) * size_t(h)) {}
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    const Pixels& pixels() const { return m_pixels; }
    uint8_t At(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint64_t version() const { return m_version; }

private:
    friend class Font;
    int m_width, m_height;
    Pixels m_pixels;  // row 0 is the top row
    uint64_t m_version = 0;
};

struct GlyphInfo {
    float advance = 0;         // pen advance in pixels
    float minX = 0, maxX = 0;  // bitmap box relative to the pen, pixels
    float minY = 0, maxY = 0;  // relative to the baseline, y up
    Vector2 uvTopLeft{0, 0}, uvBottomRight{0, 0};
    bool hasBitmap = false;
    bool missing = false;  // drawn as the fallback box
};

struct FontMetrics {
    float ascender = 0;    // pixels above the baseline
    float descender = 0;   // pixels below (negative)
    float lineHeight = 0;  // baseline to baseline
};

class Font : public Object {
public:
    ~Font() override;
    Font(const Font&) = delete;

    // The default UI font (loaded once; never null).
    static Font* GetDefault();
    static const char* kDefaultFontPath;
    // Where the default font's fallback is looked for, first found first.
    static std::vector<std::string> fallbackFontPaths;
    // Loads a TrueType/OpenType font; on failure logs an error and returns a font that
    // draws boxes.
    static Font* CreateFromFile(const std::string& path);
    static Font* CreateFromMemory(std::vector<uint8_t> bytes, std::string name);

    bool isValid() const { return m_face != nullptr; }
    bool HasCharacter(char32_t c) const;  // in this font's own face
    // The font drawing the characters this one lacks (not owned; fonts live for the run).
    void SetFallback(Font* fallback);
    // Looks the fallback up in `fallbackFontPaths` at the first character this font lacks.
    void UseSystemFallback();
    Font* fallback();
    FontMetrics GetMetrics(int pixelSize);
    GlyphInfo GetGlyph(char32_t c, int pixelSize, FontStyle style);
    float GetKerning(char32_t left, char32_t right, int pixelSize);

    FontAtlas* atlas() const { return m_atlas.get(); }
    // Raised when the atlas was cleared to make room: built text meshes must be regenerated.
    static Event<Font*>& textureRebuilt();

    void DestroyObjectImmediate() override {}  // fonts live for the whole run

private:
    explicit Font(std::string name);
    bool Load(const char* path = nullptr);  // a file, else m_data
    void SelectSize(int pixelSize);
    bool Pack(int w, int h, int& x, int& y);
    void AtlasWritten(GlyphInfo& g, int x, int y, int w, int h);
    void ResetAtlas();
    GlyphInfo Render(char32_t c, int pixelSize, FontStyle style);
    // The glyph `index` of `face` (this font's or its fallback's) rendered into this atlas.
    GlyphInfo RenderFrom(Font& face, unsigned index, int pixelSize, FontStyle style);
    GlyphInfo MakeBox(int pixelSize);

    std::vector<uint8_t> m_data;
    void* m_face = nullptr;  // FT_Face
    int m_selectedSize = 0;
    Font* m_fallback = nullptr;
    bool m_systemFallback = false;  // look it up at the first missing character
    std::unordered_map<uint64_t, GlyphInfo> m_glyphs;
    // Direct tables of the ASCII glyphs of recently used sizes and styles.
    struct AsciiTable {
        int px = 0;
        FontStyle style = FontStyle::Normal;
        GlyphInfo glyphs[128];
        bool has[128] = {};
    };
    std::vector<std::unique_ptr<AsciiTable>> m_ascii;
    AsciiTable* m_lastAscii = nullptr;
    std::unordered_map<uint64_t, float> m_kerning;
    std::unordered_map<int, FontMetrics> m_metrics;
    std::unique_ptr<FontAtlas> m_atlas;
    int m_penX = 1, m_penY = 1, m_rowHeight = 0;
};

}  // namespace engine
