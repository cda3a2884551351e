/*
 * Simulates touches and checks the components that react to them: a world object that follows the
 * finger, a UI piece dragged inside its parent, pointer events passed to callbacks, and a tip that
 * moves along a curve by itself. A touch call takes effect in the next frame, so the steps run in
 * the order touch, Frames, check. One fixture builds a camera for the world object; the other
 * builds an event system and a canvas, which UI hit tests need. Expected positions rest on a 720
 * by 1280 screen with its centre at (360, 640).
 */
#include <cmath>

#include "engine/ui/UI.h"
#include "stage/CustomInputEvent.h"
#include "stage/FingerMoveTip.h"
#include "stage/InputUtils.h"
#include "stage/SceneObjectFingerMove.h"
#include "stage/UIFingerMove.h"
#include "support/StageTestSupport.h"

using namespace stagetest;
using client::CustomInputEvent;
using client::FingerMoveTip;
using client::SceneObjectFingerMove;
using client::UIFingerMove;

namespace {

class SceneObjectFingerMoveTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // A camera 10 above the table looking straight down (screen up is world +z).
        auto* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({0, 10, 0});
        go->transform()->SetEulerAngles({90, 0, 0});
        cam = go->AddComponent<Camera>();
        cam->SetOrthographic(true);
        // The size is half the view height, so 1280 px show 12.8 units and 100 px make one unit.
        // Pixel (460, 840) is 100 px right of and 200 px above the centre, which gives x 1 and z
        // 2.
        cam->SetOrthographicSize(6.4f);
        tool = GameObject::Create("Sponge");
        tool->transform()->SetPosition({1, 2, 3});
    }
    Vector3 pos() const { return tool->transform()->position(); }
    Camera* cam = nullptr;
    GameObject* tool = nullptr;
};

TEST_F(SceneObjectFingerMoveTest, FollowsFromThePressFrameAndStopsOnTheLiftFrame) {
    auto* move = tool->AddComponent<SceneObjectFingerMove>();
    Frames(1);
    EXPECT_EQ(move->mainCamera, cam);
    // Camera height 10 less tool height 2. The same 8 is the z of mousePos below, the depth at
    // which the screen point becomes a world point, and that keeps the tool at height 2.
    EXPECT_FLOAT_EQ(move->offsetY, 8.0f);
    EXPECT_FALSE(move->m_bPress);
    I::TouchBegin(0, 460, 840);  // world x +1, z +2 from the camera
    Frames(1);
    EXPECT_TRUE(move->m_bPress);
    ExpectNear(pos(), {1, 2, 2});  // moved on the press frame, height kept
    EXPECT_EQ(move->mousePos, Vector3(460, 840, 8));
    I::TouchMove(0, 160, 440);
    Frames(1);
    ExpectNear(pos(), {-2, 2, -2});
    // The finger lifts away from the last held point, at world x 2.4, so a move on the lift frame
    // would show.
    I::TouchEnd(0, 600, 640);
    Frames(1);
    EXPECT_FALSE(move->m_bPress);
    ExpectNear(pos(), {-2, 2, -2});  // no last move on the lift frame
    I::TouchBegin(0, 360, 640);
    Frames(1);
    ExpectNear(pos(), {0, 2, 0});
}

TEST_F(SceneObjectFingerMoveTest, APressThatBeganOverUIDoesNotFollow) {
    tool->AddComponent<SceneObjectFingerMove>();
    Frames(1);
    // The bar covers y 0 to 200, so the press at y 100 starts on it. The tool must keep its start
    // position even after the finger has left the bar.
    FakeUI(Rect(0, 0, 720, 200));
    I::TouchBegin(0, 360, 100);
    Frames(1);
    I::TouchMove(0, 360, 640);  // now off the UI, still the same touch
    Frames(2);
    ExpectNear(pos(), {1, 2, 3});
}

TEST_F(SceneObjectFingerMoveTest, AToolHandedOverWhileTheFingerIsDownFollowsAtOnce) {
    I::TouchBegin(0, 360, 640);
    Frames(1);
    // The component is added after the press frame and never sees the press itself, so it has to
    // pick up a touch that is already held.
    auto* move = tool->AddComponent<SceneObjectFingerMove>();
    I::TouchMove(0, 460, 640);
    Frames(1);
    EXPECT_TRUE(move->m_bPress);
    ExpectNear(pos(), {1, 2, 0});
}

class UIGuideTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        auto* esGo = GameObject::Create("EventSystem");
        esGo->AddComponent<EventSystem>();
        esGo->AddComponent<StandaloneInputModule>();
        auto* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<RectTransform>();
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<GraphicRaycaster>();
        canvas = canvasGo->GetComponent<RectTransform>();
        Frames(1);
    }
    // The Image gives the raycaster something to hit. The position counts from the parent's
    // centre: y -540 on the canvas is pixel y 100.
    RectTransform* Element(const char* name, Transform* parent, Vector2 size, Vector2 pos) {
        auto* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        go->AddComponent<Image>();
        return rt;
    }
    RectTransform* canvas = nullptr;
};

