// What every repair module shares: the one-string callback and its words, the current step
// with its per-frame handler, template copies, and the one error line for a missing child,
// template or texture (the module then stays in its step); and the hand's sequences that every
// module plays the same way with its own parts.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"

namespace client {

class RepairModule : public engine::MonoBehaviour {
public:
    using Callback = std::function<void(std::string)>;

    // Both modules go through the same steps.
    enum ModuleStep {
        START_STEP = 0,
        WAIT_STEP = 1,
        BACKOFF_STEP = 2,
        PICKUP_STEP = 3,
        PICKBACK_STEP = 4,
        PUTIN_STEP = 5,
        END_STEP = 6,
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"WAIT_STEP", WAIT_STEP},
        {"BACKOFF_STEP", BACKOFF_STEP},
        {"PICKUP_STEP", PICKUP_STEP},
        {"PICKBACK_STEP", PICKBACK_STEP},
        {"PUTIN_STEP", PUTIN_STEP},
        {"END_STEP", END_STEP},
    };

    // Stores the callback; an empty one keeps the stored one.
    void InitCallBack(Callback callback);

    int m_step = 0;
    engine::Vector2 m_lastTouchPosition{0, 0};
    engine::Ref<engine::Transform> m_phoneBack;
    engine::Ref<engine::GameObject> m_chipbox;
    engine::Ref<engine::GameObject> m_hand;
    engine::Ref<engine::Animator> m_handAnimator;
    engine::Vector3 m_handOutPosition;
    engine::Vector3 m_handPosition;
    engine::Vector3 m_grabAngle{122, 36, -120};

    // The back cover moves back to `backLocalPosition` (PutCoverBack), then "PutBackShellOK".
    void PutBackShell(engine::Vector3 backLocalPosition);

protected:
    // Each frame: the handler of the current step (kHandlers).
    void Update() override { RunStep(this, kHandlers); }

    // `handOut` and `handRest`: where the hand comes in from and where it waits (local and world).
    RepairModule(std::string_view moduleName, engine::Vector3 handOut, engine::Vector3 handRest)
        : m_handOutPosition(handOut), m_handPosition(handRest), m_moduleName(moduleName) {}
    // A module without the hand (and with steps of its own) overrides Update.
    explicit RepairModule(std::string_view moduleName)
        : m_handOutPosition(0), m_handPosition(0), m_moduleName(moduleName) {}
    RepairModule(const RepairModule&) = default;

    // Sends one word to the stored callback, synchronously; nothing without a callback.
    void LuaCallBack(const std::string& param);
    void LuaCallBack(int index) { LuaCallBack(std::to_string(index)); }

    // Runs the handler of the current step, if it has one.
    template <class M, size_t N>
    void RunStep(M* self, const std::array<void (M::*)(), N>& handlers) {
        if (m_step >= 0 && size_t(m_step) < N && handlers[size_t(m_step)]) (self->*handlers[size_t(m_step)])();
    }

    // Logs "<Module>.<operation>: missing <what> '<name>'".
    void LogMissing(std::string_view operation, std::string_view what, std::string_view name) const;
    // The child (a name or a path of names) of the module's object; logs and gives none when missing.
    engine::Transform* Child(std::string_view operation, std::string_view path) const;
    // An object template loaded by asset path; logs and gives none when it does not load.
    engine::Object* Template(std::string_view operation, const std::string& path) const;
    // A copy of a template or a game object under `parent` (local placement values kept,
    // relative to `parent`).
    static engine::GameObject* Copy(const engine::Object* original, engine::Transform* parent);
    // A texture loaded by asset path; logs and gives none when it does not load.
    engine::Texture* LoadTexture(std::string_view operation, const std::string& path) const;
    // The module's parent: tools that move over the phone become its children.
    engine::Transform* ToolParent() const;
    // Destroys the object if it is still alive and forgets it.
    static void DestroyCopy(engine::Ref<engine::GameObject>& copy);
    // A new empty object "name" under `parent` at world position `at`, with a 0.2 box collider.
    static engine::GameObject* AddTapBox(const std::string& name, engine::Transform* parent, engine::Vector3 at);
    // Makes sure the object has a mesh collider.
    static void EnsureMeshCollider(engine::GameObject* go, bool convex);
    // Sets the main texture of the object's own material instance.
    static void SetMainTexture(engine::GameObject* go, engine::Texture* texture);

