/*
 * Turns text in logical order into the presentation forms and visual order that a plain
 * left-to-right renderer can draw. The UTF-8 Fix decodes, calls the UTF-32 Fix and encodes the
 * result. That one splits the text at newlines and lets ShapeLine append each shaped line to a
 * shared output string. ShapeLine filters the characters first, then runs FriBidi's steps in
 * order, since each reads arrays that earlier ones filled.
 */
#include "shaper/ArabicShaper.h"

#include <fribidi.h>

#include <vector>

#include "text/Utf8.h"

namespace shaper {

// The gaps in the ranges are deliberate exclusions: U+06DD and U+08E2, for example, are signs of
// their own, not combining marks.
bool IsTashkeel(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF && c != 0x08E2);
}

namespace {

// One line: a right-to-left paragraph for FriBidi.
void ShapeLine(std::u32string_view line, bool showTashkeel, bool useHinduNumbers, std::u32string& out) {
    std::vector<FriBidiChar> str;
    str.reserve(line.size());
    for (char32_t c : line) {
        if (!showTashkeel && IsTashkeel(c)) continue;
        // '7' (U+0037) becomes U+0667. This comes before the types are read, because the two digit
        // sets have different bidi types.
        if (useHinduNumbers && c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');
        str.push_back(FriBidiChar(c));
    }
    const auto len = FriBidiStrIndex(str.size());
    if (len == 0) return;

    std::vector<FriBidiCharType> types(len);
    std::vector<FriBidiBracketType> brackets(len);
    std::vector<FriBidiLevel> levels(len);
    std::vector<FriBidiArabicProp> joining(len);
    fribidi_get_bidi_types(str.data(), len, types.data());
    fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
    // Right-to-left is forced, so even a line of Latin text only is laid out as a right-to-left
    // paragraph.
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data())) {
        for (auto it = str.rbegin(); it != str.rend(); ++it) out += char32_t(*it);  // allocation failure
        return;
    }
    fribidi_get_joining_types(str.data(), len, joining.data());
    // Needs the levels and the raw joining types, and turns the latter into the contextual forms
    // that fribidi_shape applies.
    fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_REORDER_NSM |
                               FRIBIDI_FLAG_SHAPE_ARAB_PRES | FRIBIDI_FLAG_SHAPE_ARAB_LIGA;
    // Rewrites str in place at the same length; a ligature leaves a fill character in its second
    // cell.
    fribidi_shape(flags, levels.data(), len, joining.data(), str.data());
    if (!fribidi_reorder_line(flags, types.data(), len, 0, base, levels.data(), str.data(), nullptr)) return;
    for (FriBidiChar c : str) {
        if (c == FRIBIDI_CHAR_FILL) continue;  // the second half of a lam-alef ligature
        out += char32_t(c);
    }
}

}  // namespace

std::u32string ArabicShaper::Fix(std::u32string_view text, bool showTashkeel, bool useHinduNumbers) {
    std::u32string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        size_t nl = text.find(U'\n', start);
        std::u32string_view line =
            text.substr(start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
        // Taken off before shaping, or reordering would move it away from the end of the line.
        bool cr = !line.empty() && line.back() == U'\r';
        if (cr) line.remove_suffix(1);
        ShapeLine(line, showTashkeel, useHinduNumbers, out);
        if (cr) out += U'\r';
        // Tested after shaping, so "a\n" yields "a", the newline and an empty last line, and the
        // newline count is kept.
        if (nl == std::u32string_view::npos) break;
        out += U'\n';
        start = nl + 1;
    }
    return out;
}

std::string ArabicShaper::Fix(std::string_view utf8, bool showTashkeel, bool useHinduNumbers) {
    return utf8::Encode(Fix(utf8::Decode(utf8), showTashkeel, useHinduNumbers));
}

}  // namespace shaper
