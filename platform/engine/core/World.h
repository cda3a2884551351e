// Internal state of the engine core shared by its source files.
#pragma once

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
    // is O(1) amortised.
    std::vector<MonoBehaviour*> behaviours;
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
    void DestroyAll();

    enum class Call { Update, LateUpdate, FixedUpdate, Quit };
    void RunBehaviours(Call call);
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
