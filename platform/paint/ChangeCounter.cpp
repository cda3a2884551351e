/*
 * Sorts the texels of a paint layer into masked out, same and different, and keeps running totals
 * of them. Setters just clear m_ready; the next read of a total goes through Ensure, which
 * registers with the surface and measures the whole layer. After that the surface reports its
 * spans to OnPainted, which corrects the stored states and m_count in place. Both paths share
 * m_limit, m_ref or m_refColor and m_state, so these must stay as Ensure left them while m_ready
 * holds.
 */
#include "paint/ChangeCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "paint/PaintSurface.h"

namespace paint {

using namespace engine;

namespace {
uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

// m_attached is left empty on purpose: had it been copied, Ensure would take the copy as
// registered already and the surface would never report to it.
ChangeCounter::ChangeCounter(const ChangeCounter& o)
    : Component(o),
      m_surface(o.m_surface),
      m_reference(o.m_reference),
      m_referenceColor(o.m_referenceColor),
      m_referenceTexture(o.m_referenceTexture),
      m_channels(o.m_channels),
      m_threshold(o.m_threshold),
      m_mask(o.m_mask) {}

ChangeCounter::~ChangeCounter() = default;

void ChangeCounter::OnCloned(const CloneMap& map) {
    map.Remap(m_surface);
}

PaintSurface* ChangeCounter::surface() const {
    if (PaintSurface* s = m_surface.get()) return s;
    return gameObject() ? gameObject()->GetComponent<PaintSurface>() : nullptr;
}

// Dropping m_haveInitial makes an Initial reference be captured again from the new surface; a new
// threshold, channel choice or mask keeps the snapshot it has.
void ChangeCounter::SetSurface(PaintSurface* s) {
    m_surface = Ref<PaintSurface>(s);
    m_haveInitial = false;
    Invalidate();
}
void ChangeCounter::SetReference(ChangeReference r) {
    m_reference = r;
    Invalidate();
}
void ChangeCounter::SetReferenceColor(Color c) {
    m_referenceColor = c;
    Invalidate();
}
void ChangeCounter::SetReferenceTexture(Texture2D* t) {
    m_referenceTexture = Ref<Texture2D>(t);
    Invalidate();
}
void ChangeCounter::SetChannels(ChangeChannels c) {
    m_channels = c;
    Invalidate();
}
void ChangeCounter::SetThreshold(float t) {
    // NaN and both infinities become 0, so one step of difference in a compared channel counts.
    m_threshold = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    Invalidate();
}
void ChangeCounter::SetMask(Texture2D* t) {
    m_mask = Ref<Texture2D>(t);
    Invalidate();
}

int ChangeCounter::count() {
    Ensure();
    return m_count;
}

int ChangeCounter::total() {
    Ensure();
    return m_total;
}

void ChangeCounter::Recount() {
    Invalidate();
    Ensure();
}

namespace {
// The largest difference of the compared channels, above `limit`.
struct Compare {
    int limit;
    bool alpha, rgb;
    bool operator()(Color32 p, Color32 r) const {
        int d = alpha ? std::abs(int(p.a) - int(r.a)) : 0;
        if (rgb)
            d = std::max({d, std::abs(int(p.r) - int(r.r)), std::abs(int(p.g) - int(r.g)),
                          std::abs(int(p.b) - int(r.b))});
        return d > limit;
    }
};
}  // namespace

bool ChangeCounter::Differs(Color32 px, size_t i) const {
    Compare cmp{m_limit, m_channels != ChangeChannels::RGB, m_channels != ChangeChannels::Alpha};
    // An empty m_ref means one colour for the whole layer, so no per-texel copy is needed for it.
    return cmp(px, m_ref.empty() ? m_refColor : m_ref[i]);
}

void ChangeCounter::Ensure() {
    PaintSurface* s = surface();
    // surface() is looked up again on each read, so a surface component added or replaced later is
    // picked up here. The old one is told first, or it would keep reporting its spans to this
    // counter.
    if (s != m_attached.get()) {
        if (PaintSurface* old = m_attached.get()) old->DetachCounter(this);
        m_attached = Ref<PaintSurface>(s);
        if (s) s->AttachCounter(this);
        m_haveInitial = false;
        m_ready = false;
    }
    Texture2D* layer = s ? s->texture() : nullptr;
    // The size is part of the check because m_state and m_ref are indexed by y * width + x.
    if (m_ready && layer && layer->width() == m_width && layer->height() == m_height) return;
    m_ready = true;
    m_count = m_total = 0;
    m_state.clear();
    // With no layer both totals are 0, and the zeroed size forces a new Initial snapshot once a
    // layer appears.
    if (!layer) {
        m_ref.clear();
        m_width = m_height = 0;
        return;
    }
    const int w = layer->width(), h = layer->height();
    const auto& px = layer->GetPixels32();
    if (w != m_width || h != m_height) m_haveInitial = false;
    m_width = w, m_height = h;
    // Threshold 0.1 gives 25.5, hence limit 25, and a difference of 26 counts. The small addition
    // keeps a threshold such as 10/255 from flooring to 9 when the product lands just below 10.
    m_limit = int(std::floor(m_threshold * 255.0f + 1e-4f));
    m_refColor = {ToByte(m_referenceColor.r), ToByte(m_referenceColor.g), ToByte(m_referenceColor.b),
                  ToByte(m_referenceColor.a)};
    Texture2D* refTex = m_referenceTexture.get();
    if (m_reference == ChangeReference::Initial) {
        if (!m_haveInitial) m_ref = px;
        m_haveInitial = true;
    } else if (m_reference == ChangeReference::Texture && refTex) {
        m_ref.resize(px.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Samples at texel centres: on a layer 4 wide, x = 0 reads u = 0.125 and x = 3
                // reads u = 0.875.
                Color c = refTex->GetPixelBilinear((x + 0.5f) / w, (y + 0.5f) / h);
                m_ref[size_t(y) * w + x] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
            }
    } else {
        // Also reached in Texture mode with no texture set, which then compares with m_refColor.
        m_ref.clear();
    }
    Texture2D* mask = m_mask.get();
    m_state.assign(px.size(), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            if (mask) {
                // Nearest mask texel, in integers: with a layer 512 wide and a mask 128 wide, x =
                // 511 gives 127, so the index stays inside the mask.
                Color32 m = mask->GetPixel32(x * mask->width() / w, y * mask->height() / h);
                if (m.r < 128 || m.a < 128) {
                    m_state[i] = 0;
                    continue;
                }
            }
            ++m_total;
            if (Differs(px[i], i)) {
                m_state[i] = 2;
                ++m_count;
            }
        }
}

void ChangeCounter::OnPainted(const std::vector<Span>& spans) {
    PaintSurface* s = m_attached.get();
    Texture2D* layer = s ? s->texture() : nullptr;
    // Leaving early loses nothing: m_ready is false or the size differs, so the next read measures
    // the painted layer in full.
    if (!m_ready || !layer || layer->width() != m_width || layer->height() != m_height) return;
    // Locals only in the loop: the state writes (bytes) could alias members.
    const Color32* px = layer->GetPixels32().data();
    const Color32* ref = m_ref.empty() ? nullptr : m_ref.data();
    const Color32 refColor = m_refColor;
    const Compare cmp{m_limit, m_channels != ChangeChannels::RGB, m_channels != ChangeChannels::Alpha};
    uint8_t* state = m_state.data();
    const size_t w = size_t(m_width);
    int count = m_count;
    // Branch-free per texel: a texel outside the mask (state 0) keeps its state.
    auto update = [&](auto refAt) {
        for (const Span& sp : spans) {
            size_t row = size_t(sp.y) * w;
            for (size_t i = row + size_t(sp.x0), end = row + size_t(sp.x1); i <= end; ++i) {
                int st = state[i];
                int now = st == 0 ? 0 : (cmp(px[i], refAt(i)) ? 2 : 1);
                // Going from 1 to 2 adds one, from 2 to 1 takes one off, and an unchanged state
                // adds 0. m_total needs no update, since painting can't move the mask.
                count += now - st;
                state[i] = uint8_t(now);
            }
        }
    };
    if (ref)
        update([ref](size_t i) { return ref[i]; });
    else
        update([refColor](size_t) { return refColor; });
    m_count = count;
}

void ChangeCounter::SurfaceGone(PaintSurface* s) {
    if (m_attached.get() == s) {
        // Doesn't call DetachCounter, because the surface is looping over its counter list while
        // it calls this.
        m_attached.Reset();
        m_ready = false;
    }
}

void ChangeCounter::OnDestroy() {
    if (PaintSurface* s = m_attached.get()) s->DetachCounter(this);
    m_attached.Reset();
}

// Object templates.
[[maybe_unused]] static const bool kEnumsRegistered = [] {
    EnumNames::Register(kChangeReferenceNames);
    EnumNames::Register(kChangeChannelsNames);
    return true;
}();
VORNIX_REGISTER_COMPONENT(ChangeCounter, .Describe<ChangeCounter>());

}  // namespace paint
