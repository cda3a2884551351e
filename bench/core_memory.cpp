// Memory of an object with a behaviour and a tween, counted by the allocator: every
// operator new and delete of this program goes through the counters below, and the
// figures are the live bytes that creating N of each adds, divided by N (containers'
// spare capacity included). The floor is the same three as plain structs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "tween/Shortcuts.h"

namespace {

// Running sum of the sizes requested through the operators below, without the header or the
// allocator's own rounding. Allocate adds to it and Release subtracts the same number;
// MeasureEngine and MeasureFloor read it between building steps and turn the differences into
// bytes per item. Relaxed order is enough because the sum guards no other data. Memory taken
// straight from malloc does not show up here.
std::atomic<long long> g_liveBytes{0};
// Smallest gap kept in front of a block. It must have room for two size_t values: with 8-byte
// size_t and an alignment of 16, they fill it exactly.
constexpr size_t kHeader = alignof(std::max_align_t);

// The gap is as wide as the alignment, so the pointer handed out stays aligned: for align 64, raw
// is a multiple of 64 and p is raw + 64, with the size at p - 8 and the gap at p - 16 on a 64-bit
// build. Smaller alignments are raised to kHeader, which also satisfies posix_memalign's minimum.
// A request of zero bytes still yields a unique pointer.
void* Allocate(size_t n, size_t align) {
    size_t header = align > kHeader ? align : kHeader;
    void* raw = nullptr;
    if (posix_memalign(&raw, header, n + header) != 0) throw std::bad_alloc();
    auto* p = static_cast<unsigned char*>(raw) + header;
    reinterpret_cast<size_t*>(p)[-1] = n;
    reinterpret_cast<size_t*>(p)[-2] = header;
    g_liveBytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    return p;
}

// Reads size and gap back from the two words below the pointer, so every form of delete can share
// it and the size or alignment passed to delete is not needed. A null pointer must return first,
// as it has no such words.
void Release(void* ptr) {
    if (!ptr) return;
    auto* p = static_cast<unsigned char*>(ptr);
    size_t n = reinterpret_cast<size_t*>(p)[-1];
    size_t header = reinterpret_cast<size_t*>(p)[-2];
    g_liveBytes.fetch_sub(static_cast<long long>(n), std::memory_order_relaxed);
    // free needs the address posix_memalign returned, not the one the caller holds.
    free(p - header);
}

}  // namespace

// The new and delete forms have to stay replaced as a set: Release on a block that Allocate did
// not make would read words that were never written.
void* operator new(size_t n) {
    return Allocate(n, kHeader);
}
void* operator new[](size_t n) {
    return Allocate(n, kHeader);
}
void* operator new(size_t n, std::align_val_t a) {
    return Allocate(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a) {
    return Allocate(n, size_t(a));
}
// The exception has to be caught here, since letting it leave a noexcept function would end the
// program.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n, kHeader);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n, kHeader);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    Release(p);
}

using namespace engine;

