// The painting kit on a 1024 x 1024 surface with a 64-texel brush: one stroke segment with
// its change-counter update (µs per segment), the same painted by the screen painter in a
// frame (its ray cast from the camera through an injected touch included), and the counter's
// incremental update after a 64-texel dab against a full recount of the 1 M texels ("ratio",
// goal below 0.01).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/InputEvents.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "paint/ChangeCounter.h"
#include "paint/PaintSurface.h"
#include "paint/ScreenPainter.h"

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

// The touch moves `length` texels a frame along a circle over a quad that fills the screen's
// width (720 pixels for 1024 texels).
void BM_ScreenPainterFrame(benchmark::State& state) {
    Scene scene;
    Screen::SetResolution(720, 1280);
    Application::SetPointerFamily(PointerFamily::Touch);
    auto* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(6.4f);
    scene.surface->transform()->SetLocalScale({3.6f, 3.6f, 1});
    scene.surface->gameObject()->AddComponent<MeshCollider>()->SetGeometry(
        {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3},
        {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    auto* painter = GameObject::Create("Tool")->AddComponent<ScreenPainter>();
    painter->size = 64;
    painter->hardness = 0.5f;
    const float pixelsPerTexel = 720.0f / 1024, radius = 250;
    const float step = float(state.range(0)) * pixelsPerTexel / radius;
    float angle = 0;
    InputInjector::TouchBegin(0, 360 + radius, 640);
    PlayerLoop::Step(1.0f / 60);
    for (auto _ : state) {
        angle += step;
        InputInjector::TouchMove(0, 360 + radius * std::cos(angle), 640 + radius * std::sin(angle));
        PlayerLoop::Step(1.0f / 60);
        benchmark::DoNotOptimize(scene.counter->count());
    }
    if (!painter->painting()) state.SkipWithError("the painter did not paint");
    InputInjector::TouchEnd(0);
    PlayerLoop::Step(1.0f / 60);
    Application::SetPointerFamily(PointerFamily::Mouse);
}
BENCHMARK(BM_ScreenPainterFrame)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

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