TEST_F(UIGuideTest, OnUIUsesTheRealEventSystem) {
    Element("Bar", canvas, {720, 200}, {0, -540});  // bottom 200 px of the screen
    I::TouchBegin(0, 360, 100);
    Frames(1);
    EXPECT_TRUE(client::InputUtils::OnUI());
    I::TouchMove(0, 360, 700);
    Frames(1);
    EXPECT_FALSE(client::InputUtils::OnUI());
}

TEST_F(UIGuideTest, UIFingerMoveDragsInsideItsParentAndComesToTheFront) {
    RectTransform* panel = Element("Panel", canvas, {600, 600}, {0, 0});
    RectTransform* piece = Element("Piece", panel, {100, 100}, {50, 0});
    // Created after the piece, so the piece starts at index 0 and has a sibling to move in front
    // of.
    Element("Cover", panel, {10, 10}, {-250, -250});
    auto* move = piece->gameObject()->AddComponent<UIFingerMove>();
    EXPECT_EQ(move->targetObject, piece);
    EXPECT_EQ(move->parentRectTransform, panel);
    EXPECT_EQ(piece->GetSiblingIndex(), 0);
    I::TouchBegin(0, 410, 640);  // on the piece
    Frames(1);
    EXPECT_EQ(piece->GetSiblingIndex(), 1) << "drawn on top";
    // Pixel 410 is 50 right of the screen centre, where the panel's centre also lies.
    EXPECT_NEAR(move->localMousePos.x, 50, 1e-3f);
    EXPECT_EQ(move->planeLocalPos, Vector3(50, 0, 0));
    // The four moves end at (530, 560), which is 120 right of and 80 below the press point, so the
    // piece goes from (50, 0) to (170, -80). The finger stays inside the panel throughout.
    for (int i = 1; i <= 4; ++i) {
        I::TouchMove(0, 410 + 30.0f * float(i), 640 - 20.0f * float(i));
        Frames(1);
    }
    ExpectNear(piece->localPosition(), {170, -80, 0});
}

TEST_F(UIGuideTest, CustomInputEventHandsEventsToTheCallbacks) {
    RectTransform* button = Element("Button", canvas, {200, 100}, {0, 0});
    auto* ev = button->gameObject()->AddComponent<CustomInputEvent>();
    std::vector<std::string> calls;
    // The handlers read this back with any_cast<std::string>, which throws on another type, so a
    // bare literal, stored as a char pointer, would not do.
    ev->target = std::string("shop-item-7");
    // The list is captured by reference, so clearing it later does not detach the handlers; the
    // label is copied because the inner lambda outlives this call.
    auto record = [&calls](const char* what) {
        return [&calls, what](const std::any& target, PointerEventData& e) {
            calls.push_back(std::string(what) + ":" + std::any_cast<std::string>(target) + "@" +
                            std::to_string(int(e.position.x)));
        };
    };
    ev->downHandle = record("down");
    ev->upHandle = record("up");
    I::TouchBegin(0, 360, 640);
    Frames(1);
    I::TouchEnd(0, 360, 640);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"down:shop-item-7@360", "up:shop-item-7@360"}))
        << "no click callback set";
    // With a click handler set, the click arrives after the up event of the same touch.
    ev->clickHandle = record("click");
    calls.clear();
    I::TouchBegin(0, 370, 640);
    Frames(1);
    I::TouchEnd(0, 370, 640);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"down:shop-item-7@370", "up:shop-item-7@370",
                                               "click:shop-item-7@370"}));
}

TEST_F(UIGuideTest, FingerMoveTipTracesAFigureEight) {
    RectTransform* tip = Element("Tip", canvas, {50, 50}, {0, 0});
    auto* f = tip->gameObject()->AddComponent<FingerMoveTip>();
    // At speed 0 the time stays at 0, where cosine is 1 and sine is 0, so the tip rests at the
    // right end of the curve, (186, 0).
    f->moveSpeed = 0;
    Frames(3);
    EXPECT_EQ(f->rectransform, tip);
    ExpectNear(tip->localPosition(), {186, 0, 0});
    f->moveSpeed = 2;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    bool crossedLeft = false;
    for (int i = 0; i < 189; ++i) {  // 3.15 s: one loop takes pi seconds
        Frames(1);
        Vector3 p = tip->localPosition();
        // The expected point uses the component's own clock, so rounding in the frame times can't
        // upset the curve check. The clock itself is checked at the end: 2 * 189 / 60 = 6.3.
        float t = f->moveTime, s = std::sin(t), c = std::cos(t);
        ExpectNear(p, {186 * c / (1 + s * s), 172 * s * c / (1 + s * s), 0});
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        // The left end, x -186, is reached halfway through the loop, when the time is near pi.
        crossedLeft |= p.x < -180;
    }
    EXPECT_TRUE(crossedLeft);
    EXPECT_LE(maxX, 186.001f);
    EXPECT_GE(minX, -186.001f);
    // The curve peaks at about 60.8 above and below the axis, so 50 is passed on both sides
    // without depending on a frame that hits the exact peak.
    EXPECT_GT(maxY, 50.0f);  // both lobes
    EXPECT_LT(minY, -50.0f);
    EXPECT_NEAR(f->moveTime, 2.0f * 189 / 60, 1e-3f);
}

}  // namespace
