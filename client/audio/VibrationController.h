// Haptic feedback behind one switch: light and heavy impacts, success and failure.
#pragma once

#include "core/MonoSingleton.h"

namespace client {

class VibrationController : public MonoSingleton<VibrationController> {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("Instance", [] { return Instance(); })
            .Property("vibrate", &VibrationController::vibrate, &VibrationController::SetVibrate)
            .Method("HapticLightImpact", &VibrationController::HapticLightImpact)
            .Method("HapticHeavyImpact", &VibrationController::HapticHeavyImpact)
            .Method("HapticSuccess", &VibrationController::HapticSuccess)
            .Method("HapticFailure", &VibrationController::HapticFailure);
    }

    // Feedback on or off; true when the singleton is created (the scripts set it from the
    // player's settings; it is not stored here).
    bool vibrate() const { return m_vibrate; }
    void SetVibrate(bool v) { m_vibrate = v; }

    void HapticLightImpact();
    void HapticHeavyImpact();
    // Plays the kit's warning pattern (not its success pattern).
    void HapticSuccess();
    void HapticFailure();

protected:
    void Init() override;
    void OnDestroy() override;

private:
    bool m_vibrate = true;
    bool m_ownsKit = false;  // the live instance when created: it initialised the kit
};

}  // namespace client
