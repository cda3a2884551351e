// Battery replacement: swipe the back cover off (smoke and a power effect rise from the
// damaged battery), tap the battery so that the hand carries it off, tap the good battery in
// the box, then tap the battery's place so that the hand lays it in (docs/repair.md).
#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "repair/PartReplacementModule.h"

namespace client {

class PhoneBatteryModule : public PartReplacementModule {
public:
    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyPhoneBattery", &PhoneBatteryModule::ReadyPhoneBattery)
            .Method("ReadyBattery", &PhoneBatteryModule::ReadyBattery)
            .Method("ReadyPickUp", &PhoneBatteryModule::ReadyPickUp);
    }

    PhoneBatteryModule()
        : PartReplacementModule("PhoneBatteryModule", {-5, 0.8f, 2.5f}, {-0.5f, 0.8f, 2.5f}) {}
    PhoneBatteryModule(const PhoneBatteryModule&) = default;
    ~PhoneBatteryModule() override;

    void ReadyPhoneBattery(bool bBackOff, const std::string& smokePath, const std::string& powerPath);
    void ReadyBattery(const std::string& damageTexture);
    void ReadyPickUp(const std::string& handPath, const std::string& chipboxPath);

    engine::Ref<engine::Transform> m_phoneBattery;
    engine::Ref<engine::GameObject> m_goodBattery;
    engine::Ref<engine::Object> m_smokeTemplate;
    engine::Ref<engine::Object> m_powerTemplate;
    engine::Ref<engine::GameObject> m_smokeEffect;
    engine::Ref<engine::GameObject> m_powerEffect;
    engine::Ref<engine::GameObject> m_putinBox;
    engine::Vector3 m_batteryPosition{0, 0, 0};

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowBatterySmoke();
    void AddPutInBox(engine::Vector3 position);
    void PickUpShow();
    void PickBackShow();
    void StartPutInShow();
    engine::Routine PutInShow() override;
    void BackOff() override;
    void UpdatePickUp() override;
    void UpdatePickBack() override;
    void UpdatePutIn() override;
};

}  // namespace client
