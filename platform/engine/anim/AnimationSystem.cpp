/*
 * Keeps lists of non-owning pointers to animators and legacy animations, and updates both from a
 * player loop hook that the first access to the lists installs. A removal during a pass only
 * blanks its slot, so the running loops keep their indices. The blanks are erased when the pass
 * ends.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

namespace engine::anim_system {

namespace {

struct Lists {
    std::vector<Animator*> animators;
    std::vector<Animation*> animations;
    bool updating = false;
    bool dirty = false;
};

// The lists are never deleted, so a component removed during static destruction still finds them.
Lists& AnimationLists() {
    static Lists* l = [] {
        auto* lists = new Lists();
        // After Update and the routines, before the tweens (order 0).
        PlayerLoop::AddHook(LoopPhase::AfterUpdate, -100, [] { UpdateAll(Time::deltaTime()); });
        return lists;
    }();
    return *l;
}

template <class T>
void AddTo(std::vector<T*>& v, T* a) {
    if (std::find(v.begin(), v.end(), a) == v.end()) v.push_back(a);
}

template <class T>
void RemoveFrom(std::vector<T*>& v, T* a) {
    auto it = std::find(v.begin(), v.end(), a);
    if (it == v.end()) return;
    // Erasing A from [A, B, C] while index 0 runs would shift B into slot 0, and the loop would
    // skip it.
    if (AnimationLists().updating) {
        *it = nullptr;  // compacted after the pass
        AnimationLists().dirty = true;
    } else {
        v.erase(it);
    }
}

}  // namespace

void Add(Animator* a) {
    AddTo(AnimationLists().animators, a);
}
void Remove(Animator* a) {
    RemoveFrom(AnimationLists().animators, a);
}
void Add(Animation* a) {
    AddTo(AnimationLists().animations, a);
}
void Remove(Animation* a) {
    RemoveFrom(AnimationLists().animations, a);
}

void UpdateAll(float seconds) {
    Lists& l = AnimationLists();
    // A nested call returns at once, so it cannot compact the lists under the outer loops.
    if (l.updating) return;
    l.updating = true;
    // Components enabled during the pass are appended and run in this pass too.
    for (size_t i = 0; i < l.animators.size(); ++i)
        if (Animator* a = l.animators[i]) a->Update(seconds);
    for (size_t i = 0; i < l.animations.size(); ++i)
        if (Animation* a = l.animations[i]) a->Update(seconds);
    l.updating = false;
    if (l.dirty) {
        std::erase(l.animators, nullptr);
        std::erase(l.animations, nullptr);
        l.dirty = false;
    }
}

}  // namespace engine::anim_system
