// The UI dissolve effect: a graphic dissolves through a transition texture as its effect
// factor runs from 0 (intact) to 1 (gone), with a coloured, soft edge.
//
// The player animates the factor over `duration` seconds once played (after `delay`,
// looping with `loopDelay` between passes when `loop` is set): from 0 up, or from 1 down
// when `reverse` is set; the factor never exceeds `target`. Changing the duration, the
// target or the reverse flag while playing takes effect at once, without a restart.
//
// For the renderer, each vertex carries the factor in uv1.x, the edge width in uv1.y, the
// softness in uv2.x and its position within the graphic's rectangle (0..1) in uv3; the
// effect material (shader "UI/Dissolve") has "_TransitionTex" and "_DissolveColor".
#pragma once

#include <optional>

#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace engine {

class UIDissolve : public BaseMeshEffect {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("effectFactor", &UIDissolve::effectFactor, &UIDissolve::SetEffectFactor)
            .Property("target", &UIDissolve::target, &UIDissolve::SetTarget)
            .Property("transitionTexture", &UIDissolve::transitionTexture, &UIDissolve::SetTransitionTexture)
            .Field("reverse", &UIDissolve::reverse)
            .Field("duration", &UIDissolve::duration)
            .Field("delay", &UIDissolve::delay)
            .Field("loop", &UIDissolve::loop)
            .Field("loopDelay", &UIDissolve::loopDelay)
            .Property("isPlaying", &UIDissolve::isPlaying)
            .Method("Play", [](UIDissolve& d, std::optional<bool> reset) { d.Play(reset.value_or(true)); })
            .Method("Stop", [](UIDissolve& d, std::optional<bool> reset) { d.Stop(reset.value_or(false)); });
    }

    UIDissolve();
    UIDissolve(const UIDissolve& o);
    ~UIDissolve() override;

    float effectFactor() const { return m_effectFactor; }
    void SetEffectFactor(float v);
    float width() const { return m_width; }
    void SetWidth(float v);
    float softness() const { return m_softness; }
    void SetSoftness(float v);
    Color color() const { return m_color; }
    void SetColor(Color c);
    Texture* transitionTexture() const { return m_transitionTexture.get(); }
    void SetTransitionTexture(Texture* t);
    // The factor never exceeds this cap (0..1).
    float target() const { return m_target; }
    void SetTarget(float v);
    bool reverse = false;

    // Player settings.
    float duration = 1;
    float delay = 0;
    bool loop = false;
    float loopDelay = 0;
    bool playOnEnable = false;
    bool unscaledTime = false;

    void Play(bool reset = true);
    void Stop(bool reset = false);
    bool isPlaying() const { return m_playing; }
    float playTime() const { return m_time; }

    Material* effectMaterial() const { return m_material; }
    void ModifyMesh(VertexHelper& vh) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Evaluate();
    void ApplyMaterial();
    float m_effectFactor = 0;
    float m_width = 0.5f;
    float m_softness = 0.5f;
    Color m_color{0, 0.25f, 1, 1};
    Ref<Texture> m_transitionTexture;
    float m_target = 1;
    bool m_playing = false;
    float m_time = 0;
    Material* m_material = nullptr;  // owned
    Ref<Material> m_previousMaterial;
    bool m_applied = false;
};

}  // namespace engine
