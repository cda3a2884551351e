// The UI root's fitting of wide screens, the script utilities, and the radial scene fade
// (its timing, and its look by pixel probes off-screen).
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/LookAtConstraint.h"
#include "engine_draw/DrawSupport.h"
#include "ui/SceneFadeInOut.h"
#include "ui/UIRootScript.h"
#include "ui/UIUtils.h"

namespace {

using namespace engine;
using namespace client;

class UIRootAndFadeTest : public testsupport::EngineTest {
protected:
    // Screen keeps its resolution from one test to the next, so it goes back to 720x1280 here;
    // otherwise a later test would run at the last size set, such as the 96x96 of the pixel test.
    void TearDown() override {
        Screen::SetResolution(720, 1280);
        EngineTest::TearDown();
    }
};

TEST_F(UIRootAndFadeTest, WideScreensGetANarrowedViewportAndSideBars) {
    struct Case {
        int w, h;
        bool bars;
        float x, width, g;
    };
    // The viewport's width is 9:16 over the screen's own aspect: for 1536x2048 that is 0.5625 /
    // 0.75 = 0.75, and x is half of the rest, 0.125. g is the picture's width in pixels, height *
    // 9 / 16, so 2048 gives 1152 and 1536 gives 864. The sizes at 9:16 keep the full viewport and
    // hide the bars, so their g is not read.
    const std::vector<Case> cases = {
        {720, 1280, false, 0, 1, 0},
        {1080, 1920, false, 0, 1, 0},  // exactly 9:16
        {1536, 2048, true, 0.125f, 0.75f, 1152},
        {2048, 1536, true, (1 - 0.421875f) * 0.5f, 0.421875f, 864},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetResolution(c.w, c.h);
        GameObject* root = GameObject::Create("UIRoot");
        // Inactive while it is put together, so that the script does not wake up inside
        // AddComponent with uiCamera and padMaskLayer still unset.
        root->SetActive(false);
        auto* cam = GameObject::Create("UICamera", root->transform())->AddComponent<Camera>();
        GameObject* layer = GameObject::Create("PadMaskLayer", root->transform());
        layer->AddComponent<RectTransform>();
        RectTransform* left = drawtest::MakeRect("Left", layer->transform(), {1, 1});
        RectTransform* right = drawtest::MakeRect("Right", layer->transform(), {1, 1});
        auto* fit = root->AddComponent<UIRootScript>();
        fit->uiCamera = Ref<Camera>(cam);
        fit->padMaskLayer = Ref<GameObject>(layer);
        root->SetActive(true);  // fits when it wakes up
        EXPECT_EQ(layer->activeSelf(), c.bars);
        Rect r = cam->rect();
        EXPECT_NEAR(r.x, c.x, 1e-5f);
        EXPECT_NEAR(r.width, c.width, 1e-5f);
        EXPECT_NEAR(r.y, 0, 1e-6f);
        EXPECT_NEAR(r.height, 1, 1e-6f);
        if (c.bars) {
            // Each bar is as wide as the picture and shifted by that width to its own side. With
            // centred rectangles at 1536x2048, the left bar's inner edge is at -1152 + 576 = -576,
            // just where the picture begins.
            EXPECT_NEAR(left->anchoredPosition().x, -c.g, 1e-2f);
            EXPECT_NEAR(right->anchoredPosition().x, c.g, 1e-2f);
            EXPECT_NEAR(left->sizeDelta().x, c.g, 1e-2f);
            EXPECT_NEAR(right->sizeDelta().y, float(c.h), 1e-2f);
        }
        DestroyImmediate(root);
    }
}

TEST_F(UIRootAndFadeTest, UtilitiesForTheScripts) {
    Screen::SetResolution(720, 1280);
    Canvas* canvas = drawtest::MakeCanvas();
    RectTransform* panel = drawtest::MakeRect("Panel", canvas->transform(), {200, 100}, {50, 0});
    Frames(1);
    UIUtils::SetWidth(panel->gameObject(), 320);
    EXPECT_EQ(panel->sizeDelta(), Vector2(320, 100));
    UIUtils::SetWidth(GameObject::Create("Plain"), 10);  // no rectangle: nothing
    // A screen point in the panel's local space (overlay canvas: no camera).
    EXPECT_TRUE(glm::length(UIUtils::Screen2UIPos(nullptr, {410, 640, 0}, panel) - Vector2(0, 0)) < 1e-3f);
    // The screen's centre is (360, 640) and the panel sits 50 to the right of it, so its origin is
    // at (410, 640) and this point is 10 away on both axes.
    EXPECT_TRUE(glm::length(UIUtils::Screen2UIPos(nullptr, {420, 650, 0}, panel) - Vector2(10, 10)) < 1e-3f);
    EXPECT_EQ(UIUtils::Screen2UIPos(nullptr, {1, 1, 0}, nullptr), Vector2(0, 0));
    // World2UI projects with the main camera first.
    Camera* main = drawtest::MakeCamera("Main", Color::black(), {0, 0, -10});
    main->gameObject()->SetTag("MainCamera");
    main->SetOrthographic(true);
    // The size is half the height, so 12.8 units cover 1280 pixels. World (1, 0.5) lands on pixel
    // (460, 690), which is (50, 50) from the panel's origin at (410, 640).
    main->SetOrthographicSize(6.4f);  // 100 pixels a unit
    Vector2 ui = UIUtils::World2UI(nullptr, {1, 0.5f, 0}, panel);
    EXPECT_NEAR(ui.x, 100 - 50, 0.05f);
    EXPECT_NEAR(ui.y, 50, 0.05f);
    EXPECT_NEAR(UIUtils::UIPos2UIPos(nullptr, {460, 640, 0}, panel).x, 50, 1e-3f);

    // Look-at constraints: source 0 takes the target.
    GameObject* eye = GameObject::Create("Eye");
    EXPECT_FALSE(UIUtils::SetLookAtConstraint(eye, panel));
    auto* look = eye->AddComponent<LookAtConstraint>();
    GameObject* goal = GameObject::Create("Goal");
    goal->transform()->SetPosition({5, 0, 0});
    EXPECT_TRUE(UIUtils::SetLookAtConstraint(eye, goal->transform()));
    ASSERT_EQ(look->sourceCount(), 1);
    EXPECT_EQ(look->GetSource(0).sourceTransform.get(), goal->transform());
    Frames(1);
    EXPECT_NEAR(eye->transform()->forward().x, 1, 1e-4f);

    // A legacy clip by name.
    AnimationClip clip("Slide");
    clip.legacy = true;
    clip.SetCurve("", "", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 10));
    auto* anim = panel->gameObject()->AddComponent<Animation>();
    anim->AddClip(&clip, "Slide");
    UIUtils::PlayAnimation(panel->gameObject(), "Slide");
    EXPECT_TRUE(anim->IsPlaying("Slide"));
    // Thirty frames at 60 a second are half of the one-second slide from 0 to 10, hence about 5;
    // the tolerance leaves room for a frame's step of 10 / 60.
    Frames(30);
    EXPECT_NEAR(panel->localPosition().x, 5, 0.3f);
    // clip is a local whose address the Animation was given, so the panel has to go before the
    // clip leaves scope.
    DestroyImmediate(panel->gameObject());
}

