// The Lua bridge's shared state: the per-environment core that outlives the Lua state,
// the results of protected calls, and C++ handles to Lua values.
//
// A `Value` (and a `Function`) is a reference into one environment's registry. It stays
// safe after the environment is disposed: it then reads as invalid and calling it does
// nothing, so callbacks that C++ keeps become inert when their environment goes away.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lua {

// Outcome of running Lua code: on failure, the error message and the Lua stack trace.
struct Status {
    bool ok = true;
    std::string message;
    std::string stackTrace;

    explicit operator bool() const { return ok; }
    static Status Ok() { return {}; }
    static Status Error(std::string message, std::string stackTrace = {}) {
        return {false, std::move(message), std::move(stackTrace)};
    }
};

// Bounds every call from C++ into Lua by wall time: a call running longer than the limit
// (an endless loop, say) is aborted with a Lua error naming the call and the script position,
// and the caller goes on. Nested calls count towards the outermost one. The error reaches
// message handlers, finalizers and __close metamethods too, and the library functions that
// loop in C (pattern matching, string.rep, table.move/insert/remove/concat) check for it.
// A call still running at twice the limit cannot be interrupted (C code the checks do not
// reach): the watchdog logs one line naming it, runs the last-resort step (writing the
// preferences, say) and ends the process with kLastResortExitCode.
class Watchdog {
public:
    static constexpr int kLastResortExitCode = 6;
    // Seconds a call may run; 0 or less turns the watchdog off. Default 5.
    static void SetLimit(double seconds);
    static double limit();
    // Runs on the watchdog's thread just before the last resort ends the process.
    static void SetLastResort(void (*beforeExit)());
};

// The memory a new environment may allocate, in bytes (0: no limit; default 1 GiB). An
// allocation over it, made by a call from C++ into Lua, fails: the script gets Lua's "not
// enough memory" error. (Outside calls, where Lua could not raise the error, and while the
// state closes, allocations are not refused.)
class MemoryLimit {
public:
    static void Set(size_t bytes);
    static size_t get();
};

namespace detail {

// Everything about an environment that C++ handles may still reach after it is gone.
struct EnvCore : std::enable_shared_from_this<EnvCore> {
    lua_State* L = nullptr;  // null once closed
    int depth = 0;           // protected calls from C++ currently running in this state
    bool closeWhenIdle = false;
    std::shared_ptr<EnvCore> selfKeep;  // set while a close waits for the running call

    // The outermost call from C++: its serial number, odd while it runs (the watchdog thread
    // times each one it sees), the last one that ran out of time, and what the call is
    // ("'Update'"; none: the function at the bottom of the Lua stack names it).
    std::atomic<uint64_t> callSerial{0};
    std::atomic<uint64_t> expiredSerial{0};
    std::atomic<bool> hooked{false};        // the watchdog has installed its hook
    const std::string* callName = nullptr;  // changed under watchMutex once `hooked`
    lua_State* hookL = nullptr;             // the state the watchdog hooks (cleared before it closes)
    // Coroutines being resumed (the innermost last), so that the watchdog reaches the one
    // that runs. Guarded by `watchMutex`, as the watchdog thread reads it.
    std::mutex watchMutex;
    std::vector<lua_State*> resumed;

    // Callbacks held by C++ (counted handles): registry ref -> where the function was made.
    int heldCount = 0;
    std::unordered_map<int, std::string> held;

    // References dropped on other threads, released by the next Tick on the main thread.
    std::mutex pendingMutex;
    std::vector<int> pendingUnref;

    // The allocator's account: bytes in use, the limit (0: none), and whether an allocation
    // was refused since the limit was last reported.
    size_t memUsed = 0;
    size_t memLimit = 0;
    bool memRefused = false;

    int objectCacheRef = LUA_NOREF;  // weak-valued table: packed object id -> userdata
    void* owner = nullptr;           // the LuaEnv, while it exists
    std::vector<std::function<std::optional<std::vector<uint8_t>>(std::string&)>> loaders;

    EnvCore() = default;
    ~EnvCore();
    EnvCore(const EnvCore&) = delete;
    EnvCore& operator=(const EnvCore&) = delete;

