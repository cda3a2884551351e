// The Lua environment: chunks, loaders, built-in modules, global functions, callbacks
// held by C++, housekeeping and disposal.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Debug.h"
#include "lua/Lua.h"
#include "support/EngineFixture.h"

using lua::LuaEnv;
using lua::Status;

namespace {

class LuaEnvTest : public testsupport::EngineTest {};

// The optional matches what a loader returns, where nullopt means that it does not have the
// script.
std::optional<std::vector<uint8_t>> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST_F(LuaEnvTest, ChunksReportMessageWithChunkNameAndLineAndTraceback) {
    LuaEnv env;
    ASSERT_TRUE(env.DoString("x = 1 + 2").ok);
    EXPECT_EQ(env.GetGlobal<int>("x"), 3);

    Status syntax = env.DoString("local a = = 1", "chunk");
    EXPECT_FALSE(syntax.ok);
    EXPECT_EQ(syntax.message.rfind("chunk:1:", 0), 0u) << syntax.message;

    Status runtime = env.DoString("local function f()\n  error('boom')\nend\nf()", "chunk");
    EXPECT_FALSE(runtime.ok);
    EXPECT_EQ(runtime.message, "chunk:2: boom");
    EXPECT_NE(runtime.stackTrace.find("stack traceback:"), std::string::npos);
    EXPECT_NE(runtime.stackTrace.find("chunk:4"), std::string::npos) << runtime.stackTrace;

    // A table without a __tostring metamethod has no text, so the message names its type instead.
    Status nonString = env.DoString("error({})", "chunk");
    EXPECT_EQ(nonString.message, "(error object is a table value)");
}

TEST_F(LuaEnvTest, BinaryChunksAreRefused) {
    LuaEnv env;
    // Bytecode can contain zero bytes; a std::string carries its length, so the dump comes back
    // whole.
    std::string dumped;
    ASSERT_TRUE(env.DoString("return string.dump(function() return 1 end)", "chunk", dumped).ok);
    Status s = env.DoString(dumped, "bin");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("binary"), std::string::npos) << s.message;
    // Lua code must not get round the refusal either: load returns nil for the dump, and assert
    // turns that into an error.
    EXPECT_FALSE(env.DoString("assert(load(string.dump(function() end)))").ok);
}

TEST_F(LuaEnvTest, LoadersRewriteTheNameAndChainBeforeTheStandardSearchers) {
    LuaEnv env;
    std::vector<std::string> asked;
    // The path is passed by reference, and what the loader leaves in it becomes the chunk name:
    // "UI.Main" turns into "UI/Main.lua", which later shows up in debug info and error positions.
    env.AddLoader([&](std::string& path) -> std::optional<std::vector<uint8_t>> {
        asked.push_back(path);
        for (char& c : path)
            if (c == '.') c = '/';
        path += ".lua";
        if (path == "UI/Main.lua")
            return Bytes("return { name = 'main', line = debug.getinfo(1, 'S').source }");
        if (path == "Bad/Script.lua") return Bytes("return {\n  oops = = 1 }");
        if (path == "Fails/AtRun.lua") return Bytes("local t = nil\nreturn t.x");
        return std::nullopt;
    });
    int secondCalls = 0;
    env.AddLoader([&](std::string& path) -> std::optional<std::vector<uint8_t>> {
        ++secondCalls;
        // Matching the bare "Second" shows that each loader starts from the required name; the
        // first one had already changed its own copy to "Second.lua".
        if (path == "Second") return Bytes("return 42");
        return std::nullopt;
    });

    std::string src;
    ASSERT_TRUE(env.DoString("local m = require('UI.Main') return m.line", "chunk", src).ok);
    // Lua marks a source that is a file name with a leading '@'.
    EXPECT_EQ(src, "@UI/Main.lua");
    // Recorded before the rewrite, so it holds the name exactly as given to require.
    EXPECT_EQ(asked.front(), "UI.Main");

    int v = 0;
    ASSERT_TRUE(env.DoString("return require('Second')", "chunk", v).ok);
    EXPECT_EQ(v, 42);

    Status missing = env.DoString("require('No.Such')", "chunk");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("module 'No.Such' not found"), std::string::npos) << missing.message;
    EXPECT_NE(missing.message.find("no script 'No.Such' from the custom loaders"), std::string::npos);

    Status bad = env.DoString("require('Bad.Script')", "chunk");
    EXPECT_FALSE(bad.ok);
    // A syntax error inside a loaded script is reported at its own file and line, not at the
    // require call.
    EXPECT_NE(bad.message.find("Bad/Script.lua:2:"), std::string::npos) << bad.message;

    Status run = env.DoString("require('Fails.AtRun')", "chunk");
    EXPECT_NE(run.message.find("Fails/AtRun.lua:2: attempt to index a nil value"), std::string::npos)
        << run.message;
}

// A module opener leaves the module table on top of the stack; the returned 1 tells Lua how many
// values to take from there.
int OpenAnswer(lua_State* L) {
    lua_newtable(L);
    lua_pushinteger(L, 7);
    lua_setfield(L, -2, "value");
    return 1;
}

