#include "ui/SceneFadeInOut.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/Time.h"
#include "ui/UIShaders.h"

namespace client {

using namespace engine;

namespace {
Ref<SceneFadeInOut>& Latest() {
    static Ref<SceneFadeInOut> instance;
    return instance;
}
constexpr float kOpenRadius = 1.5f;
// The farthest corner is sqrt(2) from the centre; the edge is 0.05 wide on each side.
constexpr float kShowsNothingRadius = 1.4143f + 0.05f;
}  // namespace

// Copies the settings only; Awake gives the copy its own material and speed.
SceneFadeInOut::SceneFadeInOut(const SceneFadeInOut& o)
    : ImageEffect(o), minRaduis(o.minRaduis), changeTime(o.changeTime), raduis(o.raduis) {}

SceneFadeInOut::~SceneFadeInOut() = default;

bool SceneFadeInOut::showsNothing() const {
    return !ma || ma->GetFloat("_Radius") >= kShowsNothingRadius;
}

SceneFadeInOut* SceneFadeInOut::Instance() {
    return Latest().get();
}

void SceneFadeInOut::Awake() {
    RegisterUIShaders();
    ma = std::make_unique<Material>(kFadeShader);
    ma->SetFloat("_Radius", kOpenRadius);
    Latest() = Ref<SceneFadeInOut>(this);
    // A change time of 0 or less would give an endless speed: the sweep then takes one frame.
    changeSpeed = changeTime > 0 ? raduis / changeTime : 1e6f;
}

void SceneFadeInOut::StartCloseEffect() {
    m_bClose = true;
    m_bOpen = false;
}

void SceneFadeInOut::StartOpenEffect() {
    m_bOpen = true;
    m_bClose = false;
}

void SceneFadeInOut::Update() {
    float r = ma->GetFloat("_Radius");
    float dt = Time::deltaTime();
    if (m_bClose) {
        // Tests the radius before stepping, so the last step passes the limit and the flag clears
        // a frame later. With the defaults the speed is 1.5 per second, and 1.5 down to -0.3 takes
        // about 1.2 seconds.
        if (r >= minRaduis) {
            count = r - changeSpeed * dt;
            ma->SetFloat("_Radius", count);
        } else {
            m_bClose = false;
        }
    } else if (m_bOpen) {
        if (r <= kOpenRadius) {
            count = r + changeSpeed * dt;
            ma->SetFloat("_Radius", count);
        } else {
            m_bOpen = false;
        }
    }
}

VORNIX_REGISTER_COMPONENT(SceneFadeInOut, .Describe<SceneFadeInOut>());

}  // namespace client
