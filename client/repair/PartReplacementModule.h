// The part replacements (chip and battery): on the repair module root, the steps they share,
// the back cover taken off by a swipe and put back, the hand that grabs, carries and lays in
// parts, the box, and the tap boxes that mark a part's place.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "repair/RepairModule.h"

namespace client {

class PartReplacementModule : public RepairModule {
public:
    // The chip and the battery module go through the same steps.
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
        {"START_STEP", START_STEP},   {"WAIT_STEP", WAIT_STEP},         {"BACKOFF_STEP", BACKOFF_STEP},
        {"PICKUP_STEP", PICKUP_STEP}, {"PICKBACK_STEP", PICKBACK_STEP}, {"PUTIN_STEP", PUTIN_STEP},
        {"END_STEP", END_STEP},
    };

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
    // Finds "Phone_back".
    void Awake() override;
    // Destroys the hand and the box.
    void OnDestroy() override;
    // Each frame: the handler of the current step (kHandlers).
    void Update() override { RunStep(this, kHandlers); }

    // `handOut` and `handRest`: where the hand comes in from and where it waits (local and world).
    PartReplacementModule(std::string_view moduleName, engine::Vector3 handOut, engine::Vector3 handRest)
        : RepairModule(moduleName), m_handOutPosition(handOut), m_handPosition(handRest) {}
    PartReplacementModule(const PartReplacementModule&) = default;

    // A new empty object "name" under `parent` at world position `at`, with a 0.2 box collider.
    static engine::GameObject* AddTapBox(const std::string& name, engine::Transform* parent,
                                         engine::Vector3 at);
    // Makes sure the object has a mesh collider.
    static void EnsureMeshCollider(engine::GameObject* go, bool convex);

    // Touch 0 in a swipe-up step: a touch start is stored in `last`; a touch end more than
    // 100 px higher than `last` answers true.
    static bool SwipedUp(engine::Vector2& last);
    // The name of the object under touch 0 in the frame it begins; empty otherwise.
    static std::string TappedName();
    // The cover lifts to local z -0.4 in 0.5 s, then `lifted` runs and it moves to local y 5
    // in 1 s, then `done` runs.
    static void LiftCoverOff(engine::Transform* cover, std::function<void()> lifted,
                             std::function<void()> done);
    // The cover moves to local y of `to` in 1 s, then to its local z in 0.5 s, then `done` runs.
    static void PutCoverBack(engine::Transform* cover, engine::Vector3 to, std::function<void()> done);
    // The hand template copied under the module's parent at local `outPosition`, moving to
    // world `restPosition` in 0.5 s; `animator` is its first animator.
    engine::GameObject* BringInHand(const engine::Object* handTemplate, engine::Vector3 outPosition,
                                    engine::Vector3 restPosition, engine::Ref<engine::Animator>& animator);

    // With the cover already off (`coverOff`), the wait step and "ReadyPickUp"; else the
    // back-off step, waiting for the swipe.
    void WaitForBackOff(bool coverOff);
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
    engine::Routine LayGoodIn(std::function<engine::GameObject*()> good,
                              std::function<engine::GameObject*()> box, std::function<void()> beforeLay,
                              std::function<void()> laid);
    static constexpr std::array<void (PartReplacementModule::*)(), 6> kHandlers{
        nullptr,
        nullptr,
        &PartReplacementModule::UpdateBackOff,
        &PartReplacementModule::UpdatePickUp,
        &PartReplacementModule::UpdatePickBack,
        &PartReplacementModule::UpdatePutIn};
};

}  // namespace client
