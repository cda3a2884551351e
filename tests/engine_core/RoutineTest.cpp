/*
 * Checks when coroutines owned by a behaviour start, resume and end. A routine runs inside
 * StartCoroutine up to its first wait, and the frames stepped by the test then resume it once its
 * wait is over. Routines write their progress into locals of the test passed by reference, so
 * those locals must outlive the routine. Ending can come from finishing, an exception,
 * StopCoroutine, or the owner being deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class RoutineTest : public testsupport::EngineTest {};

struct Host : MonoBehaviour {};

// Keeps a routine suspended until the test sets done; nothing else wakes it.
struct Flag : IWaitable {
    bool done = false;
    bool keepWaiting() override { return !done; }
};

Routine Steps(std::vector<std::string>& out) {
    out.push_back("start f" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    out.push_back("next f" + std::to_string(Time::frameCount()));
    co_await Seconds{0.1f};
    // Adding 0.5 before the cast rounds to whole milliseconds, so 0.1333 s reads 133 whatever the
    // float error.
    out.push_back("secs t" + std::to_string(int(Time::time() * 1000 + 0.5f)));
}

TEST_F(RoutineTest, NextFrameAndSecondsOfGameTime) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    h->StartCoroutine(Steps(out), "Steps");
    EXPECT_EQ(out, std::vector<std::string>{"start f0"});  // runs at once to its first wait
    Frames(1);                                             // frame 0: waits for the next frame
    EXPECT_EQ(out.size(), 1u);
    Frames(1);  // frame 1
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], "next f1");
    Frames(5);  // t = 0.1167 at frame 6, the first frame past 0.0333 + 0.1
    EXPECT_EQ(out.size(), 2u);
    Frames(1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], "secs t133");
    EXPECT_EQ(routines::Count(), 0u);
}

Routine Child(std::vector<std::string>& out, Flag& flag) {
    out.push_back("child waits");
    co_await flag;
    out.push_back("child done");
}

Routine Parent(std::vector<std::string>& out, Flag& flag) {
    out.push_back("parent");
    co_await Child(out, flag);
    out.push_back("parent resumed");
    co_await Child(out, flag);  // flag already set: resumes on the next frame
    out.push_back("parent end");
}

TEST_F(RoutineTest, WaitablesAndNestedRoutines) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    Flag flag;
    h->StartCoroutine(Parent(out, flag));
    EXPECT_EQ(out, (std::vector<std::string>{"parent", "child waits"}));
    Frames(3);
    EXPECT_EQ(out.size(), 2u);
    // One frame carries the whole chain: the child finishes, its parent resumes and starts the
    // second child, which still suspends although the flag is set.
    flag.done = true;
    Frames(1);
    EXPECT_EQ(out, (std::vector<std::string>{"parent", "child waits", "child done", "parent resumed",
                                             "child waits"}));
    Frames(1);
    EXPECT_EQ(out.back(), "parent end");
}

Routine Failing(int& after) {
    co_await NextFrame{};
    throw std::runtime_error("boom");
    // Stays unreached, which is how the test sees that the exception ended the routine.
    ++after;
}

Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST_F(RoutineTest, ErrorsEndOnlyThatRoutineAndOwnersStopTheirRoutines) {
    auto* go = GameObject::Create("H");
    auto* h = go->AddComponent<Host>();
    int after = 0, ticks = 0;
    h->StartCoroutine(Failing(after), "Failing");
    h->StartCoroutine(Forever(ticks), "Forever");
    Frames(2);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(log.Contains("Routine 'Failing' failed: boom"));
    EXPECT_EQ(ticks, 2);   // the other routine goes on: started, then resumed in frame 1
    go->SetActive(false);  // deactivation stops the behaviour's routines
    Frames(2);
    EXPECT_EQ(ticks, 2);
    go->SetActive(true);
    // Activating the object again does not revive the stopped routine, so a new one is started;
    // its first run takes ticks from 2 to 3.
    h->StartCoroutine(Forever(ticks));
    EXPECT_EQ(ticks, 3);
    Frames(1);
    EXPECT_EQ(ticks, 3);  // started in this frame: resumes from the next one
    Destroy(go);
    Frames(3);
    EXPECT_EQ(ticks, 4);  // one more resume in the frame of the Destroy call, then none
    EXPECT_EQ(routines::Count(), 0u);

    auto* off = GameObject::Create("Off");
    auto* hh = off->AddComponent<Host>();
    off->SetActive(false);
    // An inactive owner gives back an empty handle and a log line, and the body does not run.
    EXPECT_FALSE(hh->StartCoroutine(Forever(ticks)));
    EXPECT_TRUE(log.Contains("couldn't be started"));
}

TEST_F(RoutineTest, StopCoroutineAndWaitOnAnotherRoutine) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    int ticks = 0;
    RoutineHandle r = h->StartCoroutine(Forever(ticks));
    bool waited = false;
    // The handle and flag are parameters, not captures: a coroutine copies its parameters into its
    // own frame, while captures stay in the lambda object.
    auto waiter = [](RoutineHandle other, bool& flag) -> Routine {
        co_await other;
        flag = true;
    };
    h->StartCoroutine(waiter(r, waited));
    Frames(2);
    EXPECT_FALSE(waited);
    // The awaited routine loops for ever, so stopping it is the only way the waiter can go on.
    h->StopCoroutine(r);
    Frames(1);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(routines::IsRunning(r));
}

}  // namespace