    // Touch 0 in a swipe-up step: a touch start is stored in `last`; a touch end more than
    // 100 px higher than `last` answers true.
    static bool SwipedUp(engine::Vector2& last);
    // The name of the object under touch 0 in the frame it begins; empty otherwise.
    static std::string TappedName();
    // The cover lifts to local z -0.4 in 0.5 s, then `lifted` runs and it moves to local y 5
    // in 1 s, then `done` runs.
    static void LiftCoverOff(engine::Transform* cover, std::function<void()> lifted, std::function<void()> done);
    // The cover moves to local y of `to` in 1 s, then to its local z in 0.5 s, then `done` runs.
    static void PutCoverBack(engine::Transform* cover, engine::Vector3 to, std::function<void()> done);
    // The hand template copied under the module's parent at local `outPosition`, moving to
    // world `restPosition` in 0.5 s; `animator` is its first animator.
    engine::GameObject* BringInHand(const engine::Object* handTemplate, engine::Vector3 outPosition,
                                    engine::Vector3 restPosition, engine::Ref<engine::Animator>& animator);
    static void Play(const engine::Ref<engine::Animator>& animator, const char* state);

    // A swipe up in the back-off step takes the back cover off.
    void UpdateBackOff();
    // "BackOffShow", the wait step, then the cover lifts off (LiftCoverOff): `lifted` runs
    // when it is up, "BackOffOK" when it is gone.
    void TakeBackOff(std::function<void()> lifted);
    virtual void BackOff() {}
    // The handlers of the steps that wait for a touch: a tap on a broken part, on a good part,
    // on the good part's place.
    virtual void UpdatePickUp() {}
    virtual void UpdatePickBack() {}
    virtual void UpdatePutIn() {}
    // The hand moves over `part()` in 0.5 s, grabs it (the part moves into the hand and turns
    // to the grab angle in 0.42 s), lifts to local y 0.8 in 0.3 s, then `lifted` runs.
    void GrabAndLift(std::function<engine::Transform*()> part, std::function<void()> lifted);
    // The wait step; the hand moves over `good()` in 0.5 s, takes it (into the hand in 0.4 s,
    // turned to the grab angle in 0.24 s while the hand lifts to local y 0.8 in 0.3 s), then
    // the put-in step and "ReadyPutIn". `goodName` names it when it is missing.
    void PickBackGood(std::function<engine::GameObject*()> good, const std::string& goodName);
    // The wait step; the hand moves over `box` (at local y 0.8) in 0.5 s, then PutInShow runs.
    // `boxName` names it when it is missing.
    void MoveHandToPutIn(engine::GameObject* box, const std::string& boxName);
    virtual engine::Routine PutInShow();
    // The hand and box templates loaded (the box only once the hand loaded); then the hand
    // brought in (BringInHand) and the box copied under the module's parent at local
    // (-5, 0, 3.2). Gives the box, or none when a template does not load.
    engine::GameObject* BringInHandAndBox(const std::string& handPath, const std::string& boxPath);
    // The hand opens ("release"); after 0.4 s `good()` stays under the module and the hand
    // moves out to local x of the hand's way out in 0.5 s; after 0.1 s more `beforeLay` runs,
    // `good()` turns back in 0.24 s and moves onto `box()` in 0.4 s, the hand lifts to local
    // y 0.8 in 0.3 s, then `laid` runs.
    engine::Routine LayGoodIn(std::function<engine::GameObject*()> good, std::function<engine::GameObject*()> box,
                              std::function<void()> beforeLay, std::function<void()> laid);
    // `f` wrapped so that it does nothing once the module is gone (tweens outlive it).
    template <class F>
    std::function<void()> Alive(F f) {
        return [self = engine::Ref<RepairModule>(this), f = std::move(f)] {
            if (self) f();
        };
    }

    Callback m_callback;

    static constexpr std::array<void (RepairModule::*)(), 6> kHandlers{
        nullptr, nullptr, &RepairModule::UpdateBackOff, &RepairModule::UpdatePickUp,
        &RepairModule::UpdatePickBack, &RepairModule::UpdatePutIn};

private:
    std::string_view m_moduleName;
};

}  // namespace client
