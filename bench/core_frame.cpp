// Frame cost of the engine core: behaviours, routines and tweens; object churn.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "tween/Shortcuts.h"

using namespace engine;

namespace {

struct Spinner : MonoBehaviour {
    float angle = 0;
    void Update() override { angle += Time::deltaTime() * 90.0f; }
};

// 10,000 objects with a trivially updating behaviour and 10,000 running tweens.
void BM_FrameWith10kBehavioursAnd10kTweens(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    for (int i = 0; i < 10000; ++i) {
        auto* go = GameObject::Create("Obj");
        go->AddComponent<Spinner>();
        tween::DOMove(go->transform(), Vector3(float(i), 1, 0), 1e6f)->SetEase(tween::Ease::OutQuad);
    }
    PlayerLoop::Step(1.0f / 60);  // Start
    for (auto _ : state) PlayerLoop::Step(1.0f / 60);
    state.counters["tweens"] = double(tween::ActiveCount());
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_FrameWith10kBehavioursAnd10kTweens)->Unit(benchmark::kMillisecond);

// Creating 10,000 objects with a child each, then destroying them.
void BM_Create10kWithChildThenDestroy(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    std::vector<GameObject*> made;
    made.reserve(10000);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            auto* go = GameObject::Create("Parent");
            GameObject::Create("Child", go->transform());
            made.push_back(go);
        }
        for (GameObject* go : made) Destroy(go);
        PlayerLoop::Step(1.0f / 60);
        made.clear();
    }
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_Create10kWithChildThenDestroy)->Unit(benchmark::kMillisecond);

// Teardown of N objects with a behaviour each: a scene reset (every object destroyed at once,
// outside a behaviour pass), and Destroy of every object followed by the end of the frame.
// Both must grow linearly with N.
void BM_TeardownBehaviours(benchmark::State& state, bool reset) {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    const int n = int(state.range(0));
    std::vector<GameObject*> made;
    made.reserve(size_t(n));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            auto* go = GameObject::Create("Obj");
            go->AddComponent<Spinner>();
            made.push_back(go);
        }
        PlayerLoop::Step(1.0f / 60);  // Start
        state.ResumeTiming();
        if (reset) {
            PlayerLoop::ResetWorld();
        } else {
            for (GameObject* go : made) Destroy(go);
            PlayerLoop::Step(1.0f / 60);
        }
        made.clear();
    }
    state.SetComplexityN(n);
    PlayerLoop::ResetWorld();
}
BENCHMARK_CAPTURE(BM_TeardownBehaviours, reset, true)
    ->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TeardownBehaviours, destroy, false)
    ->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
