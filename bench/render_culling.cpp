// Cost that follows what is visible: the CPU side of a frame (the frame renderer on the
// recording device) of 10,000 mesh renderers of which a tenth are in the camera's view,
// against the same frame of a scene that holds only that visible tenth. The program prints
// their ratio; the target is 1.3 at most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "CubeMesh.h"
#include "RatioMain.h"
#include "engine/core/Engine.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullDevice.h"

using namespace engine;

namespace {

constexpr int kTotal = 10000, kVisible = 1000;

// A camera at the origin looking along +z; the visible cubes in a 40 x 25 grid in front of
// it, the others (when `all`) in a grid of the same shape beside, behind and above it.
struct Scene {
    explicit Scene(bool all) : mesh(CubeMesh()), material("Standard") {
        Debug::SetConsoleEnabled(false);
        PlayerLoop::ResetWorld();
        Screen::SetResolution(720, 1280);
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->SetFarClipPlane(500);
        const Vector3 offsets[] = {{400, 0, 0}, {-400, 0, 0},  {0, 0, -400},   {0, 400, 0},   {0, -400, 0},
                                   {0, 0, 800}, {400, 400, 0}, {-400, 400, 0}, {0, 400, -400}};
        const int groups = all ? kTotal / kVisible : 1;
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < kVisible; ++i) {
                auto* go = GameObject::Create("Box");
                Vector3 at(float(i % 40) * 2 - 39, float(i / 40) * 2 - 24, 150);
                go->transform()->SetPosition(at + (g ? offsets[g - 1] : Vector3(0)));
                go->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
                go->AddComponent<MeshRenderer>()->SetSharedMaterial(&material);
            }
        PlayerLoop::Step(1.0f / 60);
        renderer = std::make_unique<FrameRenderer>(device);
    }
    ~Scene() {
        renderer.reset();
        PlayerLoop::ResetWorld();
    }
    void Frame() {
        device.ClearFrame();
        renderer->Render();
    }
    std::unique_ptr<Mesh> mesh;
    Material material;
    gfx::NullDevice device;
    std::unique_ptr<FrameRenderer> renderer;
};

void Run(benchmark::State& state, bool all) {
    Scene scene(all);
    scene.Frame();  // uploads
    for (auto _ : state) scene.Frame();
    state.counters["draws"] = double(scene.renderer->stats().draws);
    state.counters["culled"] = double(scene.renderer->stats().culled);
}

void BM_Frame10kRenderersATenthInView(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_Frame10kRenderersATenthInView)->Unit(benchmark::kMicrosecond);

void BM_FrameOnlyTheVisibleTenth(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_FrameOnlyTheVisibleTenth)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunPrintingRatio(
        argc, argv, "BM_Frame10kRenderersATenthInView", "BM_FrameOnlyTheVisibleTenth",
        "Frame of 10,000 renderers, a tenth in view: %.1f us against %.1f us for the "
        "visible tenth alone: ratio %.2f (target 1.30 at most)\n");
}
