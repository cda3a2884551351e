#include "UITestSupport.h"

#include "engine/render/Camera.h"

using namespace engine;
using namespace uitest;

namespace {
class RectTransformTest : public UITest {};

TEST_F(RectTransformTest, RectAndPlacementUnderAnchorsAndPivots) {
    // Parent 400 x 200 with its pivot at the lower-left corner, at the world origin.
    RectTransform* parent = MakeRect("Parent", nullptr, {400, 200});
    parent->SetPivot({0, 0});
    parent->SetLocalPosition({0, 0, 0});
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, anchoredPos, sizeDelta;
        Rect rect;         // local rectangle
        Vector2 localPos;  // in the parent
    };
    const Case cases[] = {
        // Centred anchors: the pivot sits at the parent's centre plus the anchored position.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {210, 120}},
        // Lower-left anchor, pivot at the element's upper-right corner.
        {{0, 0}, {0, 0}, {1, 1}, {100, 80}, {60, 40}, {-60, -40, 60, 40}, {100, 80}},
        // Stretched anchors: size = parent size * anchor span + size delta.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-190, -95, 380, 190}, {200, 100}},
        // Stretched horizontally only, pivot at the top.
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}, {-200, -30, 400, 30}, {200, 195}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = MakeRect("Child", parent, {0, 0});
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPos);
        EXPECT_EQ(rt->rect(), c.rect);
        EXPECT_TRUE(Near(Vector2(rt->localPosition()), c.localPos))
            << rt->localPosition().x << "," << rt->localPosition().y;
        EXPECT_TRUE(Near(rt->anchoredPosition(), c.anchoredPos));
        DestroyImmediate(rt->gameObject());
    }
}

TEST_F(RectTransformTest, WorldCornersAreLowerLeftUpperLeftUpperRightLowerRight) {
    RectTransform* rt = MakeRect("R", nullptr, {100, 50});
    rt->SetLocalPosition({10, 20, 0});
    Vector3 c[4];
    rt->GetWorldCorners(c);
    EXPECT_TRUE(Near(c[0], {-40, -5, 0}));
    EXPECT_TRUE(Near(c[1], {-40, 45, 0}));
    EXPECT_TRUE(Near(c[2], {60, 45, 0}));
    EXPECT_TRUE(Near(c[3], {60, -5, 0}));
    // Under a scaled, rotated parent the corners follow the full placement.
    RectTransform* parent = MakeRect("P", nullptr, {0, 0});
    parent->SetLocalScale({2, 2, 2});
    parent->SetLocalEulerAngles({0, 0, 90});
    rt->SetParent(parent, false);
    rt->GetWorldCorners(c);
    EXPECT_TRUE(Near(c[0], {10, -80, 0})) << c[0].x << "," << c[0].y;
    EXPECT_TRUE(Near(c[2], {-90, 120, 0})) << c[2].x << "," << c[2].y;
}

TEST_F(RectTransformTest, OffsetsResizeAndDirectMovesStayConsistent) {
    RectTransform* parent = MakeRect("Parent", nullptr, {400, 200});
    RectTransform* rt = MakeRect("Child", parent, {100, 100});
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    EXPECT_EQ(rt->rect(), Rect(-200, -100, 400, 200));
    EXPECT_TRUE(Near(rt->offsetMin(), {0, 0}));
    EXPECT_TRUE(Near(rt->sizeDelta(), {0, 0}));
    // A stretched child follows its parent's size.
    parent->SetSizeDelta({600, 300});
    EXPECT_EQ(rt->rect(), Rect(-300, -150, 600, 300));
    // A corner-anchored child keeps its distance from its corner when the parent grows.
    RectTransform* corner = MakeRect("Corner", parent, {50, 50});
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-25, -25});
    EXPECT_TRUE(Near(Vector2(corner->localPosition()), {275, 125}));
    parent->SetSizeDelta({800, 300});
    EXPECT_TRUE(Near(Vector2(corner->localPosition()), {375, 125}));
    EXPECT_TRUE(Near(corner->anchoredPosition(), {-25, -25}));
    // Moving the transform directly (a tween, a drag) moves the anchored position.
    corner->SetLocalPosition({300, 100, 7});
    EXPECT_TRUE(Near(corner->anchoredPosition(), {-100, -50}));
    EXPECT_EQ(corner->localPosition().z, 7);
    // Degenerate sizes are kept as given, without dividing by them.
    corner->SetSizeDelta({-10, 0});
    EXPECT_EQ(corner->rect().width, -10);
    EXPECT_EQ(corner->rect().height, 0);
}

