// Audio and haptics for the scripts: VibrationController.
#include "audio/VibrationController.h"
#include "bindings/Bindings.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

void RegisterAudio(lua_State* L) {
    lua::Class<VibrationController, MonoBehaviour>(L, "Game", "VibrationController")
        .StaticProperty("Instance", [] { return VibrationController::Instance(); })
        .Property("vibrate", &VibrationController::vibrate, &VibrationController::SetVibrate)
        .Method("HapticLightImpact", &VibrationController::HapticLightImpact)
        .Method("HapticHeavyImpact", &VibrationController::HapticHeavyImpact)
        .Method("HapticSuccess", &VibrationController::HapticSuccess)
        .Method("HapticFailure", &VibrationController::HapticFailure);
}

}  // namespace client::bindings
