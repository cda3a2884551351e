// The limits of an environment: calls the watchdog ends however the script tries to outlast
// it, the bounded library functions (which must answer as Lua's own), and the memory limit.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "lua/Lua.h"
#include "lua/Sandbox.h"
#include "support/EngineFixture.h"

using lua::LuaEnv;
using lua::Status;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds one call into Lua may run. SetUp hands it to the watchdog, and the test of the tricks
// allows each case kLimit + kMargin = 2.25 seconds of real time.
constexpr double kLimit = 0.25;
// Time on top of the limit for the watchdog's period and a slow, sanitized machine.
constexpr double kMargin = 2.0;

// The watchdog and memory limits are set through static calls, not on one environment, so a value
// set by one test would still hold in the next. SetUp shortens the time limit and TearDown puts
// both limits back.
class LuaLimitsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        lua::Watchdog::SetLimit(kLimit);
    }
    // Puts back fixed values, 5 seconds and 1 GiB (1 << 30 bytes), whatever the test has set. The
    // memory limit is reset here although SetUp leaves it alone, because a test may change it in
    // its body.
    void TearDown() override {
        lua::Watchdog::SetLimit(5);
        lua::MemoryLimit::Set(size_t(1) << 30);
        EngineTest::TearDown();
    }
    // Gives a new environment with the sandbox applied, owned by the caller. Tests that need a
    // second environment or a new limit call it again rather than reuse one.
    static std::unique_ptr<LuaEnv> GameEnv() {
        auto env = std::make_unique<LuaEnv>();
        lua::ApplySandbox(env->L());
        return env;
    }
};

