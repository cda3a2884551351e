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
    lua::Class<Keyframe>(L, "Engine", "Keyframe")
        .Constructor([](std::optional<float> t, std::optional<float> v, std::optional<float> in,
                        std::optional<float> out) {
            return Keyframe(t.value_or(0.0f), v.value_or(0.0f), in.value_or(0.0f), out.value_or(0.0f));
        })
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
    lua::Class<AnimationCurve>(L, "Engine", "AnimationCurve")
        .Constructor([](std::optional<std::vector<Keyframe>> keys) {
            return AnimationCurve(keys.value_or(std::vector<Keyframe>{}));
        })
        .Property(
            "keys", [](AnimationCurve& c) { return c.keys(); },
            [](AnimationCurve& c, std::vector<Keyframe> k) { c.SetKeys(std::move(k)); })
        .Property("length", &AnimationCurve::length)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode)
        .Method("Evaluate", [](AnimationCurve& c, float t) { return c.Evaluate(t); })
        .Method("AddKey", lua::Overloads([](AnimationCurve& c, float t, float v) { return c.AddKey(t, v); },
                                         [](AnimationCurve& c, const Keyframe& k) { return c.AddKey(k); }))
        .Method("MoveKey", &AnimationCurve::MoveKey)
        .Method("RemoveKey", &AnimationCurve::RemoveKey)
        .Static("Linear", &AnimationCurve::Linear)
        .Static("Constant", &AnimationCurve::Constant)
        .Static("EaseInOut", &AnimationCurve::EaseInOut);
    lua::Class<AnimationEvent>(L, "Engine", "AnimationEvent")
        .Constructor([] { return AnimationEvent(); })
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter);
    lua::Class<AnimationClip, Object>(L, "Engine", "AnimationClip")
        .Constructor([](std::optional<std::string> name) {
            return AnimationClip::Create(name.value_or(std::string()));
        })
        .Property("length", &AnimationClip::length, &AnimationClip::SetLength)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("legacy", &AnimationClip::legacy)
        .Property("isLooping", &AnimationClip::isLooping)
        .Property(
            "events", [](AnimationClip& c) { return c.events(); },
            [](AnimationClip& c, std::vector<AnimationEvent> e) { c.SetEvents(std::move(e)); })
        // SetCurve(path, typeName or nil, property, curve): a curve without keys removes it.
        .Method("SetCurve",
                [](AnimationClip& c, const std::string& path, std::optional<std::string> type,
                   const std::string& property, const AnimationCurve& curve) {
                    c.SetCurve(path, type.value_or(std::string()), property, curve);
                })
        .Method("ClearCurves", &AnimationClip::ClearCurves)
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

