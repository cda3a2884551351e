/*
 * Runs walking characters, skeleton animations, clip events and curve data inside the engine's
 * test loop and checks what is left behind after a given number of frames. The character fixture
 * builds one object with a skeleton and a walker, lets a frame pass so that Start can run, and
 * gathers the walker's callback words in a list. Tests then give an order, advance game time in
 * steps of 1/60 s and compare position, state and that list. The clip test does the same with
 * events on a looping clip, while the curve test needs no frames and works on JSON alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/ui/SkeletonGraphic.h"
#include "stage/AniCurve.h"
#include "stage/AnimationClipHandle.h"
#include "stage/NpcAnimator.h"
#include "stage/SkeletonUIAnimator.h"
#include "support/EngineFixture.h"

using namespace engine;
using client::AnimationClipHandle;
using client::NpcAnimator;

namespace {

// The error callback drops its messages, so a mistake in this JSON shows up only through the tests
// that use the data.
std::unique_ptr<SkeletonData> TwoAnimations() {
    return SkeletonData::FromJson(nlohmann::ordered_json::parse(R"({"bones": [{"name": "root"}],
            "animations": {"idle": {"bones": {"root": {"rotate": [[0, 0], [1, 10]]}}},
                           "walk": {"bones": {"root": {"translate": [[0, 0, 0], [1, 5, 0]]}}}}})"),
                                  "npc", nullptr, [](const std::string&, const std::string&) {});
}

class NpcTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        data = TwoAnimations();
        go = GameObject::Create("Npc");
        auto* sa = go->AddComponent<SkeletonAnimation>();
        sa->animationName = "idle";
        sa->SetSkeletonDataAsset(data.get());
        npc = go->AddComponent<NpcAnimator>();
        // Words are kept in call order and tests compare the whole list, so a repeated callback
        // fails them as surely as a lacking one.
        npc->npcCallBack = [this](std::string w) { words.push_back(w); };
        Frames(1);  // Start takes the skeleton and the renderer
    }
    // Runs frames of 1/60 s until `seconds` of game time have passed.
    void Seconds(float seconds) { Frames(int(std::lround(seconds * 60))); }
    // The fixture owns the data; components get only the raw pointer, so it has to stay alive for
    // as long as they use it.
    std::unique_ptr<SkeletonData> data;
    GameObject* go = nullptr;
    NpcAnimator* npc = nullptr;
    std::vector<std::string> words;
};

TEST_F(NpcTest, WalksToAPointAtItsSpeedAndStopsOnce) {
    npc->moveSpeed = 2;
    npc->movePos.z = 0.5f;
    npc->Move(3, 4);  // 5 units (z kept at 0.5 from the start): 2.5 s
    EXPECT_EQ(npc->state, 1);
    EXPECT_EQ(npc->movePos, Vector3(3, 4, 0.5f));
    npc->Move(-9, -9);  // ignored while walking
    Seconds(1.25f);
    Vector3 half = go->transform()->localPosition();
    // The bounds are loose on purpose of the check: under way, but neither at the start nor at the
    // goal. They do not pin down how the speed is spread over the walk.
    EXPECT_GT(glm::length(half), 0.5f);
    EXPECT_LT(glm::length(half - Vector3(3, 4, 0.5f)), 5.0f);
    EXPECT_TRUE(words.empty());
    // 75 + 78 = 153 frames in all, three more than the 150 that 2.5 s takes.
    Seconds(1.3f);
    EXPECT_EQ(npc->state, 0);
    EXPECT_NEAR(glm::length(go->transform()->localPosition() - Vector3(3, 4, 0.5f)), 0, 1e-4f);
    EXPECT_EQ(words, std::vector<std::string>{"MoveStop"});
    Seconds(1);
    EXPECT_EQ(words.size(), 1u);

    // Linear random walk inside a rectangle of one point; a walk of no length still stops.
    npc->RandomMove(0, 0, 0, 0);
    // A rectangle of one point makes the random goal known. From (3, 4) back to the origin is 5
    // units again, so the same two waits fit.
    Seconds(1.25f);
    EXPECT_EQ(npc->state, 1);
    Seconds(1.3f);
    EXPECT_NEAR(glm::length(go->transform()->localPosition() - Vector3(0, 0, 0.5f)), 0, 1e-4f);
    npc->Move(0, 0);
    Frames(2);
    EXPECT_EQ(words, (std::vector<std::string>{"MoveStop", "MoveStop", "MoveStop"}));
    EXPECT_EQ(npc->state, 0);
}

TEST_F(NpcTest, SortingOrderFollowsTheHeightAndAnimationsPlayOnTrackZero) {
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    // The order is -100 times y with the fraction dropped: -1.239 gives 123.9 and then 123, where
    // rounding would give 124.
    const std::pair<float, int> cases[] = {{2.5f, -250}, {-0.013f, 1}, {0, 0}, {-1.239f, 123}};
    for (auto [y, order] : cases) {
        go->transform()->SetPosition({7, y, 0});
        Frames(1);
        EXPECT_EQ(r->sortingOrder, order) << y;
    }
    npc->PlayAnim("walk", true);
    auto* state = go->GetComponent<SkeletonAnimation>()->AnimationState();
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "walk");
    EXPECT_TRUE(state->GetCurrent(0)->loop);
    // An unknown name leaves the current animation playing.
    npc->PlayAnim("nope", true);
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "walk");

    // Switched off mid-walk: the walk is cut short and the state stays walking.
    npc->Move(10, 0);
    go->SetActive(false);
    go->SetActive(true);
    Frames(60);
    EXPECT_EQ(npc->state, 1);
    EXPECT_TRUE(words.empty());
    // The state is still 1, so this order is ignored like any other given during a walk. No frame
    // follows it, and x below 10 shows that the first walk did not arrive.
    npc->Move(0, 0);
    EXPECT_LT(go->transform()->localPosition().x, 10);
}

TEST_F(NpcTest, TheUIAnimatorPlaysOnItsOwnSkeletonGraphic) {
    GameObject* ui = GameObject::Create("Charging");
    auto* g = ui->AddComponent<SkeletonGraphic>();
    g->SetSkeletonDataAsset(data.get());
    auto* a = ui->AddComponent<client::SkeletonUIAnimator>();
    // The graphic is found while the component is being added; no frame has run yet.
    EXPECT_EQ(a->sgp.get(), g);
    a->PlayAnim("walk", false);
    ASSERT_TRUE(g->AnimationState()->GetCurrent(0));
    EXPECT_EQ(g->AnimationState()->GetCurrent(0)->animationName(), "walk");
    auto* lone = GameObject::Create("None")->AddComponent<client::SkeletonUIAnimator>();
    lone->PlayAnim("walk", false);  // nothing to play on
    EXPECT_FALSE(lone->sgp);
}

class ClipHandleTest : public testsupport::EngineTest {};

TEST_F(ClipHandleTest, EventsReachTheCallbackOncePerPass) {
    auto ctl = std::make_unique<AnimatorController>("Ctl");
    auto clip = std::make_unique<AnimationClip>("spin");
    clip->wrapMode = WrapMode::Loop;
    // The keys at 0 and 1 make one pass last a second, so an event at 0.5 is due at 0.5 s and 1.5
    // s.
    clip->SetCurve("", "", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
    AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    AnimatorState s;
    s.name = "spin";
    s.nameHash = AnimatorStringToHash("spin");
    // The controller takes over the clip, and the state only points to it.
    s.clip = ctl->AdoptClip(std::move(clip));
    layer.states.push_back(s);
    layer.defaultState = 0;
    ctl->layers.push_back(layer);

    GameObject* go = GameObject::Create("Hand");
    auto* animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(ctl.get());
    std::vector<std::string> got;
    auto* h = AnimationClipHandle::Create(go, animator, [&](std::string p) { got.push_back(p); });
    ASSERT_TRUE(h);
    ASSERT_EQ(h->m_clips.count("spin"), 1u);
    h->InitAnimationEvent("spin", 0.5f, "half");
    h->InitAnimationEvent("spin", 0.5f, "again");  // a second event at the same time
    h->InitAnimationEvent("missing", 0.2f, "never");
    Frames(60 * 2 + 10);  // a little over two passes
    EXPECT_EQ(got, (std::vector<std::string>{"half", "again", "half", "again"}));

    DestroyImmediate(h);
    // The two events stay on the clip after the handle is gone, and the one for "missing" was not
    // added to it. The next 60 frames cover a full pass, yet nothing reaches the callback.
    EXPECT_EQ(animator->runtimeAnimatorController()->animationClips()[0]->events().size(), 2u);
    Frames(60);
    EXPECT_EQ(got.size(), 4u);
}

TEST(AniCurveTest, ReadsCurvesAndPathsAndSkipsBrokenEntries) {
    std::vector<std::string> errors;
    auto a = client::AniCurve::FromJson(
        nlohmann::ordered_json::parse(R"({
        "curves": [[[0, 0], [1, 2]], "bad"],
        "path": [{"wps": [[0, 0, 0], [1, 2, 3]]}, {"wps": [[1, 2]]}]})"),
        "c", [&](const std::string& f, const std::string& m) { errors.push_back(f + m); });
    ASSERT_TRUE(a);
    // The string among the curves and the waypoint with two numbers each cost one error and their
    // own entry; the good neighbours stay.
    ASSERT_EQ(a->curves.size(), 1u);
    EXPECT_NEAR(a->curves[0].Evaluate(1), 2, 1e-5f);
    ASSERT_EQ(a->path.size(), 1u);
    EXPECT_EQ(a->path[0].wps[1], Vector3(1, 2, 3));
    EXPECT_EQ(errors.size(), 2u);
    auto back = client::AniCurve::FromJson(nlohmann::ordered_json::parse(a->ToJson()), "c2",
                                           [](const std::string&, const std::string&) {});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path[0].wps, a->path[0].wps);
    // Halfway between the keys the value also depends on the tangents, so this catches a round
    // trip that saves only the key values.
    EXPECT_NEAR(back->curves[0].Evaluate(0.5f), a->curves[0].Evaluate(0.5f), 1e-5f);
}

}  // namespace