TEST_F(UIRootAndFadeTest, TheFadeClosesAndOpensInAboutOnePointTwoSeconds) {
    GameObject* camGo = GameObject::Create("Camera");
    camGo->AddComponent<Camera>();
    auto* fade = camGo->AddComponent<SceneFadeInOut>();
    EXPECT_EQ(SceneFadeInOut::Instance(), fade);
    EXPECT_FLOAT_EQ(fade->changeSpeed, 1.5f);
    EXPECT_FLOAT_EQ(fade->ma->GetFloat("_Radius"), 1.5f);
    EXPECT_EQ(fade->effectMaterial()->shader(), "MyShader/BlackScreen");

    fade->StartCloseEffect();
    int frames = 0;
    while (fade->m_bClose && frames < 1000) Frames(1), ++frames;
    // The radius runs from 1.5 to -0.3 at 1.5 a second: 1.8 / 1.5 = 1.2 seconds, about 72 frames.
    // The loop's limit of 1000 makes a fade that does not end fail here instead of hanging.
    EXPECT_NEAR(frames / 60.0f, 1.2f, 0.05f);
    float r = fade->ma->GetFloat("_Radius");
    EXPECT_LT(r, fade->minRaduis);  // stops at the first value below -0.3
    // One frame moves the radius by 1.5 / 60 = 0.025 and the end value is not clamped, so it lies
    // between -0.325 and -0.3; the 1e-4 allows for rounding.
    EXPECT_GT(r, fade->minRaduis - 1.5f / 60.0f - 1e-4f);
    EXPECT_FLOAT_EQ(fade->count, r);

    fade->StartOpenEffect();
    Frames(30);
    float half = fade->ma->GetFloat("_Radius");
    // Half a second adds 0.75, which brings the radius to about 0.45: the opening is still under
    // way when the close below interrupts it.
    EXPECT_NEAR(half, r + 1.5f * 30 / 60, 1e-3f);
    fade->StartCloseEffect();  // reverses at once from where it is
    Frames(1);
    EXPECT_NEAR(fade->ma->GetFloat("_Radius"), half - 1.5f / 60, 1e-4f);
    EXPECT_FALSE(fade->m_bOpen);
}

// Off-screen: a grey picture under the fade at three radii.
TEST_F(UIRootAndFadeTest, TheFadeBlacksThePictureOutFromTheEdges) {
    constexpr int kSize = 96;
    Screen::SetResolution(kSize, kSize);
    Camera* cam = drawtest::MakeCamera("Camera", Color(0.5f, 0.5f, 0.5f));
    auto* fade = cam->gameObject()->AddComponent<SceneFadeInOut>();
    const Color32 grey{128, 128, 128, 255}, black{0, 0, 0, 255};
    struct Case {
        float radius;
        Color32 centre, corner;
    };
    // At 0.5 the corners are covered while the centre is still clear; at 1.5 the corners are clear
    // too, and a negative radius covers even the centre.
    const std::vector<Case> cases = {{1.5f, grey, grey}, {0.5f, grey, black}, {-0.3f, black, black}};
    for (const Case& c : cases) {
        fade->ma->SetFloat("_Radius", c.radius);
        drawtest::Shot shot;
        ASSERT_TRUE(drawtest::Take(shot));
        bool ok = drawtest::Near(shot.At(kSize / 2, kSize / 2), c.centre, 3) &&
                  drawtest::Near(shot.At(3, 3), c.corner, 3) &&
                  drawtest::Near(shot.At(kSize - 4, kSize - 4), c.corner, 3);
        EXPECT_TRUE(ok) << "radius " << c.radius;
        if (!ok) drawtest::WriteArtifact(shot, "fade_" + std::to_string(c.radius));
    }
    fade->SetEnabled(false);  // switched off, it draws nothing
    // This radius would black out the whole picture, so grey at the centre shows that the disabled
    // effect was left out.
    fade->ma->SetFloat("_Radius", -0.3f);
    drawtest::Shot shot;
    ASSERT_TRUE(drawtest::Take(shot));
    EXPECT_TRUE(drawtest::Near(shot.At(kSize / 2, kSize / 2), grey, 3));
}

}  // namespace
