// A paintable surface: the object's renderer gets a CPU paint layer, a texture of `width` x
// `height` texels made on first use from the material's texture (`textureProperty`, scaled
// to the layer's size; white without one), which replaces that texture in the renderer's own
// material. Paint is addressed by texture coordinates (a ray-cast hit's `textureCoord`);
// each operation re-uploads only the rectangle it changed and tells the change counters
// of the surface which rows it touched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture2D.h"
#include "paint/Brush.h"

namespace paint {

class ChangeCounter;

class PaintSurface : public engine::Component {
public:
    static constexpr int kMaxSize = 4096;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("width", &PaintSurface::width)
            .Field("height", &PaintSurface::height)
            .Field("textureProperty", &PaintSurface::textureProperty)
            .Property("texture", &PaintSurface::texture)
            .Method("Paint", &PaintSurface::Paint)
            .Method("PaintStroke", &PaintSurface::PaintStroke);
    }

    PaintSurface() = default;
    PaintSurface(const PaintSurface& o);  // settings only: a copy paints its own layer
    ~PaintSurface() override;

    int width = 256, height = 256;
    std::string textureProperty = "_MainTex";

    // The paint layer (made on first use).
    engine::Texture2D* texture();
    // One dab at `uv`.
    void Paint(engine::Vector2 uv, const Brush& brush) { PaintStroke(uv, uv, brush); }
    // A continuous stroke from `from` to `to`: every texel within the brush radius of the
    // segment is painted once, however long the segment.
    void PaintStroke(engine::Vector2 from, engine::Vector2 to, const Brush& brush);
    // The decal `decal`, `size` texels wide (its height keeps its aspect), turned by `angle`
    // degrees counter-clockwise, centred at `uv`; its alpha times `brush.color` alpha is the
    // strength, its colour is tinted by `brush.color` (or alpha is erased).
    void Stamp(engine::Vector2 uv, const engine::Texture2D& decal, float size, float angle,
               const Brush& brush);

    // The rows the last operation touched.
    const std::vector<Span>& lastSpans() const { return m_spans; }

    void AttachCounter(ChangeCounter* c);
    void DetachCounter(ChangeCounter* c);

protected:
    void OnDestroy() override;

private:
    void EnsureLayer();
    template <bool kSetsColour, class Cover>
    void Blend(const Brush& brush, Cover&& cover);
    void Finish();
    // Brush::Falloff over squared distance / squared radius, kFalloffSteps + 1 entries.
    const std::vector<float>& FalloffTable(float hardness);
    static constexpr int kFalloffSteps = 1024;

    std::unique_ptr<engine::Texture2D> m_layer;
    std::vector<Span> m_spans;
    std::vector<float> m_falloff;
    std::vector<int> m_weights;  // one row's weights
    float m_falloffHardness = -1;
    std::vector<engine::Ref<ChangeCounter>> m_counters;
};

}  // namespace paint
