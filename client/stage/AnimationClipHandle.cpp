/*
 * Passes timed clip events on to a script callback. Create adds the handle and InitAnimator
 * indexes the controller's clips by name; InitAnimationEvent then looks a clip up there, so it
 * finds nothing before that. When an event fires, the registered handler calls ClipEvent, which
 * forwards the string to the callback.
 */
#include "stage/AnimationClipHandle.h"

#include "engine/anim/AnimationBinding.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "lua/BindClass.h"

namespace client {

using namespace engine;

AnimationClipHandle::~AnimationClipHandle() = default;

VORNIX_REGISTER_COMPONENT(AnimationClipHandle);
VORNIX_LUA_CLASS("stage", AnimationClipHandle, MonoBehaviour);

namespace {
[[maybe_unused]] const bool kHandlerRegistered = [] {
    RegisterAnimationEventHandler("AnimationClipHandle", "ClipEvent",
                                  [](Component& c, const AnimationEvent& e) {
                                      // The cast relies on the handler being registered under this
                                      // class's name, so the component passed in must be of this
                                      // type.
                                      static_cast<AnimationClipHandle&>(c).ClipEvent(e.stringParameter);
                                  });
    return true;
}();
}  // namespace

AnimationClipHandle* AnimationClipHandle::Create(GameObject* callObj, Animator* animator, Callback callback) {
    if (!callObj) return nullptr;
    auto* h = callObj->AddComponent<AnimationClipHandle>();
    h->InitAnimator(animator, std::move(callback));
    return h;
}

void AnimationClipHandle::InitAnimator(Animator* animator, Callback callback) {
    m_callback = std::move(callback);
    m_animator = animator;
    // Cleared before the controller is tested, so an animator without one leaves an empty list and
    // not the previous clips.
    m_clips.clear();
    AnimatorController* c = animator ? animator->runtimeAnimatorController() : nullptr;
    if (!c) return;
    for (AnimationClip* clip : c->animationClips())
        if (clip) m_clips.emplace(clip->name(), Ref<AnimationClip>(clip));  // the first of a name stays
}

void AnimationClipHandle::InitAnimationEvent(const std::string& clipName, float evtTime,
                                             const std::string& param) {
    auto it = m_clips.find(clipName);
    if (it != m_clips.end())
        if (AnimationClip* clip = it->second.get()) {
            AnimationEvent e;
            e.time = evtTime;
            e.functionName = "ClipEvent";
            e.stringParameter = param;
            clip->AddEvent(std::move(e));
        }
    if (Animator* a = m_animator.get()) a->Rebind();
}

void AnimationClipHandle::ClipEvent(const std::string& param) {
    if (m_callback) m_callback(param);
}

void AnimationClipHandle::OnDestroy() {
    // Releases the script function and whatever it holds; a ClipEvent arriving later finds it
    // empty and does nothing.
    m_callback = {};
    m_clips.clear();
}

}  // namespace client
