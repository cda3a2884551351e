#include "audio/VibrationController.h"

#include "engine/assets/ComponentRegistry.h"
#include "haptics/Haptics.h"

namespace client {

using haptics::Haptics;
using haptics::HapticTypes;

void VibrationController::Init() {
    // A second controller does not replace the live one and leaves the kit to it.
    m_ownsKit = mInstance.get() == this;
    if (m_ownsKit) Haptics::Initialize();
    m_vibrate = true;
}

void VibrationController::OnDestroy() {
    // The live instance releases the kit (also after DestroySelf has let it go); when another
    // controller has become the live one meanwhile, the kit stays and is now its to release.
    if (!m_ownsKit) return;
    VibrationController* live = mInstance.get();
    if (live && live != this)
        live->m_ownsKit = true;
    else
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

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::VibrationController);
