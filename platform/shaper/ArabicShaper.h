// Arabic shaping for renderers that draw code points left to right, one glyph each:
// letters become their contextual presentation forms (isolated, initial, medial, final,
// lam-alef ligatures), diacritics can be dropped, Western digits can become Arabic-Indic
// digits, and every line is reordered into visual order (right-to-left paragraphs).
// Built on FriBidi (Unicode bidirectional algorithm and Arabic joining).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shaper {

// True for the Arabic combining marks (tashkeel: harakat, tanwin, shadda, sukun,
// superscript alef, Quranic annotation marks).
bool IsTashkeel(char32_t cp);

class ArabicShaper {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("Fix", [](const std::string& text, std::optional<bool> showTashkeel,
                           std::optional<bool> useHinduNumbers) {
            return Fix(text, showTashkeel.value_or(false), useHinduNumbers.value_or(false));
        });
    }

    // Shapes `text` line by line ("\n" separates lines; a "\r" before it is kept).
    // Each line is a right-to-left paragraph: its logical first word ends up at the end
    // of the returned line, while Latin words and numbers inside it keep their own
    // left-to-right order. Mirrored characters (brackets) are mirrored in right-to-left runs.
    //   showTashkeel     false: diacritics are removed before shaping
    //   useHinduNumbers  true: the digits 0-9 become U+0660..U+0669
    static std::u32string Fix(std::u32string_view text, bool showTashkeel, bool useHinduNumbers);
    static std::string Fix(std::string_view utf8, bool showTashkeel = false, bool useHinduNumbers = false);
};

}  // namespace shaper
