/*
 * Turns a label's finished glyph quads into a vertical gradient. ModifyMesh takes the vertices out
 * of the helper, puts them back as recoloured quads (two per glyph with a middle colour) and then
 * builds the triangles for all of them in one pass. The setters only store values, which reach the
 * screen once Refresh has marked the graphic dirty.
 */
#include "ui/TextEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/assets/ComponentFields.h"

namespace client {

using namespace engine;

// The cached label and the vertex buffer are left out, so a copy looks up the text on its own
// object.
TextEffect::TextEffect(const TextEffect& o)
    : BaseMeshEffect(o),
      m_GradientType(o.m_GradientType),
      m_TopColor(o.m_TopColor),
      m_MiddleColor(o.m_MiddleColor),
      m_BottomColor(o.m_BottomColor),
      m_Alpha(o.m_Alpha),
      m_ColorOffset(o.m_ColorOffset) {}

TextEffect::~TextEffect() = default;

void TextEffect::Refresh() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

// 0.5 gives 127.5 and so 127; 2 gives 510, whose low byte is 254. The clamp keeps the float within
// int64_t's range for the cast, while m_Alpha keeps the value as passed.
void TextEffect::SetAlpah(float setAlphaValue) {
    m_Alpha = setAlphaValue;
    float scaled = setAlphaValue * 255.0f;
    // Truncated toward zero, then its low 8 bits (out-of-range values wrap as a cast would).
    int64_t whole = std::isfinite(scaled) ? int64_t(std::clamp(scaled, -1e15f, 1e15f)) : 0;
    auto a = uint8_t(whole & 0xff);
    m_TopColor.a = m_MiddleColor.a = m_BottomColor.a = a;
}

Text* TextEffect::TextGraphic() {
    Graphic* g = graphic();
    if (!g) throw std::runtime_error("No Find base Graphic!!");
    if (Text* t = m_Text.get()) return t;
    // A graphic that is no text yields null and is not cached, so the next call tries the cast
    // again.
    auto* t = dynamic_cast<Text*>(g);
    if (t) m_Text = Ref<Text>(t);
    return t;
}

namespace {
float Lerp01(float a, float b, float k) {
    return a + (b - a) * std::clamp(k, 0.0f, 1.0f);
}
// The tiny floor lets two zeros count as equal, which a purely relative limit with a strict
// less-than would not.
bool Approximately(float a, float b) {
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 8 * std::numeric_limits<float>::denorm_min());
}
}  // namespace

void TextEffect::ModifyMesh(VertexHelper& vh) {
    iVertices.clear();
    if (!IsActive()) return;
    int n = vh.currentVertCount();
    if (n == 0) return;
    // Copied before Clear, because the loop reads the old vertices while refilling the helper.
    iVertices = vh.vertices();
    vh.Clear();
    const float k = m_ColorOffset;
    // Whole glyph quads only: a trailing partial quad is dropped.
    for (int i = 0; i + 3 < n; i += 4) {
        UIVertex tl = iVertices[size_t(i)], tr = iVertices[size_t(i + 1)], br = iVertices[size_t(i + 2)],
                 bl = iVertices[size_t(i + 3)];
        for (UIVertex* v : {&tl, &tr, &br, &bl}) v->uv2 = v->uv3 = Vector2(0, 0);
        if (m_GradientType != GradientType::OneColor) {
            tl.color = tr.color = m_TopColor;
            br.color = bl.color = m_BottomColor;
        }
        vh.AddVert(tl);
        vh.AddVert(tr);
        if (m_GradientType == GradientType::ThreeColor) {
            // Starting from the bottom corners carries over their other vertex fields. With offset
            // 0.25, a top at y 20 and a bottom at 0 put ml at 15; Lerp01 clamps offsets outside 0
            // to 1.
            UIVertex mr = br, ml = bl;
            mr.position.y = Lerp01(tr.position.y, br.position.y - 0.1f, k);
            ml.position.y = Lerp01(tr.position.y, br.position.y, k);
            mr.color = ml.color = m_MiddleColor;
            // On an upright glyph u is constant down the right edge, so only v is interpolated.
            if (Approximately(tr.uv0.x, br.uv0.x)) {
                mr.uv0 = Vector2(br.uv0.x, Lerp01(tr.uv0.y, br.uv0.y, k));
                ml.uv0 = Vector2(bl.uv0.x, Lerp01(tl.uv0.y, bl.uv0.y, k));
            } else {  // the glyph lies rotated in the font texture
                mr.uv0 = Vector2(Lerp01(tr.uv0.x, br.uv0.x, k), br.uv0.y);
                ml.uv0 = Vector2(Lerp01(tl.uv0.x, bl.uv0.x, k), bl.uv0.y);
            }
            vh.AddVert(mr);
            vh.AddVert(ml);
            // The middle pair is repeated, left first, so the lower quad has the same corner order
            // as the upper one and fits the index pattern below.
            vh.AddVert(ml);
            vh.AddVert(mr);
        }
        vh.AddVert(br);
        vh.AddVert(bl);
    }
    for (int j = 0, count = vh.currentVertCount(); j < count; j += 4) {
        vh.AddTriangle(j, j + 1, j + 2);
        vh.AddTriangle(j + 2, j + 3, j);
    }
}

VORNIX_REGISTER_COMPONENT(TextEffect, .Describe<TextEffect>());
// The comma expression yields true, so the registration runs as this constant's initialiser.
[[maybe_unused]] static const bool kGradientNames =
    (EnumNames::Register<GradientType>({{"OneColor", GradientType::OneColor},
                                        {"TwoColor", GradientType::TwoColor},
                                        {"ThreeColor", GradientType::ThreeColor}}),
     true);

}  // namespace client
