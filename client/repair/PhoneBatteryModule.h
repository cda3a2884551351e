// Battery replacement: swipe the back cover off (smoke and a power effect rise from the
// damaged battery), tap the battery so that the hand carries it off, tap the good battery in
// the box, then tap the battery's place so that the hand lays it in (docs/repair.md).
#pragma once

#include <array>
#include <string>

#include "engine/core/Routine.h"
#include "repair/RepairModule.h"

namespace client {

class PhoneBatteryModule : public RepairModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        WAIT_STEP = 1,
        BACKOFF_STEP = 2,
        PICKUP_STEP = 3,
        PICKBACK_STEP = 4,
        PUTIN_STEP = 5,
        END_STEP = 6,
    };

    PhoneBatteryModule() : RepairModule("PhoneBatteryModule") {}
    PhoneBatteryModule(const PhoneBatteryModule&) = default;
    ~PhoneBatteryModule() override;

    void ReadyPhoneBattery(bool bBackOff, const std::string& smokePath, const std::string& powerPath);
    void ReadyBattery(const std::string& damageTexture);
    void ReadyPickUp(const std::string& handPath, const std::string& chipboxPath);
    void PutBackShell(engine::Vector3 backLocalPosition);

    engine::Vector2 m_lastTouchPosition{0, 0};
    engine::Ref<engine::Transform> m_phoneBack;
    engine::Ref<engine::Transform> m_phoneBattery;
    engine::Ref<engine::GameObject> m_goodBattery;
    engine::Ref<engine::GameObject> m_chipbox;
    engine::Ref<engine::GameObject> m_hand;
    engine::Ref<engine::Animator> m_handAnimator;
    engine::Ref<engine::Object> m_smokeTemplate;
    engine::Ref<engine::Object> m_powerTemplate;
    engine::Ref<engine::GameObject> m_smokeEffect;
    engine::Ref<engine::GameObject> m_powerEffect;
    engine::Ref<engine::GameObject> m_putinBox;
    engine::Vector3 m_handOutPosition{-5, 0.8f, 2.5f};
    engine::Vector3 m_handPosition{-0.5f, 0.8f, 2.5f};
    engine::Vector3 m_batteryPosition{0, 0, 0};
    engine::Vector3 m_grabAngle{122, 36, -120};

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowBatterySmoke();
    void AddPutInBox(engine::Vector3 position);
    void PickUpShow();
    void PickBackShow();
    void StartPutInShow();
    engine::Routine PutInShow();
    void BackOff();
    void UpdateBackOff();
    void UpdatePickUp();
    void UpdatePickBack();
    void UpdatePutIn();

    static constexpr std::array<void (PhoneBatteryModule::*)(), 6> kHandlers{
        nullptr, nullptr, &PhoneBatteryModule::UpdateBackOff, &PhoneBatteryModule::UpdatePickUp,
        &PhoneBatteryModule::UpdatePickBack, &PhoneBatteryModule::UpdatePutIn};
};

}  // namespace client
