/*
 * Glyphs are rasterised on demand with FreeType and packed into one atlas per font. GetGlyph looks
 * in its caches first; on a miss Render picks this face, the fallback's face or a hollow box, then
 * Pack finds room and AtlasWritten records the texture coordinates. When the atlas is full,
 * ResetAtlas wipes it together with the glyph caches and raises textureRebuilt, so coordinates
 * obtained earlier are stale. Faces keep one selected pixel size, which SelectSize tracks.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/Debug.h"

namespace engine {

namespace {
// Initialised once, on first use. A failure is remembered as null and not retried; Load then
// returns false for every font.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Debug::LogError("Font: FreeType could not be initialised.");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

constexpr int kAtlasSize = 1024;
constexpr int kMaxPixelSize = 512;

// Style takes bits 0 to 7, size bits 8 to 23 and the character the bits above. Sizes are clamped
// to 512 before they get here, so they fit their 16 bits.
uint64_t GlyphKey(char32_t c, int size, FontStyle style) {
    return (uint64_t(c) << 24) | (uint64_t(size & 0xffff) << 8) | uint64_t(int(style) & 0xff);
}
}  // namespace

const char* Font::kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::vector<std::string> Font::fallbackFontPaths = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/arphic/uming.ttc",
};

Font::Font(std::string name)
    : Object(std::move(name)), m_atlas(std::make_unique<FontAtlas>(kAtlasSize, kAtlasSize)) {}

// FreeType reads a memory face from m_data for as long as the face lives. The face is released
// here, before the members are destroyed.
Font::~Font() {
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
}

// Allocated once and never deleted, so it can still be used while other static objects are being
// destroyed.
Event<Font*>& Font::textureRebuilt() {
    static auto* e = new Event<Font*>();
    return *e;
}

Font* Font::GetDefault() {
    static Font* f = [] {
        Font* font = CreateFromFile(kDefaultFontPath);
        font->UseSystemFallback();
        return font;
    }();
    return f;
}

// Returns a font even when loading fails; isValid tells the cases apart. The name is the part
// after the last slash; with no slash, npos + 1 wraps to 0 and the whole path is used.
Font* Font::CreateFromFile(const std::string& path) {
    auto* f = new Font(path.substr(path.find_last_of('/') + 1));
    std::error_code ec;
    // FreeType maps the file and reads the tables it needs; the font stays out of the heap.
    if (!std::filesystem::is_regular_file(path, ec) || !f->Load(path.c_str()))
        Debug::LogError("Font: cannot load '" + path + "'; text is drawn as boxes.");
    return f;
}

Font* Font::CreateFromMemory(std::vector<uint8_t> bytes, std::string name) {
    auto* f = new Font(name);
    f->m_data = std::move(bytes);
    if (!f->Load()) Debug::LogError("Font: cannot load '" + name + "'; text is drawn as boxes.");
    return f;
}

bool Font::Load(const char* path) {
    FT_Library lib = Library();
    if (!lib || (!path && m_data.empty())) return false;
    FT_Face face = nullptr;
    int rc = path ? FT_New_Face(lib, path, 0, &face)
                  : FT_New_Memory_Face(lib, m_data.data(), FT_Long(m_data.size()), 0, &face);
    if (rc != 0) return false;
    m_face = face;
    return true;
}

// FreeType sizes are state of the face, so every size change must go through here or
// m_selectedSize no longer matches. Width 0 means the same as the height.
void Font::SelectSize(int px) {
    if (!m_face || m_selectedSize == px) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(m_face), 0, FT_UInt(px));
    m_selectedSize = px;
}

// Index 0 is FreeType's answer for a character the face lacks. The fallback is not consulted.
bool Font::HasCharacter(char32_t c) const {
    return m_face && FT_Get_Char_Index(static_cast<FT_Face>(m_face), FT_ULong(c)) != 0;
}

// Passing the font itself counts as no fallback. Either way the pending system search is
// cancelled.
void Font::SetFallback(Font* fallback) {
    m_fallback = fallback == this ? nullptr : fallback;
    m_systemFallback = false;
}

void Font::UseSystemFallback() {
    m_fallback = nullptr;
    m_systemFallback = true;
}

Font* Font::fallback() {
    if (!m_systemFallback) return m_fallback;
    // Cleared before the search, so the files are probed and the warning logged once; later calls
    // return the stored result, null included.
    m_systemFallback = false;
    std::error_code ec;
    for (const std::string& path : fallbackFontPaths) {
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        Font* f = CreateFromFile(path);  // logs its own error when unreadable
        if (f->isValid()) {
            m_fallback = f;
            return m_fallback;
        }
    }
    Debug::LogWarning("Font: no fallback font for the characters '" + name() +
                      "' lacks (install fonts-wqy-microhei); they are drawn as boxes.");
    return nullptr;
}

FontMetrics Font::GetMetrics(int px) {
    px = std::clamp(px, 1, kMaxPixelSize);
    auto it = m_metrics.find(px);
    if (it != m_metrics.end()) return it->second;
    FontMetrics m;
    if (m_face) {
        SelectSize(px);
        auto* face = static_cast<FT_Face>(m_face);
        // FreeType gives these in 1/64 pixel, so 832 means 13 pixels. Without a face the values
        // come from the size alone: 20 px gives 16, -4 and 23.
        m.ascender = float(face->size->metrics.ascender) / 64.0f;
        m.descender = float(face->size->metrics.descender) / 64.0f;
        m.lineHeight = float(face->size->metrics.height) / 64.0f;
    } else {
        m.ascender = std::round(px * 0.8f);
        m.descender = -std::round(px * 0.2f);
        m.lineHeight = float(px) * 1.15f;
    }
    m_metrics[px] = m;
    return m;
}

float Font::GetKerning(char32_t l, char32_t r, int px) {
    if (!m_face) return 0;
    auto* face = static_cast<FT_Face>(m_face);
    if (!FT_HAS_KERNING(face)) return 0;
    px = std::clamp(px, 1, kMaxPixelSize);
    // 21 bits for each character and 16 for the size, so distinct pairs cannot collide. Pairs
    // without kerning are cached as 0 too.
    uint64_t key = (uint64_t(l & 0x1fffff) << 37) | (uint64_t(r & 0x1fffff) << 16) | uint64_t(px);
    auto it = m_kerning.find(key);
    if (it != m_kerning.end()) return it->second;
    SelectSize(px);
    FT_Vector k{0, 0};
    float value = 0;
    FT_UInt a = FT_Get_Char_Index(face, FT_ULong(l)), b = FT_Get_Char_Index(face, FT_ULong(r));
    if (a && b && FT_Get_Kerning(face, a, b, FT_KERNING_DEFAULT, &k) == 0) value = float(k.x) / 64.0f;
    if (m_kerning.size() > 200000) m_kerning.clear();  // bounded memory
    m_kerning.emplace(key, value);
    return value;
}

// Characters below 128 use a table per size and style, with the last table tried first; others use
// the hash map.
GlyphInfo Font::GetGlyph(char32_t c, int px, FontStyle style) {
    px = std::clamp(px, 1, kMaxPixelSize);
    if (c < 128) {
        AsciiTable* t = m_lastAscii;
        if (!t || t->px != px || t->style != style) {
            t = nullptr;
            for (auto& a : m_ascii)
                if (a->px == px && a->style == style) t = a.get();
            if (!t) {
                // Drops the table created first, which may be the one m_lastAscii points to; the
                // pointer is replaced below before it is read again.
                if (m_ascii.size() >= 8) m_ascii.erase(m_ascii.begin());
                m_ascii.push_back(std::make_unique<AsciiTable>());
                t = m_ascii.back().get();
                t->px = px;
                t->style = style;
            }
            m_lastAscii = t;
        }
        if (!t->has[c]) {
            // After a reset t is freed and may only be compared, not read. The glyph itself is
            // good, as it was packed after the reset.
            GlyphInfo g = Render(c, px, style);
            // Rendering may have reset the atlas (and the tables with it).
            if (m_lastAscii != t) return g;
            t->glyphs[c] = g;
            t->has[c] = true;
        }
        return t->glyphs[c];
    }
    uint64_t key = GlyphKey(c, px, style);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;
    GlyphInfo g = Render(c, px, style);
    // Inserted after Render, so a reset during rendering cannot wipe this entry.
    m_glyphs.emplace(key, g);
    return g;
}

// The caches and the pen are reset before the event, so a listener that asks for glyphs again gets
// new ones placed in the empty atlas.
void Font::ResetAtlas() {
    std::fill(m_atlas->m_pixels.begin(), m_atlas->m_pixels.end(), uint8_t(0));
    ++m_atlas->m_version;
    m_atlas->MarkAllChanged();
    m_glyphs.clear();
    m_ascii.clear();
    m_lastAscii = nullptr;
    m_penX = 1;
    m_penY = 1;
    m_rowHeight = 0;
    textureRebuilt().Invoke(this);
}

// Fills rows left to right with a one-pixel gap. In a 1024 atlas with the pen at x 1000, a 30-wide
// glyph starts a new row; if the row was 20 high, penY goes from 1 to 22. False means the glyph is
// too big even for an empty atlas.
bool Font::Pack(int w, int h, int& x, int& y) {
    int W = m_atlas->m_width, H = m_atlas->m_height;
    if (w + 2 > W || h + 2 > H) return false;
    if (m_penX + w + 1 > W) {
        m_penX = 1;
        m_penY += m_rowHeight + 1;
        m_rowHeight = 0;
    }
    if (m_penY + h + 1 > H) {
        ResetAtlas();
    }
    x = m_penX;
    y = m_penY;
    m_penX += w + 1;
    m_rowHeight = std::max(m_rowHeight, h);
    return true;
}

// The glyph's bitmap now lies in the atlas at (x, y), w x h pixels.
void Font::AtlasWritten(GlyphInfo& g, int x, int y, int w, int h) {
    // Rows are stored top down while v points up, hence the flip. At (1, 1) and 14 high in a 1024
    // atlas, v runs from 1023/1024 to 1009/1024.
    ++m_atlas->m_version;
    m_atlas->MarkChanged({x, y, w, h});
    float W = float(m_atlas->m_width), H = float(m_atlas->m_height);
    g.uvTopLeft = Vector2(x / W, 1.0f - y / H);
    g.uvBottomRight = Vector2((x + w) / W, 1.0f - (y + h) / H);
    g.hasBitmap = true;
}

GlyphInfo Font::MakeBox(int px) {
    // A hollow box as tall as a capital letter and a little narrower than the em.
    FontMetrics fm = GetMetrics(px);
    GlyphInfo g;
    g.missing = true;
    // At 20 px without a face the ascender is 16, so the box is 14 high and 10 wide with a 1-pixel
    // stroke and an advance of 13.
    int h = std::max(3, int(std::round(fm.ascender * 0.85f)));
    int w = std::max(3, int(std::round(px * 0.5f)));
    int stroke = std::max(1, px / 16);
    g.advance = float(w) + std::max(1.0f, std::round(px * 0.15f));
    g.minX = std::round(px * 0.07f);
    g.maxX = g.minX + float(w);
    g.minY = 0;
    g.maxY = float(h);
    int x, y;
    if (!Pack(w, h, x, y)) return g;
    auto& pix = m_atlas->m_pixels;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            bool edge = i < stroke || j < stroke || i >= w - stroke || j >= h - stroke;
            pix[size_t(y + j) * size_t(m_atlas->m_width) + size_t(x + i)] = edge ? 255 : 0;
        }
    AtlasWritten(g, x, y, w, h);
    return g;
}

GlyphInfo Font::Render(char32_t c, int px, FontStyle style) {
    if (!m_face) return MakeBox(px);
    FT_UInt index = FT_Get_Char_Index(static_cast<FT_Face>(m_face), FT_ULong(c));
    if (index != 0) return RenderFrom(*this, index, px, style);
    Font* fb = fallback();
    if (fb && fb->m_face) {
        FT_UInt other = FT_Get_Char_Index(static_cast<FT_Face>(fb->m_face), FT_ULong(c));
        // The fallback lends only its face; the pixels go into this font's atlas, so text with
        // mixed characters draws from one texture.
        if (other != 0) return RenderFrom(*fb, other, px, style);
    }
    return MakeBox(px);
}

GlyphInfo Font::RenderFrom(Font& font, unsigned index, int px, FontStyle style) {
    auto* face = static_cast<FT_Face>(font.m_face);
    font.SelectSize(px);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return MakeBox(px);
    FT_GlyphSlot slot = face->glyph;
    // Both effects alter the loaded glyph, so they come before rendering, and the advance is read
    // after them.
    if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) FT_GlyphSlot_Embolden(slot);
    if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return MakeBox(px);
    GlyphInfo g;
    g.advance = float(slot->advance.x) / 64.0f;
    const FT_Bitmap& bm = slot->bitmap;
    int w = int(bm.width), h = int(bm.rows);
    g.minX = float(slot->bitmap_left);
    g.maxX = g.minX + float(w);
    g.maxY = float(slot->bitmap_top);
    g.minY = g.maxY - float(h);
    if (w <= 0 || h <= 0) return g;  // blank glyph (space)
    // The slot's bitmap is reused by the next load: copy it before packing may reset the atlas.
    std::vector<uint8_t> copy(size_t(w) * size_t(h));
    // Source rows are pitch bytes apart, which can exceed the width; the copy is packed tightly.
    for (int j = 0; j < h; ++j)
        std::memcpy(&copy[size_t(j) * size_t(w)], bm.buffer + ptrdiff_t(j) * bm.pitch, size_t(w));
    int x, y;
    // With no room the glyph keeps its metrics, so text still advances, but AtlasWritten is
    // skipped and hasBitmap is not set.
    if (!Pack(w, h, x, y)) return g;
    auto& pix = m_atlas->m_pixels;
    for (int j = 0; j < h; ++j)
        std::memcpy(&pix[size_t(y + j) * size_t(m_atlas->m_width) + size_t(x)], &copy[size_t(j) * size_t(w)],
                    size_t(w));
    AtlasWritten(g, x, y, w, h);
    return g;
}

}  // namespace engine
