// The Lua per-frame updater and the message broadcaster with its Lua facade and helper.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "framework/LuaUpdater.h"
#include "framework/Messenger.h"
#include "support/LuaFixture.h"
#include "util/MessengerHelper.h"

using namespace engine;
using framework::LuaUpdater;
using framework::Messenger;

namespace {

// Tests run a script that defines globals, hand the environment to a LuaUpdater component through
// OnInit, advance the engine with Frames, and read the outcome through Get or the log. OnInit
// comes after the script, because the updater picks up its functions at that point.
class UpdaterTest : public luatest::LuaTest {
protected:
    // The expected error texts below start with this chunk name, so the two must change together.
    UpdaterTest() { chunk = "updater.lua"; }
    template <class T>
    T Get(const std::string& name) {
        // A global that yields no value reads as T{}, which is 0 for an int, so a result of 0
        // alone does not show that the script set it.
        return env->GetGlobal<T>(name).value_or(T{});
    }
};

TEST_F(UpdaterTest, CallsTheThreeFunctionsWithTheirTimes) {
    // LateUpdate checks its argument count with select('#', ...), which would also notice a nil
    // passed by mistake.
    Run(R"lua(
        updates, lates, fixeds, lastDt, lastUdt, lastFixed = 0, 0, 0, 0, 0, 0
        function Update(dt, udt) updates = updates + 1 lastDt, lastUdt = dt, udt end
        function LateUpdate(...) assert(select('#', ...) == 0) lates = lates + 1 end
        function FixedUpdate(step) fixeds = fixeds + 1 lastFixed = step end
    )lua");
    // At half speed a frame of 0.02 s gives dt = 0.01, while udt stays at 0.02. That difference
    // shows which argument is which.
    Time::SetTimeScale(0.5f);
    auto* u = GameObject::Create("Host")->AddComponent<LuaUpdater>();
    u->OnInit(env.get());
    Frames(6, 0.02f);  // 6 frames of 0.02 s at half speed: 3 fixed steps of 0.02 s
    EXPECT_EQ(Get<int>("updates"), 6);
    EXPECT_EQ(Get<int>("lates"), 6);
    EXPECT_EQ(Get<int>("fixeds"), 3);
    EXPECT_FLOAT_EQ(Get<float>("lastDt"), 0.01f);
    EXPECT_FLOAT_EQ(Get<float>("lastUdt"), 0.02f);
    EXPECT_FLOAT_EQ(Get<float>("lastFixed"), 0.02f);
    // The scale is set through a static function and does not belong to this fixture, so it is put
    // back to normal speed here.
    Time::SetTimeScale(1);
}

TEST_F(UpdaterTest, ErrorsAreLoggedWithTheirPrefixAndLaterCallsGoOn) {
    Run(R"lua(
        n = 0
        function Update() n = n + 1 error("u" .. n) end
        function LateUpdate() error("late") end
        function FixedUpdate() local t = nil; return t.x end
    )lua");
    auto* u = GameObject::Create("Host")->AddComponent<LuaUpdater>();
    u->OnInit(env.get());
    Frames(2, 0.02f);
    // Two calls in two frames: the error of the first did not stop the second.
    EXPECT_EQ(Get<int>("n"), 2);
    std::vector<std::string> errs = log.errors();
    // The first frame logs all three functions, FixedUpdate first. The second logs only Update,
    // because its text changes from u1 to u2 and so is not a repeat.
    ASSERT_EQ(errs.size(), 4u);  // the repeated LateUpdate and FixedUpdate errors wait a second
    // rfind with position 0 can match only at the start, so a result of 0 tests for a prefix. The
    // rest of the trace is left open.
    EXPECT_EQ(
        errs[0].rfind(
            "luaFixedUpdate err : updater.lua:5: attempt to index a nil value (local 't')\nstack traceback:",
            0),
        0u)
        << errs[0];
    EXPECT_EQ(errs[1].rfind("luaUpdate err : updater.lua:3: u1\nstack traceback:", 0), 0u) << errs[1];
    EXPECT_EQ(errs[2].rfind("luaLateUpdate err : updater.lua:4: late\nstack traceback:", 0), 0u) << errs[2];
    EXPECT_EQ(errs[3].rfind("luaUpdate err : updater.lua:3: u2\n", 0), 0u) << errs[3];
}

TEST_F(UpdaterTest, ARepeatingErrorIsLoggedOnceWithItsTraceThenAtMostOnceASecondWithACount) {
    Run(R"lua(
        function Update() error("broken") end
    )lua");
    auto* u = GameObject::Create("Host")->AddComponent<LuaUpdater>();
    u->OnInit(env.get());
    auto t0 = std::chrono::steady_clock::now();
    const int frames = 300;
    Frames(frames);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Longer than the one-second limit, so the single frame that follows is due to log the repeats
    // still waiting to be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    Frames(1);
    std::vector<std::string> errs = log.errors();
    ASSERT_GE(errs.size(), 2u);
    // The time was taken before the sleep. If 300 frames take 0.3 s the bound is 2.3, which allows
    // two lines: the first error and the one after the sleep. A slower run earns one more line for
    // each further second.
    EXPECT_LE(double(errs.size()), 2 + elapsed);  // the first, then one a second at most
    EXPECT_EQ(errs[0].rfind("luaUpdate err : updater.lua:2: broken\nstack traceback:", 0), 0u) << errs[0];
    // Every later line counts the repeats since the line before; together they cover every frame.
    int counted = 1;
    for (size_t i = 1; i < errs.size(); ++i) {
        int n = 0;
        // The pattern stops at "time", so it suits both "time" and "times". sscanf returns 1 once
        // the number has been read.
        ASSERT_EQ(std::sscanf(errs[i].c_str(), "luaUpdate err : updater.lua:2: broken (repeated %d time", &n),
                  1)
            << errs[i];
        EXPECT_EQ(errs[i].find("traceback"), std::string::npos);
        counted += n;
    }
    // With two lines, the first stands for one call and the second counts 300, together the 301
    // frames that ran.
    EXPECT_EQ(counted, frames + 1);
}

TEST_F(UpdaterTest, AbsentFunctionsAreSkippedAndReadOnce) {
    Run("calls = 0 function Update() calls = calls + 1 end");
    auto* u = GameObject::Create("Host")->AddComponent<LuaUpdater>();
    u->OnInit(env.get());
    // These flags tell which globals were functions when OnInit ran.
    EXPECT_TRUE(u->hasUpdate());
    EXPECT_FALSE(u->hasLateUpdate());
    EXPECT_FALSE(u->hasFixedUpdate());
    // Read once: redefining the global later does not change what is called.
    Run("function Update() error('replaced') end function LateUpdate() error('late') end");
    Frames(3);
    // The replacement raises an error when called, so three counted calls and an empty log show
    // that the first function is still the one in use.
    EXPECT_EQ(Get<int>("calls"), 3);
    EXPECT_TRUE(log.errors().empty());
    // Dropped: nothing is held, the environment disposes.
    u->OnDispose();
    // The updater has to let go of its Lua functions before the environment is disposed. The frame
    // after that runs with the component still on its object and must not reach into Lua.
    EXPECT_EQ(env->heldCallbacks(), 0);
    EXPECT_TRUE(env->Dispose().ok);
    Frames(1);
}

// Derives from UpdaterTest to keep its chunk name, which the messages expected here contain.
class MessengerTest : public UpdaterTest {};

TEST_F(MessengerTest, CppListenersWithSignaturesAndMismatches) {
    std::vector<std::string> got;
    Messenger::AddListener<std::string, int>(
        "Score", [&](const std::string& who, int n) { got.push_back(who + "=" + std::to_string(n)); });
    int id2 = Messenger::AddListener<std::string, int>(
        "Score", [&](const std::string& who, int) { got.push_back(who); });
    Messenger::Broadcast("Score", std::string("ada"), 3);
    // Listeners run in the order they were added, so the one that adds the number comes first.
    EXPECT_EQ(got, (std::vector<std::string>{"ada=3", "ada"}));
    EXPECT_TRUE(Messenger::RemoveListener("Score", id2));

    // An id of 0 means the listener was refused. The (string, int) listener that is left still
    // fixes the signature of the event.
    EXPECT_EQ(Messenger::AddListener<int>("Score", [](int) {}), 0);
    EXPECT_EQ(log.errors().back(),
              "Messenger: 'Score': attempting to add a listener with an inconsistent signature: current "
              "listeners take "
              "(string, int), the new one takes (int)");
    Messenger::Broadcast("Score", 5);
    EXPECT_EQ(log.errors().back(),
              "Messenger: 'Score': broadcasting with (int) but a listener takes (string, int)");
    // The size is still 2 from the first broadcast, so the mismatched one called no listener.
    EXPECT_EQ(got.size(), 2u);
    Messenger::Broadcast("Nobody", 1, 2.5f, std::string("x"));  // no listeners: nothing happens
}

TEST_F(MessengerTest, LuaFacadeListenersBothWays) {
    // Sums number times text length over both broadcasts of "Mixed": 2 * 3 from Lua and 1 * 2 from
    // C++, 8 in all.
    int fromLua = 0;
    Messenger::AddListener<int, std::string>(
        "Mixed", [&](int n, const std::string& s) { fromLua += n * int(s.size()); });
    // Removal goes by the function value, so onEvent is kept as a global; the second removal finds
    // nothing and returns false. The last broadcast of "Ev" then has no listener, and seen does
    // not grow.
    Run(R"lua(
        local M = Game.Messenger
        seen = {}
        function onEvent(a, b, c) seen[#seen + 1] = tostring(a) .. "," .. tostring(b) .. "," .. tostring(c) end
        M.AddListener("Ev", onEvent)
        M.AddListener("Mixed", function(n, s) seen[#seen + 1] = "mixed " .. n .. s end)
        M.Broadcast("Ev", 1, "two", true)
        M.Broadcast("Mixed", 2, "abc")
        assert(M.ListenerCount("Ev") == 1)
        assert(M.RemoveListener("Ev", onEvent) and not M.RemoveListener("Ev", onEvent))
        M.Broadcast("Ev", 9)
    )lua");
    Messenger::Broadcast("Mixed", 1, std::string("zz"));
    EXPECT_EQ(fromLua, 2 * 3 + 1 * 2);
    Run(R"lua(
        assert(#seen == 3, #seen)
        assert(seen[1] == "1,two,true" and seen[2] == "mixed 2abc" and seen[3] == "mixed 1zz", seen[3])
    )lua");
    // Uses DoString and not Run because the failure is wanted and its message is read from the
    // status.
    lua::Status s = env->DoString("Game.Messenger.Broadcast('Ev', 1, 2, 3, 4)", "updater.lua");
    EXPECT_EQ(s.message,
              "updater.lua:1: wrong number of arguments to 'Messenger.Broadcast' (at most 3 after the name, "
              "got 4)");
    // A Lua listener that fails is logged; a C++ listener fed bad values is skipped with an error.
    Run("Game.Messenger.AddListener('Ev', function() error('listener broke') end) "
        "Game.Messenger.Broadcast('Ev')");
    EXPECT_EQ(
        log.errors().back().rfind("Lua exception : updater.lua:1: listener broke\n stack traceback:", 0), 0u);
    // The Lua listener of "Mixed" can join two strings and stays quiet, so the last log entry
    // comes from the C++ listener, whose first argument has to be a number.
    Run("Game.Messenger.Broadcast('Mixed', 'x', 'y')");
    EXPECT_EQ(
        log.errors().back(),
        "Messenger: a listener taking (int, string) got a bad argument #1 (number expected, got string)");
}

TEST_F(MessengerTest, HelperForgetsNonPermanentListenersAfterSceneLoads) {
    // An empty scene is enough, since the test needs only the load itself.
    SceneManager::RegisterScene("Next", [] {});
    // There is no helper before the Lua calls below; afterwards it can be found both by name and
    // through the messenger, and it must be the same object.
    EXPECT_EQ(Messenger::helper(), nullptr);
    Run(R"lua(
        Game.Messenger.MarkAsPermanent("Keep")
        Game.Messenger.AddListener("Keep", function() end)
        Game.Messenger.AddListener("Drop", function() end)
    )lua");
    GameObject* helper = GameObject::Find("MessengerHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(Messenger::helper(), helper);
    EXPECT_NE(helper->GetComponent<client::MessengerHelper>(), nullptr);
    // Being persistent is what carries the helper through the scene load, so that it is still
    // there to drop the listeners not marked as permanent.
    EXPECT_TRUE(SceneManager::IsPersistent(helper));
    SceneManager::LoadScene("Next");
    // The result of the load is looked at after one frame has run.
    Frames(1);
    EXPECT_EQ(Messenger::ListenerCount("Keep"), 1);
    EXPECT_EQ(Messenger::ListenerCount("Drop"), 0);
    EXPECT_EQ(GameObject::Find("MessengerHelper"), helper);  // one helper, kept
    // Listeners of a disposed environment are dropped at the next broadcast.
    env.reset();
    // "Keep" survived the scene load, but its listener belonged to the environment that is now
    // gone. The broadcast must drop it without calling it, so the count falls to 0 and no error is
    // logged.
    Messenger::Broadcast("Keep");
    EXPECT_EQ(Messenger::ListenerCount("Keep"), 0);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
