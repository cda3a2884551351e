// The sample game's menu drawn off-screen at 720 x 1280 (Mesa's software rasterizer
// without a GPU): the client boots the sample content headless with every frame drawn,
// and the Render phase of the menu's frames is timed to the end of the GPU work
// (glFinish): wall time, and the CPU time of the whole process (the rasterizer's threads
// included), which a busy machine disturbs less. Frames the renderer found unchanged and did not draw again count as drawn
// frames with their (small) cost, as a window would see them.
#include <GLES3/gl3.h>

#include <time.h>

#include <chrono>

#include "SampleContent.h"
#include "engine/core/PlayerLoop.h"
#include "engine/draw/Graphics.h"
#include "launch/Bootstrap.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Frames before the menu is up, and the frames measured after that.
constexpr int kWarmup = 150, kMeasured = 120;

void BM_Menu_Frame(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path root = bench::TempDir("menu");
    if (auto r = client::BuildContent(bench::SampleContentOptions(root)); !r.ok)
        return state.SkipWithError(r.error.c_str());
    double total = 0, worst = 0, cpu = 0;
    int frames = 0, draws = 0, skipped = 0;
    for (auto _ : state) {
        client::LaunchOptions o;
        o.headless = true;
        o.render = true;
        o.frames = kWarmup + kMeasured;
        o.builtinDir = (root / "builtin").string();
        o.dataDir = (root / "data").string();
        Clock::time_point start;
        double startCpu = 0;
        int frame = 0;
        int before = PlayerLoop::AddHook(LoopPhase::Render, -50, [&] {
            start = Clock::now();
            startCpu = ProcessCpuMs();
        });
        int after = PlayerLoop::AddHook(LoopPhase::Render, 50, [&] {
            if (++frame <= kWarmup) return;
            glFinish();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            total += ms, worst = std::max(worst, ms), ++frames;
            cpu += ProcessCpuMs() - startCpu;
            if (FrameRenderer* r = Graphics::renderer()) {
                if (r->stats().skipped)
                    ++skipped;
                else
                    draws = r->stats().draws;
            }
        });
        client::RunClient(o);
        PlayerLoop::RemoveHook(before);
        PlayerLoop::RemoveHook(after);
    }
    fs::remove_all(root);
    if (!frames) return state.SkipWithError("no frame was drawn");
    state.counters["ms_per_frame"] = total / frames;
    state.counters["worst_ms"] = worst;
    state.counters["cpu_ms_per_frame"] = cpu / frames;
    state.counters["draws"] = draws;
    state.counters["not_drawn_again"] = double(skipped) / frames;
}
BENCHMARK(BM_Menu_Frame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
