// The skeletal runtime of engine/anim for the scripts: SkeletonData, Skeleton,
// SkeletonTrackEntry, SkeletonAnimationState and SkeletonAnimation.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/anim/SkeletonAnimation.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

// Scripts may keep a skeleton or its state past its data: the calls that need the data check it.
template <class T>
T& Alive(T& s) {
    // Thrown as a C++ exception before the skeleton or state is touched. The same object is
    // returned so that the check can sit in front of the real call in one expression.
    if (!s.alive()) throw std::runtime_error("the skeleton's data is gone");
    return s;
}

using EntryFn = std::function<void(std::shared_ptr<SkeletonTrackEntry>)>;
// Adapts a script function to the engine's callback type. The engine passes a plain reference;
// shared_from_this turns it into shared ownership, so a script may keep the entry after the
// callback returns. This needs entries that are already owned by a shared_ptr.
std::function<void(SkeletonTrackEntry&)> WrapEntry(EntryFn f) {
    // An empty function must stay empty: wrapped in the lambda it would count as set, the property
    // would read true, and calling it would throw std::bad_function_call.
    if (!f) return {};
    return [f = std::move(f)](SkeletonTrackEntry& e) { f(e.shared_from_this()); };
}

}  // namespace

void RegisterEngineAnimSkeleton(lua_State* L) {
    lua::Class<SkeletonData, Object>(L, "Engine", "SkeletonData").Describe();
    // `color` skips the Alive check because it only reads or writes a field of the skeleton
    // itself; the other members go through it.
    lua::Class<Skeleton>(L, "Engine", "Skeleton")
        .Property(
            "color", [](Skeleton& s) { return s.color; }, [](Skeleton& s, Color c) { s.color = c; })
        .Property("skinName", [](Skeleton& s) { return Alive(s).skinName(); })
        .Method("SetSkin", [](Skeleton& s, const std::string& n) { return Alive(s).SetSkin(n); })
        .Method("SetAttachment",
                [](Skeleton& s, const std::string& slot, std::optional<std::string> a) {
                    // Leaving out the attachment passes an empty name, so the engine call is made
                    // either way.
                    return Alive(s).SetAttachment(slot, a.value_or(std::string()));
                })
        .Method("SetToSetupPose", [](Skeleton& s) { Alive(s).SetToSetupPose(); });
    lua::Class<SkeletonTrackEntry>(L, "Engine", "SkeletonTrackEntry").Describe();
    // Callbacks: Start, Complete and End receive the entry; Event (entry, name, string, int, float).
    lua::Class<SkeletonAnimationState>(L, "Engine", "SkeletonAnimationState")
        .Describe()
        .Method("SetAnimation",
                [](SkeletonAnimationState& s, int track, const std::string& n, std::optional<bool> loop) {
                    // The animation plays once unless the script asks for a loop; AddAnimation
                    // uses the same default.
                    return Alive(s).SetAnimation(track, n, loop.value_or(false));
                })
        .Method("AddAnimation",
                [](SkeletonAnimationState& s, int track, const std::string& n, std::optional<bool> loop,
                   std::optional<float> delay) {
                    // An omitted delay is passed as 0.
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
                // Clears the slot for the same reason as in WrapEntry, which can't be used here
                // because this callback has more parameters.
                if (!f) {
                    s.onEvent = {};
                    return;
                }
                // Spreads the event into plain values: one whose data is named "step", with string
                // "left", int 2 and float 0.5, arrives as (entry, "step", "left", 2, 0.5). The
                // data pointer may be null, and the name is then empty. The string and numbers
                // come from the event itself, not from its data.
                s.onEvent = [f = std::move(f)](SkeletonTrackEntry& e, const SkeletonEvent& ev) {
                    f(e.shared_from_this(), ev.data ? ev.data->name : std::string(), ev.stringValue,
                      ev.intValue, ev.floatValue);
                };
            });
    lua::Class<SkeletonAnimation, MonoBehaviour>(L, "Engine", "SkeletonAnimation").Describe();
}

}  // namespace client::bindings
