// Small enumerations shared by the text and layout code.
#pragma once

#include <utility>

namespace engine {

// The nine alignments: row (upper, middle, lower) times column (left, center, right).
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// The values' names, as object templates and scripts spell them.
inline constexpr std::pair<const char*, TextAnchor> kTextAnchorNames[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};
inline constexpr std::pair<const char*, HorizontalWrapMode> kHorizontalWrapModeNames[] = {
    {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}};
inline constexpr std::pair<const char*, VerticalWrapMode> kVerticalWrapModeNames[] = {
    {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}};
inline constexpr std::pair<const char*, FontStyle> kFontStyleNames[] = {
    {"Normal", FontStyle::Normal},
    {"Bold", FontStyle::Bold},
    {"Italic", FontStyle::Italic},
    {"BoldAndItalic", FontStyle::BoldAndItalic}};

// Fraction along x (0 left, 0.5 centre, 1 right) and y (0 bottom, 0.5 middle, 1 top).
inline float AnchorX(TextAnchor a) {
    return float(int(a) % 3) * 0.5f;
}
inline float AnchorY(TextAnchor a) {
    return 1.0f - float(int(a) / 3) * 0.5f;
}

}  // namespace engine
