// Text labels: a string laid out by the text generator inside the label's rectangle.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

// Stores a label's string and style and feeds them to text generators. `GetGenerationSettings`
// gathers the style fields for a given rectangle, and the result serves a generator that works in
// scaled pixels. There are two generators: one belongs to the drawn mesh, the other serves size
// measurement, so asking for a preferred size does not overwrite the lines and characters that
// describe what is on screen.
class Font;

class Text : public Graphic, public ILayoutElement {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        // The font, `alignByGeometry` and the best-fit size limits are not bound in this list. The
        // two preferred sizes have a getter only, as they are computed from the text.
        m.Property("text", &Text::text, &Text::SetText)
            .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
            .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
            .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
            .Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText)
            .Property("alignment", &Text::alignment, &Text::SetAlignment)
            .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow)
            .Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow)
            .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit)
            .Property("preferredWidth", [](Text& t) { return t.preferredWidth(); })
            .Property("preferredHeight", [](Text& t) { return t.preferredHeight(); });
    }

    Text() = default;
    Text(const Text& o);
    ~Text() override;

    const std::string& text() const { return m_text; }
    // Taken by value, so a caller can move a long string in without a copy.
    virtual void SetText(std::string value);
    Font* font() const;  // never null: the default font when none is set
    void SetFont(Font* f);
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int s);
    FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(FontStyle s);
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float v);
    bool supportRichText() const { return m_richText; }
    void SetSupportRichText(bool v);
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a);
    bool alignByGeometry() const { return m_alignByGeometry; }
    void SetAlignByGeometry(bool v);
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m);
    bool resizeTextForBestFit() const { return m_bestFit; }
    void SetResizeTextForBestFit(bool v);
    // The size limits matter only while `resizeTextForBestFit` is on; otherwise `fontSize` is
    // used.
    int resizeTextMinSize() const { return m_bestFitMin; }
    int resizeTextMaxSize() const { return m_bestFitMax; }
    void SetResizeTextMinSize(int v);
    void SetResizeTextMaxSize(int v);

    // Settings for laying the text out in a rectangle of `extents` canvas units.
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // The generator of the drawn mesh (its lines and characters describe the current mesh).
    TextGenerator& cachedTextGenerator() { return m_generator; }
    TextGenerator& cachedTextGeneratorForLayout() { return m_layoutGenerator; }
    // Screen pixels per canvas unit.
    float textPixelsPerUnit() const { return pixelsPerUnit(); }

    Texture* mainTexture() const override;

    // ILayoutElement, in canvas units.
    float minWidth() const override { return 0; }
    // The generator measures in pixels while layout wants canvas units, so the scale must be
    // divided out: 200 pixels at 2 pixels per unit is a width of 100.
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

    // Glyphs are laid out at the font size times the scale, so size 14 goes from 14 to 28 pixels
    // when the scale goes from 1 to 2, and the old mesh no longer fits.
    void OnCanvasScaleChanged() override { SetAllDirty(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    void Changed();
    std::string m_text;
    // May be null; `font()` then supplies the default, so read the font through it.
    Ref<Font> m_font;
    // From here to the best-fit limits the defaults equal those of `TextGenerationSettings`;
    // change both together to keep a fresh label and fresh settings alike.
    int m_fontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    float m_lineSpacing = 1;
    bool m_richText = true;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_alignByGeometry = false;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    // With wrapping on as well, a long text breaks at the rectangle's width and is cut off at its
    // height.
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    bool m_bestFit = false;
    int m_bestFitMin = 10, m_bestFitMax = 40;
    TextGenerator m_generator;
    // Mutable because the preferred size getters are const while the generator's measuring methods
    // are not.
    mutable TextGenerator m_layoutGenerator;
    int m_rebuiltListener = 0;
};

}  // namespace engine
