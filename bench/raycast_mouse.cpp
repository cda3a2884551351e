// RayCastObject.RaycastMouse() in a scene of 1,000 box colliders and 50 mesh colliders
// of 1,000 triangles each, seen by a perspective main camera.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/Engine.h"
#include "engine/input/InputEvents.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "stage/RayCastObject.h"

using namespace engine;

namespace {

// A wavy sheet of 25 x 20 quads (1,000 triangles) facing -z, 5 x 4 units.
void SheetGeometry(std::vector<Vector3>& v, std::vector<int>& t, std::vector<Vector2>& uv) {
    // The loops use <= for vertices and < for quads: 26 x 21 = 546 vertices, shared by
    // neighbouring quads.
    const int nx = 25, ny = 20;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            float u = float(i) / nx, w = float(j) / ny;
            v.emplace_back(u * 5 - 2.5f, w * 4 - 2, 0.2f * std::sin(u * 12) * std::cos(w * 9));
            uv.emplace_back(u, w);
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 = 26 vertices. For i = 3, j = 2: a = 55, b = 56, c = 81, d = 82,
            // which gives the triangles 55, 81, 82 and 55, 82, 56.
            int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            t.insert(t.end(), {a, c, d, a, d, b});
        }
}

struct Scene {
    Scene() {
        PlayerLoop::ResetWorld();
        Screen::SetResolution(720, 1280);
        Application::SetPointerFamily(PointerFamily::Mouse);
        auto* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 0, -40});
        cam = camGo->AddComponent<Camera>();
        // The fixed seed repeats the same scene from run to run. Draw order matters too: a braced
        // list is evaluated left to right, so adding or reordering a draw changes the objects
        // built after it.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> px(-12, 12), py(-20, 20), pz(0, 40), rot(0, 360),
            sz(0.3f, 1.5f);
        for (int i = 0; i < 1000; ++i) {
            auto* go = GameObject::Create("Box");
            go->transform()->SetPosition({px(rng), py(rng), pz(rng)});
            go->transform()->SetEulerAngles({rot(rng), rot(rng), rot(rng)});
            go->AddComponent<BoxCollider>()->SetSize({sz(rng), sz(rng), sz(rng)});
            boxes.push_back(go);
        }
        std::vector<Vector3> v;
        std::vector<int> t;
        std::vector<Vector2> uv;
        SheetGeometry(v, t, uv);
        for (int i = 0; i < 50; ++i) {
            auto* go = GameObject::Create("Sheet");
            go->transform()->SetPosition({px(rng), py(rng), pz(rng)});
            // The tilt stays within 36 degrees about x and y, so the sheets keep roughly facing
            // the camera.
            go->transform()->SetEulerAngles({rot(rng) * 0.1f, rot(rng) * 0.1f, 0});
            go->AddComponent<MeshCollider>()->SetGeometry(v, t, uv);
        }
        PlayerLoop::Step(1.0f / 60);
    }
    ~Scene() { PlayerLoop::ResetWorld(); }
    void PointAt(float x, float y) {
        // The frame step comes after the injected move, so the new pointer position is in place
        // before a cast is timed.
        InputInjector::MouseMove(x, y);
        PlayerLoop::Step(1.0f / 60);
    }
    Camera* cam = nullptr;
    std::vector<GameObject*> boxes;
};

void BM_RaycastMouse(benchmark::State& state) {
    Scene scene;
    // The centre of the 720 x 1280 screen. Pointer and scene then stay still, so the same cast
    // repeats and "hit" comes out as 0 or 1.
    scene.PointAt(360, 640);
    int hits = 0;
    for (auto _ : state) {
        GameObject* go = client::RayCastObject::RaycastMouse();
        hits += go != nullptr;
        benchmark::DoNotOptimize(go);
    }
    state.counters["hit"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastMouse)->Unit(benchmark::kMicrosecond);

// The same cast through a grid of screen points (what RaycastMouse does, with the
// pointer somewhere else each time).
void BM_RaycastMouse_ScreenGrid(benchmark::State& state) {
    Scene scene;
    std::vector<Ray> rays;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 18; ++i)
            rays.push_back(scene.cam->ScreenPointToRay(Vector2(20 + i * 40, 20 + j * 40)));
    size_t k = 0;
    int hits = 0;
    for (auto _ : state) {
        GameObject* go = client::RayCastObject::RaycastByRay(rays[k++ % rays.size()]);
        hits += go != nullptr;
        benchmark::DoNotOptimize(go);
    }
    state.counters["hit"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastMouse_ScreenGrid)->Unit(benchmark::kMicrosecond);

// A cast after one collider moved: includes bringing the physics scene up to date.
void BM_RaycastMouse_AfterMove(benchmark::State& state) {
    Scene scene;
    scene.PointAt(360, 640);
    size_t k = 0;
    for (auto _ : state) {
        Transform* t = scene.boxes[k++ % scene.boxes.size()]->transform();
        // The boxes take turns, and a box drifts 0.001 units per 1,000 iterations, so the scene
        // hardly changes. No frame step follows the move, which leaves the update to the timed
        // cast.
        t->SetPosition(t->position() + Vector3(0, 0, 1e-3f));
        benchmark::DoNotOptimize(client::RayCastObject::RaycastMouse());
    }
}
BENCHMARK(BM_RaycastMouse_AfterMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
