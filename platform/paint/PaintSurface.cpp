/*
 * Keeps an editable pixel layer for a renderer's texture and paints strokes and decals into it.
 * Both operations take texture coordinates, make sure the layer exists, and fill m_spans with the
 * rows they may touch. Blend then asks a cover function for the weight of each texel in those
 * spans and mixes the colour in, and Finish applies the changed rectangle and passes the same
 * spans to the attached counters. m_spans, m_weights and the falloff table are scratch members
 * reused between operations, so two operations must not overlap.
 */
#include "paint/PaintSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "paint/ChangeCounter.h"

namespace paint {

using namespace engine;

namespace {

uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The x range of texel centres of row centre `yc` inside the capsule of radius r around
// segment a-b (texel space), widened by one texel against rounding.
bool CapsuleRow(Vector2 a, Vector2 b, float r, float yc, float& xmin, float& xmax) {
    // The empty range (infinity to minus infinity) survives if no part of the shape meets the row,
    // and the final comparison then returns false. For a dot at (10, 10) with r = 3, row centre
    // 10.5 gives about 7.04 to 12.96.
    xmin = INFINITY, xmax = -INFINITY;
    auto disc = [&](Vector2 c) {
        float dy = yc - c.y;
        if (std::fabs(dy) > r) return;
        float dx = std::sqrt(r * r - dy * dy);
        xmin = std::min(xmin, c.x - dx), xmax = std::max(xmax, c.x + dx);
    };
    disc(a);
    disc(b);
    Vector2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A segment this short has no usable normal, and the two discs already cover it.
    if (len > 1e-6f) {
        Vector2 n(-d.y / len * r, d.x / len * r);
        Vector2 q[4] = {a + n, b + n, b - n, a - n};
        for (int i = 0; i < 4; ++i) {
            Vector2 p0 = q[i], p1 = q[(i + 1) % 4];
            // Skips a side of the rectangle that lies wholly above or below the row.
            if ((yc < p0.y && yc < p1.y) || (yc > p0.y && yc > p1.y)) continue;
            float x = p0.y == p1.y ? p0.x : p0.x + (p1.x - p0.x) * (yc - p0.y) / (p1.y - p0.y);
            // A side level with the row has no single crossing point, so both its ends count; this
            // also avoids dividing by zero.
            if (p0.y == p1.y) {
                xmin = std::min({xmin, p0.x, p1.x}), xmax = std::max({xmax, p0.x, p1.x});
            } else {
                xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            }
        }
    }
    return xmin <= xmax;
}

}  // namespace

// The layer and the counters are not copied: the copy builds its own layer on first use and
// counters attach to it themselves.
PaintSurface::PaintSurface(const PaintSurface& o)
    : Component(o), width(o.width), height(o.height), textureProperty(o.textureProperty) {}

PaintSurface::~PaintSurface() = default;

void PaintSurface::OnDestroy() {
    for (auto& c : m_counters)
        if (ChangeCounter* cc = c.get()) cc->SurfaceGone(this);
    m_counters.clear();
}

Texture2D* PaintSurface::texture() {
    EnsureLayer();
    return m_layer.get();
}

void PaintSurface::EnsureLayer() {
    // The layer is built once, so later changes to width, height or textureProperty don't reach
    // it.
    if (m_layer) return;
    int w = std::clamp(width, 1, kMaxSize), h = std::clamp(height, 1, kMaxSize);
    if (w != width || h != height)
        Debug::LogError("PaintSurface '" + name() + "': size " + std::to_string(width) + " x " +
                        std::to_string(height) + " out of range, using " + std::to_string(w) + " x " +
                        std::to_string(h));
    // Written back so that the fields show the size really used.
    width = w, height = h;
    m_layer = std::make_unique<Texture2D>(w, h, name() + " paint");
    Renderer* renderer = gameObject() ? gameObject()->GetComponent<Renderer>() : nullptr;
    Material* shared = renderer ? renderer->sharedMaterial() : nullptr;
    // A texture that isn't a Texture2D gives null here, and the layer starts opaque white.
    auto* src = shared ? dynamic_cast<Texture2D*>(shared->GetTexture(textureProperty)) : nullptr;
    if (src && src->width() == w && src->height() == h) {
        m_layer->SetPixels32(src->GetPixels32());
    } else if (src) {
        std::vector<Color32> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color c = src->GetPixelBilinear((x + 0.5f) / w, (y + 0.5f) / h);
                px[size_t(y) * w + x] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
            }
        m_layer->SetPixels32(std::move(px));
    } else {
        m_layer->Fill({255, 255, 255, 255});
    }
    m_layer->wrapMode = TextureWrapMode::Clamp;
    if (renderer && shared) renderer->material()->SetTexture(textureProperty, m_layer.get());
    m_layer->Apply();
}

