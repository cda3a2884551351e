// Input for the scripts: Input and Touch, the key, phase and orientation enums.
#include <string>

#include "bindings/Bindings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

void RegisterEngineInput(lua_State* L) {
    lua::Enum(L, "Engine", "TouchPhase", kTouchPhaseNames);

    lua::Enum(L, "Engine", "DeviceOrientation", kDeviceOrientationNames);

    lua::Enum(L, "Engine", "KeyCode", kKeyCodeNames);

    lua::Class<Touch>(L, "Engine", "Touch").Describe();

    lua::Class<Input>(L, "Engine", "Input")
        .Describe()
        // The pointer family the game reads (the application's; settable on the Linux build,
        // as --pointer does).
        .StaticProperty("pointerFamily", &Application::pointerFamily, &Application::SetPointerFamily);
}

}  // namespace client::bindings
