/*
 * Fills a Lua state with the engine's classes first and then the client's, by running a fixed list
 * of register functions on it. Each one goes through a wrapper that catches its C++ exceptions,
 * logs them under a folder label and puts the Lua stack back to its earlier height, so the list
 * carries on from a known state. The garbage collector is held for the length of the list and
 * resumes only if it was running on entry.
 */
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
        // Functions of one folder share a label, so for a folder split in two the line doesn't say
        // which half failed; only the exception's text can.
        engine::Debug::LogError(std::string("Lua bindings of ") + module + " failed: " + e.what());
    }
    // Runs after success and after a caught exception alike, so values left behind by a
    // half-finished registration don't pile up under the next one.
    lua_settop(L, top);
}
}  // namespace

void RegisterLuaBindings(lua_State* L) {
    // The bindings make only what stays (class tables, functions): the collector has nothing
    // to find while they are made, so it waits.
    const bool collecting = lua_gc(L, LUA_GCISRUNNING) != 0;
    lua_gc(L, LUA_GCSTOP);
    // Order matters: a folder binds only after the folders whose classes it extends.
    Run("engine/core", bindings::RegisterEngineCoreVectors, L);
    Run("engine/core", bindings::RegisterEngineCore, L);
    Run("engine/render", bindings::RegisterEngineRender, L);
    Run("engine/anim", bindings::RegisterEngineAnim, L);
    Run("engine/anim", bindings::RegisterEngineAnimSkeleton, L);
    Run("engine/particles", bindings::RegisterEngineParticles, L);
    Run("engine/assets", bindings::RegisterEngineAssets, L);
    Run("engine/ui", bindings::RegisterEngineUI, L);
    Run("engine/ui", bindings::RegisterEngineUIControls, L);
    Run("engine/ui", bindings::RegisterEngineUIEvents, L);
    Run("engine/platform", bindings::RegisterEnginePlatform, L);
    Run("engine/input", bindings::RegisterEngineInput, L);
    Run("engine/physics", bindings::RegisterEnginePhysics, L);
    Run("engine/audio", bindings::RegisterEngineAudio, L);
    Run("shaper", bindings::RegisterShaper, L);
    Run("paint", bindings::RegisterPaint, L);
    Run("framework", bindings::RegisterFramework, L);
    Run("core", bindings::RegisterCore, L);
    Run("assets", bindings::RegisterAssets, L);
    Run("util", bindings::RegisterUtil, L);
    Run("script", bindings::RegisterScript, L);
    Run("audio", bindings::RegisterAudio, L);
    Run("sdk", bindings::RegisterSdk, L);
    Run("diag", bindings::RegisterDiag, L);
    Run("stage", bindings::RegisterStage, L);
    Run("ui", bindings::RegisterUI, L);
    Run("ui", bindings::RegisterUISprites, L);
    Run("ui", bindings::RegisterUIListener, L);
    Run("repair", bindings::RegisterRepair, L);
    Run("repair", bindings::RegisterRepairParts, L);
    Run("update", bindings::RegisterUpdate, L);
    Run("launch", bindings::RegisterLaunch, L);
    Run("datastruct", bindings::RegisterDatastruct, L);
    Run("net", bindings::RegisterNet, L);
    // A caller that had already stopped the collector gets it back still stopped.
    if (collecting) lua_gc(L, LUA_GCRESTART);
}

}  // namespace client