namespace {
// Moves texel d towards colour c by weight k (0..256), or takes alpha away when erasing.
inline void BlendTexel(Color32& d, Color32 c, int k, bool erase) {
    if (erase) {
        // The 128 rounds to nearest: alpha 200 with k = 256 drops by exactly 200 to 0, and k = 0
        // takes nothing.
        d.a = uint8_t(d.a - ((d.a * k + 128) >> 8));
    } else {
        d.r = uint8_t(d.r + (((c.r - d.r) * k + 128) >> 8));
        d.g = uint8_t(d.g + (((c.g - d.g) * k + 128) >> 8));
        d.b = uint8_t(d.b + (((c.b - d.b) * k + 128) >> 8));
        // Painting pulls alpha towards opaque whatever the brush colour's alpha, which acts
        // through k alone.
        d.a = uint8_t(d.a + (((255 - d.a) * k + 128) >> 8));
    }
}
}  // namespace

// `cover(x, y, colour)` gives a texel centre's weight, 0..256 (the brush strength included);
// with kSetsColour it may set the colour painted there, otherwise the brush colour is used
// and the weights of a row are worked out before the row is blended.
template <bool kSetsColour, class Cover>
void PaintSurface::Blend(const Brush& brush, Cover&& cover) {
    // Writes straight into the layer's own pixels, without a copy; Finish must follow for the
    // change to be applied.
    auto& px = const_cast<std::vector<Color32>&>(m_layer->GetPixels32());
    const int w = m_layer->width();
    const Color32 base{ToByte(brush.color.r), ToByte(brush.color.g), ToByte(brush.color.b), 255};
    const bool erase = brush.erase;
    // Indexed by x rather than by offset in the span, hence a full row long.
    m_weights.resize(size_t(w));
    int* weights = m_weights.data();
    for (const Span& s : m_spans) {
        Color32* row = px.data() + size_t(s.y) * w;
        const float yc = s.y + 0.5f;
        if constexpr (kSetsColour) {
            for (int x = s.x0; x <= s.x1; ++x) {
                Color32 col = base;
                int k = cover(x + 0.5f, yc, col);
                if (k > 0) BlendTexel(row[x], col, k, erase);
            }
        } else {
            for (int x = s.x0; x <= s.x1; ++x) weights[x] = cover(x + 0.5f, yc);
            // A weight of 0 leaves a texel as it is, so the rows blend without branches.
            if (erase)
                for (int x = s.x0; x <= s.x1; ++x) BlendTexel(row[x], base, weights[x], true);
            else
                for (int x = s.x0; x <= s.x1; ++x) BlendTexel(row[x], base, weights[x], false);
        }
    }
    Finish();
}

const std::vector<float>& PaintSurface::FalloffTable(float hardness) {
    // Holds one hardness at a time; the returned reference shows new values after a call with
    // another one.
    if (m_falloff.empty() || m_falloffHardness != hardness) {
        m_falloffHardness = hardness;
        m_falloff.resize(kFalloffSteps + 1);
        Brush b;
        b.size = 2;
        b.hardness = hardness;
        // The table runs over the squared distance, so strokes need no square root per texel. Size
        // 2 makes the radius 1, and the last entry, at the radius itself, is 0.
        for (int i = 0; i <= kFalloffSteps; ++i)
            m_falloff[i] = b.Falloff(std::sqrt(float(i) / kFalloffSteps));
    }
    return m_falloff;
}

