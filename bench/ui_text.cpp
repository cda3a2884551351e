// Rebuilding the mesh of a 200-character wrapping label.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {
// Joins the words in a fixed cycle until at least 200 characters are there, then cuts to exactly
// 200, in mid-word if need be. Only the first letter depends on the argument, so 'R' and 'P' give
// texts of equal length that differ in one character.
std::string Sentence(char first) {
    std::string s;
    const char* words[] = {"repair", "the",  "phone", "screen", "with",   "a",
                           "glass",  "film", "and",   "press",  "bubbles"};
    int i = 0;
    while (s.size() < 200) {
        if (!s.empty()) s += ' ';
        s += words[i++ % 11];
    }
    s.resize(200);
    s[0] = first;
    return s;
}

struct Scene {
    // Both texts are built once here, so the timed loops do not pay for the first rendering of
    // their glyphs.
    Scene() {
        PlayerLoop::ResetWorld();
        GameObject* go = GameObject::Create("Canvas");
        canvas = go->AddComponent<Canvas>();
        GameObject* l = GameObject::Create("Label", go->transform());
        l->AddComponent<RectTransform>()->SetSizeDelta({300, 400});
        label = l->AddComponent<Text>();
        label->SetFontSize(24);
        a = Sentence('R');
        b = Sentence('P');
        label->SetText(a);
        label->Rebuild();  // glyphs rendered into the atlas once
        label->SetText(b);
        label->Rebuild();
    }
    ~Scene() { PlayerLoop::ResetWorld(); }
    Canvas* canvas;
    Text* label;
    std::string a, b;
};

void BM_LabelRebuild_NewText(benchmark::State& state) {
    Scene s;
    bool flip = false;
    for (auto _ : state) {
        // Swapping between two texts of the same length changes the content while the amount of
        // layout work stays comparable.
        s.label->SetText(flip ? s.a : s.b);
        flip = !flip;
        s.label->Rebuild();
        benchmark::DoNotOptimize(s.label->mesh().vertices.data());
    }
    state.counters["lines"] = float(s.label->cachedTextGenerator().lineCount());
    state.counters["verts"] = float(s.label->mesh().vertices.size());
}
BENCHMARK(BM_LabelRebuild_NewText)->Unit(benchmark::kMicrosecond);

void BM_LabelRebuild_SameText(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // The text is not set again here, which is the difference from the benchmark above.
        s.label->Rebuild();  // layout cached, mesh refilled
        benchmark::DoNotOptimize(s.label->mesh().vertices.data());
    }
}
BENCHMARK(BM_LabelRebuild_SameText)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