    void Close();
    // Closes now, or when the running call returns.
    void CloseWhenIdle();
    static EnvCore* From(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }
};

// One registry reference. Destroyed on any thread; released on the main thread.
struct Handle {
    std::shared_ptr<EnvCore> core;
    int ref = LUA_NOREF;
    bool counted = false;
    Handle(std::shared_ptr<EnvCore> c, int r, bool cnt, std::string where);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Ends the outermost call after the watchdog has hooked it: the call's end and its name are
// cleared under `watchMutex` (the watchdog reads the name under it), and the hook goes.
void EndWatchedCall(EnvCore* core);
// Logs a refused allocation once, unless the error already reached C++ (ProtectedCallWith).
void ReportMemoryLimit(EnvCore* core);

// A coroutine resumed from C++ or by coroutine.resume/wrap, for the watchdog to reach.
struct ResumeScope {
    EnvCore* core;
    lua_State* co;
    ResumeScope(EnvCore* c, lua_State* thread);
    ~ResumeScope();
    ResumeScope(const ResumeScope&) = delete;
    ResumeScope& operator=(const ResumeScope&) = delete;
};

// Keeps the core's running depth for the duration of a call from C++; closes a core
// whose environment was destroyed or disposed while the call ran. (A core with a close
// pending keeps itself alive through `selfKeep` until then.)
struct DepthGuard {
    EnvCore* core;
    // `call` names the call for the watchdog and outlives it.
    explicit DepthGuard(EnvCore* c, const std::string* call = nullptr) : core(c) {
        if (core->depth++ == 0) {
            core->callName = call;
            core->callSerial.store(core->callSerial.load(std::memory_order_relaxed) + 1,
                                   std::memory_order_relaxed);
        }
    }
    explicit DepthGuard(const std::shared_ptr<EnvCore>& c, const std::string* call = nullptr)
        : DepthGuard(c.get(), call) {}
    ~DepthGuard() {
        if (--core->depth != 0) return;
        if (core->hooked.load(std::memory_order_acquire)) {
            EndWatchedCall(core);  // the watchdog may be reading the call's name
        } else {
            core->callSerial.store(core->callSerial.load(std::memory_order_relaxed) + 1,
                                   std::memory_order_relaxed);
            core->callName = nullptr;
        }
        if (core->memRefused) ReportMemoryLimit(core);
        if (core->closeWhenIdle) core->Close();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// lua_pcall message handler: returns the message and keeps the traceback for TakeTrace.
int MessageHandler(lua_State* L);
// Runs lua_pcall with the message handler; on failure fills `status` and pops the error.
// The function and its `nargs` arguments are on the top of the stack.
bool ProtectedCall(lua_State* L, int nargs, int nresults, Status* status);
// Fills `status` from a failed lua_pcall (result `rc`) and pops the error; false.
bool CallFailed(lua_State* L, int rc, Status* status);
// As above with the message handler already pushed, at stack index `handler`.
inline bool ProtectedCallWith(lua_State* L, int nargs, int nresults, int handler, Status* status) {
    const int rc = lua_pcall(L, nargs, nresults, handler);
    return rc == LUA_OK || CallFailed(L, rc, status);
}
// Entering Lua from C++: the running depth and the watchdog's view of the call (DepthGuard)
// and the stack restored when it ends. `Call` runs the function and its `nargs` arguments
// on the top of the stack with the message handler: the outermost call (depth 1) finds it
// at the bottom of the main stack, where LuaEnv put it (the state then runs no other frame:
// Lua code that runs outside calls, finalizers, counts as a level of its own); a nested call
// pushes its own.
struct EnterLua {
    DepthGuard guard;
    lua_State* const L;
    const int base;
    // `core->L` must be open; the `pushed` values on its top belong to the call (a loaded chunk).
    explicit EnterLua(EnvCore* core, const std::string* call = nullptr, int pushed = 0)
        : guard(core, call), L(core->L), base(lua_gettop(core->L) - pushed) {}
    ~EnterLua() {
        if (!m_balanced) lua_settop(L, base);
    }
    bool Call(int nargs, int nresults, Status* status) {
        if (guard.core->depth == 1 && base >= 1) return ProtectedCallWith(L, nargs, nresults, 1, status);
        return ProtectedCall(L, nargs, nresults, status);
    }
    // A call without results: it leaves the stack as it found it, success or not (the fast
    // path of the calls made every frame).
    bool CallNoResults(int nargs, Status* status) {
        m_balanced = true;
        return Call(nargs, 0, status);
    }
    EnterLua(const EnterLua&) = delete;
    EnterLua& operator=(const EnterLua&) = delete;

private:
    bool m_balanced = false;
};

// True while the call running in this environment has run out of time: code that loops
// in C checks it now and then and raises the watchdog's error (RaiseWatchdogError).
inline bool CallExpired(const EnvCore* core) {
    const uint64_t serial = core->callSerial.load(std::memory_order_relaxed);
    return (serial & 1) && serial == core->expiredSerial.load(std::memory_order_relaxed);
}
// Raises the watchdog's error from a C function (the position: its Lua caller).
[[noreturn]] void RaiseWatchdogError(lua_State* L);
// The allocator of environments: counts the bytes and refuses those over the limit.
void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize);

// How the watchdog names a chunk run from C++: its text in quotes, cut to one short line.
std::string ChunkCallName(std::string_view chunk);

// Puts a new environment under the watchdog (and replaces its coroutine.resume and
// coroutine.wrap with versions that tell the watchdog which coroutine runs).
void InstallWatchdog(EnvCore* core);

// Where a Lua function on the stack was defined ("GameMain.lua:12"), for diagnostics.
std::string DescribeFunction(lua_State* L, int idx);

}  // namespace detail

// A C++ reference to a Lua value of one environment.
class Value {
public:
    Value() = default;
    // References the value at `idx` of L. `counted` marks a callback that C++ holds, which
    // makes disposing its environment fail while it is alive.
    Value(lua_State* L, int idx, bool counted = false);

