/*
 * Checks UTF-8 decoding, validation and encoding on fixed byte strings. Each table row feeds the
 * same bytes to decoding and validation, so the two are held to one verdict on what is malformed.
 * The other tests step through a string by index and encode values that are not code points.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/Utf8.h"

namespace {

struct Case {
    std::string bytes;
    std::u32string decoded;
    bool valid;
};

TEST(Utf8, DecodeAndValidateAgree) {
    const Case cases[] = {
        {"", U"", true},
        {"abc", U"abc", true},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600", true},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
        {"\xE2\x82", U"\uFFFD\uFFFD", false},                      // truncated
        {"\xC0\x80x\x80", U"\uFFFD\uFFFDx\uFFFD", false},          // overlong NUL, stray continuation
        {"\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD", false},            // overlong three-byte form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},            // surrogate U+D800
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // above U+10FFFF
        {"\xFF"
         "a",
         U"\uFFFD"
         "a",
         false},
        {"\xC3"
         "a",
         U"\uFFFD"
         "a",
         false},  // a lead byte followed by a plain byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::Decode(c.bytes), c.decoded) << testing::PrintToString(c.bytes);
        EXPECT_EQ(utf8::Valid(c.bytes), c.valid) << testing::PrintToString(c.bytes);
        // Only well-formed input survives the round trip, because a malformed byte decodes to
        // U+FFFD and its value is lost.
        if (c.valid) {
            EXPECT_EQ(utf8::Encode(c.decoded), c.bytes);
        }
    }
}

TEST(Utf8, NextReportsEachMalformedSequenceAndResumesAfterOneByte) {
    // Split in two because b is a hex digit and would otherwise be read as part of the \x82
    // escape.
    std::string s =
        "\xE2\x82"
        "b";
    size_t i = 0;
    bool ok = true;
    EXPECT_EQ(utf8::Next(s, i, &ok), utf8::kReplacement);
    EXPECT_FALSE(ok);
    EXPECT_EQ(i, 1u);
    // The leftover 82 is an error of its own and moves i from 1 to 2, so the next call starts on b
    // and must set ok back to true.
    utf8::Next(s, i, &ok);
    EXPECT_EQ(utf8::Next(s, i, &ok), U'b');
    EXPECT_TRUE(ok);
    EXPECT_EQ(i, s.size());
}

TEST(Utf8, EncodingReplacesWhatIsNoCodePoint) {
    EXPECT_EQ(utf8::Encode(U"\u00E9"), "\xC3\xA9");
    // Built from numbers because a character literal cannot name a surrogate or a value above
    // 10FFFF.
    std::u32string bad = {char32_t(0xD800), char32_t(0x110000)};
    EXPECT_EQ(utf8::Encode(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
