// Driver scripts: the frame-by-frame coroutine, the Driver table, the game's globals seen
// from the driver, and how a run ends.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UI.h"
#include "lua/LuaEnv.h"
#include "script/DriverScript.h"
#include "script/LuaManager.h"
#include "support/EngineFixture.h"

using namespace engine;
using client::DriverScript;

namespace {

// Runs short Lua driver scripts against the player loop and checks their exit codes, error text
// and effect on the game. Most tests go through `Drive`, which leaves the error output in `err`
// and the number of frames run in `frames`. Tests that must look between frames start the script
// themselves, step the loop by hand and stop the script at the end.
class DriverTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // A script may still be waiting when a test ends, so it is stopped while the engine is
        // still up.
        DriverScript::Stop();
        EngineTest::TearDown();
    }
    // Writes the script, starts it and runs up to `maxFrames` frames; gives the run's exit code.
    int Drive(const std::string& script, int maxFrames = 600) {
        std::string path = (temp / "drive.lua").string();
        EXPECT_TRUE(files::WriteText(path, script));
        // Only one capture of the error output can be open at a time, so every way out of this
        // method has to close it.
        testing::internal::CaptureStderr();
        if (!DriverScript::Start(path)) {
            err = testing::internal::GetCapturedStderr();
            // A script that does not start gives -1, and `frames` then keeps the value of the run
            // before.
            return -1;
        }
        frames = PlayerLoop::RunFixed(maxFrames);
        // The exit code has to be read before `ResetQuit` clears the quit; without that reset, a
        // second run in the same test would start with the game already quitting.
        int code = DriverScript::Finish(Application::exitCode());
        err = testing::internal::GetCapturedStderr();
        Application::ResetQuit();
        return code;
    }
    std::string err;
    int frames = 0;
};

