/*
 * Turns logical-order text into what a label can draw, in a fixed order: alignment is chosen from
 * the raw text, Persian shapes it into visual order, and wrapping then measures the shaped words.
 * SetText, SetTextAndWrap and GetTextAndWrap differ in which of these steps they run. Both
 * WrapLine overloads and WrapForLabel end in the same greedy loop, fed by a width function, so the
 * wrapping itself needs no label.
 */
#include "ui/ArabicUtilities.h"

#include <vector>

#include "shaper/ArabicShaper.h"
#include "text/Utf8.h"

namespace client {

namespace {

// Keeps empty pieces: "a  b" split at spaces gives "a", "" and "b", and an empty string gives one
// empty piece. The pieces are views into s, so its characters must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

}  // namespace

bool ArabicUtilities::HasRtl(std::string_view text) {
    // Next moves i past the code point it returns, so the loop has no step of its own.
    for (size_t i = 0; i < text.size();)
        if (utf8::Next(text, i) >= 1000) return true;
    return false;
}

bool ArabicUtilities::IsRtl(std::string_view text) {
    if (text.empty()) return false;
    size_t i = 0;
    return utf8::Next(text, i) > 1000;
}

std::string ArabicUtilities::CleanForPersian(std::string_view text) {
    std::string out(text);
    // U+064A is D9 8A in UTF-8, U+06CC is DB 8C: same length, replaced in place.
    for (size_t p = out.find("\xD9\x8A"); p != std::string::npos; p = out.find("\xD9\x8A", p + 2)) {
        out[p] = '\xDB';
        out[p + 1] = '\x8C';
    }
    return out;
}

std::string ArabicUtilities::Persian(std::string_view text) {
    std::u32string s = utf8::Decode(text);
    // The yeh is exchanged before shaping, because shaping replaces letters with presentation
    // forms that this comparison would no longer match.
    for (char32_t& c : s)
        if (c == 0x064A) c = 0x06CC;
    s = shaper::ArabicShaper::Fix(s, false, true);
    std::string out;
    // Only a first estimate: presentation forms take three bytes each in UTF-8, and the string
    // grows when needed.
    out.reserve(s.size() * 2);
    for (char32_t c : s) {
        // Dropped only now, so that the shaper still sees the non-joiners.
        if (c == 0x200C) continue;
        // Keeps the digit's value while changing its block: U+0663 becomes U+06F0 + 3 = U+06F3.
        if (c >= 0x0660 && c <= 0x0669) c = 0x06F0 + (c - 0x0660);
        utf8::Append(out, c);
    }
    return out;
}

std::string ArabicUtilities::GetPersianText(std::string_view text) {
    if (text.empty() || !HasRtl(text)) return std::string(text);
    return Persian(text);
}

std::string ArabicUtilities::WrapLine(const WidthFunction& preferredWidth, std::string_view line,
                                      float extentsWidth, float scaleFactor) {
    const float space = preferredWidth(" ");
    const float limit = (extentsWidth > 20 ? extentsWidth : 99999.0f) * scaleFactor;
    std::vector<std::string_view> words = Split(line, ' ');
    std::vector<std::string> lines;
    lines.reserve(50);
    std::string current;
    float sum = 0;
    // Visual order puts the logical beginning last, hence the backward walk. With a limit of 24, a
    // space of 1 and three words 8 wide, "C B A" sums to 9, 18, 27, so the result is "B A", a line
    // break, then "C".
    for (size_t k = words.size(); k-- > 0;) {
        const std::string word(words[k]);
        sum += space + preferredWidth(word);
        // The test for a non-empty line lets a word wider than the limit stand alone on its line;
        // without it such a word would be retried forever.
        if (sum > limit && !current.empty()) {
            lines.push_back(std::move(current));
            current.clear();
            sum = 0;
            ++k;  // the same word again, on a fresh line
            continue;
        }
        // Each word goes in front of the ones already taken, which keeps the visual order inside
        // the line.
        current = current.empty() ? word : word + " " + current;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string ArabicUtilities::WrapParagraphs(const WidthFunction& preferredWidth, std::string_view text,
                                            float extentsWidth, float scaleFactor) {
    std::string out;
    bool first = true;
    // An empty paragraph wraps to an empty string, so blank lines survive.
    for (std::string_view para : Split(text, '\n')) {
        if (!first) out += '\n';
        first = false;
        out += WrapLine(preferredWidth, para, extentsWidth, scaleFactor);
    }
    return out;
}

std::string ArabicUtilities::WrapLine(engine::TextGenerator& generator, std::string_view line,
                                      const engine::TextGenerationSettings& settings) {
    return WrapLine([&](const std::string& t) { return generator.GetPreferredWidth(t, settings); }, line,
                    settings.generationExtents.x, settings.scaleFactor);
}

engine::Text* ArabicUtilities::FitAlignment(engine::Text* label, bool rtl) {
    if (!label) return nullptr;
    using engine::TextAnchor;
    TextAnchor a = label->alignment();
    if (rtl) {
        if (a == TextAnchor::UpperLeft)
            label->SetAlignment(TextAnchor::UpperRight);
        else if (a == TextAnchor::MiddleLeft)
            label->SetAlignment(TextAnchor::MiddleRight);
        else if (a == TextAnchor::LowerLeft)
            label->SetAlignment(TextAnchor::LowerRight);
    } else {
        if (a == TextAnchor::UpperRight)
            label->SetAlignment(TextAnchor::UpperLeft);
        else if (a == TextAnchor::MiddleRight)
            label->SetAlignment(TextAnchor::MiddleLeft);
        else if (a == TextAnchor::LowerRight)
            label->SetAlignment(TextAnchor::LowerLeft);
    }
    return label;
}

engine::Text* ArabicUtilities::SetText(engine::Text* label, std::string_view text, bool autoRtl,
                                       bool forcePersian) {
    if (!label) return nullptr;
    std::string t(text);
    if (!t.empty()) {
        // The direction is read before shaping: afterwards the text is in visual order and its
        // first code point may be the logical end.
        if (autoRtl) FitAlignment(label, IsRtl(t));
        if (forcePersian || HasRtl(t)) t = Persian(t);
    }
    label->SetText(std::move(t));
    return label;
}

std::string ArabicUtilities::WrapForLabel(engine::Text* label, const std::string& shaped) {
    engine::RectTransform* rt = label->rectTransform();
    engine::Vector2 size = rt ? rt->rect().size() : engine::Vector2(0, 0);
    // Written as a negation so that a NaN width is caught as well as zero and negative ones.
    if (!(size.x > 0)) return "";
    engine::TextGenerationSettings settings = label->GetGenerationSettings(size);
    engine::TextGenerator generator;
    return WrapParagraphs([&](const std::string& t) { return generator.GetPreferredWidth(t, settings); },
                          shaped, settings.generationExtents.x, settings.scaleFactor);
}

engine::Text* ArabicUtilities::SetTextAndWrap(engine::Text* label, std::string_view text, bool autoRtl,
                                              bool forcePersian) {
    if (!label) return nullptr;
    std::string t(text);
    if (!t.empty()) {
        if (autoRtl) FitAlignment(label, IsRtl(t));
        if (forcePersian || HasRtl(t)) {
            t = Persian(t);
            // Wrapping follows shaping because WrapLine expects visual order and the widths must
            // be those of the forms drawn. Text that was not shaped goes to the label without
            // inserted breaks.
            if (label->horizontalOverflow() == engine::HorizontalWrapMode::Wrap) t = WrapForLabel(label, t);
        }
    }
    label->SetText(std::move(t));
    return label;
}

std::string ArabicUtilities::GetTextAndWrap(engine::Text* label, std::string_view text) {
    if (!label) return "";
    if (text.empty()) return "";
    // Shaped without asking HasRtl, so Latin text passes through the shaper too.
    std::string t = Persian(text);
    if (label->horizontalOverflow() != engine::HorizontalWrapMode::Wrap) return t;
    return WrapForLabel(label, t);
}

}  // namespace client
