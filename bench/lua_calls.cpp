// Bound calls from Lua on engine objects and value types, per call (items = calls). Each
// benchmark iteration runs a Lua loop of 1000 calls; BM_LuaEmptyCall is the cost of the
// loop and a plain Lua function call, for reference.
#include <benchmark/benchmark.h>

#include <string>

#include "bindings/Bindings.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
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
            for i = 1, n do )lua") + body + R"lua( end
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

void BM_LuaEmptyCall(benchmark::State& state) { RunLoop(state, "noop()"); }
void BM_SetLocalPosition(benchmark::State& state) { RunLoop(state, "t.localPosition = v"); }
void BM_GetLocalPosition(benchmark::State& state) { RunLoop(state, "local p = t.localPosition"); }
void BM_MethodSetActive(benchmark::State& state) { RunLoop(state, "go:SetActive(true)"); }
void BM_GetTransform(benchmark::State& state) { RunLoop(state, "local x = go.transform"); }
void BM_Vector3Add(benchmark::State& state) { RunLoop(state, "local w = v + v"); }
void BM_Vector3Field(benchmark::State& state) { RunLoop(state, "local x = v.x"); }

BENCHMARK(BM_LuaEmptyCall);
BENCHMARK(BM_SetLocalPosition);
BENCHMARK(BM_GetLocalPosition);
BENCHMARK(BM_MethodSetActive);
BENCHMARK(BM_GetTransform);
BENCHMARK(BM_Vector3Add);
BENCHMARK(BM_Vector3Field);

}  // namespace

BENCHMARK_MAIN();
