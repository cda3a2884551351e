/*
 * Moves stage and shop cameras with injected touches and mouse input, and checks how a camera's
 * view is fitted to the screen's shape. On the 720 x 1280 screen 100 px are one world unit, so
 * drags in pixels turn directly into camera positions. The stage camera follows the finger, then
 * slides to a whole stage and reports a change when the slide ends; the shop camera is held
 * between two limits and glides on without snapping. Input is read once per frame, so each
 * injected event is followed by at least one frame before its effect is checked.
 */
#include "engine/physics/Collider.h"
#include "stage/CameraAdjust.h"
#include "stage/GameStageCamera.h"
#include "stage/ShopStageCamera.h"
#include "support/StageTestSupport.h"
#include "tween/Tween.h"

using namespace stagetest;
using client::CameraAdjust;
using client::GameStageCamera;
using client::ShopStageCamera;

namespace {

class GameStageCameraTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // Height 1 differs from the default on purpose of the checks: a move that touched y would
        // show.
        cam = MainCamera({0, 1, -10});
        stage = cam->gameObject()->AddComponent<GameStageCamera>();
        stage->onChangeStage = [this](int s) { changes.push_back(s); };
        Frames(1);  // Start
    }
    float x() const { return cam->transform()->position().x; }
    // A one-finger drag: down at x0, then moves by the steps, then up where it is.
    void Drag(float x0, std::vector<float> steps, float y = 640) {
        I::TouchBegin(0, x0, y);
        // Press, each step and release get a frame of their own, so the camera sees them one after
        // the other.
        Frames(1);
        float px = x0;
        for (float s : steps) {
            px += s;
            I::TouchMove(0, px, y);
            Frames(1);
            // Holds the position after each step but not after the release. Drag does not empty
            // the list, so a test that drags twice clears it in between.
            xs.push_back(x());
        }
        I::TouchEnd(0, px, y);
        Frames(1);
    }
    Camera* cam = nullptr;
    GameStageCamera* stage = nullptr;
    std::vector<int> changes;
    std::vector<float> xs;
};

TEST_F(GameStageCameraTest, StartPlacesTheCameraAtItsStage) {
    EXPECT_EQ(stage->nextStage, 1);
    ExpectNear(cam->transform()->position(), {0, 1, -10});
    auto* go = GameObject::Create("Other");
    go->transform()->SetPosition({-3, 2, 5});
    auto* other = go->AddComponent<GameStageCamera>();
    // Start runs in the next frame, so a stage set after AddComponent still counts: x becomes 7.2
    // * (2 - 1), replacing -3, while y and z stay.
    other->curStage = 2;
    Frames(1);
    ExpectNear(go->transform()->position(), {7.2f, 2, 5});
    EXPECT_EQ(other->cameraPos, go->transform()->position());
}

TEST_F(GameStageCameraTest, DragToTheNextStageFollowsTheFingerAndSnaps) {
    Drag(600, {-200, -300});
    // The world point under the finger stays under it: 500 px to the left is 5 units right.
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 2.0f, 1e-3f);
    EXPECT_NEAR(xs[1], 5.0f, 1e-3f);
    // The distance covered since the press, not the 3 units of the last step.
    EXPECT_NEAR(stage->lastDeltaX, 5.0f, 1e-3f);
    EXPECT_TRUE(log.Contains("Press on (600, 640, 0)"));
    // The release picks the goal at once; curStage follows only when the slide is over.
    EXPECT_EQ(stage->nextStage, 2);
    EXPECT_TRUE(changes.empty()) << "the callback waits for the move to end";
    Frames(20);
    EXPECT_NEAR(x(), 7.2f, 1e-4f);
    EXPECT_EQ(stage->curStage, 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_NEAR(cam->transform()->position().y, 1.0f, 1e-6f);
}

