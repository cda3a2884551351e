// Diagnostics for the scripts: LoggerHelper (with LOG_TYPE), DebuggerLog, MyDebug.
#include "bindings/Bindings.h"
#include "diag/DebuggerLog.h"
#include "diag/LoggerHelper.h"
#include "diag/MyDebug.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {
// Startup(): makes sure the helper runs (called on the class or on the instance).
int StartupLoggerHelper(lua_State* L) {
    int r = lua::Protect(L, "LoggerHelper.Startup", [] {
        LoggerHelper::Instance()->Startup();
        return 0;
    });
    return r < 0 ? lua_error(L) : r;
}
}  // namespace

void RegisterDiag(lua_State* L) {
    lua::Enum(L, "Game", "LOG_TYPE", kLOG_TYPENames);

    lua::Class<LoggerHelper, MonoBehaviour>(L, "Game", "LoggerHelper")
        .Describe()
        .RawStatic("Startup", &StartupLoggerHelper)  // Game.LoggerHelper:Startup(), also on the instance
        .RawMethod("Startup", &StartupLoggerHelper);
    lua::Class<DebuggerLog, MonoBehaviour>(L, "Game", "DebuggerLog").Describe();
    lua::Class<MyDebug, MonoBehaviour>(L, "Game", "MyDebug").Describe();
}

}  // namespace client::bindings
