// Animation and particle costs per frame.
//  - 1,000 animators, each playing a clip of 10 curves (position and scale of the object,
//    Euler angles and height of a child), against the floor: evaluating the same 10,000
//    curves at the same times in a plain loop. Goal: animators / floor <= 1.5.
//  - 100 particle systems of 1,000 live particles each: ns per particle (goal < 20 ns),
//    with gravity only and with colour and size over lifetime.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"

using namespace engine;

namespace {

constexpr int kAnimators = 1000;
constexpr float kDt = 1.0f / 60;

struct Scene {
    std::unique_ptr<AnimatorController> controller;
    AnimationClip* clip = nullptr;
    std::vector<float> times;  // per animator, the floor's play heads
};

AnimationCurve Wavy(int k) {
    float a = 0.1f * float(k + 1);
    return AnimationCurve({Keyframe(0, 0, 0, a), Keyframe(0.4f, a, 0.5f, -0.5f), Keyframe(1.1f, -a, 0, 0),
                           Keyframe(2, 0, a, 0)});
}

Scene Build(bool makeAnimators) {
    Scene s;
    s.controller = std::make_unique<AnimatorController>("Bench");
    auto clip = std::make_unique<AnimationClip>("wave");
    clip->wrapMode = WrapMode::Loop;
    const char* own[] = {"localPosition.x", "localPosition.y", "localPosition.z",
                         "localScale.x",    "localScale.y",    "localScale.z"};
    const char* arm[] = {"localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z", "localPosition.y"};
    int k = 0;
    for (const char* p : own) clip->SetCurve("", "", p, Wavy(k++));
    for (const char* p : arm) clip->SetCurve("Arm", "", p, Wavy(k++));
    s.clip = s.controller->AdoptClip(std::move(clip));
    AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    AnimatorState st;
    st.name = "wave";
    st.clip = s.clip;
    layer.states.push_back(st);
    s.controller->layers.push_back(layer);
    for (int i = 0; i < kAnimators; ++i) {
        float t = 2.0f * float(i) / kAnimators;
        s.times.push_back(t);
        if (!makeAnimators) continue;
        GameObject* go = GameObject::Create("Animated");
        GameObject::Create("Arm", go->transform());
        auto* a = go->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(s.controller.get());
        a->Play("wave", 0, t / 2.0f);
    }
    return s;
}

void BM_Animators1000x10Curves(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    Scene s = Build(true);
    anim_system::UpdateAll(kDt);
    for (auto _ : state) anim_system::UpdateAll(kDt);
    state.counters["curves"] =
        benchmark::Counter(double(kAnimators * 10) * double(state.iterations()), benchmark::Counter::kIsRate);
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_Animators1000x10Curves)->Unit(benchmark::kMicrosecond);

// The floor: the same curves at the same times, advanced and wrapped the same way.
void BM_PlainLoop1000x10Curves(benchmark::State& state) {
    Scene s = Build(false);
    const auto& curves = s.clip->curves();
    const float len = s.clip->length();
    float sink = 0;
    for (auto _ : state) {
        for (float& t : s.times) {
            t += kDt;
            const float local = WrapTime(t, len, WrapMode::Loop);
            for (const CurveBinding& c : curves) sink += c.curve.Evaluate(local);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["curves"] =
        benchmark::Counter(double(kAnimators * 10) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoop1000x10Curves)->Unit(benchmark::kMicrosecond);

// The floor plus what the animators write: each object's position and scale and its child's
// Euler angles and position, set through the transforms in a plain loop.
void BM_PlainLoopAndTransformWrites(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    Scene s = Build(false);
    std::vector<std::pair<Transform*, Transform*>> objects;
    for (int i = 0; i < kAnimators; ++i) {
        GameObject* go = GameObject::Create("Animated");
        objects.emplace_back(go->transform(), GameObject::Create("Arm", go->transform())->transform());
    }
    const auto& curves = s.clip->curves();
    const float len = s.clip->length();
    float v[10];
    for (auto _ : state) {
        for (size_t i = 0; i < objects.size(); ++i) {
            float& t = s.times[i];
            t += kDt;
            const float local = WrapTime(t, len, WrapMode::Loop);
            for (size_t k = 0; k < 10; ++k) v[k] = curves[k].curve.Evaluate(local);
            auto [own, arm] = objects[i];
            own->SetLocalPosition(Vector3(v[0], v[1], v[2]));
            own->SetLocalScale(Vector3(v[3], v[4], v[5]));
            arm->SetLocalEulerAngles(Vector3(v[6], v[7], v[8]));
            Vector3 p = arm->localPosition();
            p.y = v[9];
            arm->SetLocalPosition(p);
        }
    }
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_PlainLoopAndTransformWrites)->Unit(benchmark::kMicrosecond);

// 100 systems x 1,000 particles that live through the run; ns per particle and frame.
void Particles(benchmark::State& state, const char* extra) {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    std::vector<ParticleSystem*> systems;
    std::string settings =
        std::string(R"({"main": {"startLifetime": 100000, "startSpeed": [0.5, 2], "gravityModifier": 0.1,
        "maxParticles": 1000, "startColor": {"min": [1, 1, 1, 1], "max": [1, 0.5, 0.2, 1]}},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1000}]},
        "shape": {"shapeType": "Sphere", "radius": 1}, "randomSeed": 5)") +
        extra + "}";
    auto json = nlohmann::ordered_json::parse(settings);
    for (int i = 0; i < 100; ++i) {
        auto* ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
        ps->ReadJson(json, [](const std::string&, const std::string&) {});
        ps->Play();
        ps->Simulate(kDt);
        systems.push_back(ps);
    }
    size_t live = 0;
    for (auto* ps : systems) live += size_t(ps->particleCount());
    for (auto _ : state)
        for (auto* ps : systems) ps->Simulate(kDt);
    state.counters["particles"] = double(live);
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(live) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    PlayerLoop::ResetWorld();
}

void BM_Particles100x1000(benchmark::State& state) {
    Particles(state, "");
}
BENCHMARK(BM_Particles100x1000)->Unit(benchmark::kMicrosecond);

void BM_Particles100x1000OverLifetime(benchmark::State& state) {
    Particles(
        state,
        R"(, "colorOverLifetime": {"enabled": true, "color": [[0, [1, 1, 1, 1]], [0.5, [1, 0.8, 0.5, 1]], [1, [1, 1, 1, 0]]]},
        "sizeOverLifetime": {"enabled": true, "size": [[0, 0.5], [1, 1.5]]})");
}
BENCHMARK(BM_Particles100x1000OverLifetime)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
