// Charging: the cable slides up to the phone, the screen shows the charging animation and a
// percentage that starts low and climbs at 1 % a second, at `chargeSpeed` while the finger
// is held (the animation five times faster, light haptic taps); at 100 % the full battery
// shows, the cable leaves and "ChargeOK" goes to the scripts (docs/repair.md).
#pragma once

#include <string>
#include <utility>

#include "repair/PhoneChargeCanvas.h"
#include "repair/RepairModule.h"

namespace client {

class PhoneChargeModule : public RepairModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        TAP_STEP = 1,  // charging
        END_STEP = 2,
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"TAP_STEP", TAP_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyPhoneCharge", &PhoneChargeModule::ReadyPhoneCharge)
            .Field("chargeSpeed", &PhoneChargeModule::chargeSpeed)
            .Property("m_chargeValue", [](PhoneChargeModule& c) { return c.m_chargeValue; })
            .Property("m_chargeCanvas", [](PhoneChargeModule& c) { return c.m_chargeCanvas.get(); })
            .Property("m_chargingLine", [](PhoneChargeModule& c) { return c.m_chargingLine.get(); });
    }

    PhoneChargeModule() : RepairModule("PhoneChargeModule") {}
    PhoneChargeModule(const PhoneChargeModule&) = default;
    ~PhoneChargeModule() override;

    // The cable comes up from local (0, -5, 0) to local y `offsetLineY` in 0.5 s; then the
    // charging screen shows a random whole start (0 to 18 %) and "ReadyCharge".
    void ReadyPhoneCharge(const std::string& canvasPath, const std::string& linePath, float offsetLineY);

    float chargeSpeed = 40;
    engine::Ref<PhoneChargeCanvas> m_chargeCanvas;
    engine::Ref<engine::Transform> m_phoneScreen;
    engine::Ref<engine::GameObject> m_chargingLine;
    float m_chargeValue = 0;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void UpdateCharge();
    void ChargeOK();
    // The charging animation's time scale (1 alone, 5 while the finger is held).
    void SetChargeAnimationSpeed(float timeScale);
};

}  // namespace client
