// Time, Application, Screen and Debug.
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

// Gives scripts the clock, application, screen and logging services of the engine. Most of it is
// direct binding of static getters and setters, while logging has its own path: LogFn joins its
// Lua arguments into one text, adds a stack trace when the log type calls for it, and passes both
// to WriteLine, which hands them to Debug::Write. WriteLine takes plain pointers with lengths and
// lets no exception out, so a failure in the log output is dropped and the script carries on.
void WriteLine(LogType type, const char* s, size_t n, const char* trace, size_t tn) noexcept {
    // The function is noexcept, so without the catch-all an exception from Debug::Write would end
    // the process through std::terminate.
    try {
        // The views carry explicit lengths, so text with embedded zero bytes is passed whole. They
        // only point at the caller's memory, which must stay valid during the call.
        Debug::Write(type, std::string_view(s, n), std::string_view(trace, tn));
    } catch (...) {
    }
}

// Debug.Log(value, ...): the values as text separated by spaces; errors and warnings carry
// the Lua stack trace.
template <LogType Type>
int LogFn(lua_State* L) {
    // The count is taken before anything else is pushed, because the buffer and the converted
    // strings also use the Lua stack and would change the top.
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // Log("hp", 5, true) gives "hp 5 true": a space goes before each value but the first. With no
    // arguments the message is empty.
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, ' ');
        // Converts any kind of value, honouring a __tostring metamethod, and pushes the text;
        // luaL_addvalue then pops it into the buffer. That keeps the stack balanced, as the buffer
        // requires between its operations.
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    // Leaves the finished message on the stack, where the trace is pushed on top of it.
    luaL_pushresult(&b);
    // A trace string is pushed in both branches, so the message is at -2 and the trace at -1 for
    // every log type. Plain logs get an empty one and avoid the cost of walking the stack. Level 1
    // starts the trace at the caller, leaving out this function, which is level 0.
    if constexpr (Type == LogType::Log) lua_pushliteral(L, "");
    else luaL_traceback(L, L, nullptr, 1);
    size_t len = 0, tlen = 0;
    // Both pointers belong to strings held by Lua and stay valid while those strings are on the
    // stack, so nothing may be popped before WriteLine returns.
    const char* msg = lua_tolstring(L, -2, &len);
    const char* trace = lua_tolstring(L, -1, &tlen);
    WriteLine(Type, msg, len, trace, tlen);
    return 0;
}

}  // namespace

void RegisterEngineRuntime(lua_State* L) {
    // Only fixedDeltaTime and timeScale have setters; the other clock values are read-only for
    // scripts.
    lua::Class<Time>(L, "Engine", "Time")
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("time", &Time::time)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("fixedTime", &Time::fixedTime)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("inFixedTimeStep", &Time::inFixedTimeStep);

    // Both this list and the SystemLanguage one are written out by hand, so an enumerator added in
    // C++ needs its own entry here before scripts can name it.
    lua::Enum<RuntimePlatform>(L, "Engine", "RuntimePlatform",
                               {{"OSXEditor", RuntimePlatform::OSXEditor},
                                {"OSXPlayer", RuntimePlatform::OSXPlayer},
                                {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
                                {"WindowsEditor", RuntimePlatform::WindowsEditor},
                                {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
                                {"Android", RuntimePlatform::Android},
                                {"LinuxPlayer", RuntimePlatform::LinuxPlayer},
                                {"LinuxEditor", RuntimePlatform::LinuxEditor},
                                {"WebGLPlayer", RuntimePlatform::WebGLPlayer}});
    lua::Enum<SystemLanguage>(L, "Engine", "SystemLanguage",
                              {{"Unknown", SystemLanguage::Unknown},
                               {"English", SystemLanguage::English},
                               {"Chinese", SystemLanguage::Chinese},
                               {"ChineseSimplified", SystemLanguage::ChineseSimplified},
                               {"ChineseTraditional", SystemLanguage::ChineseTraditional},
                               {"Arabic", SystemLanguage::Arabic},
                               {"Japanese", SystemLanguage::Japanese},
                               {"Korean", SystemLanguage::Korean},
                               {"French", SystemLanguage::French},
                               {"German", SystemLanguage::German},
                               {"Spanish", SystemLanguage::Spanish},
                               {"Russian", SystemLanguage::Russian},
                               {"Portuguese", SystemLanguage::Portuguese}});

    // isEditor is the constant false, whatever the platform value says. streamingAssetsPath
    // returns the engine's builtinPath, and Quit uses exit code 0 when none is given.
    lua::Class<Application>(L, "Engine", "Application")
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("runInBackground", &Application::runInBackground, &Application::SetRunInBackground)
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("isEditor", [] { return false; })
        .StaticProperty("isHeadless", &Application::isHeadless)
        .StaticProperty("persistentDataPath", &Application::persistentDataPath)
        .StaticProperty("streamingAssetsPath", &Application::builtinPath)
        .StaticProperty("version", &Application::version)
        .StaticProperty("systemLanguage", &Application::systemLanguage)
        .Static("Quit", [](std::optional<int> code) { Application::Quit(code.value_or(0)); });

    // SetResolution accepts an optional third boolean, so calls that pass one still match, but
    // only width and height are forwarded.
    lua::Class<Screen>(L, "Engine", "Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("dpi", &Screen::dpi)
        .Static("SetResolution", [](int w, int h, std::optional<bool>) { Screen::SetResolution(w, h); });

    // The four functions are instances of one template and differ only in the log type and in
    // whether a trace is added. They are bound raw because they take any number of values of any
    // type.
    lua::Class<Debug>(L, "Engine", "Debug")
        .RawStatic("Log", &LogFn<LogType::Log>)
        .RawStatic("LogWarning", &LogFn<LogType::Warning>)
        .RawStatic("LogError", &LogFn<LogType::Error>)
        .RawStatic("LogException", &LogFn<LogType::Exception>);
}

}  // namespace client::bindings
