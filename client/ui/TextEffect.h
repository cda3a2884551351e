// A vertical colour gradient on every glyph of a text label, as a mesh modifier beside the
// label: each glyph runs from the top colour at its top edge to the bottom colour at its
// bottom edge, optionally through a middle colour at `m_ColorOffset` of its height (0 top,
// 1 bottom). No outline, no shadow. The setters do not rebuild the mesh: call Refresh().
#pragma once

#include <utility>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace client {

enum class GradientType : int32_t { OneColor = 0, TwoColor = 1, ThreeColor = 2 };
inline constexpr std::pair<const char*, GradientType> kGradientTypeNames[] = {
    {"OneColor", GradientType::OneColor},
    {"TwoColor", GradientType::TwoColor},
    {"ThreeColor", GradientType::ThreeColor},
};

class TextEffect : public engine::BaseMeshEffect {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("m_GradientType", &TextEffect::GetGradientType, &TextEffect::SetGradientType)
            .Property("m_TopColor", &TextEffect::GetTopColor, &TextEffect::SetTopColor)
            .Property("m_MiddleColor", &TextEffect::GetMiddleColor, &TextEffect::SetMiddleColor)
            .Property("m_BottomColor", &TextEffect::GetBottomColor, &TextEffect::SetBottomColor)
            .Property("m_ColorOffset", &TextEffect::GetColorOffset, &TextEffect::SetColorOffset)
            .Property("m_Alpha", &TextEffect::GetAlpha, &TextEffect::SetAlpah)
            .Method("Refresh", &TextEffect::Refresh)
            .Method("SetGradientType", &TextEffect::SetGradientType)
            .Method("GetGradientType", &TextEffect::GetGradientType)
            .Method("SetTopColor", &TextEffect::SetTopColor)
            .Method("GetTopColor", &TextEffect::GetTopColor)
            .Method("SetMiddleColor", &TextEffect::SetMiddleColor)
            .Method("SetBottomColor", &TextEffect::SetBottomColor)
            .Method("SetColorOffset", &TextEffect::SetColorOffset)
            .Method("SetAlpah", &TextEffect::SetAlpah)
            .Property("TextGraphic", [](TextEffect& e) { return e.TextGraphic(); });
    }

    TextEffect() = default;
    TextEffect(const TextEffect& o);
    ~TextEffect() override;

    void ModifyMesh(engine::VertexHelper& vh) override;
    // Marks the graphic's vertices dirty: the mesh is rebuilt (and modified) before drawing.
    void Refresh();

    void SetGradientType(GradientType gradientType) { m_GradientType = gradientType; }
    GradientType GetGradientType() const { return m_GradientType; }
    void SetTopColor(engine::Color topColor) { m_TopColor = engine::ToColor32(topColor); }
    engine::Color GetTopColor() const { return engine::ToColor(m_TopColor); }
    void SetMiddleColor(engine::Color middleColor) { m_MiddleColor = engine::ToColor32(middleColor); }
    engine::Color GetMiddleColor() const { return engine::ToColor(m_MiddleColor); }
    void SetBottomColor(engine::Color bottomColor) { m_BottomColor = engine::ToColor32(bottomColor); }
    engine::Color GetBottomColor() const { return engine::ToColor(m_BottomColor); }
    void SetColorOffset(float colorOffset) { m_ColorOffset = colorOffset; }
    float GetColorOffset() const { return m_ColorOffset; }
    // The alpha of all three colours: value * 255, truncated, low 8 bits.
    void SetAlpah(float setAlphaValue);
    float GetAlpha() const { return m_Alpha; }

    // The text graphic on this object, or none when the graphic is not a text; throws
    // std::runtime_error("No Find base Graphic!!") when there is no graphic at all.
    engine::Text* TextGraphic();

    GradientType m_GradientType = GradientType::TwoColor;
    engine::Color32 m_TopColor = engine::kWhite32;
    engine::Color32 m_MiddleColor = engine::kWhite32;
    engine::Color32 m_BottomColor = engine::kWhite32;
    float m_Alpha = 1;
    float m_ColorOffset = 0.5f;
    std::vector<engine::UIVertex> iVertices;

private:
    engine::Ref<engine::Text> m_Text;
};

}  // namespace client
