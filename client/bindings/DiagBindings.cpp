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
        .StaticProperty("Instance", [] { return LoggerHelper::Instance(); })
        .Static("LogToMainThread",
                [](LOG_TYPE type, std::string msg) { LoggerHelper::LogToMainThread(type, std::move(msg)); })
        .RawStatic("Startup", &StartupLoggerHelper)  // Game.LoggerHelper:Startup(), also on the instance
        .RawMethod("Startup", &StartupLoggerHelper)
        .Method("Dispose", &LoggerHelper::Dispose)
        .Method("CheckReport", &LoggerHelper::CheckReport);

    lua::Class<DebuggerLog, MonoBehaviour>(L, "Game", "DebuggerLog")
        .Describe()
        .StaticProperty(
            "isShow", [] { return DebuggerLog::isShow; }, [](bool v) { DebuggerLog::isShow = v; })
        .Constant("ERROR", DebuggerLog::ERROR)
        .Constant("WARNING", DebuggerLog::WARNING)
        .Constant("OTHER", DebuggerLog::OTHER)
        .Property("msgType", &DebuggerLog::msgType)
        .Static("EntryCount", [](int category) {
            return int(category == DebuggerLog::ERROR     ? DebuggerLog::errorNames.size()
                       : category == DebuggerLog::WARNING ? DebuggerLog::warningNames.size()
                                                          : DebuggerLog::otherNames.size());
        });

    lua::Class<MyDebug, MonoBehaviour>(L, "Game", "MyDebug")
        .Static("Add", &MyDebug::Add)
        .StaticProperty(
            "isShow", [] { return MyDebug::isShow; }, [](bool v) { MyDebug::isShow = v; });
}

}  // namespace client::bindings
