// Timed events on the clips of an engine animator, reported to a script callback: each event
// calls the handler "ClipEvent" with its string parameter, which goes to `m_callback`.
// Events reach the components on the animator's own object, so the handle sits there.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/MonoBehaviour.h"

namespace client {

class AnimationClipHandle : public engine::MonoBehaviour {
public:
    using Callback = std::function<void(std::string)>;

    template <class M>
    static void Describe(M& m) {
        m.Field("m_callback", &AnimationClipHandle::m_callback)
            .Property("m_animator", [](AnimationClipHandle& h) { return h.m_animator.get(); })
            .Static("Create",
                    [](engine::GameObject* callObj, engine::Animator* animator,
                       std::optional<Callback> callback) {
                        return Create(callObj, animator, callback.value_or(Callback{}));
                    })
            .Method("InitAnimator",
                    [](AnimationClipHandle& h, engine::Animator* animator, std::optional<Callback> callback) {
                        h.InitAnimator(animator, callback.value_or(Callback{}));
                    })
            .Method("InitAnimationEvent", &AnimationClipHandle::InitAnimationEvent)
            .Method("GetClipNames", [](AnimationClipHandle& h) {
                std::vector<std::string> names;
                for (auto& [n, c] : h.m_clips) names.push_back(n);
                return names;
            });
    }

    AnimationClipHandle() = default;
    AnimationClipHandle(const AnimationClipHandle&) = default;
    ~AnimationClipHandle() override;

    Callback m_callback;
    engine::Ref<engine::Animator> m_animator;
    std::map<std::string, engine::Ref<engine::AnimationClip>> m_clips;

    // Adds a handle to `callObj` and runs InitAnimator on it; null without an object.
    static AnimationClipHandle* Create(engine::GameObject* callObj, engine::Animator* animator,
                                       Callback callback);
    // Keeps the callback and the animator and lists the controller's clips by name (the
    // first clip of a name; a second call lists the new animator's clips instead).
    void InitAnimator(engine::Animator* animator, Callback callback);
    // Adds an event at `evtTime` seconds to the clip `clipName` (when listed) calling
    // "ClipEvent" with `param`; the animator is rebound in every case.
    void InitAnimationEvent(const std::string& clipName, float evtTime, const std::string& param);
    // The event handler: the parameter goes to the callback when it is set.
    void ClipEvent(const std::string& param);

protected:
    void OnDestroy() override;
};

}  // namespace client
