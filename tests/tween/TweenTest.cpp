/*
 * Exercises tweens on transforms, materials, lights and plain floats by starting them, stepping
 * the engine in fixed frames and reading the values back. Expected numbers follow from frames
 * times 0.1 s, less any delay, put through the ease. Callbacks raise local counters, which
 * separate a tween that completed from one that was killed or lost its target. The last test calls
 * the ease functions directly, without frames.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "tween/Shortcuts.h"

using namespace engine;

namespace {

class TweenTest : public testsupport::EngineTest {
protected:
    // 0.1 s frames make the arithmetic readable.
    void Step(int n = 1) { Frames(n, 0.1f); }
};

TEST_F(TweenTest, MovesOverGameTimeWithEaseAndDelay) {
    auto* t = GameObject::Create("T")->transform();
    int completed = 0;
    tween::DOMove(t, {10, 0, 0}, 1.0f)->SetEase(tween::Ease::Linear)->SetDelay(0.5f)->OnComplete([&] {
        ++completed;
    });
    Step(5);  // the delay
    EXPECT_NEAR(t->position().x, 0.0f, 1e-4f);
    Step(3);
    EXPECT_NEAR(t->position().x, 3.0f, 1e-3f);
    // Ten frames of play after the five of delay make up the full second, so the completion falls
    // within this step.
    Step(7);
    EXPECT_NEAR(t->position().x, 10.0f, 1e-4f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tween::ActiveCount(), 0u);

    auto* u = GameObject::Create("U")->transform();
    // OutQuad at one half is 0.75, so y reaches 3, the value that must still stand after the
    // frames with game time stopped.
    tween::DOLocalMoveY(u, 4, 1.0f)->SetEase(tween::Ease::OutQuad);
    Step(5);
    EXPECT_NEAR(u->localPosition().y, 4 * tween::Evaluate(tween::Ease::OutQuad, 0.5f), 1e-3f);
    EXPECT_NEAR(u->localPosition().x, 0, 1e-6f);
    Time::SetTimeScale(0);  // game time stops, tweens stop
    Step(5);
    EXPECT_NEAR(u->localPosition().y, 3.0f, 1e-3f);
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, YoyoLoopsEndWhereTheyStartAndCountSteps) {
    auto* t = GameObject::Create("T")->transform();
    int steps = 0, completed = 0;
    // The scale starts at 1 and each pass takes five frames. Two frames into the second pass it is
    // 3 - 2 * 0.4 = 2.2. An even number of passes ends back at 1, and the last pass counts as a
    // step as well as the completion.
    tween::DOScale(t, 3.0f, 0.5f)
        ->SetEase(tween::Ease::Linear)
        ->SetLoops(4, tween::LoopType::Yoyo)
        ->OnStepComplete([&] { ++steps; })
        ->OnComplete([&] { ++completed; });
    Step(5);  // one full play plus 0 of the second
    EXPECT_NEAR(t->localScale().x, 3.0f, 1e-3f);
    Step(2);  // 0.2 s back towards 1
    EXPECT_NEAR(t->localScale().x, 2.2f, 1e-3f);
    Step(20);
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillWithAndWithoutCompletingAndDestroyedTargets) {
    auto* a = GameObject::Create("A")->transform();
    auto* b = GameObject::Create("B")->transform();
    int doneA = 0, doneB = 0;
    tween::DOMoveX(a, 8, 1.0f)->OnComplete([&] { ++doneA; });
    tween::DOMoveX(b, 8, 1.0f)->OnComplete([&] { ++doneB; });
    Step(2);
    float bx = b->position().x;
    // Kill returns how many tweens it ended. With true the target jumps to its end value and
    // OnComplete runs; with false it stays where it was.
    EXPECT_EQ(tween::Kill(a, true), 1);
    EXPECT_EQ(tween::Kill(b, false), 1);
    EXPECT_NEAR(a->position().x, 8, 1e-4f);
    EXPECT_EQ(doneA, 1);
    EXPECT_EQ(doneB, 0);
    Step(5);
    // Exact comparison is right here, as nothing may write the position after the kill.
    EXPECT_EQ(b->position().x, bx);

    auto* c = GameObject::Create("C");
    int doneC = 0;
    tween::DOMoveZ(c->transform(), 1, 1.0f)->OnComplete([&] { ++doneC; });
    Destroy(c);
    // Runs well past the one second the move would have needed, so a surviving tween would have
    // completed.
    Step(20);
    EXPECT_EQ(doneC, 0);
    EXPECT_EQ(tween::ActiveCount(), 0u);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TweenTest, FastRotationTakesTheShortWayAndColoursAndLights) {
    auto* t = GameObject::Create("T")->transform();
    t->SetEulerAngles({0, 350, 0});
    tween::DORotate(t, {0, 10, 0}, 1.0f)->SetEase(tween::Ease::Linear);
    Step(5);
    EXPECT_NEAR(t->eulerAngles().y, 0.0f, 0.05f);  // through 360, not back through 180
    Step(5);
    EXPECT_NEAR(t->eulerAngles().y, 10.0f, 0.05f);

    Material m("Unlit");
    m.SetColor({1, 0, 0, 1});
    tween::DOFade(&m, 0.0f, 1.0f)->SetEase(tween::Ease::Linear);
    auto* light = GameObject::Create("L")->AddComponent<Light>();
    tween::DOIntensity(light, 3.0f, 1.0f)->SetEase(tween::Ease::Linear);
    float value = 0;
    tween::DOFloat([&] { return value; }, [&](float v) { value = v; }, 5.0f, 1.0f)
        ->SetEase(tween::Ease::InOutSine);
    // Half way through, alpha has gone from 1 to 0.5 and the light from its initial 1 to 2.
    // InOutSine is symmetric, so the float is at half of 5.
    Step(5);
    EXPECT_NEAR(m.color().a, 0.5f, 1e-3f);
    EXPECT_NEAR(light->intensity, 2.0f, 1e-3f);
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    EXPECT_EQ(m.color().r, 1.0f);
}

TEST_F(TweenTest, EasesStartAndEndInPlace) {
    // Walks the enum by number, so an ease is covered only if its value lies between Linear and
    // InOutBounce.
    for (int e = int(tween::Ease::Linear); e <= int(tween::Ease::InOutBounce); ++e) {
        EXPECT_NEAR(tween::Evaluate(tween::Ease(e), 0.0f), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(tween::Evaluate(tween::Ease(e), 1.0f), 1.0f, 1e-5f) << e;
    }
    EXPECT_GT(tween::Evaluate(tween::Ease::OutBack, 0.8f), 1.0f);  // overshoots
    // OutSine is the sine of a quarter turn scaled by time, so one half gives sin(45 degrees).
    EXPECT_NEAR(tween::Evaluate(tween::Ease::OutSine, 0.5f), 0.70711f, 1e-4f);
}

}  // namespace