TEST_F(GameStageCameraTest, DragStaysWithinTheStagesAndSnapsBackWithoutACallback) {
    // The finger goes to 600, 900 and 800, which without limits would put the camera at -3, -6 and
    // -5.
    Drag(300, {300, 300, -100});  // dragging right pulls the view left, past stage 1
    for (float v : xs) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 7.2f);
    }
    Frames(20);
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    EXPECT_TRUE(changes.empty());
    // A small drag that the throw does not carry past the midpoint snaps back too.
    xs.clear();
    Drag(400, {-100});  // 1 unit + throw 1.5 = 2.5 < 3.6
    Frames(20);
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    EXPECT_TRUE(changes.empty());
    // And a long one never passes the last stage.
    xs.clear();
    // Unlimited, the steps would give 3, 6 and 9; the last one is held at 7.2.
    Drag(700, {-300, -300, -300});
    for (float v : xs) EXPECT_LE(v, 7.2f);
    Frames(20);
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(GameStageCameraTest, AReleaseOnTheMidpointGoesToTheHigherStage) {
    Vector3 p = cam->transform()->position();
    p.x = 3.6f;
    cam->transform()->SetPosition(p);
    // A press and release without a step adds no throw, so the choice is made at exactly 3.6, half
    // of 7.2.
    Drag(360, {});
    EXPECT_EQ(stage->nextStage, 2);
    Frames(20);
    EXPECT_NEAR(x(), 7.2f, 1e-4f);
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(GameStageCameraTest, APressOnUIMovesNothingForTheWholeTouch) {
    // The strip covers y 0 to 300. This drag runs at y 200, inside it from press to release, where
    // the usual 640 would miss it.
    FakeUI(Rect(0, 0, 720, 300));
    Drag(600, {-200, -300}, 200);
    EXPECT_FALSE(stage->bPress);
    for (float v : xs) EXPECT_EQ(v, 0.0f);
    Frames(20);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(log.Contains("Press on"));
}

TEST_F(GameStageCameraTest, MinStageTwoShowsStageOneButSnapsToTwo) {
    stage->minStage = 2;
    stage->maxStage = 3;
    stage->MoveToStage(2, 0.1f);
    Frames(10);
    ASSERT_EQ(stage->curStage, 2);
    // The move that set up this test has itself reported stage 2, so the list has to be emptied
    // before the drag.
    changes.clear();
    // From 7.2 the full 9 units would end at -1.8, so the limit at 0 is what stops the view.
    Drag(100, {300, 300, 300});  // 9 units to the left: the view reaches stage 1 (x 0)
    EXPECT_NEAR(xs.back(), 0.0f, 1e-4f);
    Frames(20);
    EXPECT_NEAR(x(), 7.2f, 1e-4f);
    EXPECT_EQ(stage->curStage, 2);
    // The snap returns to the stage that was already current, and that is not reported as a
    // change.
    EXPECT_TRUE(changes.empty());
}

TEST_F(GameStageCameraTest, MoveToStageAndAPressThatInterruptsIt) {
    stage->MoveToStage(1, 0.5f);
    EXPECT_FALSE(tween::IsTweening(cam->transform())) << "already there: no tween";
    Frames(40);
    EXPECT_TRUE(changes.empty());
    stage->MoveToStage(5, 0.5f);  // not checked against maxStage
    EXPECT_EQ(stage->nextStage, 5);
    stage->maxStage = 5;  // so that the drag below does not clamp the camera back
    Frames(40);
    EXPECT_NEAR(x(), 4 * 7.2f, 1e-3f);
    EXPECT_EQ(changes, std::vector<int>{5});
    changes.clear();
    stage->MoveToStage(1, 0.5f);
    // Five of the 30 frames of the move, so the press catches the camera between stages.
    Frames(5);
    I::TouchBegin(0, 360, 640);  // kills the move: no stage change runs for it
    Frames(1);
    // curStage changes only at the end of a move, so the broken-off one leaves it at 5 while
    // nextStage keeps the goal it was given.
    EXPECT_EQ(stage->curStage, 5);
    EXPECT_EQ(stage->nextStage, 1);
    float stopped = x();
    // The finger stays down and still. Forty frames are more than the rest of the move would have
    // needed, so a surviving tween would show.
    Frames(40);
    EXPECT_EQ(x(), stopped);
    EXPECT_TRUE(changes.empty());
}

TEST_F(GameStageCameraTest, EnableMoveOffIgnoresTouchesButNotMoveToStage) {
    // The switch covers fingers only; moves ordered by code still run and report their stage.
    stage->SetEnableMove(false);
    EXPECT_FALSE(stage->EnableMove());
    Drag(600, {-300, -300});
    Frames(20);
    EXPECT_EQ(x(), 0.0f);
    stage->MoveToStage(2, 0.2f);
    Frames(20);
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(GameStageCameraTest, WithAMouseThePressFrameIsNotAHeldFrame) {
    Application::SetPointerFamily(PointerFamily::Mouse);
    I::MouseMove(600, 640);
    I::MouseDown(0);
    Frames(1);
    EXPECT_TRUE(stage->bPress);
    // The press frame sets the starting point but moves nothing. The following 500 px then count
    // in full.
    EXPECT_EQ(x(), 0.0f);
    I::MouseMove(100, 640);
    Frames(1);
    EXPECT_NEAR(x(), 5.0f, 1e-3f);
    I::MouseUp(0);
    Frames(25);
    EXPECT_EQ(changes, std::vector<int>{2});
}

class ShopStageCameraTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        cam = MainCamera();
        shop = cam->gameObject()->AddComponent<ShopStageCamera>();
        // No frame runs in this SetUp, so the limits are in place before the camera's first
        // update.
        shop->minX = -5;
        shop->maxX = 5;
    }
    float x() const { return cam->transform()->position().x; }
    Camera* cam = nullptr;
    ShopStageCamera* shop = nullptr;
};

