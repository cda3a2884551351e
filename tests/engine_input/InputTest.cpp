/*
 * Queues input events and checks what Input reports on the frames that follow. The tests inject
 * through InputInjector, run Frames to have the queue applied, and then read Input, whose pressed
 * and released flags last one frame. A finger or button changes state at most once per frame; an
 * event that would be a second change waits, and so do the events behind it. Input, the queue and
 * the UIQuery hooks are static and shared by the whole process, so tests reset or restore what
 * they touch.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/input/UIQuery.h"
#include "support/EngineFixture.h"

using namespace engine;
using I = InputInjector;

namespace {

class InputTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Static state outlives a test, so a finger or button left down by an earlier one would
        // otherwise still be down here.
        Input::Reset();
    }
};

TEST_F(InputTest, MouseButtonDownHeldUpAcrossFrames) {
    // After the reset the mouse is at the origin, so this first move is itself a delta of 100
    // pixels.
    I::MouseMove(100, 200);
    I::MouseDown(0);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "nothing changes before the next frame";
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0)) << "held on the press frame too";
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 10.0f);  // 100 px x 0.1
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    // From (100, 200) this is +10 and -5 pixels, times 0.1. The move and the release share a
    // frame, whereas a finger's move and end take one each.
    I::MouseMove(110, 195);
    I::MouseUp(0);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.5f);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(7)) << "out-of-range buttons read false";
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

TEST_F(InputTest, TouchPhasesOverItsLife) {
    I::TouchBegin(3, 10, 20);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(10, 20));
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    I::TouchMove(3, 15, 20);
    // The delta runs from the last frame's position, not the last event's: (18, 24) - (10, 20) =
    // (8, 4). rawPosition stays where the touch began.
    I::TouchMove(3, 18, 24);  // moves in one frame collapse
    Frames(1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(18, 24));
    EXPECT_EQ(t.deltaPosition, Vector2(8, 4));
    EXPECT_EQ(t.rawPosition, Vector2(10, 20));
    I::TouchEnd(3, 20, 24);
    Frames(1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.deltaPosition, Vector2(2, 0));
    // An ended touch stays listed for one frame and is then dropped; its last position can still
    // be read.
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::lastTouchPosition(), Vector2(20, 24));
}

TEST_F(InputTest, EachPointerChangesStateOncePerFrame) {
    // A tap queued within one frame is still seen as a begin and then an end.
    I::TouchBegin(0, 5, 5);
    I::TouchEnd(0, 5, 5);
    // The finger's end must wait for frame 2, and these two wait behind it although the button is
    // free. Frame 2 then applies the end and the press, and frame 3 the release.
    I::MouseDown(1);
    I::MouseUp(1);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "events after a waiting one keep their order";
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    // A move and an end queued together: the move has its own frame.
    I::TouchBegin(0, 0, 0);
    Frames(1);
    I::TouchMove(0, 30, 0);
    I::TouchEnd(0, 30, 0);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The same finger can begin again on the frame after it ended.
    I::TouchBegin(0, 1, 1);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // A fully drained queue shows that the held-back events were delivered and none was left
    // behind.
    EXPECT_EQ(I::pendingCount(), 0u);
}

TEST_F(InputTest, TouchesKeepTheirBeginOrderAndStayMarksAFrame) {
    // Finger 5 begins before finger 2, so an order by id would swap them. When 5 has gone, 2 moves
    // down to index 0.
    I::TouchBegin(5, 1, 1);
    I::TouchBegin(2, 2, 2);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    I::TouchCancel(5);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    I::TouchMove(2, 9, 9);
    // The stay does not overwrite the move queued before it: the first frame reads Moved, the
    // second Stationary.
    I::TouchStay(2);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, InjectedDuringAFrameIsSeenByTheNext) {
    // Presses the button from inside Update and records the frame on which the press shows.
    struct Injector : MonoBehaviour {
        int frame = 0;
        int pressFrame = -1;
        void Update() override {
            ++frame;
            // Injected ahead of the check in the same Update, so an event applied at once would
            // give frame 1 and not 2. pressFrame stays -1 if the press is never seen.
            if (frame == 1) InputInjector::MouseDown(0);
            if (Input::GetMouseButtonDown(0)) pressFrame = frame;
        }
    };
    auto* inj = GameObject::Create("inj")->AddComponent<Injector>();
    Frames(3);
    EXPECT_EQ(inj->pressFrame, 2);
}

TEST_F(InputTest, BadInputIsIgnoredWithOneLine) {
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.position, Vector2(0, 0));
    EXPECT_TRUE(log.Contains("Input.GetTouch: index 0 is out of bounds"));
    Touch out;
    EXPECT_FALSE(Input::TryGetTouch(1, out));

    // None of these can apply: finger 4 and button 0 are not down, button 12 and finger -1 are out
    // of range. They are dropped rather than kept, so the queue still empties.
    I::TouchMove(4, 1, 1);
    I::TouchEnd(4, 1, 1);
    I::MouseUp(0);
    I::MouseDown(12);
    I::TouchBegin(-1, 0, 0);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(I::pendingCount(), 0u);
    EXPECT_TRUE(log.Contains("Input: TouchMove of finger 4 that is not down; ignored"));
    EXPECT_TRUE(log.Contains("Input: MouseUp of button 0 that is not down; ignored"));
    EXPECT_EQ(Input::GetAxis("Nope"), 0.0f);
    // Asked twice on purpose: the value is 0 both times, but the axis is logged once.
    EXPECT_EQ(Input::GetAxis("Nope"), 0.0f);
    EXPECT_EQ(log.Count("Input axis Nope is not set up."), 1);
}

TEST_F(InputTest, KeysOrientationAndScroll) {
    I::KeyDown(KeyCode::Escape);
    // The axis scales the scroll by 0.1, so 2 reads as 0.2. Like a mouse delta, it falls back to
    // zero on the next frame.
    I::Scroll(0, 2);
    I::SetOrientation(DeviceOrientation::LandscapeLeft);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::deviceOrientation(), DeviceOrientation::LandscapeLeft);
    I::KeyUp(KeyCode::Escape);
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

TEST_F(InputTest, ResetWorldClearsTheState) {
    EXPECT_FALSE(Input::mousePresent());  // headless: no mouse until mouse events arrive
    I::TouchBegin(0, 1, 1);
    Frames(1);
    EXPECT_FALSE(Input::mousePresent());
    I::MouseDown(0);
    Frames(1);
    EXPECT_TRUE(Input::mousePresent());
    // Left in the queue with no frame after it, so that the reset has a held button and a pending
    // event to clear.
    I::MouseUp(0);
    PlayerLoop::ResetWorld();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(I::pendingCount(), 0u);
    EXPECT_FALSE(Input::mousePresent());
    Input::SetMouseDevicePresent(true);  // a window with a mouse stays over resets
    PlayerLoop::ResetWorld();
    EXPECT_TRUE(Input::mousePresent());
    // Since this flag survives resets, it has to be switched off by hand or later tests would
    // start with a mouse.
    Input::SetMouseDevicePresent(false);
}

TEST_F(InputTest, UIQueryAnswersThroughItsHooks) {
    // Hooks installed elsewhere are saved here and put back at the end. Without a hook both
    // questions are answered false.
    auto savedRaycast = UIQuery::raycastTest();
    auto savedSelection = UIQuery::selectionTest();
    UIQuery::SetRaycastTest(nullptr);
    UIQuery::SetSelectionTest(nullptr);
    EXPECT_FALSE(UIQuery::IsPointerOverUI({1, 1}));
    EXPECT_FALSE(UIQuery::HasSelection());
    UIQuery::SetRaycastTest([](Vector2 p) { return p.x < 100; });
    UIQuery::SetSelectionTest([] { return true; });
    EXPECT_TRUE(UIQuery::IsPointerOverUI({50, 1}));
    EXPECT_FALSE(UIQuery::IsPointerOverUI({150, 1}));
    EXPECT_TRUE(UIQuery::HasSelection());
    UIQuery::SetRaycastTest(nullptr);
    UIQuery::SetSelectionTest(nullptr);
    EXPECT_FALSE(UIQuery::IsPointerOverUI({50, 1}));
    UIQuery::SetRaycastTest(savedRaycast);
    UIQuery::SetSelectionTest(savedSelection);
}

}  // namespace
