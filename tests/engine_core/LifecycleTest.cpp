/*
 * Checks the order in which the player loop calls behaviours and hooks, and when creation,
 * destruction and enabling take effect. Behaviours append their tag and the callback's name to one
 * global log, the test steps frames, and the log is then compared with the exact expected
 * sequence. The fixture empties that log before each test, and tests clear it again where set-up
 * calls would get into a comparison. The hook test keeps its own local list instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

class Recorder : public MonoBehaviour {
public:
    // Needs a default because Awake and OnEnable run inside AddComponent, before a test could
    // assign a tag.
    std::string tagName = "r";
    void Awake() override { g_calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tagName + ".OnEnable"); }
    void Start() override { g_calls.push_back(tagName + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(tagName + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(tagName + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tagName + ".OnDestroy"); }
};

class LifecycleTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(LifecycleTest, AwakeAtCreationStartBeforeFirstUpdateAndFrameOrder) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    int hookInput = PlayerLoop::AddHook(LoopPhase::Input, 0, [] { g_calls.push_back("input"); });
    int hookTween = PlayerLoop::AddHook(LoopPhase::AfterUpdate, 0, [] { g_calls.push_back("tweens"); });
    int hookRender = PlayerLoop::AddHook(LoopPhase::Render, 0, [] { g_calls.push_back("render"); });
    // Hooks were added before the step but r.Start is still due: it comes after the Input hook and
    // ahead of the first FixedUpdate.
    PlayerLoop::Step(0.02f);  // exactly one fixed step
    PlayerLoop::RemoveHook(hookInput);
    PlayerLoop::RemoveHook(hookTween);
    PlayerLoop::RemoveHook(hookRender);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"input", "r.Start", "r.FixedUpdate", "r.Update", "tweens",
                                                 "r.LateUpdate", "render"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoNull) {
    auto* go = GameObject::Create("A");
    auto* child = GameObject::Create("B", go->transform());
    Ref<GameObject> ref(go), childRef(child);
    Ref<Recorder> rec(child->AddComponent<Recorder>());
    // Destroying the parent takes the child and its component along, so three handles of two types
    // are checked below.
    Destroy(go);
    EXPECT_TRUE(ref);  // still there during the frame
    EXPECT_EQ(GameObject::Find("A"), go);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(rec);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(g_calls.back(), "r.OnDestroy");
}

}  // namespace

namespace {

TEST_F(LifecycleTest, HooksAddedOrRemovedDuringAPhaseTakeEffectAfterIt) {
    std::vector<std::string> calls;
    int late = 0;
    int self = 0;
    // Frame 1 runs only this hook: it adds the order 0 hook, then removes itself. Frame 2 runs
    // only the added one, giving self, late.
    self = PlayerLoop::AddHook(LoopPhase::Render, 5, [&] {
        calls.push_back("self");
        if (late == 0)  // an earlier-ordered hook added now must not shift or repeat this one
            late = PlayerLoop::AddHook(LoopPhase::Render, 0, [&] { calls.push_back("late"); });
        PlayerLoop::RemoveHook(self);
    });
    Frames(2);
    // The hook holds a reference to the local list, so it has to go before the test returns.
    PlayerLoop::RemoveHook(late);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "late"}));
}

// Behaviours that override only some per-frame calls get those, in enabling order, before
// and after they are left out of the others, disabled, enabled again or joined by others.
struct LateOnly : MonoBehaviour {
    std::string tagName;
    void LateUpdate() override { g_calls.push_back(tagName + ".LateUpdate"); }
    void OnApplicationQuit() override { g_calls.push_back(tagName + ".Quit"); }
};
struct UpdateOnly : MonoBehaviour {
    std::string tagName;
    void Update() override { g_calls.push_back(tagName + ".Update"); }
};

TEST_F(LifecycleTest, PartialOverridesKeepTheirCallsAndOrder) {
    auto* a = GameObject::Create("A")->AddComponent<LateOnly>();
    a->tagName = "a";
    auto* b = GameObject::Create("B")->AddComponent<UpdateOnly>();
    b->tagName = "b";
    Frames(3);
    g_calls.clear();
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Update", "a.LateUpdate"}));
    // Enabling again puts a behaviour at the end of the order. From a, b this leaves a alone, then
    // a, c after c is created, then a, c, b. Only b and c override Update, hence c before b.
    b->SetEnabled(false);
    a->SetEnabled(false);
    a->SetEnabled(true);
    auto* c = GameObject::Create("C")->AddComponent<UpdateOnly>();
    c->tagName = "c";
    b->SetEnabled(true);
    g_calls.clear();
    Frames(1);  // c starts this frame: its first Update too
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Update", "b.Update", "a.LateUpdate"}));
    g_calls.clear();
    PlayerLoop::NotifyQuit();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Quit"}));
    // The count covers enabled behaviours with some per-frame override: a has only LateUpdate and
    // still counts beside b and c.
    EXPECT_EQ(PlayerLoop::updatingBehaviourCount(), 3);
}

}  // namespace
