// engine/anim for the scripts: Keyframe, AnimationCurve, AnimationEvent, AnimationClip,
// AnimatorController, Animator, AnimatorStateInfo, Animation, AnimationState and
// AnimationEventListener; EngineAnimSkeletonBindings.cpp binds the skeletal runtime.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtConstraint.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

void BindCurves(lua_State* L) {
    lua::Enum(L, "Engine", "WrapMode", kWrapModeNames);
    lua::Class<Keyframe>(L, "Engine", "Keyframe").Describe();
    // AddKey is one script method with two forms, a time and a value or a whole Keyframe, and both
    // return what the curve's own AddKey returns.
    lua::Class<AnimationCurve>(L, "Engine", "AnimationCurve")
        .Describe()
        .Method("AddKey", lua::Overloads([](AnimationCurve& c, float t, float v) { return c.AddKey(t, v); },
                                         [](AnimationCurve& c, const Keyframe& k) { return c.AddKey(k); }));
    lua::Class<AnimationEvent>(L, "Engine", "AnimationEvent").Describe();
    lua::Class<AnimationClip, Object>(L, "Engine", "AnimationClip")
        .Describe()
        // AddEvent(evt) or AddEvent(time, functionName[, stringParameter]): the hook for events
        // added at run time; they take effect on the next update of the players.
        .Method("AddEvent", lua::Overloads([](AnimationClip& c, const AnimationEvent& e) { c.AddEvent(e); },
                                           [](AnimationClip& c, float time, const std::string& fn,
                                              std::optional<std::string> s) {
                                               // Only the time, the name and the string can be set
                                               // in this short form; other fields keep their
                                               // defaults, so a script that needs them must build
                                               // an AnimationEvent and use the first form.
                                               AnimationEvent e;
                                               e.time = time;
                                               e.functionName = fn;
                                               e.stringParameter = s.value_or(std::string());
                                               c.AddEvent(std::move(e));
                                           }));
}

// Play takes a state's name or hash; the state names are gathered for scripts.
void BindAnimator(lua_State* L) {
    // The script name differs from the C++ one: scripts find AnimatorController as
    // Engine.RuntimeAnimatorController.
    lua::Class<AnimatorController, Object>(L, "Engine", "RuntimeAnimatorController")
        .Describe()
        .Method("GetStateNames", [](AnimatorController& c, std::optional<int> layer) {
            std::vector<std::string> out;
            // Layers count from 0, and an omitted one means 0. Negative numbers are raised to 0
            // before the cast, since -1 as a size_t would be a huge index and give an empty list
            // instead of the first layer's names.
            size_t l = size_t(std::max(0, layer.value_or(0)));
            // A layer past the end gives an empty list, not an error: with two layers, asking for
            // layer 2 returns no names.
            if (l < c.layers.size())
                for (auto& s : c.layers[l].states) out.push_back(s.name);
            return out;
        });
    lua::Class<AnimatorStateInfo>(L, "Engine", "AnimatorStateInfo").Describe();
    lua::Class<Animator, Behaviour>(L, "Engine", "Animator")
        .Describe()
        .Method("Play",
                lua::Overloads(
                    [](Animator& a, const std::string& s, std::optional<int> l, std::optional<float> t) {
                        // An omitted layer is passed as -1, which is not the same as passing layer
                        // 0, and an omitted time as kKeepTime. The hash form below must use the
                        // same defaults, or the two ways of naming a state would behave
                        // differently.
                        a.Play(s, l.value_or(-1), t.value_or(Animator::kKeepTime));
                    },
                    [](Animator& a, int hash, std::optional<int> l, std::optional<float> t) {
                        a.Play(hash, l.value_or(-1), t.value_or(Animator::kKeepTime));
                    }));
}

void BindAnimation(lua_State* L) {
    lua::Class<AnimationState, Object>(L, "Engine", "AnimationState").Describe();
    lua::Class<Animation, Behaviour>(L, "Engine", "Animation").Describe();
    lua::Class<AnimationEventListener, Behaviour>(L, "Engine", "AnimationEventListener").Describe();
    lua::Class<LookAtConstraint, MonoBehaviour>(L, "Engine", "LookAtConstraint").Describe();
}

}  // namespace

// The classes bound here extend Object, Behaviour and MonoBehaviour, which none of these three
// helpers bind, so the folder that does must have run on L first.
void RegisterEngineAnim(lua_State* L) {
    BindCurves(L);
    BindAnimator(L);
    BindAnimation(L);
}

}  // namespace client::bindings
