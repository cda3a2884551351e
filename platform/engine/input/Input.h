// Per-frame input state: mouse buttons and position, the mouse axes, touches with their
// phases, keys and the device orientation.
//
// The state changes only at the start of a frame (the Input phase of the frame loop),
// from the events queued since the previous frame (InputInjector, replays, the window).
// Screen positions are in pixels with the origin at the bottom-left corner, y upwards.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
inline constexpr std::pair<const char*, TouchPhase> kTouchPhaseNames[] = {
    {"Began", TouchPhase::Began}, {"Moved", TouchPhase::Moved},       {"Stationary", TouchPhase::Stationary},
    {"Ended", TouchPhase::Ended}, {"Canceled", TouchPhase::Canceled},
};

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 rawPosition{0, 0};    // where the touch began
    Vector2 deltaPosition{0, 0};  // travel since the previous frame
    float deltaTime = 0;          // seconds since the touch last changed
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1;

    template <class M>
    static void Describe(M& m) {
        m.Field("fingerId", &Touch::fingerId)
            .Field("position", &Touch::position)
            .Field("rawPosition", &Touch::rawPosition)
            .Field("deltaPosition", &Touch::deltaPosition)
            .Field("deltaTime", &Touch::deltaTime)
            .Field("tapCount", &Touch::tapCount)
            .Field("phase", &Touch::phase)
            .Field("pressure", &Touch::pressure);
    }
};

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};
inline constexpr std::pair<const char*, DeviceOrientation> kDeviceOrientationNames[] = {
    {"Unknown", DeviceOrientation::Unknown},
    {"Portrait", DeviceOrientation::Portrait},
    {"PortraitUpsideDown", DeviceOrientation::PortraitUpsideDown},
    {"LandscapeLeft", DeviceOrientation::LandscapeLeft},
    {"LandscapeRight", DeviceOrientation::LandscapeRight},
    {"FaceUp", DeviceOrientation::FaceUp},
    {"FaceDown", DeviceOrientation::FaceDown},
};

// Key codes (the values of the engine's key enumeration for the keys we use).
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift,
    RightControl,
    LeftControl,
    RightAlt,
    LeftAlt,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    Mouse5,
    Mouse6,
};
inline constexpr std::pair<const char*, KeyCode> kKeyCodeNames[] = {
    {"None", KeyCode::None},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"Return", KeyCode::Return},
    {"Escape", KeyCode::Escape},
    {"Space", KeyCode::Space},
    {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"LeftArrow", KeyCode::LeftArrow},
    {"A", KeyCode::A},
    {"D", KeyCode::D},
    {"S", KeyCode::S},
    {"W", KeyCode::W},
    {"Mouse0", KeyCode::Mouse0},
    {"Mouse1", KeyCode::Mouse1},
    {"Mouse2", KeyCode::Mouse2},
    {"F11", KeyCode::F11},
    {"F12", KeyCode::F12},
};

class Input {
public:
    static constexpr int kMouseButtons = 7;
    static constexpr int kMaxKey = 512;

    template <class M>
    static void Describe(M& m) {
        m.Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
            .Static("GetMouseButton", &Input::GetMouseButton)
            .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
            .StaticProperty("mousePosition", &Input::mousePosition)
            .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
            .Static("GetAxis", [](const std::string& n) { return GetAxis(n); })
            .Static("GetAxisRaw", [](const std::string& n) { return GetAxisRaw(n); })
            .StaticProperty("touchCount", &Input::touchCount)
            .Static("GetTouch", &Input::GetTouch)
            .StaticProperty("touchSupported", &Input::touchSupported)
            .Static("GetKeyDown", &Input::GetKeyDown)
            .Static("GetKey", &Input::GetKey)
            .Static("GetKeyUp", &Input::GetKeyUp)
            .StaticProperty("anyKey", &Input::anyKey)
            .StaticProperty("anyKeyDown", &Input::anyKeyDown)
            .StaticProperty("deviceOrientation", &Input::deviceOrientation);
    }

    // Mouse. Buttons: 0 left, 1 right, 2 middle. Out-of-range buttons read as false.
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // is down (true on the down frame too)
    static bool GetMouseButtonUp(int button);    // came up this frame
    static Vector3 mousePosition();              // (x, y, 0)
    static Vector2 mouseScrollDelta();
    // A mouse exists: a window with a mouse is attached, or mouse events have arrived
    // (injected or replayed) since the last reset. Headless runs without them have none.
    static bool mousePresent();
    static void SetMouseDevicePresent(bool present);

    // Axes: "Mouse X", "Mouse Y" (pointer travel this frame in pixels times the axis
    // sensitivity, 0.1 by default), "Mouse ScrollWheel" (scroll times 0.1),
    // "Horizontal" and "Vertical" (-1, 0 or 1 from the arrow keys and WASD).
    // An unknown axis logs one error line per name and reads 0.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName) { return GetAxis(axisName); }
    static void SetAxisSensitivity(std::string_view axisName, float sensitivity);

    // Touches, in the order in which they began. A touch stays in the list on the frame
    // it ends or is cancelled and is gone the frame after.
    static int touchCount();
    static const std::vector<Touch>& touches();
    // Touch number `index` of this frame; a default touch (and one error line) when there is none.
    static Touch GetTouch(int index);
    static bool TryGetTouch(int index, Touch& out);
    static bool touchSupported();  // true when the application's pointer family is touch
    static bool multiTouchEnabled() { return true; }
    // Position of the latest touch seen (kept after the touch ends); (0, 0) before any.
    static Vector2 lastTouchPosition();

    // Keys.
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Characters typed this frame (UTF-8).
    static const std::string& inputString();

    static DeviceOrientation deviceOrientation();

    // Applies the queued events: called by the frame loop's Input phase (registered on
    // first use of the input system). Tests do not call it directly.
    static void Sample();
    // Clears every state and the event queue (also done on PlayerLoop::ResetWorld).
    static void Reset();
    // Registers the sampling hook if it is not yet registered (idempotent).
    static void EnsureHooked();
};

}  // namespace engine
