/*
 * Runs one Lua script as a coroutine next to the game and turns its outcome into the process exit
 * code. Start builds a separate environment, adds the Driver table in two layers (C++ functions
 * from Bind, waiting functions from the Lua prelude) and hooks Resume into the frame loop. Each
 * wait in the script is a yield, which Resume answers one frame later. All state sits in a single
 * Runner, which FinishRun marks as done, Finish reads and Stop clears, so the exit code must be
 * read before Stop.
 */
#include "script/DriverScript.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/draw/Graphics.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/FileUtil.h"
#include "lua/Class.h"
#include "lua/CrossState.h"
#include "lua/LuaEnv.h"
#include "lua/Sandbox.h"
#include "script/LuaManager.h"

namespace client {

namespace {

struct DriverApi {};  // the class whose table is `Driver`

struct Runner {
    std::unique_ptr<lua::LuaEnv> env;
    lua_State* co = nullptr;
    int coRef = LUA_NOREF;
    int hook = 0;
    int logSub = 0;
    std::vector<std::string> lines;
    std::string path;
    std::string callName;  // how the watchdog names a resume
    bool started = false;
    bool done = false;
    bool exitRequested = false;
    int exitCode = 0;
    std::function<bool(const std::string&)> screenshot;
};

// The Runner is created on first use and never deleted, so the hook and the bound functions can
// reach it at any time. Between runs it is emptied by Stop rather than replaced.
Runner& DriverRunner() {
    static auto* r = new Runner();
    return *r;
}

void Report(const std::string& text) {
    std::fprintf(stderr, "driver: %s\n", text.c_str());
    std::fflush(stderr);
}

// Records the result before asking the application to quit; Finish looks at done first and so does
// not take this quit for one made by the game.
void FinishRun(int code) {
    Runner& r = DriverRunner();
    r.done = true;
    r.exitCode = code;
    engine::Application::Quit(code);
}

// Each frame, after Update: resumes the script once.
void Resume() {
    Runner& r = DriverRunner();
    // After the script has ended its coroutine must not be resumed again, even if the loop still
    // runs some frames before it stops.
    if (!r.started || r.done || !r.env || !r.env->alive()) return;
    lua_State* L = r.env->L();
    int nres = 0;
    int st;
    {
        // Both guards cover only the resume itself and are released at the end of this block,
        // before the result is handled.
        lua::detail::EnterLua in(r.env->core().get(), &r.callName);
        lua::detail::ResumeScope watched(r.env->core().get(), r.co);
        st = lua_resume(r.co, L, 0, &nres);
    }
    if (st == LUA_YIELD) {
        // Yielded values are dropped, because the script gets its information from Driver calls
        // and the next resume passes no arguments.
        lua_pop(r.co, nres);
        // Driver.Exit only sets the request and then yields, so the run really ends here, with the
        // script suspended.
        if (r.exitRequested) FinishRun(r.exitCode);
        return;
    }
    if (st == LUA_OK) {
        lua_settop(r.co, 0);
        // A request can also be pending at a normal end: if Exit was called inside a coroutine the
        // script made itself, its yield only returned to the script, which then ran on to its end.
        FinishRun(r.exitRequested ? r.exitCode : 0);
        return;
    }
    // A failed coroutine keeps its stack, with the error object on top, so the traceback below can
    // still walk the calls that led to the error. Numbers are converted to text; a table, for
    // example, gets the substitute message.
    const char* m = lua_tostring(r.co, -1);
    std::string msg = m ? m : "(error object is not a string)";
    luaL_traceback(L, r.co, nullptr, 0);
    std::string trace = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    Report(msg + "\n" + trace);
    FinishRun(1);
}

// Driver.Game(): the game environment's global table (a proxy), or nil before there is one.
int GameFn(lua_State* L) {
    // The work happens inside Protect and lua_error is called only after it has returned, because
    // a Lua error raised by longjmp would skip the destructors of C++ objects on the way.
    int r = lua::Protect(L, "Driver.Game", [&] {
        lua::LuaEnv* game = LuaManager::HasInstance() ? LuaManager::Instance()->GetLuaEnv() : nullptr;
        if (!game || !game->alive()) {
            lua_pushnil(L);
            return 1;
        }
        lua_State* G = game->L();
        lua_rawgeti(G, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        try {
            // The globals table was pushed on the game's own stack, not on the driver's, so it has
            // to be popped there on success and on an exception alike.
            lua::PushAcross(G, -1, L);
        } catch (...) {
            lua_pop(G, 1);
            throw;
        }
        lua_pop(G, 1);
        return 1;
    });
    return r < 0 ? lua_error(L) : r;
}

// Lua half of the Driver table; it takes the table out of the temporary global __DriverNS and
// wraps __now and __exit. Waits test before they yield: Frames(0) and Seconds(0) return in the
// same frame, and Until(fn, 2) calls fn up to three times with two yields between. Frame counts
// must be Lua integers, so 3.0 is refused. The 1e-9 in Seconds absorbs rounding, which could
// otherwise cost an extra frame. Error level 2 puts the blame on the script line that made the
// call.
const char* kPrelude = R"lua(
local D = __DriverNS.Driver
__DriverNS = nil
local yield, now, exitNow = coroutine.yield, D.__now, D.__exit
local type, error, tostring, mathtype = type, error, tostring, math.type

rawset(D, "Frames", function(n)
  if n == nil then n = 1 end
  if mathtype(n) ~= "integer" or n < 0 then
    error("Driver.Frames: a frame count (an integer, 0 or more) expected, got " .. tostring(n), 2)
  end
  for _ = 1, n do yield() end
end)

rawset(D, "Seconds", function(s)
  if type(s) ~= "number" or s < 0 then
    error("Driver.Seconds: a duration in seconds (0 or more) expected, got " .. tostring(s), 2)
  end
  local target = now() + s
  while now() < target - 1e-9 do yield() end
end)

rawset(D, "Until", function(fn, maxFrames)
  if type(fn) ~= "function" then error("Driver.Until: a function expected, got " .. type(fn), 2) end
  if maxFrames == nil then maxFrames = 600 end
  if mathtype(maxFrames) ~= "integer" or maxFrames < 0 then
    error("Driver.Until: a frame limit (an integer, 0 or more) expected, got " .. tostring(maxFrames), 2)
  end
  local frames = 0
  while true do
    if fn() then return true end
    if frames >= maxFrames then return false end
    yield()
    frames = frames + 1
  end
end)

rawset(D, "Check", function(condition, message)
  if not condition then
    error("check failed: " .. (message == nil and "(no message)" or tostring(message)), 2)
  end
  return condition
end)

rawset(D, "Exit", function(code)
  if code ~= nil and mathtype(code) ~= "integer" then
    error("Driver.Exit: an integer exit code expected, got " .. tostring(code), 2)
  end
  exitNow(code)
  yield()
end)

Driver = D
)lua";

void Bind(lua_State* L) {
    using engine::InputInjector;
    // The class is registered under __DriverNS because the prelude expects it there; Bind
    // therefore has to run before the prelude. The clock is the unscaled one, so changing the
    // game's time scale does not stretch Driver.Seconds.
    lua::Class<DriverApi>(L, "__DriverNS", "Driver")
        .Static("__now", [] { return engine::Time::unscaledTimeAsDouble(); })
        .Static("__exit",
                [](std::optional<int> code) {
                    DriverRunner().exitRequested = true;
                    DriverRunner().exitCode = code.value_or(0);
                })
        .Static("TouchBegin", [](int finger, float x, float y) { InputInjector::TouchBegin(finger, x, y); })
        .Static("TouchMove", [](int finger, float x, float y) { InputInjector::TouchMove(finger, x, y); })
        .Static("TouchStay", [](int finger) { InputInjector::TouchStay(finger); })
        .Static("TouchEnd",
                [](int finger, std::optional<float> x, std::optional<float> y) {
                    // A position counts only when both coordinates are given; with x alone the
                    // touch ends as if none had been passed.
                    if (x && y)
                        InputInjector::TouchEnd(finger, *x, *y);
                    else
                        InputInjector::TouchEnd(finger);
                })
        .Static("TouchCancel", [](int finger) { InputInjector::TouchCancel(finger); })
        .Static("MouseMove", [](float x, float y) { InputInjector::MouseMove(x, y); })
        .Static("MouseDown", [](int button) { InputInjector::MouseDown(button); })
        .Static("MouseUp", [](int button) { InputInjector::MouseUp(button); })
        .Static("Scroll", [](float dx, float dy) { InputInjector::Scroll(dx, dy); })
        .Static("KeyDown", [](int key) { InputInjector::KeyDown(engine::KeyCode(key)); })
        .Static("KeyUp", [](int key) { InputInjector::KeyUp(engine::KeyCode(key)); })
        .RawStatic("Game", &GameFn)
        .Static("LogLines", [] { return DriverRunner().lines; })
        .Static("Screenshot", [](const std::string& path) {
            if (DriverRunner().screenshot) return DriverRunner().screenshot(path);
            return engine::ScreenCapture::CaptureScreenshot(path);
        });
}

}  // namespace

bool DriverScript::Start(const std::string& path) {
    // A second Start replaces the running script, with its hook, log subscription and environment.
    Stop();
    std::optional<std::string> text = engine::files::ReadText(path);
    if (!text) {
        Report("cannot read the driver script '" + path + "'");
        return false;
    }
    Runner& r = DriverRunner();
    r.path = path;
    r.env = std::make_unique<lua::LuaEnv>();
    if (!r.env->alive()) {
        Report("cannot create a Lua environment");
        r.env.reset();
        return false;
    }
    lua_State* L = r.env->L();
    // The game's sandbox, plus require of the files beside the script.
    lua::ApplySandbox(L, {.fileSearcher = true});
    LuaManager::InstallBindings(L);
    Bind(L);
    // From here on a failure goes through Stop, which drops the half-built environment.
    if (lua::Status s = r.env->DoString(kPrelude, "driver"); !s.ok) {
        Report("the Driver table failed: " + s.message);
        Stop();
        return false;
    }
    std::filesystem::path p(path);
    // For "tests/menu.lua" require searches "tests/?.lua" and "tests/?/init.lua"; a bare
    // "menu.lua" has no parent, so "." is used.
    std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    lua_getglobal(L, "package");
    lua_pushstring(L, (dir + "/?.lua;" + dir + "/?/init.lua").c_str());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);

