// Brushes of the painting kit: a round dab of `size` texels (diameter) whose edge falls off
// from full strength at `hardness` of the radius to nothing at the radius (hardness 1: a
// hard disc). It paints `color` (its alpha is the strength) or, with `erase`, takes alpha
// away. An optional brush texture shapes the dab: its alpha, stretched over the dab,
// multiplies the strength.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace paint {

struct Brush {
    float size = 16;
    float hardness = 1;
    engine::Color color = engine::Color::white();
    bool erase = false;
    const engine::Texture2D* texture = nullptr;

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](std::optional<float> size, std::optional<float> hardness,
                         std::optional<engine::Color> color, std::optional<bool> erase) {
             Brush b;
             b.size = size.value_or(b.size);
             b.hardness = hardness.value_or(b.hardness);
             b.color = color.value_or(b.color);
             b.erase = erase.value_or(false);
             return b;
         })
            .Field("size", &Brush::size)
            .Field("hardness", &Brush::hardness)
            .Field("color", &Brush::color)
            .Field("erase", &Brush::erase);
    }

    // Strength at distance d (texels) from the centre, before the colour's alpha.
    float Falloff(float d) const {
        float r = size * 0.5f;
        if (r <= 0 || d >= r) return 0;
        float t = d / r;
        if (t <= hardness) return 1;
        float s = (1 - t) / (1 - hardness);
        return s * s * (3 - 2 * s);
    }
};

// Rows of texels one paint operation touched: texels x0..x1 (inclusive) of row y.
struct Span {
    int y, x0, x1;
};

}  // namespace paint
