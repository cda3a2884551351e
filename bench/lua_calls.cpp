// Bound calls from Lua on engine objects and value types, per call (items = calls). Each
// benchmark iteration runs a Lua loop of 1000 calls; BM_LuaEmptyCall is the cost of the
// loop and a plain Lua function call, for reference.
//
// The per-frame dispatch from C++ into Lua: BM_DispatchUpdate calls the global "Update"
// (dt, unscaled dt) as the per-frame updater does (a held lua::Function, under the watchdog
// and the depth guard); BM_RawDispatchUpdate is the floor, lua_getglobal + lua_pcall of the
// same function, in the same run. The program prints their ratio; the target is 1.2 at most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "RatioMain.h"
#include "bindings/Bindings.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "framework/LuaUpdater.h"
#include "lua/LuaEnv.h"

namespace {

constexpr int kCalls = 1000;

void RunLoop(benchmark::State& state, const char* body) {
    engine::PlayerLoop::ResetWorld();
    lua::LuaEnv env;
    client::RegisterLuaBindings(env.L());
    std::string code = std::string(R"lua(
        go = Engine.GameObject("Bench")
        t = go.transform
        v = Engine.Vector3(1, 2, 3)
        function noop() end
        function Bench(n)
            for i = 1, n do )lua") +
                       body + R"lua( end
        end
    )lua";
    lua::Status s = env.DoString(code, "bench");
    if (!s.ok) {
        state.SkipWithError(s.message.c_str());
        return;
    }
    lua::Function bench = env.GetFunction("Bench");
    for (auto _ : state) bench.Invoke(kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls);
    bench.Reset();
    env.FullGc();
    engine::PlayerLoop::ResetWorld();
}

void BM_LuaEmptyCall(benchmark::State& state) {
    RunLoop(state, "noop()");
}
void BM_SetLocalPosition(benchmark::State& state) {
    RunLoop(state, "t.localPosition = v");
}
void BM_GetLocalPosition(benchmark::State& state) {
    RunLoop(state, "local p = t.localPosition");
}
void BM_MethodSetActive(benchmark::State& state) {
    RunLoop(state, "go:SetActive(true)");
}
void BM_GetTransform(benchmark::State& state) {
    RunLoop(state, "local x = go.transform");
}
void BM_Vector3Add(benchmark::State& state) {
    RunLoop(state, "local w = v + v");
}
void BM_Vector3Field(benchmark::State& state) {
    RunLoop(state, "local x = v.x");
}

BENCHMARK(BM_LuaEmptyCall);
BENCHMARK(BM_SetLocalPosition);
BENCHMARK(BM_GetLocalPosition);
BENCHMARK(BM_MethodSetActive);
BENCHMARK(BM_GetTransform);
BENCHMARK(BM_Vector3Add);
BENCHMARK(BM_Vector3Field);

const char* kUpdate = "n = 0 function Update(dt, udt) n = n + 1 end";

void BM_RawDispatchUpdate(benchmark::State& state) {
    lua::LuaEnv env;
    env.DoString(kUpdate);
    lua_State* L = env.L();
    for (auto _ : state) {
        lua_getglobal(L, "Update");
        lua_pushnumber(L, 1.0 / 60);
        lua_pushnumber(L, 1.0 / 60);
        lua_pcall(L, 2, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawDispatchUpdate);

void BM_DispatchUpdate(benchmark::State& state) {
    engine::PlayerLoop::ResetWorld();
    lua::LuaEnv env;
    env.DoString(kUpdate);
    auto* u = engine::GameObject::Create("LuaHost")->AddComponent<framework::LuaUpdater>();
    u->OnInit(&env);
    for (auto _ : state) u->CallUpdate(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations());
    u->OnDispose();
    engine::PlayerLoop::ResetWorld();
}
BENCHMARK(BM_DispatchUpdate);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunPrintingRatio(
        argc, argv, "BM_DispatchUpdate", "BM_RawDispatchUpdate",
        "Per-frame dispatch: %.1f ns against a raw floor of %.1f ns: ratio %.2f (target 1.20 at most)\n");
}