TEST_F(ShopStageCameraTest, DragsFromTheFirstHeldFrameClampsAndThrows) {
    I::TouchBegin(0, 400, 640);
    Frames(1);
    EXPECT_FALSE(shop->bPress) << "a touch's first frame is not held";
    I::TouchMove(0, 300, 640);
    Frames(1);
    EXPECT_TRUE(shop->bPress) << "the drag begins here, measured from here";
    EXPECT_EQ(x(), 0.0f);
    // The 100 px from 400 to 300 are lost because the drag is measured from 300; the 200 px from
    // there give 2 units.
    I::TouchMove(0, 100, 640);
    Frames(1);
    EXPECT_NEAR(x(), 2.0f, 1e-3f);
    // Another 500 px would bring the camera to 7, beyond maxX.
    I::TouchMove(0, -400, 640);
    Frames(1);
    EXPECT_NEAR(x(), 5.0f, 1e-3f) << "clamped to maxX";
    I::TouchEnd(0, -400, 640);
    Frames(1);
    EXPECT_FALSE(shop->bPress);
    // After the release cameraPos holds the goal of the glide, and the throw is kept within the
    // limits too.
    EXPECT_NEAR(shop->cameraPos.x, 5.0f, 1e-3f);
    Frames(40);
    EXPECT_NEAR(x(), 5.0f, 1e-3f);
}

TEST_F(ShopStageCameraTest, ThrowCarriesOnWithoutSnapping) {
    I::TouchBegin(0, 400, 640);
    Frames(1);
    // A held frame without movement sets the starting point at 400, so the whole 100 px that
    // follow count.
    I::TouchStay(0);
    Frames(1);  // drag begins
    I::TouchMove(0, 300, 640);
    Frames(1);  // 1 unit
    I::TouchEnd(0, 300, 640);
    Frames(1);
    // 1 unit dragged plus a throw of 1.5. The goal is known right after the release, and the
    // camera reaches it in the frames below.
    EXPECT_NEAR(shop->cameraPos.x, 2.5f, 1e-3f);
    Frames(40);
    EXPECT_NEAR(x(), 2.5f, 1e-3f);
}

TEST_F(ShopStageCameraTest, ATapThatIsNeverHeldDoesNotMove) {
    I::TouchBegin(0, 400, 640);
    Frames(1);
    // The finger lifts 300 px away, but with no held frame in between no drag has begun, so there
    // is nothing to throw.
    I::TouchEnd(0, 100, 640);
    Frames(30);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_FALSE(shop->bPress);
}

TEST_F(ShopStageCameraTest, NoMoveOverAColliderOrWithASelection) {
    auto* shelf = GameObject::Create("Shelf");
    // At 100 px per unit around the centre (360, 640), a half size of 1 gives 100 px to each side.
    shelf->AddComponent<BoxCollider>()->SetSize({2, 2, 2});  // 260..460 x 540..740 px
    I::TouchBegin(0, 400, 640);
    Frames(1);
    I::TouchMove(0, 300, 640);
    Frames(1);
    I::TouchMove(0, 300, 600);
    Frames(1);
    EXPECT_FALSE(shop->bPress);
    EXPECT_EQ(x(), 0.0f);
    I::TouchMove(0, 100, 100);  // off the shelf: the drag begins
    Frames(1);
    EXPECT_TRUE(shop->bPress);
    I::TouchMove(0, 0, 100);
    Frames(1);
    EXPECT_NEAR(x(), 1.0f, 1e-3f);
    // Lifted while over the shelf: the drag ends where it is.
    I::TouchMove(0, 250, 640);  // world x -0.1: on the shelf
    Frames(1);
    EXPECT_NEAR(x(), 1.0f, 1e-3f);
    I::TouchEnd(0, 250, 640);
    Frames(1);
    EXPECT_FALSE(shop->bPress);
    Frames(40);
    // A release over the shelf gives no throw; otherwise the camera would have glided on from 1.
    EXPECT_NEAR(x(), 1.0f, 1e-3f);
    // With the shelf gone, only the selection can hold back the next touch.
    DestroyImmediate(shelf);
    FakeSelection(true);
    I::TouchBegin(0, 400, 640);
    Frames(1);
    I::TouchMove(0, 100, 640);
    Frames(2);
    EXPECT_FALSE(shop->bPress);
    EXPECT_NEAR(x(), 1.0f, 1e-3f);
    // Switched off before the selection is cleared, so that the finger still on the screen is held
    // back by this setting alone.
    shop->SetEnableMove(false);
    FakeSelection(false);
    I::TouchMove(0, 0, 640);
    Frames(2);
    EXPECT_FALSE(shop->bPress);
}

