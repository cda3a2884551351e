// The painting kit on a 1024 x 1024 surface with a 64-texel brush: one stroke segment with
// its change-counter update (µs per segment), and the counter's incremental update after a
// 64-texel dab against a full recount of the 1 M texels ("ratio", goal below 0.01).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "paint/ChangeCounter.h"
#include "paint/PaintSurface.h"

using namespace engine;
using namespace paint;

namespace {

struct Scene {
    Scene() {
        PlayerLoop::ResetWorld();
        auto* go = GameObject::Create("Screen");
        surface = go->AddComponent<PaintSurface>();
        surface->width = surface->height = 1024;
        counter = go->AddComponent<ChangeCounter>();
        counter->SetReferenceColor(Color::clear());
        counter->SetThreshold(0.05f);
        benchmark::DoNotOptimize(counter->count());
    }
    ~Scene() { PlayerLoop::ResetWorld(); }
    PaintSurface* surface;
    ChangeCounter* counter;
};

// A drag around a circle, `length` texels per segment, alternately painting and erasing
// so that the counter keeps changing.
void BM_StrokeSegment(benchmark::State& state) {
    Scene scene;
    const float length = float(state.range(0)) / 1024, radius = 0.35f;
    const float step = length / radius;
    float angle = 0;
    int n = 0;
    Brush paint{64, 0.5f, Color(0.2f, 0.6f, 1, 1)}, erase{64, 0.5f, Color::white(), true};
    for (auto _ : state) {
        Vector2 a(0.5f + radius * std::cos(angle), 0.5f + radius * std::sin(angle));
        angle += step;
        Vector2 b(0.5f + radius * std::cos(angle), 0.5f + radius * std::sin(angle));
        scene.surface->PaintStroke(a, b, (n++ / 64) % 2 ? erase : paint);
        benchmark::DoNotOptimize(scene.counter->count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrokeSegment)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_CounterIncrementalVsRecount(benchmark::State& state) {
    Scene scene;
    scene.surface->Paint({0.5f, 0.5f}, {64, 0.5f, Color::black()});
    const std::vector<Span> spans = scene.surface->lastSpans();
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    const int recounts = 10;
    for (int i = 0; i < recounts; ++i) {
        scene.counter->Recount();
        benchmark::DoNotOptimize(scene.counter->count());
    }
    double recount = std::chrono::duration<double>(Clock::now() - t0).count() / recounts;
    auto t1 = Clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        scene.counter->OnPainted(spans);
        benchmark::DoNotOptimize(scene.counter->count());
        ++n;
    }
    double incremental = std::chrono::duration<double>(Clock::now() - t1).count() / double(n);
    state.counters["recount_us"] = recount * 1e6;
    state.counters["incremental_us"] = incremental * 1e6;
    state.counters["ratio"] = incremental / recount;
}
BENCHMARK(BM_CounterIncrementalVsRecount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
