/*
 * Runs the Arabic label helpers on real Text components and checks the alignment and the string
 * they leave there. A fixture builds labels of a chosen width and overflow mode, and the tests go
 * from swapping the alignment, through shaping in SetText, to line breaking in SetArabicText.
 * Expected strings mostly come from ArabicUtilities::Persian, so these tests check how shaping is
 * applied to a label, not the glyphs it picks.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "text/Utf8.h"
#include "ui/ArabicUtilities.h"

using client::ArabicUtilities;
using engine::TextAnchor;

namespace {
std::string U8(std::u32string_view s) {
    return utf8::Encode(s);
}
// "salam dust man, in yek matn-e farsi ast" (hello my friend, this is a Persian text) x2
const std::u32string kPersian =
    U"\u0633\u0644\u0627\u0645 \u062F\u0648\u0633\u062A \u0645\u0646 \u0627\u06CC\u0646 \u06CC\u06A9 "
    U"\u0645\u062A\u0646 \u0641\u0627\u0631\u0633\u06CC \u0627\u0633\u062A \u0633\u0644\u0627\u0645 "
    U"\u062F\u0648\u0633\u062A \u0645\u0646 \u0627\u06CC\u0646 \u06CC\u06A9 \u0645\u062A\u0646";
}  // namespace

class ArabicLabelTest : public testsupport::EngineTest {
protected:
    engine::Text* Label(float width, engine::HorizontalWrapMode wrap,
                        TextAnchor align = TextAnchor::UpperLeft) {
        auto* go = engine::GameObject::Create("Label");
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->SetSizeDelta({width, 200});
        auto* t = go->AddComponent<engine::Text>();
        t->SetFontSize(20);
        t->SetHorizontalOverflow(wrap);
        t->SetAlignment(align);
        return t;
    }
};

// True turns a left anchor into the right one of the same row, and false does the reverse. Centred
// anchors, and those already on the wanted side, stay as they are.
TEST_F(ArabicLabelTest, FitAlignmentSwapsOnlyTheSides) {
    struct Case {
        TextAnchor from;
        bool rtl;
        TextAnchor to;
    } cases[] = {{TextAnchor::UpperLeft, true, TextAnchor::UpperRight},
                 {TextAnchor::MiddleLeft, true, TextAnchor::MiddleRight},
                 {TextAnchor::LowerLeft, true, TextAnchor::LowerRight},
                 {TextAnchor::MiddleCenter, true, TextAnchor::MiddleCenter},
                 {TextAnchor::UpperRight, true, TextAnchor::UpperRight},
                 {TextAnchor::LowerRight, false, TextAnchor::LowerLeft},
                 {TextAnchor::UpperRight, false, TextAnchor::UpperLeft},
                 {TextAnchor::LowerCenter, false, TextAnchor::LowerCenter}};
    for (const auto& c : cases) {
        // A new label for each case keeps one swap from becoming the next case's starting anchor.
        engine::Text* t = Label(100, engine::HorizontalWrapMode::Wrap, c.from);
        EXPECT_EQ(ArabicUtilities::FitAlignment(t, c.rtl), t);
        EXPECT_EQ(t->alignment(), c.to) << int(c.from) << " " << c.rtl;
    }
    EXPECT_EQ(ArabicUtilities::FitAlignment(nullptr, true), nullptr);
}

TEST_F(ArabicLabelTest, SetTextShapesAndAligns) {
    engine::Text* t = Label(300, engine::HorizontalWrapMode::Wrap);
    ArabicUtilities::SetText(t, U8(kPersian), true, false);
    EXPECT_EQ(t->alignment(), TextAnchor::UpperRight);
    EXPECT_EQ(t->text(), ArabicUtilities::Persian(U8(kPersian)));
    // The label wraps, yet SetText adds no line breaks of its own; SetArabicText does that.
    EXPECT_EQ(t->text().find('\n'), std::string::npos);
    // The label is still UpperRight from the call before, so this shows that left-to-right text
    // moves it back under the same flags.
    ArabicUtilities::SetText(t, "plain", true, false);
    EXPECT_EQ(t->alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(t->text(), "plain");
    ArabicUtilities::SetText(t, "12", false, true);  // forced: Persian digits, visual order
    EXPECT_EQ(t->text(), U8(U"\u06F1\u06F2"));
    EXPECT_EQ(ArabicUtilities::SetText(nullptr, "x", true, true), nullptr);
}

TEST_F(ArabicLabelTest, SetArabicTextWrapsInReadingOrder) {
    // A label that does not wrap: shaped, no line breaks.
    engine::Text* flat = Label(120, engine::HorizontalWrapMode::Overflow);
    ArabicUtilities::SetArabicText(flat, U8(kPersian));
    EXPECT_EQ(flat->text(), ArabicUtilities::Persian(U8(kPersian)));

    // A wrapping label without width is emptied; GetTextAndWrap gives "".
    engine::Text* zero = Label(0, engine::HorizontalWrapMode::Wrap);
    // Old text makes sure the empty result below comes from the call and not from a fresh label.
    zero->SetText("old");
    ArabicUtilities::SetArabicText(zero, U8(kPersian));
    EXPECT_EQ(zero->text(), "");
    EXPECT_EQ(ArabicUtilities::GetArabicText(zero, U8(kPersian)), "");
    EXPECT_EQ(ArabicUtilities::GetArabicText(nullptr, U8(kPersian)), "");
    EXPECT_EQ(ArabicUtilities::GetArabicText(flat, ""), "");

    // A narrow wrapping label: several lines, each within the width unless one word, the
    // logical first word on the first line, and the words of the lines make the whole.
    engine::Text* t = Label(120, engine::HorizontalWrapMode::Wrap);
    std::string wrapped = ArabicUtilities::GetArabicText(t, U8(kPersian) + "\n" + U8(kPersian));
    ArabicUtilities::SetArabicText(t, U8(kPersian) + "\n" + U8(kPersian));
    EXPECT_EQ(t->text(), wrapped);
    std::vector<std::string> lines;
    // The <= keeps a last empty line: "ab\nc" gives "ab" at s = 0 and "c" at s = 3, then s = 5
    // passes the size 4 and ends the loop.
    for (size_t s = 0, e; s <= wrapped.size(); s = e + 1) {
        e = wrapped.find('\n', s);
        if (e == std::string::npos) e = wrapped.size();
        lines.push_back(wrapped.substr(s, e - s));
    }
    // Two paragraphs of at least two lines each; stopping here also keeps lines[0] below valid.
    ASSERT_GE(lines.size(), 4u);
    engine::TextGenerator gen;
    auto settings = t->GetGenerationSettings(t->rectTransform()->rect().size());
    for (auto& l : lines)
        if (l.find(' ') != std::string::npos) {
            EXPECT_LE(gen.GetPreferredWidth(l, settings), 120 * settings.scaleFactor);
        }
    std::string firstWord = ArabicUtilities::Persian(U8(U"\u0633\u0644\u0627\u0645"));
    // Shaped text is in visual order, so the word read first sits at the end of the string.
    EXPECT_EQ(lines[0].substr(lines[0].size() - firstWord.size()), firstWord);
    // Both paragraphs wrapped alike.
    size_t half = lines.size() / 2;
    // An odd count would leave the last line uncompared: with 6 lines, 0 to 2 are matched against
    // 3 to 5.
    ASSERT_EQ(lines.size(), half * 2);
    for (size_t i = 0; i < half; ++i) EXPECT_EQ(lines[i], lines[half + i]);
}