TEST_F(RectTransformTest, ScreenToLocalWithoutCamera) {
    // Overlay canvas: world coordinates are screen pixels; the canvas covers the screen.
    Canvas* canvas = MakeCanvas();
    RectTransform* root = canvas->rectTransform();
    EXPECT_EQ(root->rect().size(), Vector2(720, 1280));
    RectTransform* rt = MakeRect("R", root, {200, 100}, {50, -100});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {360 + 50 + 30, 640 - 100 - 20},
                                                                         nullptr, local));
    EXPECT_TRUE(Near(local, {30, -20}));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {360 + 50 + 99, 640 - 100}, nullptr));
    EXPECT_FALSE(
        RectTransformUtility::RectangleContainsScreenPoint(rt, {360 + 50 + 101, 640 - 100}, nullptr));
    // With a scale factor the same screen point maps to fewer canvas units.
    canvas->SetScaleFactor(2);
    EXPECT_EQ(root->rect().size(), Vector2(360, 640));
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(root, {360 + 40, 640 + 20}, nullptr, local));
    EXPECT_TRUE(Near(local, {20, 10}));
    // A rectangle seen edge-on has no local point.
    rt->SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {360, 640}, nullptr, local));
    EXPECT_EQ(local, Vector2(0, 0));
}

TEST_F(RectTransformTest, ScreenToLocalWithCamera) {
    GameObject* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(6.4f);  // 12.8 world units for 1280 pixels: 0.01 per pixel
    camGo->transform()->SetPosition({1, 2, -10});
    Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(10);
    RectTransform* root = canvas->rectTransform();
    EXPECT_EQ(root->rect().size(), Vector2(720, 1280));
    EXPECT_TRUE(Near(root->position(), {1, 2, 0}))
        << root->position().x << "," << root->position().y << "," << root->position().z;
    EXPECT_NEAR(root->lossyScale().x, 0.01f, 1e-6f);
    RectTransform* rt = MakeRect("R", root, {100, 100}, {50, 0});
    Vector2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {360 + 60, 640 + 5}, cam, local));
    EXPECT_TRUE(Near(local, {10, 5}, 1e-2f)) << local.x << "," << local.y;
    // The world-to-screen conversion inverts it.
    Vector2 sp = RectTransformUtility::WorldToScreenPoint(cam, rt->TransformPoint({10, 5, 0}));
    EXPECT_TRUE(Near(sp, {420, 645}, 1e-2f));
    // A perspective camera sees the canvas filling its view at the plane distance.
    cam->SetOrthographic(false);
    cam->SetFieldOfView(60);
    canvas->UpdateCanvasRect();
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {360 + 60, 640 + 5}, cam, local));
    EXPECT_TRUE(Near(local, {10, 5}, 1e-2f)) << local.x << "," << local.y;
}

TEST_F(RectTransformTest, CameraCanvasFollowsANarrowedViewport) {
    // A tablet screen with the UI camera narrowed to the 9:16 design band.
    Screen::SetResolution(1536, 2048);
    GameObject* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(10.24f);
    cam->SetRect(Rect(0.125f, 0, 0.75f, 1));
    camGo->transform()->SetPosition({0, 0, -100});
    Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    (void)scaler;
    Frames(1);
    EXPECT_NEAR(canvas->scaleFactor(), 1152.0f / 720.0f, 1e-4f);
    EXPECT_TRUE(Near(canvas->rectTransform()->rect().size(), {720, 1280}, 1e-2f));
    // The band's left edge is the canvas's left edge.
    RectTransform* root = canvas->rectTransform();
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(root, {192, 1024}, cam, local));
    EXPECT_TRUE(Near(local, {-360, 0}, 0.05f)) << local.x << "," << local.y;
}

TEST_F(RectTransformTest, ReparentKeepsAnchoredPositionOrWorldPlacement) {
    RectTransform* a = MakeRect("A", nullptr, {400, 400});
    a->SetPivot({0, 0});
    RectTransform* b = MakeRect("B", nullptr, {200, 200});
    b->SetLocalPosition({1000, 0, 0});
    RectTransform* rt = MakeRect("R", a, {10, 10}, {5, 5});
    rt->SetParent(b, false);
    EXPECT_TRUE(Near(rt->anchoredPosition(), {5, 5}));
    EXPECT_TRUE(Near(Vector2(rt->localPosition()), {5, 5}));
    Vector3 world = rt->position();
    rt->SetParent(a, true);
    EXPECT_TRUE(Near(rt->position(), world));
    EXPECT_TRUE(Near(rt->anchoredPosition(), Vector2(world) - Vector2(200, 200)));
}
}  // namespace
