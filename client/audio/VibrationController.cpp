#include "audio/VibrationController.h"

#include "haptics/Haptics.h"

namespace client {

using haptics::Haptics;
using haptics::HapticTypes;

void VibrationController::Init() {
    Haptics::Initialize();
    m_vibrate = true;
}

void VibrationController::OnDestroy() {
    Haptics::Release();
}

void VibrationController::HapticLightImpact() {
    if (m_vibrate) Haptics::Play(HapticTypes::LightImpact);
}
void VibrationController::HapticHeavyImpact() {
    if (m_vibrate) Haptics::Play(HapticTypes::HeavyImpact);
}
void VibrationController::HapticSuccess() {
    if (m_vibrate) Haptics::Play(HapticTypes::Warning);
}
void VibrationController::HapticFailure() {
    if (m_vibrate) Haptics::Play(HapticTypes::Failure);
}

}  // namespace client