    // True while the value is set and its environment is alive.
    bool valid() const { return m_h && m_h->core->L != nullptr; }
    explicit operator bool() const { return valid(); }
    // Pushes the value onto L (which must belong to the same environment); nil if invalid.
    void Push(lua_State* L) const;
    lua_State* state() const { return valid() ? m_h->core->L : nullptr; }
    const std::shared_ptr<detail::EnvCore>* core() const { return m_h ? &m_h->core : nullptr; }
    void Reset() { m_h.reset(); }
    // Lua type of the value (LUA_TNONE when invalid).
    int type() const;

protected:
    // As above; a Lua function also gets its name for the watchdog in *callName
    // ("the function defined at GameMain.lua:12").
    Value(lua_State* L, int idx, bool counted, std::string* callName);
    std::shared_ptr<detail::Handle> m_h;
};

// A Lua function held by C++. Calling one whose environment is gone does nothing.
class Function : public Value {
public:
    Function() = default;
    // `name` names the call for the watchdog ("'Update'"); empty: where the function is defined.
    Function(lua_State* L, int idx, bool counted = true, std::string name = {})
        : Value(L, idx, counted, name.empty() ? &name : nullptr), m_name(std::move(name)) {}

    // Calls the function with the arguments; the results are dropped.
    template <class... A>
    Status Invoke(const A&... args) const;
    // As Invoke, for calls made every frame: true on success; `failure` is written only on failure.
    template <class... A>
    bool TryInvoke(Status* failure, const A&... args) const;
    // Calls the function and converts its first result (none on failure or no result).
    template <class R, class... A>
    Status Call(R& result, const A&... args) const;

private:
    // The calls without the templates: `push` pushes the `nargs` arguments `args` points to.
    using PushFn = void (*)(lua_State*, const void* const*);
    Status InvokeWith(int nargs, PushFn push, const void* const* args) const;
    Status CallWith(int nargs, PushFn push, const void* const* args, void (*read)(lua_State*, void*),
                    void* result) const;
    std::string m_name;
};

}  // namespace lua
