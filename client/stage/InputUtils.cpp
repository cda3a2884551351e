/*
 * Answers pointer questions by running either a mouse or a touch version of each query. ByPointer
 * makes that choice for the queries that take an index, while GetTouchCount and PointerPosition
 * choose for themselves. Nothing is stored here, so answers reflect the engine's input state at
 * the time of the call.
 */
#include "stage/InputUtils.h"

#include "engine/core/Time.h"
#include "engine/input/UIQuery.h"

namespace client {

using namespace engine;

namespace {
PointerFamily Family() {
    return Application::pointerFamily();
}

// On mouse platforms `mouse()`; on touch platforms `touch(t)` for touch `index` while it is
// down; `none` otherwise.
template <class T, class Mouse, class OnTouch>
T ByPointer(int index, T none, Mouse mouse, OnTouch touch) {
    switch (Family()) {
        case PointerFamily::Mouse:
            return mouse();
        case PointerFamily::Touch: {
            Touch t;
            // A touch that does not exist gives the neutral value, so callers need not check the
            // touch count first.
            return Input::TryGetTouch(index, t) ? touch(t) : none;
        }
        case PointerFamily::None:
            break;
    }
    return none;
}
}  // namespace

bool InputUtils::OnPress(int index) {
    return ByPointer(
        index, false, [&] { return Input::GetMouseButtonDown(index); },
        [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

// On the press frame a mouse answers true to both OnPress and OnHeld, so code that tells them
// apart tests OnPress first. A touch has one phase per frame and answers to only one of them.
bool InputUtils::OnHeld(int index) {
    return ByPointer(
        index, false, [&] { return Input::GetMouseButton(index); },
        [](const Touch& t) { return t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary; });
}

// A cancelled touch counts as a lift, so a drag interrupted by the system still ends.
bool InputUtils::OnLift(int index) {
    return ByPointer(
        index, false, [&] { return Input::GetMouseButtonUp(index); },
        [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
}

Vector2 InputUtils::GetTouchPosition(int index) {
    return ByPointer(
        index, Vector2(0, 0), [] { return Vector2(Input::mousePosition()); },
        [](const Touch& t) { return t.position; });
}

Vector2 InputUtils::GetTouchDeltaPosition(int index) {
    return ByPointer(
        index, Vector2(0, 0), [] { return Vector2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")); },
        [](const Touch& t) { return t.deltaPosition; });
}

int InputUtils::GetTouchCount() {
    switch (Family()) {
        case PointerFamily::Mouse:
            // The condition covers both buttons, so holding left and right together still gives 1;
            // other buttons are not counted.
            return Input::GetMouseButton(0) || Input::GetMouseButton(1) ? 1 : 0;
        case PointerFamily::Touch:
            return Input::touchCount();
        case PointerFamily::None:
            break;
    }
    return 0;
}

// The key reads as down only in the frame it is pressed, so this has to be called every frame.
void InputUtils::GetTouchEscape() {
    if (Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
}

DeviceOrientation InputUtils::GetDeviceOrientation() {
    return Input::deviceOrientation();
}

Vector2 InputUtils::PointerPosition() {
    if (Family() == PointerFamily::Touch) {
        Touch t;
        // Unlike GetTouchPosition, which gives (0, 0) here, this keeps the last touch, so a UI
        // test after the finger lifts still looks where it was.
        return Input::TryGetTouch(0, t) ? t.position : Input::lastTouchPosition();
    }
    return Vector2(Input::mousePosition());
}

bool InputUtils::OnUI() {
    return UIQuery::IsPointerOverUI(PointerPosition());
}

}  // namespace client
