// One pointer vocabulary for mouse and touch. Each query first asks the application's
// pointer family: on a mouse platform pointer `index` is mouse button `index`; on a touch
// platform it is touch number `index` of this frame; with no pointer family every query
// answers false, (0, 0) or 0. (The Linux build reads the family set by --pointer.)
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace client {

class InputUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("OnPress", &InputUtils::OnPress)
            .Static("OnHeld", &InputUtils::OnHeld)
            .Static("OnLift", &InputUtils::OnLift)
            .Static("GetTouchPosition", &InputUtils::GetTouchPosition)
            .Static("GetTouchDeltaPosition", &InputUtils::GetTouchDeltaPosition)
            .Static("GetTouchCount", &InputUtils::GetTouchCount)
            .Static("GetTouchEscape", &InputUtils::GetTouchEscape)
            .Static("GetDeviceOrientation", &InputUtils::GetDeviceOrientation)
            .Static("OnUI", &InputUtils::OnUI);
    }

    // Mouse: button went down this frame. Touch: the touch exists and began this frame.
    static bool OnPress(int index);
    // Mouse: button is down (the press frame too). Touch: moved or stationary (not on its first frame).
    static bool OnHeld(int index);
    // Mouse: button came up this frame. Touch: ended or cancelled this frame.
    static bool OnLift(int index);
    // Mouse: the pointer's position (any index). Touch: the touch's position, (0, 0) if none.
    static engine::Vector2 GetTouchPosition(int index);
    // Mouse: the axes ("Mouse X", "Mouse Y"). Touch: the touch's travel since the last frame.
    static engine::Vector2 GetTouchDeltaPosition(int index);
    // Mouse: 1 while the left or the right button is down. Touch: the number of touches.
    static int GetTouchCount();
    // The escape key (the phone's back key) went down this frame: the application quits.
    static void GetTouchEscape();
    static engine::DeviceOrientation GetDeviceOrientation();
    // Whether the UI event system's ray cast at the pointer hits at least one element.
    static bool OnUI();

    // The pointer's screen position used by OnUI and the ray casts: the mouse position,
    // or on a touch platform the first touch (the latest touch once none is down).
    static engine::Vector2 PointerPosition();
};

}  // namespace client
