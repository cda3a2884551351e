#include <gtest/gtest.h>

#include "shaper/ArabicShaper.h"
#include "text/Utf8.h"

using shaper::ArabicShaper;

namespace {
std::u32string Fix(std::u32string_view s, bool tashkeel = false, bool hindu = false) {
    return ArabicShaper::Fix(s, tashkeel, hindu);
}
}  // namespace

TEST(ArabicShaper, ContextualFormsLigatureAndVisualOrder) {
    // seen lam alef meem: initial seen, final lam-alef ligature, isolated meem; reversed.
    EXPECT_EQ(Fix(U"\u0633\u0644\u0627\u0645"), U"\uFEE1\uFEFC\uFEB3");
    // beh beh beh: initial, medial, final.
    EXPECT_EQ(Fix(U"\u0628\u0628\u0628"), U"\uFE90\uFE92\uFE91");
    // Farsi yeh joins like yeh.
    EXPECT_EQ(Fix(U"\u06CC\u06CC"), U"\uFBFD\uFBFE");
    // A zero-width non-joiner breaks the join: two isolated behs around it.
    EXPECT_EQ(Fix(U"\u0628\u200C\u0628"), U"\uFE8F\u200C\uFE8F");
}

TEST(ArabicShaper, DiacriticsAndDigits) {
    // beh with fatha and shadda: diacritics dropped unless asked for.
    EXPECT_EQ(Fix(U"\u0628\u064E\u0651"), U"\uFE8F");
    std::u32string kept = Fix(U"\u0628\u064E", true);
    EXPECT_EQ(kept, U"\uFE8F\u064E");  // the mark follows its base for a left-to-right renderer
    // Digits become Arabic-Indic digits and keep their left-to-right order.
    EXPECT_EQ(Fix(U"\u0639\u062F\u062F 123", false, true), U"\u0661\u0662\u0663 \uFEA9\uFEAA\uFECB");
    EXPECT_EQ(Fix(U"\u0639\u062F\u062F 123", false, false), U"123 \uFEA9\uFEAA\uFECB");
}

TEST(ArabicShaper, MixedTextLinesAndMirroring) {
    // The logical first word ends up last; the Latin word keeps its own order.
    EXPECT_EQ(Fix(U"abc \u0633\u0644\u0627\u0645"), U"\uFEE1\uFEFC\uFEB3 abc");
    EXPECT_EQ(Fix(U"\u0633\u0644\u0627\u0645 abc"), U"abc \uFEE1\uFEFC\uFEB3");
    // Brackets are mirrored in the right-to-left run.
    EXPECT_EQ(Fix(U"(\u0645)"), U"(\uFEE1)");
    // Each line on its own, line order kept, "\r\n" kept.
    EXPECT_EQ(Fix(U"\u0628\u0628\n\u0645\r\n\nab"), U"\uFE90\uFE91\n\uFEE1\r\n\nab");
    EXPECT_EQ(Fix(U""), U"");
    EXPECT_EQ(Fix(U"plain text"), U"plain text");
}

TEST(ArabicShaper, Utf8RoundTripAndMalformedInput) {
    std::string s = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // seen lam alef meem
    EXPECT_EQ(ArabicShaper::Fix(s), utf8::Encode(U"\uFEE1\uFEFC\uFEB3"));
    EXPECT_EQ(utf8::Decode("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    // Truncated, overlong and stray bytes decode to U+FFFD, never crash.
    EXPECT_EQ(utf8::Decode("\xE2\x82"), U"\uFFFD\uFFFD");
    EXPECT_EQ(utf8::Decode("\xC0\x80x\x80"), U"\uFFFD\uFFFDx\uFFFD");
    EXPECT_NO_THROW(ArabicShaper::Fix(std::string("\xFF\xD8\n\xD9", 4)));
}
