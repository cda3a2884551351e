// The canvas vertex and the mesh a graphic produces: the form the UI renderer draws directly.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Colour conversions for the 8-bit colour of the canvas vertex (Color32 of Texture2D.h):
// each channel clamped to [0, 1], times 255, rounded; back as byte / 255.
inline uint8_t ColorChannelToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}
inline Color32 ToColor32(const Color& c) {
    return Color32{ColorChannelToByte(c.r), ColorChannelToByte(c.g), ColorChannelToByte(c.b),
                   ColorChannelToByte(c.a)};
}
inline Color ToColor(const Color32& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
inline constexpr Color32 kWhite32{255, 255, 255, 255};

// One vertex of a canvas mesh.
struct UIVertex {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color = kWhite32;
    Vector2 uv0{0, 0};
    Vector2 uv1{0, 0};
    Vector2 uv2{0, 0};
    Vector2 uv3{0, 0};

    static UIVertex simpleVert() { return UIVertex{}; }
    bool operator==(const UIVertex&) const = default;
};

// A built canvas mesh: vertices in the graphic's local space and triangle indices.
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

}  // namespace engine
