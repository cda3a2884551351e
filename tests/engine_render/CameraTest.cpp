/*
 * Checks how a camera converts between world, screen and viewport positions, and how the main
 * camera and the render order are chosen. The fixture fixes the screen at 720 by 1280, and the
 * expected numbers are worked out by hand from that size. Conversions are compared with known
 * points, with their own inverse and with the camera's matrices. The selection test changes one
 * set of cameras step by step, so each check depends on the steps before it.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class CameraTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The screen centre is (360, 640) and the aspect 0.5625; changing this size invalidates
        // the pixel numbers below.
        Screen::SetResolution(720, 1280);
    }
    Camera* MakeCamera(const char* name = "Cam", bool mainTag = true) {
        auto* go = GameObject::Create(name);
        if (mainTag) go->SetTag("MainCamera");
        return go->AddComponent<Camera>();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, OrthographicPlaneShiftsOneForOneWithTheCamera) {
    Camera* cam = MakeCamera();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(6.4f);
    cam->transform()->SetPosition({0, 0, -10});
    // Centre of the screen at depth 0 is the camera's own position.
    ExpectNear(cam->ScreenToWorldPoint({360, 640, 0}), {0, 0, -10});
    // Top-right corner: half height 6.4, half width 6.4 * 720 / 1280 = 3.6.
    ExpectNear(cam->ScreenToWorldPoint({720, 1280, 10}), {3.6f, 6.4f, 0});
    Vector3 before = cam->ScreenToWorldPoint({100, 300, 0});
    cam->transform()->SetPosition({2.5f, 0, -10});
    Vector3 after = cam->ScreenToWorldPoint({100, 300, 0});
    EXPECT_NEAR(after.x - before.x, 2.5f, 1e-5f);
    // 720 px span 7.2 world units: 100 px = 1 unit.
    EXPECT_NEAR(cam->ScreenToWorldPoint({460, 640, 0}).x - cam->ScreenToWorldPoint({360, 640, 0}).x, 1.0f,
                1e-5f);
    // At 100 pixels per unit, the point lies 3.5 - 2.5 = 1 unit right and 1 up, giving 460 and
    // 740. The z of 10 is the depth from -10 to 0.
    ExpectNear(cam->WorldToScreenPoint({3.5f, 1, 0}), {460, 740, 10});
    Ray r = cam->ScreenPointToRay(Vector2(460, 740));
    ExpectNear(r.direction, {0, 0, 1});
    // The ray starts 0.3 ahead of the camera, not at its position, so z is -9.7.
    ExpectNear(r.origin, {3.5f, 1, -10 + 0.3f});
}

TEST_F(CameraTest, PerspectiveConversionsRoundTripAndRaysFanOut) {
    Camera* cam = MakeCamera();
    cam->SetFieldOfView(90);
    cam->transform()->SetPosition({1, 2, 3});
    cam->transform()->SetEulerAngles({0, 90, 0});  // looking along +x
    ExpectNear(cam->transform()->forward(), {1, 0, 0});
    Ray centre = cam->ScreenPointToRay(Vector2(360, 640));
    ExpectNear(centre.direction, {1, 0, 0});
    ExpectNear(centre.origin, {1.3f, 2, 3});
    // Top edge at 45 degrees above the axis.
    Ray top = cam->ScreenPointToRay(Vector2(360, 1280));
    // The field of view is vertical: half of 90 degrees gives one unit up for each unit forward,
    // whatever the aspect.
    ExpectNear(top.direction, glm::normalize(Vector3(1, 1, 0)));
    Vector3 w(7, -1, 4.5f);
    Vector3 s = cam->WorldToScreenPoint(w);
    // The camera looks along +x from x = 1, so the depth of x = 7 is 6; the y and z offsets do not
    // count.
    EXPECT_NEAR(s.z, 6.0f, 1e-4f) << "z is the distance along the camera's forward axis";
    ExpectNear(cam->ScreenToWorldPoint(s), w, 1e-3f);
    Vector3 v = cam->WorldToViewportPoint(w);
    ExpectNear(cam->ViewportToScreenPoint(v), s, 1e-3f);
    ExpectNear(cam->ScreenToViewportPoint(s), v, 1e-5f);
    // At depth 0 every screen point is the camera's position.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {1, 2, 3});
}

TEST_F(CameraTest, ViewportRectAndTargetTextureSetThePixelRect) {
    struct Tex : Texture {
        int width() const override { return 256; }
        int height() const override { return 128; }
    };
    Camera* cam = MakeCamera();
    cam->SetOrthographic(true);
    cam->SetRect(Rect(0.5f, 0, 0.7f, 0.5f));  // clamped to the screen
    // A width of 0.7 from x = 0.5 would end at 1.2, so the width is cut and the corner stays.
    EXPECT_EQ(cam->rect(), Rect(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(cam->pixelRect(), Rect(360, 0, 360, 640));
    EXPECT_FLOAT_EQ(cam->aspect(), 360.0f / 640.0f);
    // This pixel is the centre of the camera's own rectangle, not of the screen.
    ExpectNear(cam->ScreenToWorldPoint({540, 320, 0}), {0, 0, 0});
    Tex tex;
    cam->SetTargetTexture(&tex);
    // The same fractions now apply to the 256 by 128 texture: 0.5 * 256 = 128 and 0.5 * 128 = 64.
    EXPECT_EQ(cam->pixelRect(), Rect(128, 0, 128, 64));
    EXPECT_EQ(cam->pixelWidth(), 128);
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
    Camera* cam = MakeCamera();
    cam->transform()->SetPosition({0, 1, -5});
    cam->transform()->SetEulerAngles({20, 10, 0});
    Vector3 w(0.5f, 0.2f, 3);
    Vector4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vector4(w, 1);
    // Dividing by w gives coordinates from -1 to 1 for visible points; adding 1 and halving turns
    // them into the viewport's 0 to 1.
    Vector3 ndc = Vector3(clip) / clip.w;
    Vector3 v = cam->WorldToViewportPoint(w);
    EXPECT_NEAR((ndc.x + 1) / 2, v.x, 1e-4f);
    EXPECT_NEAR((ndc.y + 1) / 2, v.y, 1e-4f);
    Vector3 back = Vector3(cam->cameraToWorldMatrix() * cam->worldToCameraMatrix() * Vector4(w, 1));
    ExpectNear(back, w);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = MakeCamera("UICamera", false);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    a->SetEnabled(true);
    EXPECT_EQ(Camera::main(), a);
    // B is inactive and not counted, which leaves the UI camera and A.
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    ui->SetDepth(5);
    a->SetDepth(-1);
    auto order = Camera::CamerasInRenderOrder();
    ASSERT_EQ(order.size(), 2u);
    // Lower depth comes first, so A at -1 precedes the UI camera at 5 although it was created
    // later.
    EXPECT_EQ(order[0], a);
    DestroyImmediate(a->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

}  // namespace
