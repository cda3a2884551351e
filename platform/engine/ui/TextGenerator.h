// Lays out a string into glyph quads: UTF-8 input, rich-text tags (<color>, <b>, <i>,
// <size>; a tag without its matching closing tag, or a malformed one, is shown as text),
// wrapping at spaces (and inside words longer than a line), nine alignments, line
// spacing and vertical truncation.
//
// Units: the generator works in pixels, at fontSize x scaleFactor, inside
// generationExtents x scaleFactor placed around the pivot; callers divide by the scale
// factor to get canvas units. Each visible glyph gives four vertices: top-left,
// top-right, bottom-right, bottom-left. Whitespace and tags give no vertices.
// Character and line indices count code points of the input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Font;

struct TextGenerationSettings {
    Font* font = nullptr;  // null: the default font
    Color color = Color::white();
    int fontSize = 14;
    float lineSpacing = 1;
    bool richText = true;
    float scaleFactor = 1;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    bool updateBounds = true;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents{0, 0};
    Vector2 pivot{0.5f, 0.5f};
    bool generateOutOfBounds = false;

    bool operator==(const TextGenerationSettings&) const = default;
};

struct UILineInfo {
    int startCharIdx = 0;
    float height = 0;  // line height in pixels
    float topY = 0;    // top of the line
    float leading = 0;
};

struct UICharInfo {
    Vector2 cursorPos{0, 0};  // left edge of the character at the top of its line
    float charWidth = 0;      // advance
};

class TextGenerator {
public:
    TextGenerator() = default;

    // Generates the layout; returns false (with an empty result) when there is nothing to
    // lay out (empty string, font size not above 0, non-finite settings).
    bool Populate(std::string_view text, const TextGenerationSettings& settings);
    bool PopulateWithErrors(std::string_view text, const TextGenerationSettings& settings) {
        return Populate(text, settings);
    }
    void Invalidate() { m_valid = false; }

    // Width and height of the text in pixels (scaled) without wrapping / without truncation.
    float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

    const std::vector<UIVertex>& verts() const { return m_verts; }
    const std::vector<UILineInfo>& lines() const { return m_lines; }
    const std::vector<UICharInfo>& characters() const { return m_chars; }
    int vertexCount() const { return int(m_verts.size()); }
    int lineCount() const { return int(m_lines.size()); }
    int characterCount() const { return int(m_chars.size()); }
    int characterCountVisible() const { return m_visibleChars; }
    // Bounds of the laid-out lines (advances, not ink), in pixels.
    Rect rectExtents() const { return m_extents; }
    int fontSizeUsedForBestFit() const { return m_usedSize; }

private:
    struct Item {
        char32_t cp;
        Color32 color;
        FontStyle style;
        int size;  // pixel size
        bool tag;  // part of a rich-text tag: no glyph, no width
    };
    // Lays the parsed items out at basePixelSize: measures the glyphs, breaks the lines,
    // measures the block (`fits`: nothing truncated, no line wider than the extents) and,
    // when `commit`, emits the vertices, lines, characters and extents.
    bool Layout(const TextGenerationSettings& s, int basePixelSize, bool commit, bool& fits);
    struct LayoutPass;  // the working state of one Layout call
    void MeasureGlyphs(LayoutPass& p) const;
    void BreakLines(LayoutPass& p) const;
    bool MeasureBlock(LayoutPass& p, int basePixelSize) const;
    void Emit(const LayoutPass& p);
    void Parse(std::string_view text, const TextGenerationSettings& s, int basePixelSize);

    std::string m_lastText;
    TextGenerationSettings m_lastSettings;
    bool m_valid = false;
    std::vector<Item> m_items;
    std::vector<UIVertex> m_verts;
    std::vector<UILineInfo> m_lines;
    std::vector<UICharInfo> m_chars;
    Rect m_extents;
    int m_visibleChars = 0;
    int m_usedSize = 0;
};

}  // namespace engine
