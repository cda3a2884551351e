// A UI ray cast through 1,000 ray-cast targets on one canvas.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {
struct Scene {
    Scene() {
        PlayerLoop::ResetWorld();
        Screen::SetResolution(720, 1280);
        GameObject* ego = GameObject::Create("EventSystem");
        es = ego->AddComponent<EventSystem>();
        ego->AddComponent<StandaloneInputModule>();
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<Canvas>();
        go->AddComponent<GraphicRaycaster>();
        // A 25 x 40 grid of 28 x 32 cells, each with an image: 1,000 targets.
        for (int i = 0; i < 1000; ++i) {
            GameObject* c = GameObject::Create("Cell", go->transform());
            auto* rt = c->AddComponent<RectTransform>();
            rt->SetSizeDelta({26, 30});
            rt->SetAnchoredPosition({-350.0f + 28.0f * float(i % 25), -620.0f + 32.0f * float(i / 25)});
            c->AddComponent<Image>();
        }
        PlayerLoop::Step(1.0f / 60.0f);
    }
    ~Scene() { PlayerLoop::ResetWorld(); }
    EventSystem* es;
};

void BM_RaycastAll1000Targets(benchmark::State& state) {
    Scene s;
    PointerEventData data(s.es);
    std::vector<RaycastResult> results;
    float x = 0;
    for (auto _ : state) {
        data.position = Vector2(20.0f + x, 300.0f);
        x = x > 600 ? 0 : x + 7;
        s.es->RaycastAll(data, results);
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["hits"] = float(results.size());
}
BENCHMARK(BM_RaycastAll1000Targets)->Unit(benchmark::kMicrosecond);

void BM_PointerFrame1000Targets(benchmark::State& state) {
    // A whole frame with the mouse moving over the grid: input, ray cast, enter and exit.
    Scene s;
    float x = 0;
    for (auto _ : state) {
        InputInjector::MouseMove(20.0f + x, 300.0f);
        x = x > 600 ? 0 : x + 7;
        PlayerLoop::Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_PointerFrame1000Targets)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
