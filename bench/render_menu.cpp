// The sample game's menu, and one scene of each repair, drawn off-screen at 720 x 1280 (Mesa's software
// rasterizer without a GPU): the client boots the sample content headless with every frame drawn, and the
// Render phase of the menu's frames is timed to the end of the GPU work (glFinish): wall time, and the CPU
// time of the whole process (the rasterizer's threads included), which a busy machine disturbs less. Frames
// the renderer found unchanged and did not draw again count as drawn frames with their (small) cost, as a
// window would see them. Each drawn frame is drawn once more with the full programs everywhere
// (FrameRenderer::cheapVariants off, the look before the cheaper variants), timed the same way,
// and the ratios of the two are reported (a skipped frame counts the same for both). The menu is
// measured twice in one run, with the stage cached as a layer under the changing UI
// (FrameRenderer::cacheSceneLayer, `BM_Menu_Frame/layer`) and drawn in full every frame
// (`BM_Menu_Frame/no_layer`); `from_layer` is the share of frames whose stage was copied.
// The repairs cache their stage too; VORNIX_BENCH_LAYER=0 draws it in full (to compare).
#include <GLES3/gl3.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SampleContent.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/draw/Graphics.h"
#include "launch/Bootstrap.h"
#include "script/DriverScript.h"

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
// A repair's frames measured after its stage is up and settled.
constexpr int kRepairMeasured = 60;

// The driver script of a repair's scene: the menu up and its guide dismissed, the repair
// started on its stage, a second to settle, then the marker object that starts the
// measurement, and the measured frames.
std::string RepairScript(const std::string& kind) {
    return R"(
local function up()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil and g.GameMain.menu ~= nil
end
Driver.Check(Driver.Until(up, 900), "the game is up")
Driver.Frames(2)
Engine.Input.pointerFamily = Engine.PointerFamily.Touch
local G = Driver.Game().GameMain
Driver.Check(Driver.Until(function() return G.guide ~= "pending" end, 60), "the guide is decided")
if G.guide == "shown" then
  Driver.TouchBegin(0, 8, 8)
  Driver.Frames(1)
  Driver.TouchEnd(0, 8, 8)
  Driver.Check(Driver.Until(function() return G.guide == nil end, 60), "the guide is gone")
end
G.StartRepair(")" +
           kind + R"(")
Driver.Check(G.repair ~= nil, "the repair started")
Driver.Frames(60)
Engine.GameObject("BenchMeasured")
Driver.Frames()" +
           std::to_string(kRepairMeasured) + R"()
)";
}

// Boots the sample content in `root` headless with every frame drawn and times the Render
// phase of the measured frames: the `measured` frames after `warmup` without a driver
// script, else those while the script's "BenchMeasured" object exists.
void MeasureFrames(benchmark::State& state, const std::filesystem::path& root, const std::string& script,
                   int warmup, int measured, bool layer) {
    double total = 0, worst = 0, cpu = 0, fullTotal = 0, fullCpu = 0;
    int frames = 0, draws = 0, skipped = 0, fromLayer = 0;
    for (auto _ : state) {
        client::LaunchOptions o;
        o.headless = true;
        o.render = true;
        o.frames = script.empty() ? warmup + measured : 5000;
        o.builtinDir = (root / "builtin").string();
        o.dataDir = (root / "data").string();
        if (!script.empty()) {
            o.driveScript = (root / "drive.lua").string();
            std::ofstream(o.driveScript) << script;
        }
        Clock::time_point start;
        double startCpu = 0;
        int frame = 0;
        bool measuring = false;
        int before = PlayerLoop::AddHook(LoopPhase::Render, -50, [&] {
            measuring = script.empty() ? ++frame > warmup : GameObject::Find("BenchMeasured") != nullptr;
            if (FrameRenderer* r = Graphics::renderer()) r->cacheSceneLayer = layer;
            start = Clock::now();
            startCpu = ProcessCpuMs();
        });
        int after = PlayerLoop::AddHook(LoopPhase::Render, 50, [&] {
            FrameRenderer* r = Graphics::renderer();
            if (!measuring) {
                // The full programs built and compiled before the measured frames.
                if (r && !r->stats().skipped) {
                    r->cheapVariants = false;
                    r->RenderForComparison();
                    r->cheapVariants = true;
                }
                return;
            }
            glFinish();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            double cpuMs = ProcessCpuMs() - startCpu;
            total += ms, worst = std::max(worst, ms), ++frames;
            fromLayer += r && r->stats().fromLayer;
            cpu += cpuMs;
            if (!r || r->stats().skipped) {
                skipped += r != nullptr;
                fullTotal += ms, fullCpu += cpuMs;
                return;
            }
            draws = r->stats().draws;
            r->cheapVariants = false;
            auto again = Clock::now();
            double againCpu = ProcessCpuMs();
            r->RenderForComparison();
            glFinish();
            fullTotal += std::chrono::duration<double, std::milli>(Clock::now() - again).count();
            fullCpu += ProcessCpuMs() - againCpu;
            r->cheapVariants = true;
        });
        client::RunClient(o);
        PlayerLoop::RemoveHook(before);
        PlayerLoop::RemoveHook(after);
    }
    if (!frames) return state.SkipWithError("no frame was drawn");
    state.counters["ms_per_frame"] = total / frames;
    state.counters["worst_ms"] = worst;
    state.counters["cpu_ms_per_frame"] = cpu / frames;
    state.counters["draws"] = draws;
    state.counters["not_drawn_again"] = double(skipped) / frames;
    state.counters["from_layer"] = double(fromLayer) / frames;
    state.counters["full_ms_per_frame"] = fullTotal / frames;
    state.counters["full_cpu_ms_per_frame"] = fullCpu / frames;
    state.counters["ratio_wall"] = fullTotal > 0 ? total / fullTotal : 0;
    state.counters["ratio_cpu"] = fullCpu > 0 ? cpu / fullCpu : 0;
}

void BM_Menu_Frame(benchmark::State& state, bool layer) {
    namespace fs = std::filesystem;
    fs::path root = bench::TempDir("menu");
    if (auto r = client::BuildContent(bench::SampleContentOptions(root)); !r.ok)
        return state.SkipWithError(r.error.c_str());
    MeasureFrames(state, root, "", kWarmup, kMeasured, layer);
    fs::remove_all(root);
}
BENCHMARK_CAPTURE(BM_Menu_Frame, layer, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Menu_Frame, no_layer, false)->Unit(benchmark::kMillisecond)->Iterations(1);

// One scene of each repair: its stage, phone and first tools, as the menu starts it.
void BM_Repair_Frame(benchmark::State& state, const char* kind) {
    namespace fs = std::filesystem;
    fs::path root = bench::TempDir(kind);
    if (auto r = client::BuildContent(bench::SampleContentOptions(root)); !r.ok)
        return state.SkipWithError(r.error.c_str());
    client::SetDriveHooks({&client::DriverScript::Start, &client::DriverScript::Finish});
    const char* layer = std::getenv("VORNIX_BENCH_LAYER");
    MeasureFrames(state, root, RepairScript(kind), 0, kRepairMeasured,
                  !layer || std::strcmp(layer, "0") != 0);
    client::SetDriveHooks({});
    fs::remove_all(root);
}
BENCHMARK_CAPTURE(BM_Repair_Frame, chip, "chip")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, battery, "battery")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, screenclean, "screenclean")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, phoneclean, "phoneclean")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, backclean, "backclean")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, unlock, "unlock")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, charge, "charge")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, scan, "scan")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Repair_Frame, glassfilm, "glassfilm")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
