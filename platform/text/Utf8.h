// UTF-8 decoding, encoding and validation; header-only, no dependencies.
// A malformed sequence (a bad lead or continuation byte, a truncated, overlong or surrogate
// sequence, a code point above U+10FFFF) decodes to U+FFFD and consumes one byte, so the
// bytes after it still decode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at s[i] (i < s.size()), advancing i past it. `valid`, when given, is set to
// false for a malformed sequence (which gives kReplacement and advances one byte).
constexpr char32_t Next(std::string_view s, size_t& i, bool* valid = nullptr) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        if (valid) *valid = true;
        return c;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0)
        len = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        len = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        len = 4, cp = c & 0x07, min = 0x10000;
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
    }
    ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (valid) *valid = ok;
    i += ok ? len : 1;
    return ok ? cp : kReplacement;
}

// Replaces `out` with the code points of `s`.
inline void Decode(std::string_view s, std::u32string& out) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(Next(s, i));
}

inline std::u32string Decode(std::string_view s) {
    std::u32string out;
    Decode(s, out);
    return out;
}

// Appends the encoding of `cp`; a surrogate or a value above U+10FFFF appends U+FFFD.
inline void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

inline std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) Append(out, c);
    return out;
}

// True when `s` is well-formed UTF-8 throughout.
constexpr bool Valid(std::string_view s) {
    bool ok = true;
    for (size_t i = 0; ok && i < s.size();) Next(s, i, &ok);
    return ok;
}

}  // namespace utf8
