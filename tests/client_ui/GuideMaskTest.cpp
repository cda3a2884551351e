// The guide mask: hole geometry and callback timing, touches let through inside the hole and
// swallowed outside (real pointer events), the plain click mask, closing, and the hole's look
// by pixel probes off-screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine_draw/DrawSupport.h"
#include "engine_ui/UITestSupport.h"
#include "ui/GuideMask.h"

namespace {

using namespace engine;
using client::EventPenetrate;
using client::GuideMask;
using uitest::Recorder;

class GuideMaskTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Resources::SetFolder((testsupport::SourceDir() / "content/Builtin/Resources").string());
        uitest::MakeEventSystem();
        canvas = uitest::MakeCanvas();
        // The highlighted element (200 x 100 at canvas (100, 200)) and another one.
        target = uitest::MakeGraphic<Image>("Target", canvas->transform(), {200, 100}, {100, 200});
        target->SetColor(Color::red());
        other = uitest::MakeGraphic<Image>("Other", canvas->transform(), {200, 100}, {-200, -300});
        other->SetColor(Color::green());
        targetHits = target->gameObject()->AddComponent<Recorder>();
        otherHits = other->gameObject()->AddComponent<Recorder>();
        mask = canvas->gameObject()->AddComponent<GuideMask>();
        Frames(1);
    }
    void TearDown() override {
        Resources::SetFolder("");
        UITest::TearDown();
    }
    // A tap at a canvas position (overlay canvas at scale 1: the centre is (360, 640)).
    void Tap(Vector2 canvasPos) {
        Vector2 p = canvasPos + Vector2(360, 640);
        InputInjector::TouchBegin(0, p.x, p.y);
        Frames(1);
        InputInjector::TouchEnd(0, p.x, p.y);
        Frames(2);
    }
    static int Clicks(Recorder* r) { return int(std::count(r->events.begin(), r->events.end(), "click")); }

    Canvas* canvas = nullptr;
    Image *target = nullptr, *other = nullptr;
    Recorder *targetHits = nullptr, *otherHits = nullptr;
    GuideMask* mask = nullptr;
};