class CameraAdjustTest : public StageTest {};

TEST_F(CameraAdjustTest, OrthographicSizeWidensOnNarrowScreens) {
    // The scale is the screen's height-to-width ratio over that of the design: (2340 / 1080) /
    // (1280 / 720) = 1.21875, and 6.4 * 1.21875 = 7.8. For 1536 x 2048 it would be 0.75 but is
    // kept at 1, and the width becomes 1280 * 1536 / 2048 = 960.
    struct Case {
        int w, h;
        float size, scale, screenWidth;
    } cases[] = {
        {1080, 2340, 7.8f, 1.21875f, 720},  // narrower than 9:16
        {720, 1280, 6.4f, 1.0f, 720},       // the design
        {1536, 2048, 6.4f, 1.0f, 960},      // wider: as designed
    };
    for (const Case& c : cases) {
        PlayerLoop::ResetWorld();
        // The view is fitted as the component is added, so the resolution has to be set first. The
        // world is reset for each case to start without the previous camera.
        Screen::SetResolution(c.w, c.h);
        Camera* cam = MainCamera();
        auto* adjust = cam->gameObject()->AddComponent<CameraAdjust>();
        SCOPED_TRACE(c.w);
        EXPECT_EQ(adjust->mainCamera, cam);
        EXPECT_NEAR(cam->orthographicSize(), c.size, 1e-4f);
        EXPECT_NEAR(adjust->adjustScale, c.scale, 1e-5f);
        EXPECT_NEAR(adjust->ScreenWidth, c.screenWidth, 1e-3f);
    }
}

TEST_F(CameraAdjustTest, PerspectiveFieldOfViewWidensOnNarrowScreens) {
    Screen::SetResolution(1080, 2340);
    auto* go = GameObject::Create("Cam");
    auto* cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(40);
    auto* adjust = go->AddComponent<CameraAdjust>();
    EXPECT_NEAR(adjust->adjustScale, 1.21875f, 1e-5f);
    // The angle itself is scaled, 40 * 1.21875, not its tangent.
    EXPECT_NEAR(cam->fieldOfView(), 48.75f, 1e-3f);
    // No camera on the object: nothing happens.
    auto* bare = GameObject::Create("Bare")->AddComponent<CameraAdjust>();
    EXPECT_EQ(bare->mainCamera, nullptr);
    EXPECT_EQ(bare->adjustScale, 1.0f);
}

}  // namespace

#include "engine/assets/Prefab.h"
#include "stage/FingerMoveTip.h"

namespace {

// Builds the cameras from a JSON template instead of code. It can use the fixture from above
// because unnamed namespaces in one source file are the same namespace.
TEST_F(CameraAdjustTest, TemplatesSetTheCameraComponentsFields) {
    Screen::SetResolution(1080, 2340);
    std::string err;
    auto prefab = Prefab::Parse(R"({"name": "StageCamera", "tag": "MainCamera",
        "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 6.4},
                       {"type": "CameraAdjust", "ManualWidth": 720, "ManualHeight": 1280},
                       {"type": "GameStageCamera", "stageWidth": 5, "maxStage": 4, "curStage": 3},
                       {"type": "ShopStageCamera", "minX": -1, "maxX": 1, "bEnableMove": false},
                       {"type": "SceneObjectFingerMove"}],
        "children": [{"name": "Tip", "components": [{"type": "FingerMoveTip", "moveWidth": 100},
                                                   {"type": "UIFingerMove"}, {"type": "CustomInputEvent"}]}]})",
                                "Templates/cam.json", &err);
    ASSERT_TRUE(prefab) << err;
    GameObject* go = prefab->Instantiate();
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // The 6.4 from the template is already widened by 1.21875 here, before a frame has run.
    EXPECT_NEAR(go->GetComponent<Camera>()->orthographicSize(), 7.8f, 1e-4f);
    auto* stage = go->GetComponent<GameStageCamera>();
    EXPECT_EQ(stage->stageWidth, 5.0f);
    EXPECT_EQ(stage->maxStage, 4);
    EXPECT_FALSE(go->GetComponent<ShopStageCamera>()->EnableMove());
    EXPECT_EQ(go->transform()->Find("Tip")->gameObject()->GetComponent<client::FingerMoveTip>()->moveWidth,
              100.0f);
    // Start places the camera at 5 * (3 - 1) = 10. The shop camera on the same object, with limits
    // of -1 and 1 and its movement off, does not pull it back.
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, 10.0f, 1e-4f) << "stage 3 of width 5";
}

}  // namespace
