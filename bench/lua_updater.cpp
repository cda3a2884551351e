// The Lua per-frame updater: the three calls of a frame ("Update", "LateUpdate",
// "FixedUpdate") through framework::LuaUpdater, against a raw lua_getglobal + lua_pcall
// loop over the same three globals in the same run. The target is a ratio of at most 1.5
// (BM_UpdaterFrame / BM_RawFrame).
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "framework/LuaUpdater.h"
#include "lua/LuaEnv.h"

namespace {

const char* kScript = R"lua(
    n = 0
    function Update(dt, udt) n = n + 1 end
    function LateUpdate() n = n + 1 end
    function FixedUpdate(dt) n = n + 1 end
)lua";

void BM_RawFrame(benchmark::State& state) {
    lua::LuaEnv env;
    env.DoString(kScript);
    lua_State* L = env.L();
    for (auto _ : state) {
        lua_getglobal(L, "Update");
        lua_pushnumber(L, 1.0 / 60);
        lua_pushnumber(L, 1.0 / 60);
        lua_pcall(L, 2, 0, 0);
        lua_getglobal(L, "LateUpdate");
        lua_pcall(L, 0, 0, 0);
        lua_getglobal(L, "FixedUpdate");
        lua_pushnumber(L, 0.02);
        lua_pcall(L, 1, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawFrame);

void BM_UpdaterFrame(benchmark::State& state) {
    engine::PlayerLoop::ResetWorld();
    lua::LuaEnv env;
    env.DoString(kScript);
    auto* u = engine::GameObject::Create("LuaHost")->AddComponent<framework::LuaUpdater>();
    u->OnInit(&env);
    for (auto _ : state) {
        u->CallUpdate(1.0f / 60, 1.0f / 60);
        u->CallLateUpdate();
        u->CallFixedUpdate(0.02f);
    }
    state.SetItemsProcessed(state.iterations());
    u->OnDispose();
    engine::PlayerLoop::ResetWorld();
}
BENCHMARK(BM_UpdaterFrame);

}  // namespace

BENCHMARK_MAIN();