    // The leading "@" tells Lua that the chunk name is a file name, so messages read like
    // "menu.lua:12: ...".
    std::string chunkName = std::string("@").append(p.filename().string());
    r.callName = "the driver script " + p.filename().string();
    // Mode "t" accepts source text only and refuses precompiled chunks.
    if (luaL_loadbufferx(L, text->data(), text->size(), chunkName.c_str(), "t") != LUA_OK) {
        Report(lua_tostring(L, -1) ? lua_tostring(L, -1) : "the driver script does not compile");
        lua_pop(L, 1);
        Stop();
        return false;
    }
    // The registry reference keeps the coroutine from being collected, since nothing else in Lua
    // points to it. Once the thread is popped, the compiled chunk is back on top of L and is moved
    // over, ready for the first resume to call it.
    r.co = lua_newthread(L);
    lua_pushvalue(L, -1);
    r.coRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    lua_xmove(L, r.co, 1);

    // LogLines therefore holds what was logged since this point, without stack traces or log
    // types.
    r.logSub = engine::Debug::logMessageReceived().Add(
        [](const std::string& line, const std::string&, engine::LogType) {
            DriverRunner().lines.push_back(line);
        });
    engine::Input::EnsureHooked();
    r.hook = engine::PlayerLoop::AddHook(engine::LoopPhase::AfterUpdate, 1 << 20, &Resume);
    r.started = true;
    return true;
}

