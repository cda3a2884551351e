#include <cmath>
#include <fstream>

#include "UITestSupport.h"
#include "text/Utf8.h"

using namespace engine;
using namespace uitest;

namespace {
class TextTest : public UITest {};

TextGenerationSettings Settings(Vector2 extents, HorizontalWrapMode wrap = HorizontalWrapMode::Wrap) {
    TextGenerationSettings s;
    s.fontSize = 20;
    s.generationExtents = extents;
    s.horizontalOverflow = wrap;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.pivot = {0, 1};
    return s;
}

TEST_F(TextTest, GlyphQuadsAreTopLeftTopRightBottomRightBottomLeft) {
    TextGenerator gen;
    ASSERT_TRUE(gen.Populate("Ab c", Settings({500, 100})));
    ASSERT_EQ(gen.vertexCount(), 12);  // three visible glyphs; the space gives none
    EXPECT_EQ(gen.characterCount(), 4);
    for (int q = 0; q < 3; ++q) {
        const UIVertex* v = &gen.verts()[size_t(q) * 4];
        EXPECT_LT(v[0].position.x, v[1].position.x);  // TL left of TR
        EXPECT_EQ(v[0].position.y, v[1].position.y);
        EXPECT_EQ(v[1].position.x, v[2].position.x);  // TR above BR
        EXPECT_GT(v[1].position.y, v[2].position.y);
        EXPECT_EQ(v[2].position.y, v[3].position.y);  // BR right of BL
        EXPECT_EQ(v[3].position.x, v[0].position.x);
        EXPECT_LT(v[0].uv0.x, v[1].uv0.x);  // the atlas is sampled the same way round
        EXPECT_GT(v[0].uv0.y, v[3].uv0.y);
    }
    // Glyphs advance left to right on one baseline, starting at the left edge.
    EXPECT_LT(gen.verts()[0].position.x, gen.verts()[4].position.x);
    EXPECT_NEAR(gen.characters()[0].cursorPos.x, 0, 1);
}

TEST_F(TextTest, WrappingLabelLinesAndPreferredWidth) {
    const std::string words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    std::string text;
    for (auto& w : words) text += (text.empty() ? "" : " ") + w;
    TextGenerator measure;
    TextGenerationSettings s = Settings({160, 0});
    float space = measure.GetPreferredWidth(" ", s);
    EXPECT_GT(space, 0);
    // Preferred width: the whole string on one line, independent of the extents.
    float full = measure.GetPreferredWidth(text, s);
    float sum = 0;
    for (auto& w : words) sum += measure.GetPreferredWidth(w, s);
    EXPECT_NEAR(full, sum + space * 7, 1.0f);
    // Greedy wrapping at spaces: each line as full as 160 pixels allows.
    std::vector<std::string> expected;
    std::string line;
    for (auto& w : words) {
        std::string candidate = line.empty() ? w : line + " " + w;
        if (!line.empty() && measure.GetPreferredWidth(candidate, s) > 160) {
            expected.push_back(line);
            line = w;
        } else {
            line = candidate;
        }
    }
    expected.push_back(line);
    ASSERT_GT(expected.size(), 2u);
    TextGenerator gen;
    gen.Populate(text, s);
    ASSERT_EQ(gen.lineCount(), int(expected.size()));
    size_t start = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gen.lines()[i].startCharIdx, int(start)) << "line " << i;
        start += expected[i].size() + 1;
    }
    // Lines stack downwards by the line height.
    EXPECT_GT(gen.lines()[0].topY, gen.lines()[1].topY);
    EXPECT_NEAR(gen.lines()[0].topY - gen.lines()[1].topY, gen.lines()[0].height, 0.01f);
    // The preferred height grows with the lines.
    EXPECT_NEAR(measure.GetPreferredHeight(text, s), gen.lines()[0].height * float(expected.size()), 0.5f);
    // Overflow keeps one line.
    gen.Populate(text, Settings({160, 0}, HorizontalWrapMode::Overflow));
    EXPECT_EQ(gen.lineCount(), 1);
    // A word longer than the line is cut inside the word; newlines always break.
    gen.Populate("abcdefghijklmnopqrstuvwxyz", Settings({60, 0}));
    EXPECT_GT(gen.lineCount(), 2);
    gen.Populate("one\ntwo\n\nfour", Settings({500, 0}));
    ASSERT_EQ(gen.lineCount(), 4);
    EXPECT_EQ(gen.lines()[3].startCharIdx, 9);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle) {
    TextGenerator gen;
    TextGenerationSettings s = Settings({400, 200});
    s.pivot = {0.5f, 0.5f};
    struct Case {
        TextAnchor anchor;
        float left;  // expected left edge of the line, relative to the rectangle
        bool top, bottom;
    };
    float w = gen.GetPreferredWidth("Hello", s);
    const Case cases[] = {
        {TextAnchor::UpperLeft, -200, true, false},
        {TextAnchor::MiddleCenter, -w / 2, false, false},
        {TextAnchor::LowerRight, 200 - w, false, true},
    };
    for (const Case& c : cases) {
        s.textAnchor = c.anchor;
        gen.Populate("Hello", s);
        Rect r = gen.rectExtents();
        EXPECT_NEAR(r.xMin(), c.left, 1.0f) << int(c.anchor);
        if (c.top) {
            EXPECT_NEAR(r.yMax(), 100, 0.5f);
        } else if (c.bottom) {
            EXPECT_NEAR(r.yMin(), -100, 0.5f);
        } else {
            EXPECT_NEAR(r.center().y, 0, 0.5f);
        }
    }
}

