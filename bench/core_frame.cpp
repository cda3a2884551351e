// Frame cost of the engine core: behaviours, routines and tweens; object churn.
//
// The 10k + 10k frame is measured against a floor built in the same run: a plain loop over
// heap objects doing the same work (a value raised per frame, an out-quad move written to
// the engine's own transforms). The program prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "tween/Shortcuts.h"

using namespace engine;

namespace {

struct Spinner : MonoBehaviour {
    float angle = 0;
    void Update() override { angle += Time::deltaTime() * 90.0f; }
};

constexpr int kFrameObjects = 10000;

void BuildFrameScene() {
    Debug::SetConsoleEnabled(false);
    PlayerLoop::ResetWorld();
    for (int i = 0; i < kFrameObjects; ++i) {
        auto* go = GameObject::Create("Obj");
        go->AddComponent<Spinner>();
        tween::DOMove(go->transform(), Vector3(float(i), 1, 0), 1e6f)->SetEase(tween::Ease::OutQuad);
    }
    PlayerLoop::Step(1.0f / 60);  // Start
}

// The floor: the same values on plain heap objects, written to the engine's transforms.
struct PlainSpinner {
    float angle = 0;
};
struct PlainMove {
    Transform* target;
    Vector3 start, change;
    float duration, elapsed = 0;
};
struct Floor {
    std::vector<std::unique_ptr<PlainSpinner>> spinners;
    std::vector<std::unique_ptr<PlainMove>> moves;
    std::vector<GameObject*> objects;

    Floor() {
        Debug::SetConsoleEnabled(false);
        PlayerLoop::ResetWorld();
        for (int i = 0; i < kFrameObjects; ++i) {
            auto* go = GameObject::Create("Obj");
            objects.push_back(go);
            spinners.push_back(std::make_unique<PlainSpinner>());
            moves.push_back(std::make_unique<PlainMove>(
                PlainMove{go->transform(), Vector3(0), Vector3(float(i), 1, 0), 1e6f}));
        }
    }
    ~Floor() { PlayerLoop::ResetWorld(); }
    void Frame(float dt) {
        for (auto& s : spinners) s->angle += dt * 90.0f;
        for (auto& m : moves) {
            m->elapsed += dt;
            float t = std::min(m->elapsed / m->duration, 1.0f);
            float e = -t * (t - 2);
            m->target->SetLocalPosition(m->start + m->change * e);
        }
    }
};

// Median of `runs` timings of `frames` calls, in milliseconds per call.
template <class F>
double MedianFrameMs(F&& frame, int frames, int runs) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) frame();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() / frames);
    }
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[size_t(runs / 2)];
}

// 10,000 objects with a trivially updating behaviour and 10,000 running tweens.
void BM_FrameWith10kBehavioursAnd10kTweens(benchmark::State& state) {
    BuildFrameScene();
    for (auto _ : state) PlayerLoop::Step(1.0f / 60);
    state.counters["tweens"] = double(tween::ActiveCount());
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_FrameWith10kBehavioursAnd10kTweens)->Unit(benchmark::kMillisecond);

void BM_FrameFloor(benchmark::State& state) {
    Floor floor;
    for (auto _ : state) {
        floor.Frame(1.0f / 60);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMillisecond);

// The frame and its floor timed in alternation (paired runs), and the ratio of medians.
void BM_FrameRatioToFloor(benchmark::State& state) {
    double frame = 0, plain = 0;
    for (auto _ : state) {
        std::vector<double> frames, floors;
        for (int pair = 0; pair < 7; ++pair) {
            {
                Floor floor;
                floors.push_back(MedianFrameMs(
                    [&] {
                        floor.Frame(1.0f / 60);
                        benchmark::ClobberMemory();
                    },
                    200, 5));
            }
            BuildFrameScene();
            frames.push_back(MedianFrameMs([] { PlayerLoop::Step(1.0f / 60); }, 200, 5));
            PlayerLoop::ResetWorld();
        }
        std::nth_element(frames.begin(), frames.begin() + 3, frames.end());
        std::nth_element(floors.begin(), floors.begin() + 3, floors.end());
        frame = frames[3];
        plain = floors[3];
    }
    state.counters["frame_ms"] = frame;
    state.counters["floor_ms"] = plain;
    state.counters["ratio"] = frame / plain;
    std::printf("frame with 10k behaviours + 10k tweens: %.4f ms; floor %.4f ms; ratio %.2f\n", frame, plain,
                frame / plain);
}
BENCHMARK(BM_FrameRatioToFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TeardownBehaviours, destroy, false)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
