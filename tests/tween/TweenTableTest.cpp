// Tween semantics as a table: eases, loops, delays, chained tweens, kills on destroy and
// callbacks that destroy their target. Frames are 0.1 s of game time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "tween/Shortcuts.h"

using namespace engine;

namespace {

// Counters that the callbacks raise through a reference, so a Seen must outlive the tweens of its
// row.
struct Seen {
    int completes = 0, steps = 0, kills = 0, updates = 0;
};

// One row of the table: start sets up the tweens, and the fields after frames say what must hold
// once those frames have run. x is not checked when the row destroys its target, so such rows just
// carry 0.
struct Case {
    std::string name;
    // Starts the tweens on `t` (a root transform at the origin).
    std::function<void(Transform* t, Seen& seen)> start;
    int frames;
    float x;  // local x after the frames
    int completes, steps, kills;
    size_t active;  // tweens still running
};

// A move whose completion starts a second move of the same transform.
void Chain(Transform* t, Seen& s) {
    using tween::Ease;
    // The callback runs frames later, so it holds a Ref, which tests false once the transform is
    // gone, instead of the bare pointer.
    Ref<Transform> r(t);
    // The first move ends at 1 after three frames. The second starts there and covers 2 units in
    // 0.2 s, so frame four reads 2 with one completion, and by frame eight x is 3 with two.
    tween::DOLocalMoveX(t, 1, 0.3f)->SetEase(Ease::Linear)->OnComplete([r, &s] {
        ++s.completes;
        if (r)
            tween::DOLocalMoveX(r.get(), 3, 0.2f)->SetEase(Ease::Linear)->OnComplete([&s] { ++s.completes; });
    });
}

class TweenTableTest : public testsupport::EngineTest {};

// Runs every row on a fresh object and compares position, callback counts and running tweens.
TEST_F(TweenTableTest, Semantics) {
    using tween::Ease;
    using tween::LoopType;
    // After the lambda, the columns are frames, x, completes, steps, kills and active.
    const std::vector<Case> cases = {
        {"linear half way", [](Transform* t, Seen&) { tween::DOLocalMoveX(t, 10, 1)->SetEase(Ease::Linear); },
         5, 5, 0, 0, 0, 1},
        {"default ease is out-quad", [](Transform* t, Seen&) { tween::DOLocalMoveX(t, 10, 1); }, 5,
         10 * tween::Evaluate(Ease::OutQuad, 0.5f), 0, 0, 0, 1},
        {"in-out sine", [](Transform* t, Seen&) { tween::DOMoveX(t, 10, 1)->SetEase(Ease::InOutSine); }, 3,
         10 * tween::Evaluate(Ease::InOutSine, 0.3f), 0, 0, 0, 1},
        {"out bounce",
         [](Transform* t, Seen&) {
             tween::DOMove(t, {10, 0, 0}, 1)->SetEase(Ease::OutBounce);
         },
         7, 10 * tween::Evaluate(Ease::OutBounce, 0.7f), 0, 0, 0, 1},
        {"delay holds the start",
         [](Transform* t, Seen& s) {
             // Seven frames are 0.7 s. The delay takes 0.5 s of it, which leaves 0.2 of the
             // one-second move, so x is 2.
             tween::DOLocalMoveX(t, 10, 1)->SetEase(Ease::Linear)->SetDelay(0.5f)->OnComplete([&s] {
                 ++s.completes;
             });
         },
         7, 2, 0, 0, 0, 1},
        {"ends with one completion",
         [](Transform* t, Seen& s) {
             // Two frames run past the end, to show that x stays at 10 and the completion does not
             // fire again.
             tween::DOLocalMoveX(t, 10, 1)->SetEase(Ease::InBack)->OnComplete([&s] { ++s.completes; });
         },
         12, 10, 1, 0, 0, 0},
        {"restart loops",
         [](Transform* t, Seen& s) {
             // 0.7 s is one full pass of 0.5 s plus 0.2 s of the next. That pass starts from 0
             // again, so x is 10 * 0.4 = 4, with one step counted and no completion.
             tween::DOLocalMoveX(t, 10, 0.5f)
                 ->SetEase(Ease::Linear)
                 ->SetLoops(3)
                 ->OnStepComplete([&s] { ++s.steps; })
                 ->OnComplete([&s] { ++s.completes; });
         },
         7, 4, 0, 1, 0, 1},
        {"incremental loops go on from the end",
         [](Transform* t, Seen& s) {
             // The second pass begins where the first ended, so 0.7 s gives 1 + 0.4 = 1.4, where a
             // restart would give 0.4.
             tween::DOLocalMoveX(t, 1, 0.5f)
                 ->SetEase(Ease::Linear)
                 ->SetLoops(2, LoopType::Incremental)
                 ->OnComplete([&s] { ++s.completes; });
         },
         7, 1.4f, 0, 0, 0, 1},
        {"yoyo comes back",
         [](Transform* t, Seen& s) {
             // Out and back take 1.0 s, so after eleven frames the tween is over and rests at its
             // start value, not at the target 4.
             tween::DOLocalMoveX(t, 4, 0.5f)
                 ->SetEase(Ease::Linear)
                 ->SetLoops(2, LoopType::Yoyo)
                 ->OnComplete([&s] { ++s.completes; });
         },
         11, 0, 1, 0, 0, 0},
        {"infinite loops never complete",
         [](Transform* t, Seen& s) {
             // 1.1 s holds five passes of 0.2 s and half of a sixth, hence five steps and x at
             // 0.5, with the tween still active.
             tween::DOLocalMoveX(t, 1, 0.2f)->SetEase(Ease::Linear)->SetLoops(-1)->OnStepComplete([&s] {
                 ++s.steps;
             });
         },
         11, 0.5f, 0, 5, 0, 1},
        {"relative adds to the start",
         [](Transform* t, Seen&) {
             // The start must be set before the tween is made relative to it: 1 + 2 gives the
             // expected end of 3.
             t->SetLocalPosition({1, 0, 0});
             tween::DOLocalMoveX(t, 2, 1)->SetEase(Ease::Linear)->SetRelative();
         },
         10, 3, 0, 0, 0, 0},
        {"a chain: each tween starts when the previous completes", Chain, 4, 2, 1, 0, 0, 1},
        {"the chain's end", Chain, 8, 3, 2, 0, 0, 0},
        {"the later of two tweens on one field wins (its start is the first one's first write)",
         [](Transform* t, Seen&) {
             // In the first frame the first tween writes 1, and the second takes that as its
             // start. Half way to -10 it is at 1 - 11 * 0.5 = -4.5. Both keep running, so two are
             // active.
             tween::DOLocalMoveX(t, 10, 1)->SetEase(Ease::Linear);
             tween::DOLocalMoveX(t, -10, 1)->SetEase(Ease::Linear);
         },
         5, -4.5f, 0, 0, 0, 2},
        {"paused holds, play goes on",
         [](Transform* t, Seen&) {
             auto tw = tween::DOLocalMoveX(t, 10, 1)->SetEase(Ease::Linear);
             tw->Pause();
             // A float tween with empty accessors serves as a timer. It resumes the paused move at
             // 0.3 s, and the three frames left bring x to 3.
             tween::DOFloat([] { return 0.0f; }, [](float) {}, 1, 0.3f)->OnComplete([tw] { tw->Play(); });
         },
         6, 3, 0, 0, 0, 1},
        {"kill with completion jumps to the end",
         [](Transform* t, Seen& s) {
             tween::DOLocalMoveX(t, 10, 1)->OnComplete([&s] { ++s.completes; })->OnKill([&s] { ++s.kills; });
             // The timer kills the move from inside a callback at 0.2 s. Killing with completion
             // runs both OnComplete and OnKill, so each counts once.
             tween::DOFloat([] { return 0.0f; }, [](float) {}, 1, 0.2f)->OnComplete([t] {
                 tween::Kill(t, true);
             });
         },
         4, 10, 1, 0, 1, 0},
        {"a step callback that destroys its target",
         [](Transform* t, Seen& s) {
             GameObject* go = t->gameObject();
             // The first step, at 0.2 s, destroys the object while its own tween is being updated.
             // The remaining loops must not run: one step, one kill, no completion.
             tween::DOLocalMoveX(t, 1, 0.2f)
                 ->SetLoops(5)
                 ->OnStepComplete([go, &s] {
                     ++s.steps;
                     DestroyImmediate(go);
                 })
                 ->OnComplete([&s] { ++s.completes; })
                 ->OnKill([&s] { ++s.kills; });
             tween::DOScale(t, 2, 1);  // killed with it
         },
         10, 0, 0, 1, 1, 0},
        {"a completion that destroys its target",
         [](Transform* t, Seen& s) {
             GameObject* go = t->gameObject();
             // This short tween completes first and takes the object with it. The longer move
             // below is then killed without completing, so the single completion counted is this
             // one.
             tween::DOLocalMoveY(t, 1, 0.2f)->OnComplete([go, &s] {
                 ++s.completes;
                 Destroy(go);
             });
             tween::DOLocalMoveX(t, 5, 1)->OnComplete([&s] { ++s.completes; })->OnKill([&s] { ++s.kills; });
         },
         10, 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = GameObject::Create("T");
        // Tells after the frames whether the row destroyed its object; the raw pointer could not.
        Ref<Transform> t(go->transform());
        Seen seen;
        c.start(go->transform(), seen);
        Frames(c.frames, 0.1f);
        if (Transform* p = t.get()) {
            EXPECT_NEAR(p->localPosition().x, c.x, 1e-3f);
        }
        EXPECT_EQ(seen.completes, c.completes);
        EXPECT_EQ(seen.steps, c.steps);
        EXPECT_EQ(seen.kills, c.kills);
        EXPECT_EQ(tween::ActiveCount(), c.active);
        // Comes after the checks, so kills made here are not counted, and before seen goes out of
        // scope. It also lets the next row count its active tweens from zero.
        tween::KillAll();
        if (GameObject* g = t ? t->gameObject() : nullptr) DestroyImmediate(g);
    }
    EXPECT_TRUE(log.errors().empty());
}

// Handles outlive their tweens: they read as over, and their setters change nothing.
TEST_F(TweenTableTest, HandlesAfterTheEnd) {
    auto* t = GameObject::Create("T")->transform();
    auto done = tween::DOLocalMoveX(t, 1, 0.2f);
    auto killed = tween::DOLocalMoveY(t, 1, 5.0f);
    EXPECT_TRUE(done->IsActive());
    EXPECT_EQ(tween::TweensOf(t), 2);
    // 0.3 s finishes the 0.2 s tween but not the 5 s one, so one handle ends by completing and the
    // other by being killed. IsComplete tells them apart.
    Frames(3, 0.1f);
    killed->Kill();
    EXPECT_FALSE(done->IsActive());
    EXPECT_TRUE(done->IsComplete());
    EXPECT_FALSE(killed->IsActive());
    EXPECT_FALSE(killed->IsComplete());
    // On a live tween these calls would loop it for ever and install a failing callback, and the
    // Kill(true) below would run that callback. On a finished one nothing may happen.
    done->SetLoops(-1)->SetDelay(1)->OnComplete([] { FAIL() << "no callback on a finished tween"; });
    done->Kill(true);
    auto fresh = tween::DOLocalMoveZ(t, 1, 1.0f);  // may reuse a slot: the old handles stay over
    EXPECT_FALSE(done->IsActive());
    EXPECT_TRUE(fresh->IsActive());
    EXPECT_FALSE(fresh == done);
    EXPECT_EQ(tween::ActiveCount(), 1u);
    EXPECT_FALSE(tween::TweenPtr());
}

// World-space moves of a child and unscaled tweens while game time stands still.
TEST_F(TweenTableTest, ChildrenAndUnscaledTime) {
    auto* parent = GameObject::Create("P")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("C", parent)->transform();
    // The target is in world space. The child ends at (14, 2) while its parent, scaled by 2, has
    // reached (10, 4), so the local position has to work out as (2, -1).
    tween::DOMove(child, {14, 2, 0}, 1)->SetEase(tween::Ease::Linear);
    tween::DOMoveY(parent, 4, 1)->SetEase(tween::Ease::Linear)->SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(5, 0.1f);
    EXPECT_NEAR(parent->position().y, 2, 1e-3f);  // unscaled: moves
    EXPECT_NEAR(child->position().x, 10, 1e-3f);  // scaled: holds its start, in world space
    Time::SetTimeScale(1);
    Frames(10, 0.1f);
    EXPECT_NEAR(child->position().x, 14, 1e-3f);
    EXPECT_NEAR(child->position().y, 2, 1e-3f);
    EXPECT_NEAR(parent->position().x, 10, 1e-3f);
}

// A quaternion tween, a root's move that goes on under a parent picked up on the way, and
// the change version a frame of writes raises.
TEST_F(TweenTableTest, QuaternionsReparentedRootsAndTheChangeVersion) {
    auto* spun = GameObject::Create("S")->transform();
    tween::DORotateQuaternion(spun, math::Euler(0, 90, 0), 1)->SetEase(tween::Ease::Linear);
    auto* root = GameObject::Create("R")->transform();
    tween::DOMove(root, {10, 0, 0}, 1)->SetEase(tween::Ease::Linear);
    auto* parent = GameObject::Create("P")->transform();
    parent->SetPosition({100, 0, 0});
    // Read after the setup, whose own writes could raise it, so that the comparison below sees
    // only what the frames did.
    const uint64_t version = Transform::changeVersion();
    Frames(5, 0.1f);
    EXPECT_GT(Transform::changeVersion(), version);
    EXPECT_NEAR(spun->eulerAngles().y, 45, 0.05f);
    EXPECT_NEAR(root->position().x, 5, 1e-3f);
    // The move is at 5 here and goes on in world space. Under a parent at 100, world 8 three
    // frames later is local 8 - 100 = -92.
    root->SetParent(parent, true);
    Frames(3, 0.1f);
    EXPECT_NEAR(root->position().x, 8, 1e-3f);  // world space, under the parent
    EXPECT_NEAR(root->localPosition().x, -92, 1e-3f);
    Frames(2, 0.1f);
    EXPECT_NEAR(spun->eulerAngles().y, 90, 0.05f);
    EXPECT_NEAR(root->position().x, 10, 1e-3f);
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

}  // namespace