TEST_F(DriverTest, ResumedOncePerFrameAfterUpdateAndEndsWithZero) {
    EXPECT_EQ(Drive(R"lua(
        local T = Engine.Time
        local seen = {T.frameCount}
        Driver.Frames(2)
        seen[#seen + 1] = T.frameCount
        Driver.Frames(0)
        seen[#seen + 1] = T.frameCount
        local start = T.unscaledTime
        Driver.Seconds(0.5)
        Driver.Check(T.unscaledTime - start >= 0.5 - 1e-6, "half a second passed")
        seen[#seen + 1] = T.frameCount
        local n = 0
        Driver.Check(Driver.Until(function() n = n + 1 return n == 3 end, 10), "until reached")
        Driver.Check(not Driver.Until(function() return false end, 4), "until gave up")
        seen[#seen + 1] = T.frameCount
        print("seen " .. table.concat(seen, " "))
    )lua"),
              0);
    // First resume in frame 0; 2 frames; 0 frames; 30 frames of 1/60 s; 2 + 4 frames.
    EXPECT_EQ(log.Count("seen 0 2 2 32 38"), 1) << err;
    // The last number seen is frame 38 and counting starts at 0, so 39 frames have run.
    EXPECT_EQ(frames, 39);  // the run ends after the frame in which the script ended
    EXPECT_TRUE(err.empty()) << err;
}

TEST_F(DriverTest, FailedChecksAndErrorsEndWithOneAndATraceback) {
    EXPECT_EQ(
        Drive("Driver.Frames(1)\nlocal function helper() Driver.Check(1 == 2, 'one is two') end\nhelper()"),
        1);
    EXPECT_NE(err.find("driver: drive.lua:2: check failed: one is two"), std::string::npos) << err;
    EXPECT_NE(err.find("stack traceback:"), std::string::npos) << err;
    EXPECT_NE(err.find("drive.lua:3"), std::string::npos) << err;
    // The script waits through frame 0 and fails in frame 1, which makes two frames.
    EXPECT_EQ(frames, 2);

    EXPECT_EQ(Drive("local t = nil\nreturn t.field"), 1);
    EXPECT_NE(err.find("drive.lua:2: attempt to index a nil value"), std::string::npos) << err;

    // A negative count is refused with an error at the calling line and is not treated as zero.
    EXPECT_EQ(Drive("Driver.Frames(-1)"), 1);
    EXPECT_NE(err.find("drive.lua:1: Driver.Frames: a frame count (an integer, 0 or more) expected, got -1"),
              std::string::npos)
        << err;
    EXPECT_EQ(Drive("Driver.TouchBegin('x', 1, 2)"), 1);
    EXPECT_NE(err.find("bad argument #1 to 'Driver.TouchBegin' (number expected, got string)"),
              std::string::npos)
        << err;
}

TEST_F(DriverTest, ExitCodesSyntaxErrorsAndUnfinishedRuns) {
    // `Driver.Exit` does not return to the script, so the `error` after it is not reached. Waiting
    // three frames means leaving in frame 3, the fourth one run.
    EXPECT_EQ(Drive("Driver.Frames(3) Driver.Exit(7) error('not reached')"), 7);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(Drive("Driver.Exit()"), 0);
    // A syntax error is found while starting, so no frame runs and `Drive` gives its own -1.
    EXPECT_EQ(Drive("local x = = 1"), -1);
    EXPECT_NE(err.find("drive.lua:1: unexpected symbol near '='"), std::string::npos) << err;
    // Ten frames cannot hold a wait of 100. A run cut short counts as failed, with code 1.
    EXPECT_EQ(Drive("Driver.Frames(100)", 10), 1);
    EXPECT_NE(err.find("the frame limit was reached before the script finished"), std::string::npos) << err;
    // The game's own exit code of 0 does not make the run a success, because the script had not
    // finished.
    EXPECT_EQ(Drive("Engine.Application.Quit(0) Driver.Frames(5)"), 1);
    EXPECT_NE(err.find("the game quit (exit code 0) before the script finished"), std::string::npos) << err;
    std::string missing = (temp / "none.lua").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DriverScript::Start(missing));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the driver script"),
              std::string::npos);
}

TEST_F(DriverTest, InjectedPointerInputIsSeenByTheNextFrame) {
    // The driver runs after Update: the state it sees is the one sampled at this frame's start.
    EXPECT_EQ(Drive(R"lua(
        Driver.TouchBegin(3, 100, 200)
        Driver.MouseMove(10, 20)
        Driver.MouseDown(0)
        Driver.Frames(1)
        Driver.TouchMove(3, 110, 200)
        Driver.MouseUp(0)
        Driver.Frames(1)
        Driver.TouchEnd(3)
        Driver.Frames(1)
    )lua"),
              0);
    // (Checked from C++ below, frame by frame, with the same script.)
    std::string path = (temp / "touch.lua").string();
    ASSERT_TRUE(files::WriteText(
        path,
        "Driver.TouchBegin(3, 100, 200) Driver.MouseDown(0) Driver.Frames(1) "
        "Driver.TouchMove(3, 110, 200) Driver.MouseUp(0) Driver.Frames(1) Driver.TouchEnd(3) "
        "Driver.Frames(5)"));
    // The script is started without `Drive`, so that the input can be read after each single step.
    ASSERT_TRUE(DriverScript::Start(path));
    // What a script injects in one frame is sampled at the start of the next. The touch begun here
    // is thus still absent after this step and shows as `Began` after the second, `Moved` after
    // the third and `Ended` after the fourth.
    PlayerLoop::Step(1.0f / 60);  // the driver injects after Update
    EXPECT_EQ(Input::touchCount(), 0);
    PlayerLoop::Step(1.0f / 60);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    PlayerLoop::Step(1.0f / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    PlayerLoop::Step(1.0f / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The script is still inside its last wait of five frames, so it has to be stopped by hand.
    DriverScript::Stop();
}

TEST_F(DriverTest, TheGamesGlobalsLogLinesAndScreenshots) {
    client::LuaManager* host = client::LuaManager::Instance();
    // These globals live in the game's environment, and the driver reaches them only through
    // `Driver.Game()`. Between them they cover a number, a nested table, a function with two
    // results, a method and an error.
    host->SafeDoString(R"lua(
        score = 10
        Shop = { items = {"phone", "case"}, open = false }
        function Shop.Open(who) Shop.open = true print("shop opened by " .. who) return #Shop.items, who end
        function Shop:Count() return #self.items end
        function Boom() error("game side failure") end
    )lua");
    EXPECT_EQ(Drive(R"lua(
        local g = Driver.Game()
        Driver.Check(g ~= nil and g == Driver.Game(), "one game table")
        Driver.Check(g.score == 10, "a number")
        g.score = g.score + 5
        local n, who = g.Shop.Open("driver")
        Driver.Check(n == 2 and who == "driver", "results come back")
        Driver.Check(g.Shop.open == true and g.Shop:Count() == 2, "methods")
        Driver.Check(#g.Shop.items == 2, "length")
        local keys = {}
        for k, v in pairs(g.Shop.items) do keys[#keys + 1] = k .. "=" .. v end
        Driver.Check(table.concat(keys, ",") == "1=phone,2=case", table.concat(keys, ","))
        local ok, msg = pcall(g.Boom)
        Driver.Check(not ok and msg:find("game side failure", 1, true), tostring(msg))
        -- Engine objects are the same objects on both sides.
        local go = Engine.GameObject("Shared")
        g.fromDriver = go
        Driver.Check(Driver.Game().fromDriver == go, "same object")
        local found = false
        for _, line in ipairs(Driver.LogLines()) do
          if line == "shop opened by driver" then found = true end
        end
        Driver.Check(found, "log lines")
        Driver.Game().Shop = nil
    )lua"),
              0)
        << err;
    // 10 + 5 = 15: the driver's write went to the game's own variable and not to a copy.
    EXPECT_EQ(host->GetLuaEnv()->GetGlobal<int>("score"), 15);
    // Assigning nil through the game table removes the global from the game itself.
    EXPECT_FALSE(host->GetLuaEnv()->GetGlobal<lua::Value>("Shop").has_value());
}

// The driver's environment is sandboxed and still takes screenshots.
TEST_F(DriverTest, ScreenshotsDrawTheCurrentFrameIntoAPng) {
    Screen::SetResolution(64, 48);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Red", canvas->transform());
    // A 20 x 20 square in the middle of a 64 x 48 screen covers x from 22 to 42 and y from 14 to
    // 34. Pixel (32, 24) is therefore red, and (2, 2) is background.
    go->AddComponent<RectTransform>()->SetSizeDelta({20, 20});
    go->AddComponent<Image>()->SetColor(Color::red());
    // The "shots" folder is not made here, so the screenshot call has to create it.
    std::string shot = (temp / "shots" / "a.png").string();
    std::string blocked = (temp / "file" / "b.png").string();
    // A plain file takes the place where the second path needs a folder, so that write has to fail
    // on every platform.
    ASSERT_TRUE(files::WriteText((temp / "file").string(), "not a folder"));
    EXPECT_EQ(Drive("Driver.Check(io == nil and dofile == nil and os.execute == nil, 'sandboxed')\n"
                    "Driver.Check(Driver.Screenshot('" +
                    shot +
                    "') == true, 'written')\n"
                    "Driver.Check(Driver.Screenshot('" +
                    blocked + "') == false, 'unwritable path')\n"),
              0)
        << err;
    auto png = files::ReadBytes(shot);
    ASSERT_TRUE(png.has_value());
    auto tex = Texture2D::FromPNG(*png);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 64);
    EXPECT_EQ(tex->height(), 48);
    Color32 centre = tex->GetPixel32(32, 24), corner = tex->GetPixel32(2, 2);
    EXPECT_TRUE(centre.r > 250 && centre.g < 5 && centre.b < 5) << int(centre.r) << "," << int(centre.g);
    EXPECT_TRUE(corner.r < 5 && corner.g < 5 && corner.b < 5) << "no camera: black";
    // The one logged error belongs to the blocked path; the call itself returns false and does not
    // raise, so the script still ends with 0.
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(DriverTest, ProxiesOfARestartedGameRaiseInsteadOfCrashing) {
    client::LuaManager* host = client::LuaManager::Instance();
    host->SafeDoString("state = { level = 1 }");
    // `old` refers to a table inside the environment that the restart throws away. Reading it
    // afterwards raises an error that `pcall` can catch, and `Driver.Game()` has to be called
    // again to reach the new environment, where `state` no longer exists.
    EXPECT_EQ(Drive(R"lua(
        local old = Driver.Game().state
        Driver.Check(old.level == 1, "before")
        Game.LuaManager.Instance:Restart()
        local ok, msg = pcall(function() return old.level end)
        Driver.Check(not ok and msg:find("the Lua environment of this value has been disposed", 1, true), tostring(msg))
        Driver.Check(Driver.Game().state == nil, "a fresh game environment")
    )lua"),
              0)
        << err;
}

}  // namespace
