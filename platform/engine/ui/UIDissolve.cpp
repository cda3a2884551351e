/*
 * Turns play time into a dissolve factor and passes it to the renderer as vertex data, while an
 * owned material carries the texture and colour. Update advances m_time, Evaluate maps it to a
 * factor, and SetEffectFactor caps that and marks the mesh dirty, so that ModifyMesh can write it
 * into the vertices. The owned material replaces the graphic's own between OnEnable and OnDisable,
 * and m_applied pairs the swap with its undoing.
 */
#include "engine/ui/UIDissolve.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {

namespace {
// NaN and both infinities give 0, so positive infinity does not become 1.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

UIDissolve::UIDissolve() : m_material(new Material("UI/Dissolve")) {}

// Each copy gets a material of its own, because the destructor deletes it. Play state, m_applied
// and the saved material start at their defaults: the copy has not swapped anything yet.
UIDissolve::UIDissolve(const UIDissolve& o)
    : BaseMeshEffect(o),
      reverse(o.reverse),
      duration(o.duration),
      delay(o.delay),
      loop(o.loop),
      loopDelay(o.loopDelay),
      playOnEnable(o.playOnEnable),
      unscaledTime(o.unscaledTime),
      m_effectFactor(o.m_effectFactor),
      m_width(o.m_width),
      m_softness(o.m_softness),
      m_color(o.m_color),
      m_transitionTexture(o.m_transitionTexture),
      m_target(o.m_target),
      m_material(new Material(*o.m_material)) {}

UIDissolve::~UIDissolve() {
    delete m_material;
}

void UIDissolve::SetEffectFactor(float v) {
    v = std::min(Clamp01(v), m_target);
    // Skips a mesh rebuild on frames where the factor stands still, such as during the delay.
    if (v == m_effectFactor) return;
    m_effectFactor = v;
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void UIDissolve::SetWidth(float v) {
    m_width = Clamp01(v);
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void UIDissolve::SetSoftness(float v) {
    m_softness = Clamp01(v);
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void UIDissolve::SetColor(Color c) {
    m_color = c;
    m_material->SetColor("_DissolveColor", c);
}

void UIDissolve::SetTransitionTexture(Texture* t) {
    m_transitionTexture = Ref<Texture>(t);
    m_material->SetTexture("_TransitionTex", t);
}

void UIDissolve::SetTarget(float v) {
    m_target = Clamp01(v);
    if (m_effectFactor > m_target) SetEffectFactor(m_target);
}

void UIDissolve::Play(bool reset) {
    if (reset) m_time = 0;
    m_playing = true;
    Evaluate();
}

void UIDissolve::Stop(bool reset) {
    m_playing = false;
    if (reset) {
        m_time = 0;
        SetEffectFactor(reverse ? 1.0f : 0.0f);
    }
}

void UIDissolve::Evaluate() {
    float d = duration > 0 && std::isfinite(duration) ? duration : 0.0f;
    float t = m_time - (delay > 0 ? delay : 0.0f);
    float p;
    if (t <= 0) {
        p = 0;
    } else if (d == 0) {
        p = 1;
    } else if (loop) {
        float cycle = d + (loopDelay > 0 ? loopDelay : 0.0f);
        float in = std::fmod(t, cycle);
        // With d = 2, a gap of 1 and t = 5.5, the cycle is 3 and in is 2.5, so p is held at 1
        // until the next pass.
        p = std::min(in / d, 1.0f);
    } else {
        p = std::min(t / d, 1.0f);
    }
    if (!loop && t >= d) m_playing = false;
    // The cap applies after mirroring: in reverse with a target of 0.6, the factor stays at 0.6
    // until p passes 0.4.
    SetEffectFactor(reverse ? 1.0f - p : p);
}

void UIDissolve::Update() {
    if (!m_playing) return;
    m_time += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Evaluate();
}

void UIDissolve::ApplyMaterial() {
    Graphic* g = graphic();
    if (!g) return;
    m_material->SetTexture("_TransitionTex", m_transitionTexture.get());
    m_material->SetColor("_DissolveColor", m_color);
    // A second swap would save m_material itself as the previous material, and OnDisable could no
    // longer restore the original.
    if (!m_applied) {
        Material* cur = g->material();
        m_previousMaterial = Ref<Material>(cur == Graphic::defaultGraphicMaterial() ? nullptr : cur);
        if (cur) m_material->SetTexture("_MainTex", cur->mainTexture());
        g->SetMaterial(m_material);
        m_applied = true;
    }
}

void UIDissolve::OnEnable() {
    ApplyMaterial();
    BaseMeshEffect::OnEnable();
    if (playOnEnable) Play(true);
}

void UIDissolve::OnDisable() {
    if (Graphic* g = graphic(); g && m_applied) g->SetMaterial(m_previousMaterial.get());
    m_applied = false;
    BaseMeshEffect::OnDisable();
}

void UIDissolve::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    Graphic* g = graphic();
    Rect r = g && g->rectTransform() ? g->rectTransform()->rect() : Rect();
    auto& verts = vh.vertices();
    for (UIVertex& v : verts) {
        v.uv1 = Vector2(m_effectFactor, m_width);
        v.uv2 = Vector2(m_softness, 0);
        // With xMin = -50 and width 100, x = 25 gives 0.75. An empty rectangle gives 0 instead of
        // dividing by zero.
        float nx = r.width > 0 ? (v.position.x - r.xMin()) / r.width : 0.0f;
        float ny = r.height > 0 ? (v.position.y - r.yMin()) / r.height : 0.0f;
        v.uv3 = Vector2(nx, ny);
    }
}

}  // namespace engine
