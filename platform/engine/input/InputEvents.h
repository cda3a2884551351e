// Feeding the input system: pointer, key and orientation events queued now and applied
// at the start of the next frame. Tests, driver scripts, replays and the window all
// inject through here.
//
// Ordering rule: events are applied in the order queued. Each pointer (the mouse, or one
// finger) changes state at most once per frame: an event that would change a pointer that
// already changed state this frame (a button went down or up, a touch began, ended, was
// cancelled or was told to stay) waits for the next frame, and so does every event queued
// after it. Moves before a state change collapse into one. So a begin and an end queued
// in the same frame are seen on two consecutive frames, and no press or release is lost.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

struct InputEvent {
    enum class Type {
        MouseMove,
        MouseDown,
        MouseUp,
        Scroll,
        KeyDown,
        KeyUp,
        TouchBegin,
        TouchMove,
        TouchStay,
        TouchEnd,
        TouchCancel,
        Orientation,
        Text,  // typed characters (UTF-8 in `text`)
    };
    Type type = Type::MouseMove;
    int code = 0;              // button, finger id, key code or orientation
    Vector2 position{0, 0};    // screen pixels (moves, begins, ends) or scroll amount
    bool hasPosition = false;  // TouchEnd: whether the touch moves to `position` as it ends
    std::string text;
};

class InputInjector {
public:
    static void Push(const InputEvent& e);

    static void TouchBegin(int finger, float x, float y);
    static void TouchMove(int finger, float x, float y);
    static void TouchStay(int finger);
    static void TouchEnd(int finger, float x, float y);
    static void TouchEnd(int finger);  // ends where it is
    static void TouchCancel(int finger);
    static void MouseMove(float x, float y);
    static void MouseDown(int button);
    static void MouseUp(int button);
    static void Scroll(float dx, float dy);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void SetOrientation(DeviceOrientation o);
    static void Text(std::string utf8);

    // Events not yet applied.
    static size_t pendingCount();
};

}  // namespace engine
