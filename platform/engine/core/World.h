// Internal state of the engine core shared by its source files.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Scene.h"

namespace engine {

struct World {
    Scene active{"Main"};
    Scene persistent{"DontDestroyOnLoad"};
    std::string pendingScene;
    bool hasPendingScene = false;

    // Enabled behaviours on active objects, in enabling order; holes are nullptr. Holes are
    // compacted after a pass, or outside passes once they are half the list, so removal
    // is O(1) amortised. Each entry keeps the per-frame calls its behaviour lacks (all of
    // them until it has started), so a pass skips them without touching the behaviour.
    enum : uint8_t { kLacksUpdate = 1, kLacksLateUpdate = 2, kLacksFixedUpdate = 4, kLacksAll = 7 };
    struct Entry {
        uintptr_t bits;  // the behaviour's address, and in the low three bits the calls it lacks
        static Entry Of(MonoBehaviour* b, uint32_t lacks) { return {reinterpret_cast<uintptr_t>(b) | lacks}; }
        MonoBehaviour* b() const { return reinterpret_cast<MonoBehaviour*>(bits & ~uintptr_t(7)); }
        uint32_t lacks() const { return uint32_t(bits & 7); }
    };
    static_assert(alignof(MonoBehaviour) >= 8);
    std::vector<Entry> behaviours;
    // Entries that want each call (by the bits above): a pass nobody wants is skipped.
    size_t wanting[3] = {0, 0, 0};
    size_t behaviourHoles = 0;
    int iterating = 0;
    std::vector<Ref<MonoBehaviour>> pendingStart;

    struct PendingDestroy {
        ObjectId id;
        double at;  // game time; 0 = end of this frame
    };
    std::vector<PendingDestroy> pendingDestroy;

    static World& Get();

    void AddBehaviour(MonoBehaviour* b);
    void RemoveBehaviour(MonoBehaviour* b);
    void CompactBehaviours();
    void CountWants(uint32_t lacks, int delta) {
        for (int c = 0; c < 3; ++c)
            if (!(lacks & (1u << c))) wanting[c] = size_t(ptrdiff_t(wanting[c]) + delta);
    }
    void DestroyAll();

    enum class Call { Update, LateUpdate, FixedUpdate, Quit };
    void RunBehaviours(Call call);
    template <Call C>
    void Pass(size_t n, uint32_t skip);  // one call on the first n entries that do not lack it
    void RunStarts();
    void ProcessDestroys();

    // Implementations behind the free functions Destroy, DestroyImmediate and Instantiate.
    static void DestroyImmediateImpl(Object* obj);
    static void DestroyImpl(Object* obj, float delaySeconds);
    static void DestroyComponentNow(Component* c);
    static void MarkDestroyed(Component* c);
    static GameObject* InstantiateImpl(const GameObject* original, Transform* parent, bool worldPositionStays,
                                       CloneMap* outMap);
    static GameObject* CloneTree(const GameObject* src, CloneMap& map,
                                 std::vector<std::pair<const Component*, Component*>>& pairs,
                                 std::vector<GameObject*>& made);
};

}  // namespace engine