TEST_F(GuideMaskTest, ACircleShrinksOntoItsTargetAndCallsBackOnce) {
    EXPECT_EQ(GuideMask::Instance(), mask);
    int calls = 0;
    mask->CreateCircleMaskoffset(target->gameObject(), 10, [&] { ++calls; });
    ASSERT_NE(mask->guide.get(), nullptr);
    EXPECT_EQ(mask->guide->transform()->parent(), canvas->transform());
    const float goal = std::sqrt(200.0f * 200 + 100 * 100) * 0.5f + 10;  // about 111.8 + 10
    EXPECT_NEAR(mask->CurRadNum, goal, 1e-3f);
    Vector4 o = mask->_materia->GetVector("_Origin");
    EXPECT_NEAR(o.x, 100, 1e-3f);
    EXPECT_NEAR(o.y, 200, 1e-3f);
    EXPECT_NEAR(o.z, goal + 1000, 1e-3f);
    EXPECT_EQ(o.w, 20);
    EXPECT_EQ(mask->_materia->GetFloat("_MaskType"), 0);
    EXPECT_TRUE(mask->ShowTween);
    int frames = 0;
    float before = o.z;
    while (calls == 0 && frames < 600) {
        before = mask->_materia->GetVector("_Origin").z;
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(calls, 1);
    float r = mask->_materia->GetVector("_Origin").z;
    EXPECT_LE(r, goal + 25);  // within 25 units of the goal ...
    EXPECT_GT(r, goal);       // ... but not set to it
    EXPECT_EQ(r, before);     // the frame that finds it close enough leaves it
    EXPECT_GT(frames, 5);
    Frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(mask->ShowTween);
}

TEST_F(GuideMaskTest, ARectangleFitsItsTargetAndCallsBackOnTheNextFrame) {
    int calls = 0;
    mask->CreateRectangleMask(target->gameObject(), [&] { ++calls; });
    EXPECT_EQ(calls, 0);  // not in the same call
    Vector4 o = mask->_materia->GetVector("_Origin");
    EXPECT_TRUE(uitest::Near(Vector2(o.x, o.y), Vector2(0, 150)));
    EXPECT_TRUE(uitest::Near(Vector2(o.z, o.w), Vector2(200, 250)));
    EXPECT_EQ(mask->_materia->GetFloat("_MaskType"), 1);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(3);
    EXPECT_EQ(calls, 1);
    // With no target: an empty hole and no pass-through.
    mask->CreateRectangleMask(nullptr, {});
    EXPECT_EQ(mask->_materia->GetVector("_Origin"), Vector4(0));
    EXPECT_EQ(mask->ev->target.get(), nullptr);
}

TEST_F(GuideMaskTest, TouchesInsideTheHoleReachTheElementAndOthersAreSwallowed) {
    mask->CreateCircleMaskoffset(target->gameObject(), 0, {});
    Frames(1);
    Tap({100, 200});  // inside the highlighted element
    EXPECT_EQ(Clicks(targetHits), 1);
    Tap({-200, -300});  // on another element: the mask takes it
    EXPECT_EQ(Clicks(otherHits), 0);
    Tap({300, -600});  // on nothing but the mask
    EXPECT_TRUE(otherHits->events.empty());

    mask->SetTargetNil();  // now every touch on the mask is swallowed
    Tap({100, 200});
    EXPECT_EQ(Clicks(targetHits), 1);

    // The filter on its own, as the event system asks it.
    EventPenetrate* ev = mask->ev.get();
    ev->SetTargetImage(target->gameObject());
    EXPECT_FALSE(ev->IsRaycastLocationValid({460, 840}, nullptr));
    EXPECT_TRUE(ev->IsRaycastLocationValid({10, 10}, nullptr));
}

TEST_F(GuideMaskTest, TheClickMaskReportsATapAnywhere) {
    mask->ShowGuideMask([] {});
    int first = 0, second = 0, ran = 0;
    mask->CreateMaskClick([&] { ++first; }, [&] { ++ran; }, false);
    EXPECT_EQ(ran, 1);                         // at once
    EXPECT_EQ(mask->_rawImage->color().a, 0);  // invisible, still catching touches
    Tap({-200, -300});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Clicks(otherHits), 0);
    mask->CreateMaskClick([&] { ++second; }, {}, true);  // replaces the listener
    EXPECT_EQ(mask->_rawImage->color(), Color(0, 0, 0, 1));
    Tap({100, -100});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(GuideMaskTest, ClosingRemovesTheMaskAndTheNextShowCopiesANewOne) {
    mask->CloseGuideMask();  // nothing shown: nothing happens
    EXPECT_EQ(mask->guide.get(), nullptr);
    mask->CreateCircleMaskoffset(target->gameObject(), 0, {});
    Ref<GameObject> first = mask->guide;
    mask->CloseGuideMask();
    EXPECT_EQ(mask->_rectTrans.get(), nullptr);
    EXPECT_EQ(mask->_materia->GetFloat("_MaskType"), 1);
    EXPECT_EQ(mask->_materia->GetVector("_Origin"), Vector4(0));
    EXPECT_NE(first.get(), nullptr);  // destroyed at the end of the frame
    Frames(1);
    EXPECT_EQ(first.get(), nullptr);
    Tap({-200, -300});
    EXPECT_EQ(Clicks(otherHits), 1);  // no mask: touches reach the UI again
    mask->ShowGuideMask([] {});
    EXPECT_NE(mask->guide.get(), nullptr);
    // Destroying the component closes its mask.
    Ref<GameObject> second = mask->guide;
    Destroy(mask);
    Frames(1);
    EXPECT_EQ(second.get(), nullptr);
}

TEST_F(GuideMaskTest, AMissingTemplateIsOneErrorAndNoMask) {
    Resources::SetFolder(temp.str());
    Resources::UnloadAll();
    int calls = 0;
    mask->ShowGuideMask([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(mask->guide.get(), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
}

// Off-screen: the mask darkens everything but its hole, where the element shows as it is.
TEST_F(GuideMaskTest, TheHoleShowsTheElementAndTheMaskDarkensTheRest) {
    const Color32 red{255, 0, 0, 255}, darkRed{64, 0, 0, 255}, darkGreen{0, 64, 0, 255};
    // A screen point of a canvas position.
    auto at = [](Vector2 c) { return std::pair<int, int>(int(c.x) + 360, int(c.y) + 640); };
    struct Case {
        const char* name;
        std::function<void()> hole;
        std::vector<std::pair<Vector2, Color32>> probes;
    };
    const std::vector<Case> cases = {
        {"circle",
         [&] {
             mask->CreateCircleMask(Vector3(100, 200, 0), 60, target->gameObject());
             mask->_materia->SetVector("_Origin", Vector4(100, 200, 60, 4));  // settled
         },
         {{{100, 200}, red}, {{180, 240}, darkRed}, {{-200, -300}, darkGreen}}},
        {"rectangle",
         [&] { mask->CreateRectangleMask(target->gameObject(), {}); },
         {{{100, 200}, red}, {{180, 240}, red}, {{-200, -300}, darkGreen}}},
    };
    for (const Case& c : cases) {
        c.hole();
        drawtest::Shot shot;
        ASSERT_TRUE(drawtest::Take(shot));
        bool ok = true;
        for (auto& [p, want] : c.probes) {
            auto [x, y] = at(p);
            bool near = drawtest::Near(shot.At(x, y), want, 3);
            EXPECT_TRUE(near) << c.name << " at " << p.x << "," << p.y << ": " << int(shot.At(x, y).r) << ","
                              << int(shot.At(x, y).g) << "," << int(shot.At(x, y).b);
            ok = ok && near;
        }
        if (!ok) drawtest::WriteArtifact(shot, std::string("guide_") + c.name);
    }
}

}  // namespace