TEST_F(TextTest, RichTextColourTagsAndMalformedTags) {
    TextGenerator gen;
    TextGenerationSettings s = Settings({500, 100});
    s.color = Color::white();
    gen.Populate("a<color=#FF0000>b</color>c", s);
    ASSERT_EQ(gen.vertexCount(), 12);  // tags draw nothing
    EXPECT_EQ(gen.verts()[0].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(gen.verts()[4].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(gen.verts()[8].color, (Color32{255, 255, 255, 255}));
    gen.Populate("<color=red>x</color><color=#00FF0080>y</color>", s);
    ASSERT_EQ(gen.vertexCount(), 8);
    EXPECT_EQ(gen.verts()[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(gen.verts()[4].color, (Color32{0, 255, 0, 128}));
    // Malformed or unmatched tags are shown as text: every character gets its glyph.
    for (std::string bad : {"<color=#GG0000>x</color>", "<color=#FF0000>x", "x</color>",
                            "<colour=red>x</colour>", "<b>x</i>", "<size=0>x</size>", "<color=>x</color>"}) {
        gen.Populate(bad, s);
        int visible = 0;
        std::u32string cps;
        utf8::Decode(bad, cps);
        for (char32_t c : cps) visible += c != ' ';
        // "<b>x</i>": neither tag matches its partner, so all of it is text.
        EXPECT_EQ(gen.vertexCount(), visible * 4) << bad;
    }
    // With rich text off the tags are plain text.
    s.richText = false;
    gen.Populate("<b>x</b>", s);
    EXPECT_EQ(gen.vertexCount(), 8 * 4);
}

TEST_F(TextTest, MissingCharactersDrawAFallbackBoxAndBadInputIsSafe) {
    TextGenerator gen;
    TextGenerationSettings s = Settings({500, 100});
    // U+E000 (private use) is not in the font; invalid UTF-8 becomes U+FFFD; both draw a box.
    ASSERT_FALSE(Font::GetDefault()->HasCharacter(0xE000));
    gen.Populate(
        "a\xee\x80\x80"
        "b\xff",
        s);
    EXPECT_EQ(gen.characterCount(), 4);
    EXPECT_EQ(gen.vertexCount(), 16);
    EXPECT_GT(gen.characters()[1].charWidth, 0);
    // Nothing to lay out: empty text, font sizes of zero or below, zero extents.
    for (int size : {0, -5}) {
        s.fontSize = size;
        EXPECT_FALSE(gen.Populate("abc", s));
        EXPECT_EQ(gen.vertexCount(), 0);
    }
    s.fontSize = 20;
    EXPECT_FALSE(gen.Populate("", s));
    s.scaleFactor = 0;
    EXPECT_FALSE(gen.Populate("abc", s));
    s.scaleFactor = 1;
    s.generationExtents = {0, 0};
    s.verticalOverflow = VerticalWrapMode::Truncate;
    gen.Populate("abc def", s);  // no room: truncated away, no crash
    EXPECT_EQ(gen.vertexCount(), 0);
    s.fontSize = 100000;  // absurd sizes are capped
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_TRUE(gen.Populate("W", s));
}

TEST_F(TextTest, CharactersTheFontLacksAreDrawnFromTheFallbackFace) {
    Font* font = Font::GetDefault();
    ASSERT_FALSE(font->HasCharacter(U'设'));
    ASSERT_NE(font->fallback(), nullptr) << "scripts/setup installs fonts-wqy-microhei";
    TextGenerator gen;
    TextGenerationSettings s = Settings({500, 100});
    ASSERT_TRUE(gen.Populate("设置 a", s));
    ASSERT_EQ(gen.vertexCount(), 12);  // two ideographs and "a", each a quad
    const UIVertex* q = gen.verts().data();
    EXPECT_GT(q[1].position.x - q[0].position.x, s.fontSize * 0.6f);  // a full-width glyph
    EXPECT_GT(q[0].position.y - q[3].position.y, s.fontSize * 0.6f);
    GlyphInfo g = font->GetGlyph(U'设', s.fontSize, FontStyle::Normal);
    EXPECT_FALSE(g.missing);
    // Ink inside the glyph's box, where the hollow box would be empty.
    const FontAtlas* atlas = font->atlas();
    int x0 = int(g.uvTopLeft.x * atlas->width()), x1 = int(g.uvBottomRight.x * atlas->width());
    int y0 = int((1 - g.uvTopLeft.y) * atlas->height()), y1 = int((1 - g.uvBottomRight.y) * atlas->height());
    int inner = 0;
    for (int y = y0 + 3; y < y1 - 3; ++y)
        for (int x = x0 + 3; x < x1 - 3; ++x) inner += atlas->At(x, y) > 128;
    EXPECT_GT(inner, 5);
}

TEST_F(TextTest, WithoutAFallbackFontLackingCharactersAreBoxesAndOneWarning) {
    const auto saved = Font::fallbackFontPaths;
    { std::ofstream((temp.path() / "garbage.ttc").string()) << "not a font"; }
    struct Case {
        std::string file;
        size_t errors;
    };
    for (const Case& c : {Case{"absent.ttc", 0}, Case{"garbage.ttc", 1}}) {
        SCOPED_TRACE(c.file);
        Font::fallbackFontPaths = {(temp.path() / c.file).string()};
        Font* f = Font::CreateFromFile(Font::kDefaultFontPath);
        f->UseSystemFallback();
        log.Clear();
        EXPECT_TRUE(f->GetGlyph(U'设', 20, FontStyle::Normal).missing);
        EXPECT_TRUE(f->GetGlyph(U'置', 20, FontStyle::Normal).missing);
        EXPECT_FALSE(f->GetGlyph(U'a', 20, FontStyle::Normal).missing);
        EXPECT_EQ(log.errors().size(), c.errors);
        int warnings = 0;
        for (const auto& l : log.lines()) warnings += l.type == LogType::Warning;
        EXPECT_EQ(warnings, 1);
    }
    Font::fallbackFontPaths = saved;
}

TEST_F(TextTest, AFontThatCannotBeLoadedDrawsBoxes) {
    log.Clear();
    Font* f = Font::CreateFromFile((temp.path() / "missing.ttf").string());
    EXPECT_FALSE(f->isValid());
    EXPECT_EQ(log.errors().size(), 1u);
    TextGenerator gen;
    TextGenerationSettings s = Settings({500, 100});
    s.font = f;
    ASSERT_TRUE(gen.Populate("ab", s));
    EXPECT_EQ(gen.vertexCount(), 8);
    EXPECT_GT(gen.GetPreferredWidth("ab", s), 0);
    Font* garbage = Font::CreateFromMemory({1, 2, 3, 4}, "garbage.ttf");
    EXPECT_FALSE(garbage->isValid());
    // Files FreeType cannot read as a font: not one, a folder, an empty file.
    std::ofstream(temp.path() / "garbage.ttf", std::ios::binary) << "not a font at all";
    std::ofstream(temp.path() / "empty.ttf", std::ios::binary).flush();
    for (const char* name : {"garbage.ttf", ".", "empty.ttf"}) {
        log.Clear();
        Font* bad = Font::CreateFromFile((temp.path() / name).string());
        EXPECT_FALSE(bad->isValid()) << name;
        EXPECT_EQ(log.errors().size(), 1u) << name;
        s.font = bad;
        ASSERT_TRUE(gen.Populate("ab", s)) << name;
        EXPECT_EQ(gen.vertexCount(), 8) << name;
    }
}

TEST_F(TextTest, LabelMeshUsesCanvasUnitsAndRebuildsOnChange) {
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(2);
    Text* label = MakeGraphic<Text>("Label", canvas->transform(), {200, 50});
    label->SetFontSize(20);
    label->SetText("Hi");
    const UIMesh& m = label->mesh();
    ASSERT_EQ(m.vertices.size(), 8u);
    ASSERT_EQ(m.indices.size(), 12u);
    EXPECT_EQ(std::vector<uint32_t>(m.indices.begin(), m.indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    // Laid out at 40 pixels, drawn in canvas units: the same height as a 20-pixel label at scale 1.
    float h = m.vertices[0].position.y - m.vertices[3].position.y;
    EXPECT_GT(h, 8);
    EXPECT_LT(h, 20);
    EXPECT_EQ(label->mainTexture(), label->font()->atlas());
    uint64_t v = label->meshVersion();
    label->SetText("Hello");
    Frames(1);
    EXPECT_GT(label->meshVersion(), v);
    EXPECT_EQ(label->mesh().vertices.size(), 20u);
    // Preferred sizes are in canvas units.
    TextGenerationSettings s = label->GetGenerationSettings({0, 0});
    EXPECT_NEAR(label->preferredWidth(),
                label->cachedTextGeneratorForLayout().GetPreferredWidth("Hello", s) / 2, 0.01f);
}
}  // namespace
