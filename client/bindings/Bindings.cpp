#include "bindings/Bindings.h"

#include <exception>
#include <string>

#include "engine/core/Debug.h"

namespace client {

namespace {
void Run(const char* module, void (*fn)(lua_State*), lua_State* L) {
    int top = lua_gettop(L);
    try {
        fn(L);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Lua bindings of ") + module + " failed: " + e.what());
    }
    lua_settop(L, top);
}
}  // namespace

void RegisterLuaBindings(lua_State* L) {
    // Order matters: a module binds only after the modules whose classes it extends.
    Run("engine math", bindings::RegisterEngineMath, L);
    Run("engine core", bindings::RegisterEngineCore, L);
    Run("engine ui", bindings::RegisterEngineUI, L);
    Run("engine runtime", bindings::RegisterEngineRuntime, L);
    Run("engine platform", bindings::RegisterEnginePlatform, L);
    Run("launch", bindings::RegisterLaunch, L);
    Run("assets", bindings::RegisterAssets, L);
    Run("framework", bindings::RegisterFramework, L);
    Run("util", bindings::RegisterUtil, L);
    Run("script", bindings::RegisterScript, L);
    Run("engine input", bindings::RegisterEngineInput, L);
    Run("stage", bindings::RegisterStage, L);
    Run("boot", bindings::RegisterBoot, L);
    Run("net", bindings::RegisterNet, L);
    Run("anim", bindings::RegisterAnim, L);
}

}  // namespace client
