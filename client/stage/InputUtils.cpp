/*
 * Gives mouse buttons and touches one set of press, held, lift and position answers. The pointer
 * family and the touch are looked up afresh on each call, so nothing is remembered here between
 * calls. OnUI tests the point from PointerPosition, which has its own fallback for the time after
 * the finger has left the screen.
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

// `t` carries a touch only when the answer is true, so callers test the result before they read
// any of its fields.
bool TouchAt(int index, Touch& t) {
    return Input::TryGetTouch(index, t);
}
}  // namespace

bool InputUtils::OnPress(int index) {
    switch (Family()) {
        case PointerFamily::Mouse:
            return Input::GetMouseButtonDown(index);
        case PointerFamily::Touch: {
            Touch t;
            return TouchAt(index, t) && t.phase == TouchPhase::Began;
        }
        case PointerFamily::None:
            break;
    }
    return false;
}

bool InputUtils::OnHeld(int index) {
    switch (Family()) {
        case PointerFamily::Mouse:
            return Input::GetMouseButton(index);
        case PointerFamily::Touch: {
            Touch t;
            // Began is left out, so on touch a press frame answers OnPress alone, while a mouse
            // answers both. Code that must behave alike on both tests OnPress first, as
            // GameStageCamera does.
            return TouchAt(index, t) && (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary);
        }
        case PointerFamily::None:
            break;
    }
    return false;
}

bool InputUtils::OnLift(int index) {
    switch (Family()) {
        case PointerFamily::Mouse:
            return Input::GetMouseButtonUp(index);
        case PointerFamily::Touch: {
            Touch t;
            // Canceled counts as a lift, so a drag also ends when the system takes the touch away.
            return TouchAt(index, t) && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
        }
        case PointerFamily::None:
            break;
    }
    return false;
}

Vector2 InputUtils::GetTouchPosition(int index) {
    switch (Family()) {
        case PointerFamily::Mouse:
            return Vector2(Input::mousePosition());
        case PointerFamily::Touch: {
            Touch t;
            // A missing touch looks the same as one at the corner (0, 0); a caller that has to
            // tell them apart checks OnPress, OnHeld or OnLift first.
            return TouchAt(index, t) ? t.position : Vector2(0, 0);
        }
        case PointerFamily::None:
            break;
    }
    return Vector2(0, 0);
}

Vector2 InputUtils::GetTouchDeltaPosition(int index) {
    switch (Family()) {
        case PointerFamily::Mouse:
            return Vector2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y"));
        case PointerFamily::Touch: {
            Touch t;
            return TouchAt(index, t) ? t.deltaPosition : Vector2(0, 0);
        }
        case PointerFamily::None:
            break;
    }
    return Vector2(0, 0);
}

int InputUtils::GetTouchCount() {
    switch (Family()) {
        case PointerFamily::Mouse:
            // The || binds before the ?:, so both buttons held together still count as 1, not 2.
            return Input::GetMouseButton(0) || Input::GetMouseButton(1) ? 1 : 0;
        case PointerFamily::Touch:
            return Input::touchCount();
        case PointerFamily::None:
            break;
    }
    return 0;
}

void InputUtils::GetTouchEscape() {
    // The pointer family is not consulted, so the key works even where there is no pointer.
    if (Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
}

DeviceOrientation InputUtils::GetDeviceOrientation() {
    return Input::deviceOrientation();
}

Vector2 InputUtils::PointerPosition() {
    if (Family() == PointerFamily::Touch) {
        Touch t;
        // On the frames after a lift this still gives a real place on the screen, where
        // GetTouchPosition would fall back to (0, 0) and OnUI would test that corner.
        return TouchAt(0, t) ? t.position : Input::lastTouchPosition();
    }
    // With no pointer family this still answers with the mouse position, unlike the queries that
    // switch on the family.
    return Vector2(Input::mousePosition());
}

bool InputUtils::OnUI() {
    // The test takes no index: it is about the first touch or the mouse, whichever pointer the
    // caller is following.
    return UIQuery::IsPointerOverUI(PointerPosition());
}

}  // namespace client
