#include <gtest/gtest.h>

#include "text/Utf8.h"
#include "ui/ArabicUtilities.h"

using client::ArabicUtilities;

namespace {
std::string U8(std::u32string_view s) {
    return utf8::Encode(s);
}
// Ten units per code point, so widths are easy to count.
float Width(const std::string& s) {
    return 10.0f * float(utf8::Decode(s).size());
}
}  // namespace

TEST(ArabicUtilities, RtlTests) {
    EXPECT_FALSE(ArabicUtilities::HasRtl(""));
    EXPECT_FALSE(ArabicUtilities::HasRtl("abc"));
    EXPECT_TRUE(ArabicUtilities::HasRtl(U8(U"ab\u03E8")));  // 1000 counts for HasRtl
    EXPECT_FALSE(ArabicUtilities::IsRtl(U8(U"\u03E8ab")));  // but not for IsRtl
    EXPECT_TRUE(ArabicUtilities::IsRtl(U8(U"\u03E9ab")));
    EXPECT_TRUE(ArabicUtilities::IsRtl(U8(U"\u0633 x")));
    EXPECT_FALSE(ArabicUtilities::IsRtl(U8(U"x \u0633")));
    EXPECT_FALSE(ArabicUtilities::IsRtl(""));
    EXPECT_TRUE(ArabicUtilities::IsNullOrEmpty(""));
}

TEST(ArabicUtilities, PersianShaping) {
    EXPECT_EQ(ArabicUtilities::GetPersianText("abc"), "abc");
    EXPECT_EQ(ArabicUtilities::GetPersianText(""), "");
    EXPECT_EQ(ArabicUtilities::CleanForPersian(U8(U"a\u064A\u064Ab")), U8(U"a\u06CC\u06CCb"));

    // Arabic yeh, a zero-width non-joiner, Western and Arabic-Indic digits, a diacritic.
    std::u32string in = U"\u0645\u064A\u200C\u0631\u0648\u062F 12 \u0663\u064E";
    std::u32string out = utf8::Decode(ArabicUtilities::Persian(U8(in)));
    for (char32_t c : out) {
        EXPECT_FALSE(c >= 0x0660 && c <= 0x0669) << std::hex << unsigned(c);
        EXPECT_NE(c, char32_t(0x064A));
        EXPECT_NE(c, char32_t(0x200C));
        EXPECT_NE(c, char32_t(0x064E));
    }
    EXPECT_NE(out.find(U"\u06F1\u06F2"), std::u32string::npos);  // 12 in Persian digits, in order
    EXPECT_NE(out.find(U'\u06F3'), std::u32string::npos);
    EXPECT_EQ(ArabicUtilities::GetPersianText(U8(in)), ArabicUtilities::Persian(U8(in)));
    // Farsi yeh in final form after meem: the yeh was replaced before shaping.
    EXPECT_EQ(ArabicUtilities::Persian(U8(U"\u0645\u064A")), U8(U"\uFBFD\uFEE3"));
}

TEST(ArabicUtilities, WrapLineWalksFromTheLastWord) {
    // Words of 2 code points (20) each cost 30 with the space; limit 65 holds two words.
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "aa bb cc dd ee", 65, 1), "dd ee\nbb cc\naa");
    // The scale factor scales the limit.
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "aa bb cc dd ee", 32.5f, 2), "dd ee\nbb cc\naa");
    // Extents not above 20: the limit is 99999 * scale, nothing wraps.
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "aa bb cc dd ee", 10, 1), "aa bb cc dd ee");
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "aa bb cc dd ee", 20, 1), "aa bb cc dd ee");
    // A word wider than the limit stands alone.
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "aa bbbbbbbbbb cc", 65, 1), "cc\nbbbbbbbbbb\naa");
    // Empty words are kept (two spaces stay two spaces).
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "aa  bb", 500, 1), "aa  bb");
    EXPECT_EQ(ArabicUtilities::WrapLine(Width, "", 500, 1), "");
}

TEST(ArabicUtilities, ParagraphsAreWrappedOnTheirOwn) {
    EXPECT_EQ(ArabicUtilities::WrapParagraphs(Width, "aa bb cc\ndd ee", 65, 1), "bb cc\naa\ndd ee");
    // Shaped Persian text: the logical first word (last in visual order) comes on the first line.
    std::string shaped =
        ArabicUtilities::Persian(U8(U"\u0633\u0644\u0627\u0645 \u062F\u0648\u0633\u062A \u0645\u0646"));
    std::string wrapped = ArabicUtilities::WrapParagraphs(Width, shaped, 45, 1);
    std::string firstLine = wrapped.substr(0, wrapped.find('\n'));
    EXPECT_EQ(firstLine, ArabicUtilities::Persian(U8(U"\u0633\u0644\u0627\u0645")));
}