void BindAnimator(lua_State* L) {
    lua::Class<AnimatorController, Object>(L, "Engine", "RuntimeAnimatorController")
        .Property("animationClips", &AnimatorController::animationClips)
        .Property("layerCount", [](AnimatorController& c) { return int(c.layers.size()); })
        .Method("GetStateNames", [](AnimatorController& c, std::optional<int> layer) {
            std::vector<std::string> out;
            size_t l = size_t(std::max(0, layer.value_or(0)));
            if (l < c.layers.size())
                for (auto& s : c.layers[l].states) out.push_back(s.name);
            return out;
        });
    lua::Class<AnimatorStateInfo>(L, "Engine", "AnimatorStateInfo")
        .ReadOnlyField("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .ReadOnlyField("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .ReadOnlyField("nameHash", &AnimatorStateInfo::nameHash)
        .ReadOnlyField("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .ReadOnlyField("length", &AnimatorStateInfo::length)
        .ReadOnlyField("speed", &AnimatorStateInfo::speed)
        .ReadOnlyField("loop", &AnimatorStateInfo::loop)
        .Method("IsName", &AnimatorStateInfo::IsName);
    lua::Class<Animator, Behaviour>(L, "Engine", "Animator")
        .Describe()
        .Property("layerCount", &Animator::layerCount)
        .Method("Play",
                lua::Overloads(
                    [](Animator& a, const std::string& s, std::optional<int> l, std::optional<float> t) {
                        a.Play(s, l.value_or(-1), t.value_or(Animator::kKeepTime));
                    },
                    [](Animator& a, int hash, std::optional<int> l, std::optional<float> t) {
                        a.Play(hash, l.value_or(-1), t.value_or(Animator::kKeepTime));
                    }))
        .Method("CrossFade",
                [](Animator& a, const std::string& s, float d, std::optional<int> l, std::optional<float> t) {
                    a.CrossFade(s, d, l.value_or(-1), t.value_or(Animator::kKeepTime));
                })
        .Method("CrossFadeInFixedTime",
                [](Animator& a, const std::string& s, float d, std::optional<int> l, std::optional<float> t) {
                    a.CrossFadeInFixedTime(s, d, l.value_or(-1), t.value_or(Animator::kKeepTime));
                })
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
        .Method("IsInTransition", &Animator::IsInTransition)
        .Method("HasState", &Animator::HasState)
        .Method("GetLayerName", &Animator::GetLayerName)
        .Method("GetLayerWeight", &Animator::GetLayerWeight)
        .Method("SetLayerWeight", &Animator::SetLayerWeight)
        .Method("SetFloat", &Animator::SetFloat)
        .Method("GetFloat", &Animator::GetFloat)
        .Method("SetInteger", &Animator::SetInteger)
        .Method("GetInteger", &Animator::GetInteger)
        .Method("SetBool", &Animator::SetBool)
        .Method("GetBool", &Animator::GetBool)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Rebind", &Animator::Rebind)
        .Method("Update", &Animator::Update)
        .Static("StringToHash", &Animator::StringToHash);
}

void BindAnimation(lua_State* L) {
    lua::Class<AnimationState, Object>(L, "Engine", "AnimationState")
        .Property("clip", &AnimationState::clip)
        .Property("length", &AnimationState::length)
        .Field("speed", &AnimationState::speed)
        .Field("time", &AnimationState::time)
        .Field("weight", &AnimationState::weight)
        .Field("enabled", &AnimationState::enabled)
        .Field("wrapMode", &AnimationState::wrapMode)
        .Property("normalizedTime", &AnimationState::normalizedTime, &AnimationState::SetNormalizedTime);
    lua::Class<Animation, Behaviour>(L, "Engine", "Animation")
        .Describe()
        .Property("isPlaying", &Animation::isPlaying)
        .Method("Play", [](Animation& a, std::optional<std::string> n) { return n ? a.Play(*n) : a.Play(); })
        .Method("CrossFade", [](Animation& a, const std::string& n,
                                std::optional<float> f) { a.CrossFade(n, f.value_or(0.3f)); })
        .Method("Stop", [](Animation& a, std::optional<std::string> n) { n ? a.Stop(*n) : a.Stop(); })
        .Method("Rewind", [](Animation& a, std::optional<std::string> n) { n ? a.Rewind(*n) : a.Rewind(); })
        .Method("IsPlaying", &Animation::IsPlaying)
        .Method("GetState", &Animation::GetState)
        .Method("AddClip", &Animation::AddClip)
        .Method("RemoveClip", &Animation::RemoveClip)
        .Method("GetClipCount", &Animation::GetClipCount)
        .Method("Sample", &Animation::Sample);
    lua::Class<AnimationEventListener, Behaviour>(L, "Engine", "AnimationEventListener")
        .Describe()
        .Method("On", &AnimationEventListener::On)
        .Method("Off", &AnimationEventListener::Off);
    // Sources as (transform, weight) pairs by index from 0.
    lua::Class<LookAtConstraint, MonoBehaviour>(L, "Engine", "LookAtConstraint")
        .Field("constraintActive", &LookAtConstraint::constraintActive)
        .Field("weight", &LookAtConstraint::weight)
        .Property("sourceCount", &LookAtConstraint::sourceCount)
        .Method("AddSource",
                [](LookAtConstraint& c, Transform* t, std::optional<float> w) {
                    return c.AddSource({Ref<Transform>(t), w.value_or(1.0f)});
                })
        .Method("GetSourceTransform",
                [](LookAtConstraint& c, int i) { return c.GetSource(i).sourceTransform.get(); })
        .Method("GetSourceWeight", [](LookAtConstraint& c, int i) { return c.GetSource(i).weight; })
        .Method("RemoveSource", &LookAtConstraint::RemoveSource);
}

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
    lua::Class<SkeletonData, Object>(L, "Engine", "SkeletonData")
        .Property("animationNames", &SkeletonData::animationNames)
        .Method("FindAnimation",
                [](SkeletonData& d, const std::string& n) { return d.FindAnimation(n) != nullptr; });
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
    lua::Class<SkeletonTrackEntry>(L, "Engine", "SkeletonTrackEntry")
        .Property("animationName", [](SkeletonTrackEntry& e) { return e.animationName(); })
        .ReadOnlyField("trackIndex", &SkeletonTrackEntry::trackIndex)
        .Field("loop", &SkeletonTrackEntry::loop)
        .Field("timeScale", &SkeletonTrackEntry::timeScale)
        .Field("trackTime", &SkeletonTrackEntry::trackTime)
        .Field("mixDuration", &SkeletonTrackEntry::mixDuration)
        .ReadOnlyField("delay", &SkeletonTrackEntry::delay)
        .Property("animationTime", &SkeletonTrackEntry::animationTime)
        .Method("IsComplete", &SkeletonTrackEntry::IsComplete);
    // Callbacks: Start, Complete and End receive the entry; Event (entry, name, string, int, float).
    lua::Class<SkeletonAnimationState>(L, "Engine", "SkeletonAnimationState")
        .Field("timeScale", &SkeletonAnimationState::timeScale)
        .Method("SetAnimation",
                [](SkeletonAnimationState& s, int track, const std::string& n, std::optional<bool> loop) {
                    return Alive(s).SetAnimation(track, n, loop.value_or(false));
                })
        .Method("AddAnimation",
                [](SkeletonAnimationState& s, int track, const std::string& n, std::optional<bool> loop,
                   std::optional<float> delay) {
                    return Alive(s).AddAnimation(track, n, loop.value_or(false), delay.value_or(0.0f));
                })
        .Method("GetCurrent", &SkeletonAnimationState::GetCurrent)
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
    lua::Class<SkeletonAnimation, MonoBehaviour>(L, "Engine", "SkeletonAnimation")
        .Describe()
        .Property("AnimationState", [](SkeletonAnimation& a) { return a.player().sharedState(); })
        .Property("Skeleton", [](SkeletonAnimation& a) { return a.player().sharedSkeleton(); })
        .Property("valid", &SkeletonAnimation::valid)
        .Method("Step", &SkeletonAnimation::Step)
        .Method("UpdateMesh", &SkeletonAnimation::UpdateMesh);
}

}  // namespace

void RegisterEngineAnim(lua_State* L) {
    BindCurves(L);
    BindAnimator(L);
    BindAnimation(L);
    BindSkeleton(L);
}

}  // namespace client::bindings
