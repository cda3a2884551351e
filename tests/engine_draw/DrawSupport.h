// Helpers for the drawing tests: UI and scene objects, a cube mesh, and pixel probes of
// the screen read back from the off-screen renderer (a PNG artifact when a probe fails).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/Graphics.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace drawtest {

using namespace engine;

// Keeps what a test builds outside the scene (textures, meshes, materials) alive until
// the fixture's teardown clears `keep`.
struct Keeper {
    template <class T>
    T* Keep(std::unique_ptr<T> p) {
        T* raw = p.get();
        keep.push_back(std::shared_ptr<T>(std::move(p)));
        return raw;
    }
    std::vector<std::shared_ptr<void>> keep;
};

inline RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 size,
                               Vector2 pos = {0, 0}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

template <class G = Image>
G* MakeGraphic(const std::string& name, Transform* parent, Vector2 size, Vector2 pos = {0, 0},
               Color c = Color::white()) {
    G* g = MakeRect(name, parent, size, pos)->gameObject()->template AddComponent<G>();
    g->SetColor(c);
    return g;
}

inline Canvas* MakeCanvas(RenderMode mode = RenderMode::ScreenSpaceOverlay, Camera* cam = nullptr) {
    auto* c = GameObject::Create("Canvas")->AddComponent<Canvas>();
    c->SetRenderMode(mode);
    if (cam) c->SetWorldCamera(cam);
    return c;
}

inline Camera* MakeCamera(const std::string& name, Color background, Vector3 pos = {0, 0, -10}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    auto* cam = go->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(background);
    return cam;
}

// A cube of side `size` centred on the origin, one normal per face.
inline std::unique_ptr<Mesh> MakeCube(float size = 1) {
    auto mesh = std::make_unique<Mesh>("Cube");
    float h = size * 0.5f;
    const Vector3 n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    std::vector<int> tris;
    for (const Vector3& f : n) {
        Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = glm::cross(f, u);
        int base = mesh->vertexCount();
        for (Vector2 c : {Vector2(-1, -1), Vector2(1, -1), Vector2(1, 1), Vector2(-1, 1)}) {
            mesh->vertices.push_back((f + u * c.x + v * c.y) * h);
            mesh->normals.push_back(f);
            mesh->uv.push_back((c + 1.0f) * 0.5f);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) tris.push_back(base + i);
    }
    mesh->SetTriangles(tris);
    mesh->RecalculateBounds();
    return mesh;
}

// A UV sphere of radius `r` (rings x segments quads) with normals, centred on the origin.
inline std::unique_ptr<Mesh> MakeSphere(float r = 1, int rings = 32, int segments = 48) {
    auto m = std::make_unique<Mesh>("Sphere");
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            float th = 3.14159265f * float(i) / float(rings),
                  ph = 2 * 3.14159265f * float(j) / float(segments);
            Vector3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            m->vertices.push_back(n * r);
            m->normals.push_back(n);
            m->uv.push_back({float(j) / float(segments), float(i) / float(rings)});
        }
    std::vector<int> tris;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            int a = i * (segments + 1) + j, b = a + segments + 1;
            for (int k : {a, b, a + 1, a + 1, b, b + 1}) tris.push_back(k);
        }
    m->SetTriangles(tris);
    m->RecalculateBounds();
    return m;
}

// A quad of `size` in the z = 0 plane facing -z (the default camera), uv0 along +x and +y;
// with `tangents`, one per vertex along +x (handedness so that the bitangent is +y).
inline std::unique_ptr<Mesh> MakeQuad(Vector2 size, bool tangents = false) {
    auto m = std::make_unique<Mesh>("Quad");
    for (Vector2 c : {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}) {
        m->vertices.push_back(Vector3((c - 0.5f) * size, 0));
        m->normals.push_back({0, 0, -1});
        m->uv.push_back(c);
        if (tangents) m->tangents.push_back({1, 0, 0, -1});  // cross((0,0,-1), (1,0,0)) * -1 = +y
    }
    m->SetTriangles({0, 2, 1, 0, 3, 2});
    m->RecalculateBounds();
    return m;
}

// A stopped particle system at `pos` holding `count` particles emitted at its origin
// (no shape, no speed unless given, fixed seed): a known burst.
inline ParticleSystem* MakeBurst(const std::string& name, Vector3 pos, Color color, float size, int count,
                                 Material* material = nullptr, float speed = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 7;
    ps->shape.enabled = false;
    ps->emission.enabled = false;
    ps->main.startSpeed = speed;
    ps->main.startSize = size;
    ps->main.startColor = MinMaxGradient(color);
    ps->main.startLifetime = 100;
    ps->material = Ref<Material>(material);
    ps->Emit(count);
    return ps;
}

struct Probe {
    int x, y;  // screen pixels from the bottom-left
    Color32 expected;
};

// The screen as drawn now.
struct Shot {
    std::vector<Color32> pixels;
    int width = 0, height = 0;
    Color32 At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline bool Take(Shot& shot) {
    return Graphics::RenderNow() && Graphics::ReadScreen(shot.pixels, shot.width, shot.height);
}

inline bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Writes the shot as <build>/artifacts/<name>.png for a failed probe.
inline void WriteArtifact(const Shot& shot, const std::string& name) {
    Texture2D tex(shot.width, shot.height);
    tex.SetPixels32(shot.pixels);
    auto dir = testsupport::BuildDir() / "artifacts";
    std::filesystem::create_directories(dir);
    auto png = tex.EncodeToPNG(true);
    FILE* f = std::fopen((dir / (name + ".png")).c_str(), "wb");
    if (!f) return;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    ADD_FAILURE() << "screen written to " << (dir / (name + ".png")).string();
}

// Checks every probe of the shot within `tolerance`, one failure per wrong pixel; writes the
// shot as the artifact `name` when one is wrong.
inline void ExpectProbes(const Shot& shot, const std::vector<Probe>& probes, int tolerance,
                         const std::string& name) {
    bool failed = false;
    for (const Probe& p : probes) {
        Color32 got = shot.At(p.x, p.y);
        if (Near(got, p.expected, tolerance)) continue;
        failed = true;
        ADD_FAILURE() << "(" << p.x << "," << p.y << "): got " << int(got.r) << "," << int(got.g) << ","
                      << int(got.b) << " expected " << int(p.expected.r) << "," << int(p.expected.g) << ","
                      << int(p.expected.b);
    }
    if (failed) WriteArtifact(shot, name);
}

}  // namespace drawtest
