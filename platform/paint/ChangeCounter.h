// Counts the texels of a paint surface that differ from a reference state: by more than
// `threshold` (0..1, the largest difference of the compared channels), inside an optional
// mask (texels where the mask is white and opaque count; the mask is stretched over the
// surface). The reference is a colour, a texture (stretched over the surface) or the
// surface's own state when the counter first measures. `count` and `total` are kept up to
// date by each paint operation at the cost of the texels it touched; changing a setting
// recounts on the next read.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture2D.h"
#include "paint/Brush.h"

namespace paint {

class PaintSurface;

enum class ChangeReference { Color = 0, Texture = 1, Initial = 2 };
enum class ChangeChannels { RGBA = 0, RGB = 1, Alpha = 2 };
inline constexpr std::pair<const char*, ChangeReference> kChangeReferenceNames[] = {
    {"Color", ChangeReference::Color},
    {"Texture", ChangeReference::Texture},
    {"Initial", ChangeReference::Initial}};
inline constexpr std::pair<const char*, ChangeChannels> kChangeChannelsNames[] = {
    {"RGBA", ChangeChannels::RGBA}, {"RGB", ChangeChannels::RGB}, {"Alpha", ChangeChannels::Alpha}};

class ChangeCounter : public engine::Component {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("surface", &ChangeCounter::surface, &ChangeCounter::SetSurface)
            .Property("reference", &ChangeCounter::reference, &ChangeCounter::SetReference)
            .Property("referenceColor", &ChangeCounter::referenceColor, &ChangeCounter::SetReferenceColor)
            .Property("referenceTexture", &ChangeCounter::referenceTexture,
                      &ChangeCounter::SetReferenceTexture)
            .Property("channels", &ChangeCounter::channels, &ChangeCounter::SetChannels)
            .Property("threshold", &ChangeCounter::threshold, &ChangeCounter::SetThreshold)
            .Property("mask", &ChangeCounter::mask, &ChangeCounter::SetMask)
            .Property("count", &ChangeCounter::count)
            .Property("total", &ChangeCounter::total)
            .Method("Recount", &ChangeCounter::Recount);
    }

    ChangeCounter() = default;
    ChangeCounter(const ChangeCounter& o);  // settings only; the copy counts afresh
    ~ChangeCounter() override;

    // The surface counted: by default the one on the same object.
    PaintSurface* surface() const;
    void SetSurface(PaintSurface* s);
    ChangeReference reference() const { return m_reference; }
    void SetReference(ChangeReference r);
    engine::Color referenceColor() const { return m_referenceColor; }
    void SetReferenceColor(engine::Color c);
    engine::Texture2D* referenceTexture() const { return m_referenceTexture.get(); }
    void SetReferenceTexture(engine::Texture2D* t);
    ChangeChannels channels() const { return m_channels; }
    void SetChannels(ChangeChannels c);
    float threshold() const { return m_threshold; }
    void SetThreshold(float t);
    engine::Texture2D* mask() const { return m_mask.get(); }
    void SetMask(engine::Texture2D* t);

    // Texels inside the mask that differ from the reference, and texels inside the mask.
    int count();
    int total();
    // Counts every texel again (what `count` would give if nothing were incremental).
    void Recount();

    // From the surface after each paint operation.
    void OnPainted(const std::vector<Span>& spans);
    void SurfaceGone(PaintSurface* s);

protected:
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void Ensure();
    void Invalidate() { m_ready = false; }
    bool Differs(engine::Color32 px, size_t i) const;

    engine::Ref<PaintSurface> m_surface;
    engine::Ref<PaintSurface> m_attached;
    ChangeReference m_reference = ChangeReference::Color;
    engine::Color m_referenceColor = engine::Color::clear();
    engine::Ref<engine::Texture2D> m_referenceTexture;
    ChangeChannels m_channels = ChangeChannels::RGBA;
    float m_threshold = 0;
    engine::Ref<engine::Texture2D> m_mask;

    bool m_ready = false;
    bool m_haveInitial = false;
    int m_width = 0, m_height = 0;
    int m_count = 0, m_total = 0;
    int m_limit = 0;  // a channel difference above this counts
    engine::Color32 m_refColor;
    std::vector<engine::Color32> m_ref;  // per texel, for texture and initial references
    std::vector<uint8_t> m_state;        // 0 outside the mask, 1 same, 2 differs
};

}  // namespace paint
