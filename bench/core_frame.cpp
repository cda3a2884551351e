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

}  // namespace

BENCHMARK_MAIN();
