/*
 * Keeps a label's string and style and turns them into a mesh and into preferred sizes, using one
 * generator for each purpose. A changed setting ends in Changed, which drops both cached layouts
 * and asks for a new mesh and a new layout pass. Both paths take their settings from
 * GetGenerationSettings; the generators answer in pixels, and the results are divided by the scale
 * factor to get canvas units. While enabled, the label also listens for rebuilds of its font's
 * texture.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

// The generators and the listener id are left at their defaults. A copied id would let this label
// remove the listener of the label it was copied from; the copy registers its own in OnEnable.
Text::Text(const Text& o)
    : Graphic(o),
      m_text(o.m_text),
      m_font(o.m_font),
      m_fontSize(o.m_fontSize),
      m_fontStyle(o.m_fontStyle),
      m_lineSpacing(o.m_lineSpacing),
      m_richText(o.m_richText),
      m_alignment(o.m_alignment),
      m_alignByGeometry(o.m_alignByGeometry),
      m_horizontalOverflow(o.m_horizontalOverflow),
      m_verticalOverflow(o.m_verticalOverflow),
      m_bestFit(o.m_bestFit),
      m_bestFitMin(o.m_bestFitMin),
      m_bestFitMax(o.m_bestFitMax) {}

Text::~Text() {
    // Covers a label destroyed while still registered; OnDisable zeroes the id, so a listener is
    // not removed twice.
    if (m_rebuiltListener) Font::textureRebuilt().Remove(m_rebuiltListener);
}

void Text::Changed() {
    // The generators reuse a layout while text and settings compare equal, so a font texture
    // rebuild, which changes neither, would keep stale glyph coordinates without this.
    m_generator.Invalidate();
    m_layoutGenerator.Invalidate();
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetText(std::string value) {
    if (value == m_text) return;
    m_text = std::move(value);
    Changed();
}

Font* Text::font() const {
    Font* f = m_font.get();
    return f ? f : Font::GetDefault();
}
// Does not compare first, so setting the same font again still forces a new layout.
void Text::SetFont(Font* f) {
    m_font = Ref<Font>(f);
    Changed();
}
void Text::SetFontSize(int s) {
    if (s == m_fontSize) return;
    m_fontSize = s;
    Changed();
}
void Text::SetFontStyle(FontStyle s) {
    if (s == m_fontStyle) return;
    m_fontStyle = s;
    Changed();
}
void Text::SetLineSpacing(float v) {
    // NaN and infinity are ignored and the former spacing stays. NaN would also differ from
    // itself, so each assignment would count as a change.
    if (!std::isfinite(v) || v == m_lineSpacing) return;
    m_lineSpacing = v;
    Changed();
}
void Text::SetSupportRichText(bool v) {
    if (v == m_richText) return;
    m_richText = v;
    Changed();
}
void Text::SetAlignment(TextAnchor a) {
    if (a == m_alignment) return;
    m_alignment = a;
    Changed();
}
void Text::SetAlignByGeometry(bool v) {
    if (v == m_alignByGeometry) return;
    m_alignByGeometry = v;
    Changed();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    if (m == m_horizontalOverflow) return;
    m_horizontalOverflow = m;
    Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    if (m == m_verticalOverflow) return;
    m_verticalOverflow = m;
    Changed();
}
void Text::SetResizeTextForBestFit(bool v) {
    if (v == m_bestFit) return;
    m_bestFit = v;
    Changed();
}
// The number is stored as given; TextGenerator::Populate limits both best-fit sizes when it uses
// them.
void Text::SetResizeTextMinSize(int v) {
    m_bestFitMin = v;
    Changed();
}
void Text::SetResizeTextMaxSize(int v) {
    m_bestFitMax = v;
    Changed();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    s.generationExtents = extents;
    s.font = font();
    s.color = color();
    s.fontSize = m_fontSize;
    s.lineSpacing = m_lineSpacing;
    s.richText = m_richText;
    // Extents and font sizes stay in canvas units here; the generator multiplies them by this
    // factor to work in pixels.
    s.scaleFactor = pixelsPerUnit();
    s.fontStyle = m_fontStyle;
    s.textAnchor = m_alignment;
    s.alignByGeometry = m_alignByGeometry;
    s.resizeTextForBestFit = m_bestFit;
    s.resizeTextMinSize = m_bestFitMin;
    s.resizeTextMaxSize = m_bestFitMax;
    s.verticalOverflow = m_verticalOverflow;
    s.horizontalOverflow = m_horizontalOverflow;
    if (RectTransform* rt = rectTransform()) s.pivot = rt->pivot();
    return s;
}

Texture* Text::mainTexture() const {
    return font()->atlas();
}

float Text::preferredWidth() const {
    // The extents can be zero because GetPreferredWidth turns wrapping off, so no line is broken
    // at them.
    TextGenerationSettings s = GetGenerationSettings(Vector2(0, 0));
    // From pixels back to canvas units: 120 pixels at a factor of 2 give 60.
    return m_layoutGenerator.GetPreferredWidth(m_text, s) / s.scaleFactor;
}

float Text::preferredHeight() const {
    Rect r = GetPixelAdjustedRect();
    // The height depends on where lines wrap, so the rectangle's current width is needed, and a
    // layout must settle the width before asking. The zero height cuts nothing, as
    // GetPreferredHeight turns truncation off.
    TextGenerationSettings s = GetGenerationSettings(Vector2(r.width, 0));
    return m_layoutGenerator.GetPreferredHeight(m_text, s) / s.scaleFactor;
}

void Text::OnEnable() {
    Graphic::OnEnable();
    if (!m_rebuiltListener) {
        Ref<Text> self(this);
        // The font is compared when the event arrives, so SetFont needs no new registration, and a
        // label using the default font is covered too.
        m_rebuiltListener = Font::textureRebuilt().Add([self](Font* f) {
            Text* t = self.get();
            if (t && t->font() == f) t->Changed();
        });
    }
}

void Text::OnDisable() {
    Graphic::OnDisable();
    if (m_rebuiltListener) {
        Font::textureRebuilt().Remove(m_rebuiltListener);
        // Zero marks the label as unregistered, which lets the next OnEnable add the listener
        // again.
        m_rebuiltListener = 0;
    }
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetPixelAdjustedRect();
    TextGenerationSettings s = GetGenerationSettings(r.size());
    m_generator.PopulateWithErrors(m_text, s);
    const float unitsPerPixel = 1.0f / s.scaleFactor;
    const auto& verts = m_generator.verts();
    size_t quads = verts.size() / 4;
    // The vertices are appended to whatever the helper already holds, so indices count from here.
    // With 8 vertices present, the second quad starts at 12 and gives triangles 12, 13, 14 and 14,
    // 15, 12.
    int start = vh.currentVertCount();
    auto& out = vh.vertices();
    out.insert(out.end(), verts.begin(), verts.begin() + ptrdiff_t(quads * 4));
    // Scales only the vertices just added; earlier ones are not in pixels of this generator.
    for (size_t i = size_t(start); i < out.size(); ++i) out[i].position *= unitsPerPixel;
    for (size_t q = 0; q < quads; ++q) {
        int b = start + int(q * 4);
        vh.AddTriangle(b, b + 1, b + 2);
        vh.AddTriangle(b + 2, b + 3, b);
    }
}

}  // namespace engine
