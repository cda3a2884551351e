// Static batching: a frame of 2,000 lit cubes that share one material, all in view, each
// its own draw against the same cubes combined by StaticBatchingUtility::Combine (drawn as
// one): off-screen through the GLES device (Mesa's software rasterizer without a GPU; the
// GPU work waited for), and the CPU side of the same two frames on the recording device.
// The program prints the draws, the wall and CPU times of both and the ratios (on the
// software rasterizer the wall time is mostly rasterizing, which batching does not change).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <time.h>

#include <cstdio>
#include <memory>

#include "CubeMesh.h"
#include "RatioMain.h"
#include "engine/core/Engine.h"
#include "engine/draw/Graphics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullDevice.h"
#include "engine/render/StaticBatching.h"

using namespace engine;

namespace {

constexpr int kCubes = 2000;

// A camera at the origin looking along +z at a 40 x 50 grid of cubes under one root, lit by
// a sun without shadows; combined when `batched`.
struct Scene {
    explicit Scene(bool batched) : mesh(CubeMesh()), material("Standard") {
        Debug::SetConsoleEnabled(false);
        PlayerLoop::ResetWorld();
        Screen::SetResolution(360, 640);
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->SetFarClipPlane(500);
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->shadows = LightShadows::None;
        sun->transform()->SetEulerAngles({30, 20, 0});
        material.SetColor(Color(0.6f, 0.5f, 0.4f));
        GameObject* root = GameObject::Create("Shelf");
        for (int i = 0; i < kCubes; ++i) {
            auto* go = GameObject::Create("Box", root->transform());
            go->transform()->SetPosition({float(i % 40) * 2 - 39, float(i / 40) * 2 - 49, 150});
            go->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(&material);
        }
        if (batched) StaticBatchingUtility::Combine(root);
        PlayerLoop::Step(1.0f / 60);
    }
    ~Scene() { PlayerLoop::ResetWorld(); }
    std::unique_ptr<Mesh> mesh;
    Material material;
};

// Of the GL frames, unbatched and batched: the draws, and the CPU time a frame of this
// thread (the frame renderer and the driver's work on it) and of the process (the
// rasterizer's threads too), in ms.
int g_draws[2] = {0, 0};
double g_threadMs[2] = {0, 0}, g_processMs[2] = {0, 0};

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void GLFrame(benchmark::State& state, bool batched) {
    Scene scene(batched);
    FrameRenderer* r = Graphics::renderer();
    if (!r) return state.SkipWithError("no off-screen rendering");
    r->skipUnchangedFrames = false;  // every frame is drawn: the draws are what is measured
    Graphics::RenderNow();           // uploads
    glFinish();
    double thread0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        Graphics::RenderNow();
        glFinish();
    }
    double n = double(state.iterations());
    g_threadMs[batched] = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - thread0) / n;
    g_processMs[batched] = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / n;
    g_draws[batched] = r->stats().draws;
    state.counters["draws"] = double(r->stats().draws);
}

void BM_GL_EachCubeItsOwnDraw(benchmark::State& state) {
    GLFrame(state, false);
}
BENCHMARK(BM_GL_EachCubeItsOwnDraw)->Unit(benchmark::kMillisecond);

void BM_GL_StaticBatch(benchmark::State& state) {
    GLFrame(state, true);
}
BENCHMARK(BM_GL_StaticBatch)->Unit(benchmark::kMillisecond);

void CPUFrame(benchmark::State& state, bool batched) {
    Scene scene(batched);
    gfx::NullDevice device;
    FrameRenderer r(device);
    r.skipUnchangedFrames = false;
    r.Render();  // uploads
    for (auto _ : state) {
        device.ClearFrame();
        r.Render();
    }
    state.counters["draws"] = double(r.stats().draws);
}

void BM_CPU_EachCubeItsOwnDraw(benchmark::State& state) {
    CPUFrame(state, false);
}
BENCHMARK(BM_CPU_EachCubeItsOwnDraw)->Unit(benchmark::kMicrosecond);

void BM_CPU_StaticBatch(benchmark::State& state) {
    CPUFrame(state, true);
}
BENCHMARK(BM_CPU_StaticBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.times;
    auto print = [&](const char* what, const char* each, const char* batch, const char* unit) {
        if (!t.count(each) || !t.count(batch) || t[batch] <= 0) return;
        std::printf("%s: each cube its own draw %.2f %s, static batch %.2f %s: ratio %.1f\n", what, t[each],
                    unit, t[batch], unit, t[each] / t[batch]);
    };
    if (t.count("BM_GL_EachCubeItsOwnDraw") && t.count("BM_GL_StaticBatch")) {
        std::printf("Draws a frame: %d each cube its own, %d with the static batch\n", g_draws[0],
                    g_draws[1]);
        std::printf(
            "CPU a GL frame: this thread %.2f ms against %.2f ms, the process %.2f ms against %.2f ms\n",
            g_threadMs[0], g_threadMs[1], g_processMs[0], g_processMs[1]);
    }
    print("Frame off-screen (GL, waited for)", "BM_GL_EachCubeItsOwnDraw", "BM_GL_StaticBatch", "ms");
    print("CPU side (recording device)", "BM_CPU_EachCubeItsOwnDraw", "BM_CPU_StaticBatch", "us");
    return 0;
}
