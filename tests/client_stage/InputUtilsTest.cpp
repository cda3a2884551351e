/*
 * Checks the pointer queries, and the raycasts that start from the pointer, by feeding input
 * events, running frames and asking the static helpers. A step is one or more events, a frame to
 * make them visible, then the questions. The pointer family and the platform decide whether the
 * mouse or the touches answer. In the raycast tests 100 pixels make one world unit and pixel (360,
 * 640) is the world origin.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "stage/InputUtils.h"
#include "stage/RayCastObject.h"
#include "support/StageTestSupport.h"

using namespace stagetest;
using client::InputUtils;
using client::RayCastObject;

namespace {

class InputUtilsTest : public StageTest {};

// With the mouse the frame of the press counts as held too, which differs from touch. OnPress is
// true for that one frame, OnHeld until the release.
TEST_F(InputUtilsTest, MousePressIsHeldOnTheSameFrame) {
    Application::SetPointerFamily(PointerFamily::Mouse);
    I::MouseMove(120, 300);
    I::MouseDown(0);
    Frames(1);
    EXPECT_TRUE(InputUtils::OnPress(0));
    EXPECT_TRUE(InputUtils::OnHeld(0));
    EXPECT_FALSE(InputUtils::OnLift(0));
    EXPECT_FALSE(InputUtils::OnPress(1));
    EXPECT_EQ(InputUtils::GetTouchPosition(0), Vector2(120, 300));
    EXPECT_EQ(InputUtils::GetTouchPosition(5), Vector2(120, 300)) << "one pointer, any index";
    EXPECT_EQ(InputUtils::GetTouchCount(), 1);
    // The delta is a tenth of the pixels moved: a move to (120, 300) reads as (12, 30). The next
    // frame has no move and reads zero.
    EXPECT_EQ(InputUtils::GetTouchDeltaPosition(0), Vector2(12, 30)) << "the mouse axes";
    I::MouseDown(1);
    Frames(1);
    EXPECT_FALSE(InputUtils::OnPress(0));
    EXPECT_TRUE(InputUtils::OnPress(1));
    EXPECT_EQ(InputUtils::GetTouchCount(), 1) << "both buttons down still count one";
    EXPECT_EQ(InputUtils::GetTouchDeltaPosition(0), Vector2(0, 0));
    // Buttons are tracked one by one: letting go of button 0 leaves button 1 held.
    I::MouseUp(0);
    Frames(1);
    EXPECT_TRUE(InputUtils::OnLift(0));
    EXPECT_FALSE(InputUtils::OnHeld(0));
    EXPECT_TRUE(InputUtils::OnHeld(1));
}

// No pointer family is set, so this runs on the fixture's default, under which touches are read.
// An index past the last touch answers false or (0, 0).
TEST_F(InputUtilsTest, TouchIsPressedOnItsFirstFrameAndHeldFromItsSecond) {
    I::TouchBegin(0, 50, 60);
    Frames(1);
    EXPECT_TRUE(InputUtils::OnPress(0));
    EXPECT_FALSE(InputUtils::OnHeld(0));
    EXPECT_FALSE(InputUtils::OnPress(1)) << "only one touch";
    EXPECT_EQ(InputUtils::GetTouchPosition(1), Vector2(0, 0));
    EXPECT_EQ(InputUtils::GetTouchDeltaPosition(1), Vector2(0, 0));
    EXPECT_EQ(InputUtils::GetTouchCount(), 1);
    Frames(1);
    EXPECT_FALSE(InputUtils::OnPress(0));
    EXPECT_TRUE(InputUtils::OnHeld(0)) << "stationary";
    // The delta runs from the last position to the new one: (50, 60) to (70, 55) gives (20, -5).
    I::TouchMove(0, 70, 55);
    I::TouchBegin(1, 300, 300);
    Frames(1);
    EXPECT_TRUE(InputUtils::OnHeld(0)) << "moved";
    EXPECT_EQ(InputUtils::GetTouchDeltaPosition(0), Vector2(20, -5));
    EXPECT_TRUE(InputUtils::OnPress(1));
    EXPECT_EQ(InputUtils::GetTouchCount(), 2);
    EXPECT_EQ(InputUtils::GetTouchPosition(1), Vector2(300, 300));
    I::TouchEnd(0, 70, 55);
    I::TouchCancel(1);
    // Ended and cancelled touches stay visible for this one frame, in which OnLift is true. A
    // frame later the count is 0 and OnLift is false again.
    Frames(1);
    EXPECT_TRUE(InputUtils::OnLift(0));
    EXPECT_TRUE(InputUtils::OnLift(1)) << "cancelled counts as lifted";
    EXPECT_FALSE(InputUtils::OnHeld(0));
    Frames(1);
    EXPECT_EQ(InputUtils::GetTouchCount(), 0);
    EXPECT_FALSE(InputUtils::OnLift(0));
    EXPECT_FALSE(InputUtils::OnPress(-1));
}

// What each query answers in a frame where the mouse and a touch are both pressed.
struct Answers {
    // Ask and the table of cases fill these fields by position, so a change of order has to be
    // made in all three places.
    bool press, held, lift;
    Vector2 pos;
    int count;
};
Answers Ask() {
    return {InputUtils::OnPress(0), InputUtils::OnHeld(0), InputUtils::OnLift(0),
            InputUtils::GetTouchPosition(0), InputUtils::GetTouchCount()};
}

// The family is looked up when a query is made, not when the input arrives: no frame runs between
// the cases, yet the answers change. OnHeld tells the two pointers apart as well, being true for
// the mouse and false for a touch in its first frame.
TEST_F(InputUtilsTest, EachFamilyReadsOnlyItsOwnPointer) {
    I::MouseMove(10, 20);
    I::MouseDown(0);
    I::TouchBegin(0, 500, 600);
    Frames(1);
    struct Case {
        PointerFamily family;
        Answers want;
    } cases[] = {
        {PointerFamily::Mouse, {true, true, false, {10, 20}, 1}},
        {PointerFamily::Touch, {true, false, false, {500, 600}, 1}},
        {PointerFamily::None, {false, false, false, {0, 0}, 0}},
    };
    for (const Case& c : cases) {
        Application::SetPointerFamily(c.family);
        Answers a = Ask();
        SCOPED_TRACE(int(c.family));
        EXPECT_EQ(a.press, c.want.press);
        EXPECT_EQ(a.held, c.want.held);
        EXPECT_EQ(a.lift, c.want.lift);
        EXPECT_EQ(a.pos, c.want.pos);
        EXPECT_EQ(a.count, c.want.count);
    }
    // A phone build is a touch platform whatever the desktop setting says.
    Application::SetPointerFamily(PointerFamily::Mouse);
    // The mouse at (10, 20) and the touch at (500, 600) are both still down, so the position shows
    // which one was read. Android reads the touch although the family says mouse; WindowsPlayer
    // follows the family.
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_EQ(InputUtils::GetTouchPosition(0), Vector2(500, 600));
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(InputUtils::GetTouchPosition(0), Vector2(10, 20));
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    // With no pointer family the UI is still asked where the mouse is.
    Application::SetPointerFamily(PointerFamily::None);
    // This rectangle holds the mouse at (10, 20) but not the touch at (500, 600), so a true answer
    // can only come from the mouse.
    FakeUI(Rect(0, 0, 100, 100));
    EXPECT_TRUE(InputUtils::OnUI());
    EXPECT_EQ(InputUtils::GetTouchDeltaPosition(0), Vector2(0, 0));
}

// GetTouchEscape acts instead of answering: it looks at the key when called and requests the quit
// itself, so it has to be called after the frame that sees the key.
TEST_F(InputUtilsTest, EscapeQuitsAndOrientationIsTheEngines) {
    I::SetOrientation(DeviceOrientation::PortraitUpsideDown);
    Frames(1);
    InputUtils::GetTouchEscape();
    EXPECT_FALSE(Application::isQuitRequested());
    EXPECT_EQ(InputUtils::GetDeviceOrientation(), DeviceOrientation::PortraitUpsideDown);
    I::KeyDown(KeyCode::Escape);
    Frames(1);
    InputUtils::GetTouchEscape();
    EXPECT_TRUE(Application::isQuitRequested());
}

// The bar covers y from 0 to 200: 100 and 150 lie on it, 900 and 1000 above it.
TEST_F(InputUtilsTest, OnUIAsksAtThePointer) {
    FakeUI(Rect(0, 0, 720, 200));  // a bottom bar
    I::TouchBegin(0, 300, 100);
    Frames(1);
    EXPECT_TRUE(InputUtils::OnUI());
    I::TouchMove(0, 300, 900);
    Frames(1);
    EXPECT_FALSE(InputUtils::OnUI());
    I::TouchEnd(0, 300, 150);
    // The first frame still reports the lifted touch; the second has none, which is the state
    // wanted here.
    Frames(2);
    EXPECT_TRUE(InputUtils::OnUI()) << "no touch now: the latest touch position";
    Application::SetPointerFamily(PointerFamily::Mouse);
    I::MouseMove(10, 1000);
    Frames(1);
    EXPECT_FALSE(InputUtils::OnUI());
}

class RayCastObjectTest : public StageTest {};

TEST_F(RayCastObjectTest, RaycastMouseFindsTheColliderUnderThePointer) {
    // Starting at 9 shows that a miss writes zero into the point instead of leaving it as it was.
    Vector3 point(9);
    EXPECT_EQ(RayCastObject::RaycastMouse(), nullptr) << "no main camera";
    EXPECT_FALSE(RayCastObject::RaycastMousePoint(point));
    EXPECT_EQ(point, Vector3(0));
    MainCamera();
    auto* chip = GameObject::Create("Chip");
    chip->transform()->SetPosition({1, 2, 0});
    chip->AddComponent<BoxCollider>();
    // (460 - 360) / 100 = 1 and (840 - 640) / 100 = 2. The box is one unit deep around z 0 and the
    // ray comes from negative z, so the hit point lies on its near face at -0.5.
    I::TouchBegin(0, 460, 840);  // world (1, 2)
    Frames(1);
    EXPECT_EQ(RayCastObject::RaycastMouse(), chip);
    EXPECT_EQ(RayCastObject::raycastHit.collider()->gameObject(), chip);
    ASSERT_TRUE(RayCastObject::RaycastMousePoint(point));
    ExpectNear(point, {1, 2, -0.5f});
    EXPECT_EQ(RayCastObject::RaycastByRay(Ray({5, 5, -10}, {0, 0, 1})), nullptr);
    EXPECT_EQ(RayCastObject::raycastHit.collider(), nullptr) << "each cast overwrites the record";
    // Pixel (100, 100) is world (-2.6, -5.4), well away from the chip.
    I::TouchMove(0, 100, 100);
    Frames(1);
    EXPECT_FALSE(RayCastObject::RaycastMousePoint(point));
    EXPECT_EQ(point, Vector3(0));
}

// The boxes stand in one column at x 0, so a ray going down from the pointer crosses them all and
// the layer mask decides which are returned, nearest first.
TEST_F(RayCastObjectTest, Recast2DCastsDownFromThePointerOnOneLayer) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Pieces"));
    MainCamera();
    auto make = [](const char* name, Vector3 pos, int layer) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->SetLayer(layer);
        go->AddComponent<BoxCollider2D>();
        return go;
    };
    GameObject* under = make("Under", {0, 0, 0}, 8);  // the pointer is on it
    GameObject* below = make("Below", {0, -3, 0}, 8);
    GameObject* other = make("Other", {0, -5, 0}, 0);  // another layer
    GameObject* top31 = make("Layer31", {0, -7, 0}, 31);
    I::TouchBegin(0, 360, 640);  // world (0, 0)
    Frames(1);
    EXPECT_EQ(RayCastObject::Recast2DObject("Pieces"), under);
    auto all = RayCastObject::Recast2DAllObjects("Pieces");
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<GameObject*>{under, below}));
    // "Default" is layer 0: Under and Below are nearer but on layer 8, so the ray passes them and
    // stops at Other.
    EXPECT_EQ(RayCastObject::Recast2DObject("Default"), other);
    // An unknown name is layer -1: the mask is the bit of layer 31.
    EXPECT_EQ(RayCastObject::Recast2DObject("NoSuchLayer"), top31);
    // Nothing hit: none, not an empty list.
    I::TouchMove(0, 700, 640);
    // Pixel x 700 is world x 3.4, beyond the column, whose boxes reach 0.5.
    Frames(1);
    EXPECT_EQ(RayCastObject::Recast2DObject("Pieces"), nullptr);
    EXPECT_FALSE(RayCastObject::Recast2DAllObjects("Pieces").has_value());
    // Over UI: none.
    I::TouchMove(0, 360, 640);
    Frames(1);
    // The pointer is back at (360, 640), where it found Under before. The rectangle covers x 300
    // to 400 and y 600 to 700, so the empty answer is due to the UI.
    FakeUI(Rect(300, 600, 100, 100));
    EXPECT_EQ(RayCastObject::Recast2DObject("Pieces"), nullptr);
    EXPECT_FALSE(RayCastObject::Recast2DAllObjects("Pieces").has_value());
    (void)top31;
}

// The piece has a collider on the layer asked for; what is lacking is a camera to turn the pixel
// into a world point. Both forms then answer none.
TEST_F(RayCastObjectTest, Recast2DWithoutMainCameraIsNone) {
    auto* go = GameObject::Create("Piece");
    go->AddComponent<BoxCollider2D>();
    I::TouchBegin(0, 0, 0);
    Frames(1);
    EXPECT_EQ(RayCastObject::Recast2DObject("Default"), nullptr);
    EXPECT_FALSE(RayCastObject::Recast2DAllObjects("Default").has_value());
}

}  // namespace