int DriverScript::Finish(int loopExitCode) {
    Runner& r = DriverRunner();
    // With no driver script the loop's own exit code passes through unchanged.
    if (!r.started) return loopExitCode;
    int code = 1;
    if (r.done) {
        code = r.exitCode;
    } else if (engine::Application::isQuitRequested()) {
        Report(r.path + ": the game quit (exit code " + std::to_string(loopExitCode) +
               ") before the script finished");
    } else {
        Report(r.path + ": the frame limit was reached before the script finished");
    }
    Stop();
    return code;
}

// Can be called at any time and repeatedly, since the ids are zeroed once removed. The coroutine
// needs no unref because closing the environment discards its registry. The screenshot handler is
// kept, so one set before Start still applies.
void DriverScript::Stop() {
    Runner& r = DriverRunner();
    if (r.hook) engine::PlayerLoop::RemoveHook(r.hook);
    if (r.logSub) engine::Debug::logMessageReceived().Remove(r.logSub);
    r.hook = 0;
    r.logSub = 0;
    r.co = nullptr;
    r.coRef = LUA_NOREF;
    r.env.reset();
    r.lines.clear();
    r.started = false;
    r.done = false;
    r.exitRequested = false;
    r.exitCode = 0;
}

bool DriverScript::running() {
    return DriverRunner().started && !DriverRunner().done;
}
bool DriverScript::finished() {
    return DriverRunner().started && DriverRunner().done;
}
int DriverScript::exitCode() {
    // Reads 0 again after Stop, and also while a script runs without having asked to exit.
    return DriverRunner().exitCode;
}
// Null before Start and after Stop; the pointer is owned by the Runner and must not be kept beyond
// the run.
lua::LuaEnv* DriverScript::env() {
    return DriverRunner().env.get();
}

void DriverScript::SetScreenshotHandler(std::function<bool(const std::string& path)> handler) {
    DriverRunner().screenshot = std::move(handler);
}

}  // namespace client