void PaintSurface::Finish() {
    if (m_spans.empty()) return;
    // The first and last span give the row bounds because both painting methods add spans from the
    // lowest y up.
    int x0 = m_layer->width(), x1 = -1, y0 = m_spans.front().y, y1 = m_spans.back().y;
    for (const Span& s : m_spans) x0 = std::min(x0, s.x0), x1 = std::max(x1, s.x1);
    // Span ends are inclusive, hence the + 1: columns 5 to 14 make a width of 10.
    m_layer->ApplyRegion(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    // Empty references must go before the loop below, which calls through them unchecked.
    std::erase_if(m_counters, [](const Ref<ChangeCounter>& c) { return !c.get(); });
    for (auto& c : m_counters) c.get()->OnPainted(m_spans);
}

void PaintSurface::PaintStroke(Vector2 from, Vector2 to, const Brush& brush) {
    EnsureLayer();
    // Old spans are cleared before the checks, so a rejected stroke doesn't leave the last one's
    // rows behind.
    m_spans.clear();
    const int w = m_layer->width(), h = m_layer->height();
    const float r = brush.size * 0.5f;
    // One infinite or NaN coordinate makes the sum non-finite, so a single test covers the four.
    if (!(r > 0) || !std::isfinite(from.x + from.y + to.x + to.y)) return;
    Vector2 a(from.x * w, from.y * h), b(to.x * w, to.y * h);
    int ry0 = std::max(0, int(std::floor(std::min(a.y, b.y) - r - 1)));
    int ry1 = std::min(h - 1, int(std::ceil(std::max(a.y, b.y) + r + 1)));
    for (int y = ry0; y <= ry1; ++y) {
        float xmin, xmax;
        if (!CapsuleRow(a, b, r, y + 0.5f, xmin, xmax)) continue;
        // Texel x has its centre at x + 0.5. A range of 7.04 to 12.96 becomes 5 to 14; the spare
        // texels at the ends get weight 0.
        int x0 = std::max(0, int(std::floor(xmin - 0.5f)) - 1),
            x1 = std::min(w - 1, int(std::ceil(xmax - 0.5f)) + 1);
        if (x0 <= x1) m_spans.push_back({y, x0, x1});
    }
    const Vector2 d = b - a;
    // When both ends coincide, inv = 0 keeps t at 0 and the stroke becomes a single round dab.
    const float len2 = d.x * d.x + d.y * d.y, inv = len2 > 0 ? 1 / len2 : 0, r2 = r * r, invR2 = 1 / r2;
    const float strength = std::clamp(brush.color.a, 0.0f, 1.0f) * 256;
    const float* table = FalloffTable(std::clamp(brush.hardness, 0.0f, 1.0f)).data();
    const Texture2D* tex = brush.texture;
    // Captured by value: the texel writes (bytes) could alias anything reached by reference.
    Blend<false>(brush, [=](float px, float py) -> int {
        // Finds the nearest point of the segment. A texel is weighed once against the whole
        // stroke, so a slow or long stroke doesn't build up on itself, but two strokes sharing an
        // end blend twice there.
        float t = std::clamp(((px - a.x) * d.x + (py - a.y) * d.y) * inv, 0.0f, 1.0f);
        float ox = px - (a.x + d.x * t), oy = py - (a.y + d.y * t);
        float q = (ox * ox + oy * oy) * invR2;
        // Besides trimming the spare texels, this keeps the table index below kFalloffSteps.
        if (q >= 1) return 0;
        float cov = table[int(q * kFalloffSteps)] * strength;
        // Maps the offset from -r..r to 0..1, so the brush texture moves along the stroke without
        // turning.
        if (tex) cov *= tex->GetPixelBilinear(ox / (2 * r) + 0.5f, oy / (2 * r) + 0.5f).a;
        return int(cov + 0.5f);
    });
}

void PaintSurface::Stamp(Vector2 uv, const Texture2D& decal, float size, float angle, const Brush& brush) {
    EnsureLayer();
    m_spans.clear();
    const int w = m_layer->width(), h = m_layer->height();
    if (!(size > 0) || decal.width() <= 0 || !std::isfinite(uv.x + uv.y + angle)) return;
    // The height follows the decal's proportions: a 64 x 32 decal at size 20 is 20 x 10 texels.
    const float sw = size, sh = size * float(decal.height()) / float(decal.width());
    const float rad = angle * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    const Vector2 c(uv.x * w, uv.y * h);
    // Half the box around the turned decal: 20 x 10 turned by 90 degrees gives about ex = 5 and ey
    // = 10.
    const float ex = (std::fabs(cs) * sw + std::fabs(sn) * sh) * 0.5f,
                ey = (std::fabs(sn) * sw + std::fabs(cs) * sh) * 0.5f;
    int y0 = std::max(0, int(std::floor(c.y - ey))), y1 = std::min(h - 1, int(std::ceil(c.y + ey)));
    int x0 = std::max(0, int(std::floor(c.x - ex))), x1 = std::min(w - 1, int(std::ceil(c.x + ex)));
    if (x0 > x1) return;
    for (int y = y0; y <= y1; ++y) m_spans.push_back({y, x0, x1});
    const Color tint = brush.color;
    const float strength = std::clamp(tint.a, 0.0f, 1.0f) * 256;
    Blend<true>(brush, [&](float px, float py, Color32& col) -> int {
        // Turns the offset back by the angle, into the decal's own axes.
        float lx = (px - c.x) * cs + (py - c.y) * sn, ly = -(px - c.x) * sn + (py - c.y) * cs;
        float u = lx / sw + 0.5f, v = ly / sh + 0.5f;
        // Rows span the whole box, so its corners outside a turned decal are dropped here.
        if (u < 0 || u > 1 || v < 0 || v > 1) return 0;
        Color s = decal.GetPixelBilinear(u, v);
        col = {ToByte(s.r * tint.r), ToByte(s.g * tint.g), ToByte(s.b * tint.b), 255};
        // The decal's alpha sets the weight, which also shapes what an erasing stamp removes.
        return int(s.a * strength + 0.5f);
    });
}

void PaintSurface::AttachCounter(ChangeCounter* c) {
    // A second entry would make Finish report the same spans to this counter twice.
    for (auto& r : m_counters)
        if (r.get() == c) return;
    m_counters.emplace_back(c);
}

void PaintSurface::DetachCounter(ChangeCounter* c) {
    std::erase_if(m_counters, [c](const Ref<ChangeCounter>& r) { return r.get() == c || !r.get(); });
}

// Object templates.
VORNIX_REGISTER_COMPONENT(PaintSurface, .Describe<PaintSurface>());

}  // namespace paint
