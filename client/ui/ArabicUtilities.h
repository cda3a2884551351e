// Preparing Arabic and Persian texts for the UI labels, which draw code points left to
// right: shaping into presentation forms in visual order (the Arabic shaper), Persian
// conventions (Farsi yeh, Persian digits), label alignment on the reading side, and
// wrapping that keeps the reading order of wrapped lines.
//
// Strings are UTF-8; the right-to-left tests look at code point values (the same
// answers as on 16-bit code units: every non-BMP character counts as at least 1000).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

namespace client {

class ArabicUtilities {
public:
    // Scripts may pass nil for a text: it counts as empty, and gives nil back.
    template <class M>
    static void Describe(M& m) {
        using engine::Text;
        m.Static("IsNullOrEmpty", [](std::optional<std::string> s) { return !s || s->empty(); })
            .Static("HasRtl", [](const std::string& s) { return HasRtl(s); })
            .Static("IsRtl", [](std::optional<std::string> s) { return s && IsRtl(*s); })
            .Static("CleanForPersian",
                    [](std::optional<std::string> s) -> std::optional<std::string> {
                        if (!s) return std::nullopt;
                        return CleanForPersian(*s);
                    })
            .Static("Persian",
                    [](std::optional<std::string> s) -> std::optional<std::string> {
                        if (!s) return std::nullopt;
                        return Persian(*s);
                    })
            .Static("GetPersianText", [](const std::string& s) { return GetPersianText(s); })
            .Static("FitAlignment", [](Text* label, bool rtl) { return FitAlignment(label, rtl); })
            .Static("SetText", [](Text* label, const std::string& text, bool autoRtl,
                                  bool forcePersian) { return SetText(label, text, autoRtl, forcePersian); })
            .Static("SetTextAndWrap",
                    [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                        return SetTextAndWrap(label, text, autoRtl, forcePersian);
                    })
            .Static("SetArabicText",
                    [](Text* label, const std::string& text) { return SetArabicText(label, text); })
            .Static("GetTextAndWrap",
                    [](Text* label, const std::string& text) { return GetTextAndWrap(label, text); })
            .Static("GetArabicText",
                    [](Text* label, const std::string& text) { return GetArabicText(label, text); });
    }

    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
    // Any code point >= 1000.
    static bool HasRtl(std::string_view text);
    // The first code point is > 1000.
    static bool IsRtl(std::string_view text);
    // Any code point of the Arabic script (the Arabic blocks and presentation forms).
    static bool HasArabicScript(std::string_view text);
    // U+064A (Arabic yeh) -> U+06CC (Farsi yeh).
    static std::string CleanForPersian(std::string_view text);
    // Farsi yeh, shaped (no diacritics, Arabic-Indic digits), no zero-width non-joiners,
    // Persian digits U+06F0..U+06F9.
    static std::string Persian(std::string_view text);
    // `text` unchanged when empty or without right-to-left code points, else Persian(text).
    static std::string GetPersianText(std::string_view text);

    // Preferred width of a text under the label's generation settings.
    using WidthFunction = std::function<float(const std::string&)>;
    // One paragraph of shaped (visual order) text, wrapped greedily from its last word
    // to its first, so the first output line holds the paragraph's logical beginning.
    // The limit is (extentsWidth > 20 ? extentsWidth : 99999) * scaleFactor; each word
    // costs one space width more than it shows.
    static std::string WrapLine(const WidthFunction& preferredWidth, std::string_view line,
                                float extentsWidth, float scaleFactor);
    // Splits at "\n", wraps each paragraph with WrapLine and joins them with "\n".
    static std::string WrapParagraphs(const WidthFunction& preferredWidth, std::string_view text,
                                      float extentsWidth, float scaleFactor);

    // WrapLine with the generator's preferred widths and the settings' extents and scale.
    static std::string WrapLine(engine::TextGenerator& generator, std::string_view line,
                                const engine::TextGenerationSettings& settings);

    // Labels (none in, none out).
    // rtl: the left alignments become the right ones; !rtl: the right ones become left.
    static engine::Text* FitAlignment(engine::Text* label, bool rtl);
    // Alignment (autoRtl) and shaping (forcePersian or HasRtl), no wrapping.
    static engine::Text* SetText(engine::Text* label, std::string_view text, bool autoRtl, bool forcePersian);
    // As SetText, and a wrapping label gets the shaped text wrapped to its width in reading
    // order; a wrapping label without width is emptied.
    static engine::Text* SetTextAndWrap(engine::Text* label, std::string_view text, bool autoRtl,
                                        bool forcePersian);
    static engine::Text* SetArabicText(engine::Text* ui_text, std::string_view text) {
        return SetTextAndWrap(ui_text, text, false, false);
    }
    // The text always shaped, wrapped as SetTextAndWrap would; the label is not touched.
    static std::string GetTextAndWrap(engine::Text* label, std::string_view text);
    static std::string GetArabicText(engine::Text* ui_text, std::string_view text) {
        return GetTextAndWrap(ui_text, text);
    }

private:
    // Shaped text wrapped for the label: none when it does not wrap, "" without width.
    static std::string WrapForLabel(engine::Text* label, const std::string& shaped);
};

}  // namespace client