namespace {

constexpr int kCount = 10000;

struct Spinner : MonoBehaviour {
    float angle = 0;
    void Update() override { angle += Time::deltaTime() * 90.0f; }
};

struct Figures {
    double object = 0, behaviour = 0, tween = 0;
    double total() const { return object + behaviour + tween; }
};

// Live bytes per object added by each step of building the bench's scene.
Figures MeasureEngine() {
    PlayerLoop::ResetWorld();
    // Warm up the registries, so their one-off tables are not counted.
    for (int i = 0; i < 2; ++i) {
        auto* go = GameObject::Create("Obj");
        go->AddComponent<Spinner>();
        tween::DOMove(go->transform(), Vector3(1, 1, 0), 1e6f)->SetEase(tween::Ease::OutQuad);
        PlayerLoop::Step(1.0f / 60);
    }
    PlayerLoop::ResetWorld();
    PlayerLoop::Step(1.0f / 60);
    std::vector<GameObject*> objects;
    // Reserved before the first reading; otherwise this vector's own growth would be charged to
    // the objects.
    objects.reserve(kCount);
    Figures f;
    long long before = g_liveBytes.load();
    for (int i = 0; i < kCount; ++i) objects.push_back(GameObject::Create("Obj"));
    long long afterObjects = g_liveBytes.load();
    for (GameObject* go : objects) go->AddComponent<Spinner>();
    long long afterBehaviours = g_liveBytes.load();
    for (int i = 0; i < kCount; ++i)
        tween::DOMove(objects[size_t(i)]->transform(), Vector3(float(i), 1, 0), 1e6f)
            ->SetEase(tween::Ease::OutQuad);
    // This frame runs before the last reading, so whatever Start allocates for the behaviours is
    // counted in the tween figure.
    PlayerLoop::Step(1.0f / 60);  // Start, and the first tween step
    long long afterTweens = g_liveBytes.load();
    // Growth of 2,000,000 bytes over 10,000 objects gives 200 B each.
    f.object = double(afterObjects - before) / kCount;
    f.behaviour = double(afterBehaviours - afterObjects) / kCount;
    f.tween = double(afterTweens - afterBehaviours) / kCount;
    // From here the pointers in the objects vector must not be followed; the vector itself is only
    // freed.
    PlayerLoop::ResetWorld();
    return f;
}

// The same three as plain heap structs: a placement with a parent and a children list,
// an updating value, and an eased move.
struct PlainTransform {
    Vector3 position{0}, scale{1};
    Quaternion rotation{1, 0, 0, 0};
    PlainTransform* parent = nullptr;
    std::vector<PlainTransform*> children;
};
struct PlainObject {
    PlainTransform transform;
    int layer = 0;
    bool active = true;
};
// With 8-byte pointers this counts as 16 B: 8 for the pointer, 4 for the float and 4 of padding,
// because the size requested is sizeof.
struct PlainSpinner {
    PlainObject* owner;
    float angle = 0;
};
struct PlainTween {
    PlainTransform* target;
    Vector3 start, change;
    float duration, elapsed = 0;
};

Figures MeasureFloor() {
    // Declared first and so destroyed last: the spinners and tweens hold raw pointers into these
    // objects, which stay put because each has its own heap block.
    std::vector<std::unique_ptr<PlainObject>> objects;
    std::vector<std::unique_ptr<PlainSpinner>> spinners;
    std::vector<std::unique_ptr<PlainTween>> tweens;
    objects.reserve(kCount);
    spinners.reserve(kCount);
    tweens.reserve(kCount);
    Figures f;
    long long before = g_liveBytes.load();
    for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<PlainObject>());
    long long afterObjects = g_liveBytes.load();
    for (auto& o : objects) spinners.push_back(std::make_unique<PlainSpinner>(PlainSpinner{o.get()}));
    long long afterBehaviours = g_liveBytes.load();
    for (int i = 0; i < kCount; ++i)
        tweens.push_back(std::make_unique<PlainTween>(
            PlainTween{&objects[size_t(i)]->transform, Vector3(0), Vector3(float(i), 1, 0), 1e6f}));
    long long afterTweens = g_liveBytes.load();
    f.object = double(afterObjects - before) / kCount;
    f.behaviour = double(afterBehaviours - afterObjects) / kCount;
    f.tween = double(afterTweens - afterBehaviours) / kCount;
    return f;
}

void BM_MemoryPerObjectBehaviourAndTween(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    // Kept outside the loop because the counters are filled after it. Inside this function the
    // name engine means these figures, not the namespace.
    Figures engine, floor;
    for (auto _ : state) {
        engine = MeasureEngine();
        floor = MeasureFloor();
    }
    state.counters["object_B"] = engine.object;
    state.counters["behaviour_B"] = engine.behaviour;
    state.counters["tween_B"] = engine.tween;
    state.counters["total_B"] = engine.total();
    state.counters["floor_B"] = floor.total();
    state.counters["ratio"] = engine.total() / floor.total();
    std::printf(
        "memory per object + behaviour + tween: %.0f B (object %.0f, behaviour %.0f, tween %.0f); "
        "plain structs %.0f B; ratio %.2f\n",
        engine.total(), engine.object, engine.behaviour, engine.tween, floor.total(),
        engine.total() / floor.total());
}
// One iteration builds and tears down both sets of 10,000, so the reported time covers all of
// that; the results are in the counters.
BENCHMARK(BM_MemoryPerObjectBehaviourAndTween)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