TEST_F(LuaEnvTest, BuiltinModulesAndPrintToTheLog) {
    LuaEnv env;
    env.AddBuildin("answer", &OpenAnswer);
    EXPECT_EQ(env.DoString("print(require('answer').value, nil, true)").ok, true);
    // print joins its arguments with tabs and converts nil and booleans to text, and the line ends
    // up in the engine log.
    EXPECT_EQ(log.Count("7\tnil\ttrue"), 1);
    // No file-system modules unless a path is set.
    EXPECT_FALSE(env.DoString("require('os_missing_module')").ok);
}

TEST_F(LuaEnvTest, GlobalFunctionsAsCallablesAndTheirErrors) {
    LuaEnv env;
    ASSERT_TRUE(
        env.DoString("function Add(a, b) return a + b end\nfunction Boom(x) error('bad ' .. x) end").ok);
    lua::Function add = env.GetFunction("Add");
    ASSERT_TRUE(add.valid());
    int r = 0;
    EXPECT_TRUE(add.Call(r, 2, 5).ok);
    EXPECT_EQ(r, 7);
    Status s = env.GetFunction("Boom").Invoke(std::string("input"));
    EXPECT_FALSE(s.ok);
    // DoString was given no name, so the default "chunk" appears; Boom stands on the second line
    // of that text.
    EXPECT_EQ(s.message, "chunk:2: bad input");
    EXPECT_FALSE(env.GetFunction("Missing").valid());
}

TEST_F(LuaEnvTest, DisposeFailsWhileCppHoldsCallbacksThenSucceeds) {
    LuaEnv env;
    ASSERT_TRUE(env.DoString("function Update() end\nfunction Other() end").ok);
    lua::Function a = env.GetFunction("Update");
    lua::Function b = env.GetFunction("Other");
    // Each valid Function handle counts as one held callback until it is reset or destroyed.
    EXPECT_EQ(env.heldCallbacks(), 2);
    Status s = env.Dispose();
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("holds 2 Lua callback(s)"), std::string::npos) << s.message;
    EXPECT_NE(s.stackTrace.find("function defined at chunk:1"), std::string::npos) << s.stackTrace;
    // A refused Dispose leaves the environment usable, so the holders can be released and the call
    // repeated.
    EXPECT_TRUE(env.alive());
    a.Reset();
    b.Reset();
    EXPECT_TRUE(env.Dispose().ok);
    EXPECT_FALSE(env.alive());
    EXPECT_FALSE(env.DoString("x = 1").ok);
}

TEST_F(LuaEnvTest, CallbacksBecomeInertWhenTheEnvironmentIsGone) {
    lua::Function kept;
    {
        // The inner scope destroys the environment while kept still refers to a function in it.
        // Unlike Dispose, destruction goes ahead and the handle becomes invalid.
        LuaEnv env;
        ASSERT_TRUE(env.DoString("calls = 0 function F() calls = calls + 1 end").ok);
        kept = env.GetFunction("F");
        EXPECT_TRUE(kept.Invoke().ok);
    }
    EXPECT_FALSE(kept.valid());
    EXPECT_FALSE(kept.Invoke().ok);  // nothing runs, nothing crashes
    // Resetting a handle after its environment has gone must do nothing, since there is no Lua
    // state left to release the reference in.
    kept.Reset();
}

TEST_F(LuaEnvTest, ReferencesDroppedOnOtherThreadsAreReleasedByTheTick) {
    LuaEnv env;
    ASSERT_TRUE(env.DoString("t = {}").ok);
    lua_State* L = env.L();
    lua_getglobal(L, "t");
    // Allocated on the heap so that another thread can run the destructor. A Lua state must not be
    // used from two threads at once, so the reference is queued there instead of being released.
    auto* v = new lua::Value(L, -1);
    lua_pop(L, 1);
    int before = int(lua_rawlen(L, LUA_REGISTRYINDEX));
    // Joining first means the queue is read only after the other thread has finished with it.
    std::thread([v] { delete v; }).join();
    EXPECT_EQ(env.core()->pendingUnref.size(), 1u);
    env.Tick();
    EXPECT_TRUE(env.core()->pendingUnref.empty());
    // The released slot is reused by the next reference.
    lua_getglobal(L, "t");
    lua::Value again(L, -1);
    lua_pop(L, 1);
    // The length was taken while the first reference was held. If its slot had not been freed, the
    // new reference would have needed another one and the registry would have grown.
    EXPECT_LE(int(lua_rawlen(L, LUA_REGISTRYINDEX)), before);
}

TEST_F(LuaEnvTest, FullCollectionFreesGarbage) {
    LuaEnv env;
    // The table is local to the chunk, so once the chunk returns, it and the small tables inside
    // it can no longer be reached.
    ASSERT_TRUE(env.DoString("local t = {} for i = 1, 100000 do t[i] = {i} end").ok);
    size_t before = env.memoryBytes();
    env.FullGc();
    EXPECT_LT(env.memoryBytes(), before / 2);
}

}  // namespace
