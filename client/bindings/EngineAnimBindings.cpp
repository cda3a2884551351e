// engine/anim for the scripts: Keyframe, AnimationCurve, AnimationEvent, AnimationClip,
// AnimatorController, Animator, AnimatorStateInfo, Animation, AnimationState and
// AnimationEventListener; the skeletal runtime: SkeletonData, Skeleton, SkeletonTrackEntry,
// SkeletonAnimationState and SkeletonAnimation.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtConstraint.h"
#include "engine/anim/SkeletonAnimation.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

void BindCurves(lua_State* L) {
    lua::Enum(L, "Engine", "WrapMode", kWrapModeNames);
    lua::Class<Keyframe>(L, "Engine", "Keyframe").Describe();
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
                                               AnimationEvent e;
                                               e.time = time;
                                               e.functionName = fn;
                                               e.stringParameter = s.value_or(std::string());
                                               c.AddEvent(std::move(e));
                                           }));
}

// Play takes a state's name or hash; the state names are gathered for scripts.
void BindAnimator(lua_State* L) {
    lua::Class<AnimatorController, Object>(L, "Engine", "RuntimeAnimatorController")
        .Describe()
        .Method("GetStateNames", [](AnimatorController& c, std::optional<int> layer) {
            std::vector<std::string> out;
            size_t l = size_t(std::max(0, layer.value_or(0)));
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

// Scripts may keep a skeleton or its state past its data: the calls that need the data check it.
template <class T>
T& Alive(T& s) {
    if (!s.alive()) throw std::runtime_error("the skeleton's data is gone");
    return s;
}

using EntryFn = std::function<void(std::shared_ptr<SkeletonTrackEntry>)>;
std::function<void(SkeletonTrackEntry&)> WrapEntry(EntryFn f) {
    if (!f) return {};
    return [f = std::move(f)](SkeletonTrackEntry& e) { f(e.shared_from_this()); };
}

void BindSkeleton(lua_State* L) {
    lua::Class<SkeletonData, Object>(L, "Engine", "SkeletonData").Describe();
    lua::Class<Skeleton>(L, "Engine", "Skeleton")
        .Property(
            "color", [](Skeleton& s) { return s.color; }, [](Skeleton& s, Color c) { s.color = c; })
        .Property("skinName", [](Skeleton& s) { return Alive(s).skinName(); })
        .Method("SetSkin", [](Skeleton& s, const std::string& n) { return Alive(s).SetSkin(n); })
        .Method("SetAttachment",
                [](Skeleton& s, const std::string& slot, std::optional<std::string> a) {
                    return Alive(s).SetAttachment(slot, a.value_or(std::string()));
                })
        .Method("SetToSetupPose", [](Skeleton& s) { Alive(s).SetToSetupPose(); });
    lua::Class<SkeletonTrackEntry>(L, "Engine", "SkeletonTrackEntry").Describe();
    // Callbacks: Start, Complete and End receive the entry; Event (entry, name, string, int, float).
    lua::Class<SkeletonAnimationState>(L, "Engine", "SkeletonAnimationState")
        .Describe()
        .Method("SetAnimation",
                [](SkeletonAnimationState& s, int track, const std::string& n, std::optional<bool> loop) {
                    return Alive(s).SetAnimation(track, n, loop.value_or(false));
                })
        .Method("AddAnimation",
                [](SkeletonAnimationState& s, int track, const std::string& n, std::optional<bool> loop,
                   std::optional<float> delay) {
                    return Alive(s).AddAnimation(track, n, loop.value_or(false), delay.value_or(0.0f));
                })
        .Method("ClearTrack", [](SkeletonAnimationState& s, int t) { Alive(s).ClearTrack(t); })
        .Method("ClearTracks", [](SkeletonAnimationState& s) { Alive(s).ClearTracks(); })
        .Property(
            "Start", [](SkeletonAnimationState& s) { return bool(s.onStart); },
            [](SkeletonAnimationState& s, EntryFn f) { s.onStart = WrapEntry(std::move(f)); })
        .Property(
            "Complete", [](SkeletonAnimationState& s) { return bool(s.onComplete); },
            [](SkeletonAnimationState& s, EntryFn f) { s.onComplete = WrapEntry(std::move(f)); })
        .Property(
            "End", [](SkeletonAnimationState& s) { return bool(s.onEnd); },
            [](SkeletonAnimationState& s, EntryFn f) { s.onEnd = WrapEntry(std::move(f)); })
        .Property(
            "Event", [](SkeletonAnimationState& s) { return bool(s.onEvent); },
            [](SkeletonAnimationState& s,
               std::function<void(std::shared_ptr<SkeletonTrackEntry>, std::string, std::string, int, float)>
                   f) {
                if (!f) {
                    s.onEvent = {};
                    return;
                }
                s.onEvent = [f = std::move(f)](SkeletonTrackEntry& e, const SkeletonEvent& ev) {
                    f(e.shared_from_this(), ev.data ? ev.data->name : std::string(), ev.stringValue,
                      ev.intValue, ev.floatValue);
                };
            });
    lua::Class<SkeletonAnimation, MonoBehaviour>(L, "Engine", "SkeletonAnimation").Describe();
}

}  // namespace

void RegisterEngineAnim(lua_State* L) {
    BindCurves(L);
    BindAnimator(L);
    BindAnimation(L);
    BindSkeleton(L);
}

}  // namespace client::bindings
