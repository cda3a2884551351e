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

    lua::Class<Touch>(L, "Engine", "Touch")
        .Field("fingerId", &Touch::fingerId)
        .Field("position", &Touch::position)
        .Field("rawPosition", &Touch::rawPosition)
        .Field("deltaPosition", &Touch::deltaPosition)
        .Field("deltaTime", &Touch::deltaTime)
        .Field("tapCount", &Touch::tapCount)
        .Field("phase", &Touch::phase)
        .Field("pressure", &Touch::pressure);

    lua::Class<Input>(L, "Engine", "Input")
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .Static("GetMouseButton", &Input::GetMouseButton)
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .StaticProperty("mousePosition", &Input::mousePosition)
        .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
        .Static("GetAxis", [](const std::string& n) { return Input::GetAxis(n); })
        .Static("GetAxisRaw", [](const std::string& n) { return Input::GetAxisRaw(n); })
        .StaticProperty("touchCount", &Input::touchCount)
        .Static("GetTouch", &Input::GetTouch)
        .StaticProperty("touchSupported", &Input::touchSupported)
        .Static("GetKeyDown", &Input::GetKeyDown)
        .Static("GetKey", &Input::GetKey)
        .Static("GetKeyUp", &Input::GetKeyUp)
        .StaticProperty("anyKey", &Input::anyKey)
        .StaticProperty("anyKeyDown", &Input::anyKeyDown)
        .StaticProperty("deviceOrientation", &Input::deviceOrientation)
        // The pointer family the game reads (the application's; settable on the Linux build,
        // as --pointer does).
        .StaticProperty("pointerFamily", &Application::pointerFamily, &Application::SetPointerFamily);
}

}  // namespace client::bindings