// Seconds passed since start. The clock is steady, so a change of the system time during a test
// cannot stretch or shrink the result.
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each case runs one chunk in its own environment, then the follow-up it asks for, and checks the
// total time. Unless the environment was closed, a last small call shows that it still works after
// the abort.
TEST_F(LuaLimitsTest, EveryTrickEndsWithinTheLimitAndTheEnvironmentGoesOn) {
    // What to do after the chunk has returned. Some chunks only leave a finalizer behind and
    // succeed themselves; the endless loop starts later, in a full collection or when the state
    // closes.
    enum class Then { Nothing, FullGc, Close };
    struct Case {
        const char* what;
        const char* chunk;
        Then then;
        const char* error;  // part of the chunk's error ("" : it succeeds)
    } cases[] = {
        {"an endless message handler", "xpcall(function() error('x') end, function() while true do end end)",
         Then::Nothing, "the Lua watchdog aborted"},
        {"an endless handler of the watchdog's own error",
         "xpcall(function() while true do end end, function(m) while true do end end)", Then::Nothing,
         "the Lua watchdog aborted"},
        {"nested endless handlers",
         "xpcall(function() error('x') end, function() return xpcall(function() error('y') end, "
         "function() while true do end end) end)",
         Then::Nothing, "the Lua watchdog aborted"},
        {"a finalizer run by collectgarbage",
         "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()", Then::Nothing,
         "the Lua watchdog aborted"},
        {"a finalizer run by the full collection",
         "setmetatable({}, {__gc = function() while true do end end})", Then::FullGc, ""},
        {"a finalizer of a global, run when the state closes",
         "keep = setmetatable({}, {__gc = function() while true do end end})", Then::Close, ""},
        {"a looping __close run by coroutine.close",
         "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function() "
         "while true do end end}) coroutine.yield() end) coroutine.resume(co) coroutine.close(co)",
         Then::Nothing, "the Lua watchdog aborted"},
        {"table.move over most integers", "table.move({}, 1, math.maxinteger - 1, 2, {})", Then::Nothing,
         "too many elements to move"},
        {"table.insert below a huge length",
         "table.insert(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), 1, 0)",
         Then::Nothing, "the Lua watchdog aborted"},
        {"table.remove below a huge length",
         "table.remove(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), 1)",
         Then::Nothing, "the Lua watchdog aborted"},
        {"a pattern that backtracks without end", "(\"a\"):rep(2e5):find(\".-.-.-.-.-.-.-b\")", Then::Nothing,
         "the Lua watchdog aborted"},
        {"the same in gsub and gmatch",
         "local s = ('a'):rep(2e5) for _ in s:gmatch('.-.-.-.-.-b') do end s:gsub('.-.-.-.-.-b', '')",
         Then::Nothing, "the Lua watchdog aborted"},
        {"empty copies without end", "assert(string.rep('', 2^40, '') == '')", Then::Nothing, ""},
        {"a result larger than the bound", "string.rep('x', 2^40)", Then::Nothing,
         "resulting string too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new environment for each case, so that a finalizer or a global such as keep cannot run
        // its loop during a later case.
        auto env = GameEnv();
        // Started after the environment is built, so that only the chunk and its follow-up count
        // against the limit.
        const auto start = Clock::now();
        Status s = env->DoString(c.chunk, "chunk");
        // An empty string has the terminating zero as its first character, so this picks the cases
        // that must fail. The others must succeed, even when their loop comes later in the
        // follow-up.
        if (*c.error) {
            EXPECT_FALSE(s.ok);
            EXPECT_NE(s.message.find(c.error), std::string::npos) << s.message;
        } else {
            EXPECT_TRUE(s.ok) << s.message;
        }
        // The table made by the chunk is unreachable by now, so this collection runs its endless
        // __gc. The status was taken earlier, which leaves the elapsed time as the proof that the
        // loop was ended.
        if (c.then == Then::FullGc) env->FullGc();
        // The global keep is still reachable, so no ordinary collection would run its finalizer;
        // destroying the environment does. env is null from here on.
        if (c.then == Then::Close) env.reset();
        EXPECT_LT(Since(start), kLimit + kMargin);
        // A closed environment cannot be asked anything more.
        if (!env) continue;
        int answer = 0;
        // An abort must end just the call that ran too long. If the watchdog's stop stayed in
        // force, this short call would fail too.
        EXPECT_TRUE(env->DoString("return 40 + 2", "chunk", answer).ok);
        EXPECT_EQ(answer, 42);
    }
}

// The bounded string and table functions answer as Lua's own: each expression gives the
// same results (or error) in a plain Lua state.
TEST_F(LuaLimitsTest, TheBoundedLibraryAnswersAsLuasOwn) {
    // Each entry is pasted as the argument list of ser(...) in the chunk below, so it must be an
    // expression. It may give several values or raise an error; steps that need statements are
    // wrapped in a function called on the spot.
    const char* cases[] = {
        "('hello world'):find('o w')",
        "('hello'):find('l+')",
        "('hello'):find('(h)(e)')",
        "('hello'):find('()ll()')",
        "('a.b'):find('.', 1, true)",
        "('a+b'):find('+', 1, true)",
        "('abc'):find('b', -1)",
        "('abc'):find('', 10)",
        "('abc'):find('', 4)",
        "('x=1, y=22'):find('(%w+)=(%d+)', 4)",
        "('aaa'):find('^a', 2)",
        "('  trim  '):match('^%s*(.-)%s*$')",
        "('key = value'):match('(%w+)%s*=%s*(%w+)')",
        "('THE (quick) fox'):match('%((%a+)%)')",
        "('f(a(b)c)d'):match('%b()')",
        "('THE quick'):match('%f[%a]%a+', 4)",
        "('hello hello'):match('(h%a+) %1')",
        "('[x]]'):match('[]x[]+')",
        "('a-b'):match('[a%-]+')",
        "('2024-01-04'):match('^(%d%d%d%d)-(%d%d)-(%d%d)$')",
        "('x y'):match('[^%s]+$')",
        "('aaa'):match('a-b')",
        "('aaab'):match('a-b')",
        "('abc'):match('a?b?c?d?')",
        "('\\200\\201x'):match('[\\128-\\255]+')",
        "('abc'):match('.$')",
        "('a$b'):match('a$b')",
        "('A1_b'):match('[%u%d_]+')",
        "('tab\\there'):match('%c')",
        "('x'):match('(')",
        "('x'):match('%')",
        "('x'):match('[a')",
        "('x'):match('(()')",
        "('x'):match('%1')",
        "('x'):match('%f')",
        "('x'):match('%b')",
        "('x'):match(')')",
        "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ';') end)()",
        "(function() local n = 0 for _ in ('abc'):gmatch('x*') do n = n + 1 end return n end)()",
        "(function() local t = {} for w in ('aXbXc'):gmatch('%u', 3) do t[#t + 1] = w end return #t end)()",
        "(function() local t = {} for p in ('ab'):gmatch('()') do t[#t + 1] = p end return table.concat(t, "
        "',') end)()",
        "('hello world'):gsub('o', '0')",
        "('hello'):gsub('', '-')",
        "('hello world'):gsub('(%w+)', '<%1>')",
        "('abc'):gsub('%w', '%0%0')",
        "('abc'):gsub('%w', '%%')",
        "('hello'):gsub('l', {l = 'L'})",
        "('hello'):gsub('(l)', function(c) return c:upper() end)",
        "('hello'):gsub('l', function() return false end)",
        "('abc'):gsub('%w', 'x', 2)",
        "('abc'):gsub('^a', 'x')",
        "('abc'):gsub('()', '%1')",
        "('abc'):gsub('b', 5)",
        "('abc'):gsub('b', '%2')",
        "('abc'):gsub('b', '%x')",
        "('abc'):gsub('b', function() return {} end)",
        "('abc'):gsub('b')",
        "('ab'):rep(3, ',')",
        "('ab'):rep(0)",
        "('ab'):rep(-1)",
        "(''):rep(5, 'x')",
        "('x'):rep(1, ',')",
        "('abc'):rep(4)",
        "(function() local t = {1, 2, 3} table.insert(t, 2, 9) table.insert(t, 7) return table.concat(t, "
        "',') end)()",
        "(function() local t = {1, 2, 3} local r = table.remove(t, 1) return r, table.concat(t, ',') end)()",
        "table.remove({})",
        "table.remove({1, 2, 3}, 4)",
        "table.remove({1}, 5)",
        "table.insert({1}, 5, 2)",
        "table.insert({}, 1, 2, 3)",
        "table.insert(nil, 1)",
        "table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')",
        "table.concat(table.move({1, 2, 3}, 2, 3, 1), ',')",
        "table.concat(table.move({1, 2, 3}, 1, 3, 3, {}), ',', 3)",
        "table.move({}, 1, 2, math.maxinteger)",
        "table.concat({1, 2, 'x'}, '-', 2)",
        "table.concat({1, {}, 3})",
        "table.concat({}, ',')",
        "table.concat({1, 2, 3}, ',', 3, 2)",
        "table.concat(setmetatable({}, {__index = function(_, i) return i * 2 end, "
        "__len = function() return 3 end}), '+')",
    };
    // Turns all results of an expression into one string that C++ can compare. select('#', ...)
    // also counts nils, and %q puts quotes around strings, so the number 5 and the string "5" stay
    // different. For example, ('hello'):find('(h)(e)') becomes 1, 2, "h", "e".
    const std::string serialize = R"lua(
        local function ser(...)
          local out = {}
          for i = 1, select('#', ...) do
            local v = select(i, ...)
            out[#out + 1] = type(v) == 'string' and string.format('%q', v) or tostring(v)
          end
          return table.concat(out, ', ')
        end
        local ok, r = pcall(function() return ser()lua";
    // Closes the function given to pcall. A raised error becomes ordinary text starting with
    // "error: ", so the wording of the error messages is compared as well.
    const std::string tail = R"lua() end)
        return ok and r or ('error: ' .. tostring(r)))lua";

    auto env = GameEnv();
    // The reference: a state with the standard libraries and no sandbox. It serves all cases,
    // which works because the chunks keep their variables local.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    for (const char* c : cases) {
        const std::string chunk = serialize + c + tail;
        std::string ours;
        Status s = env->DoString(chunk, "chunk", ours);
        // Must hold even for expressions that raise an error, since the chunk catches it. A
        // failure here means that the chunk itself did not compile or run.
        ASSERT_TRUE(s.ok) << c << ": " << s.message;
        // The @ makes Lua use the rest of the name as it stands in error positions, so messages
        // here begin with "chunk:" and the line, to match those of the other state.
        ASSERT_EQ(luaL_loadbufferx(plain, chunk.data(), chunk.size(), "@chunk", "t"), LUA_OK) << c;
        ASSERT_EQ(lua_pcall(plain, 0, 1, 0), LUA_OK) << c;
        // Compared before the pop: the pointer from lua_tostring is only sure to be valid while
        // its value is on the stack.
        EXPECT_EQ(ours, lua_tostring(plain, -1)) << c;
        lua_pop(plain, 1);
    }
    lua_close(plain);
}

TEST_F(LuaLimitsTest, AScriptOverTheMemoryLimitGetsNotEnoughMemoryAndTheNextCallWorks) {
    lua::Watchdog::SetLimit(30);  // filling the memory takes a while under the sanitizers
    // 32 << 20 bytes is the 32 MiB that the messages below name. In this test each limit is set
    // before the environment it is tried on is made.
    lua::MemoryLimit::Set(size_t(32) << 20);
    auto env = GameEnv();
    // Uncaught: the error reaches C++ with the limit named, and is the one line.
    Status s = env->DoString("local t = {} for i = 1, 1e8 do t[i] = ('x'):rep(4000) .. i end", "chunk");
    // Each string takes over 4000 bytes, so about 8400 of them fill 32 MiB, long before the loop
    // reaches 1e8.
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "not enough memory (over the Lua memory limit of 32 MiB)");
    // An error that reaches C++ is reported by its status alone. The size check further down
    // relies on this, as it expects the caught failure to be the first log entry.
    EXPECT_TRUE(log.errors().empty());
    // Caught by the script: Lua's own message, and one log line when the call ends.
    ASSERT_TRUE(env->DoString("ok, err = pcall(string.rep, 'x', 64 << 20)", "chunk").ok);
    // ok and err are globals on purpose, so that they outlive the chunk and can be read here. The
    // 64 MiB string is twice the limit.
    EXPECT_EQ(env->GetGlobal<bool>("ok"), false);
    EXPECT_EQ(env->GetGlobal<std::string>("err"), "not enough memory");
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              "A Lua script went over the memory limit of 32 MiB: its allocation failed with \"not enough "
              "memory\"");
    // The garbage is gone and the next call works.
    env->FullGc();
    // The table of the first chunk was a local and is unreachable, so a full collection brings the
    // use from near 32 MiB to under 1 MiB.
    EXPECT_LT(env->memoryBytes(), size_t(1) << 20);
    int answer = 0;
    EXPECT_TRUE(env->DoString("local t = {} for i = 1, 1000 do t[i] = i end return #t", "chunk", answer).ok);
    EXPECT_EQ(answer, 1000);
    // A limit below what a state needs: it is made all the same, and its calls fail cleanly.
    lua::MemoryLimit::Set(1);
    auto tiny = GameEnv();
    Status t = tiny->DoString("local t = {} for i = 1, 100 do t[i] = {} end", "chunk");
    // rfind from position 0 finds the text only at the very start, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(t.message.rfind("not enough memory", 0), 0u) << t.message;
    // 0: no limit.
    lua::MemoryLimit::Set(0);
    auto free = GameEnv();
    // The same 64 MiB that failed under the 32 MiB limit.
    EXPECT_TRUE(free->DoString("local s = ('x'):rep(64 << 20)", "chunk").ok);
}

}  // namespace
