#include "lua/Core.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/Debug.h"

namespace lua {

namespace {
std::atomic<double> g_watchdogLimit{5.0};
std::atomic<void (*)()> g_lastResort{nullptr};
std::atomic<size_t> g_memoryLimit{size_t(1) << 30};
}  // namespace

void Watchdog::SetLimit(double seconds) {
    g_watchdogLimit = seconds;
}
double Watchdog::limit() {
    return g_watchdogLimit.load();
}
void Watchdog::SetLastResort(void (*beforeExit)()) {
    g_lastResort = beforeExit;
}

void MemoryLimit::Set(size_t bytes) {
    g_memoryLimit = bytes;
}
size_t MemoryLimit::get() {
    return g_memoryLimit.load();
}

namespace detail {

// The watchdog costs the running Lua code nothing: a thread of its own looks at the
// environments a few times a second and, once a call has run out of time, installs an
// instruction hook on the environment's main state and on the coroutines being resumed. The
// hook, on the Lua side, raises the error (and on every further instruction while the call
// lasts, so a pcall in the loop cannot keep it alive), or removes itself when the call it
// was meant for has ended. Installing a hook from another thread is how the stand-alone Lua
// interpreter stops a script on Ctrl-C; the hook itself decides on the Lua side.
//
// Lua runs message handlers of a hook's error, and finalizers, with hooks off: the
// environment's xpcall skips the script's handler once the call has expired, and
// setmetatable makes every __gc function run in a coroutine of its own, which the hook
// reaches. coroutine.close is tracked like resume, for the __close metamethods it runs.
namespace {
char kTraceKey;

struct Watched {
    EnvCore* core;
    uint64_t serial;                                  // the call seen last
    std::chrono::steady_clock::time_point seenSince;  // when it was first seen
};
struct WatchRegistry {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Watched> cores;
    bool started = false;
};
WatchRegistry& Registry() {
    static auto* r = new WatchRegistry();
    return *r;
}

std::string LimitText() {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", g_watchdogLimit.load(std::memory_order_relaxed));
    return seconds;
}

// What the running call is, for the watchdog's error (on the main thread, from the stack).
std::string CallName(lua_State* L, EnvCore* core) {
    std::string call = core->callName ? *core->callName : std::string();
    if (!call.empty()) return call;
    // The function at the bottom of the stack is what C++ called.
    lua_Debug info;
    for (int level = 0; lua_getstack(L, level, &info); ++level)
        if (lua_getinfo(L, "S", &info) && info.what && std::string_view(info.what) != "C")
            call = "the function defined at " + std::string(info.short_src) + ":" +
                   std::to_string(info.linedefined);
    return call.empty() ? "a Lua call" : call;
}

void PushWatchdogMessage(lua_State* L, const std::string& where) {
    std::string msg =
        where + "the Lua watchdog aborted " + CallName(L, EnvCore::From(L)) + " after " + LimitText() + " s";
    lua_pushlstring(L, msg.data(), msg.size());
}

// Pushes the watchdog's error when the running call has run out of time; otherwise the hook
// (meant for an earlier call) goes. No C++ object may be alive when the hook raises the error.
bool PushWatchdogError(lua_State* L, lua_Debug* ar) {
    if (!CallExpired(EnvCore::From(L))) {
        lua_sethook(L, nullptr, 0, 0);
        return false;
    }
    lua_getinfo(L, "Sl", ar);
    PushWatchdogMessage(L, std::string(ar->short_src) + ":" + std::to_string(ar->currentline) + ": ");
    return true;
}

void WatchdogHook(lua_State* L, lua_Debug* ar) {
    if (PushWatchdogError(L, ar)) lua_error(L);
}

// The call could not be stopped: one line, the last-resort step, and the process ends
// (unless the call has ended in the meantime).
void LastResort(EnvCore* c, uint64_t serial, double limit) {
    std::string call;
    {
        std::lock_guard g(c->watchMutex);
        if (c->callSerial.load(std::memory_order_relaxed) != serial) return;  // it has just ended
        call = c->callName ? *c->callName : std::string("a Lua call");
    }
    char line[512];
    std::snprintf(
        line, sizeof line,
        "The Lua watchdog cannot stop %.300s (still running %g s after its limit of %g s): the client ends "
        "with exit code %d",
        call.c_str(), limit, limit, Watchdog::kLastResortExitCode);
    engine::Debug::LogError(line);
    if (auto before = g_lastResort.load()) before();
    std::fflush(nullptr);
    std::_Exit(Watchdog::kLastResortExitCode);
}

// A few times a second: a call that has been running (the same odd serial) for longer than
// the limit is marked expired and its states get the hook; at twice the limit it is given up.
void WatchLoop() {
    WatchRegistry& r = Registry();
    std::unique_lock lock(r.mutex);
    for (;;) {
        const double limit = g_watchdogLimit.load();
        const double period = limit > 0 ? std::clamp(limit / 8, 0.005, 0.1) : 0.25;
        r.wake.wait_for(lock, std::chrono::duration<double>(period));
        const auto now = std::chrono::steady_clock::now();
        for (Watched& w : r.cores) {
            EnvCore* c = w.core;
            const uint64_t serial = c->callSerial.load(std::memory_order_relaxed);
            if (serial != w.serial) {
                w.serial = serial;
                w.seenSince = now;
                continue;
            }
            if (limit <= 0 || !(serial & 1) || now - w.seenSince < std::chrono::duration<double>(limit))
                continue;
            if (c->expiredSerial.load() == serial) {
                if (now - w.seenSince >= std::chrono::duration<double>(2 * limit))
                    LastResort(c, serial, limit);
                continue;
            }
            // The registry lock keeps the state open; the resume lock keeps the coroutines alive.
            c->expiredSerial.store(serial);
            c->hooked.store(true, std::memory_order_release);
            if (c->hookL) lua_sethook(c->hookL, WatchdogHook, LUA_MASKCOUNT, 1);
            std::lock_guard g(c->watchMutex);
            for (lua_State* co : c->resumed) lua_sethook(co, WatchdogHook, LUA_MASKCOUNT, 1);
        }
    }
}

void Unregister(EnvCore* core) {
    WatchRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.cores, [core](const Watched& w) { return w.core == core; });
}

// coroutine.resume, coroutine.close and the functions coroutine.wrap makes, run by the
// originals (upvalue 1) while the watchdog knows the coroutine (argument 1, or upvalue 2).
int TrackedCall(lua_State* L, lua_State* co, bool wrapped) {
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int st;
    {
        ResumeScope scope(EnvCore::From(L), co);
        st = lua_pcall(L, n, LUA_MULTRET, 0);
    }
    if (st == LUA_OK) return lua_gettop(L);
    if (wrapped && st != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
        luaL_where(L, 1);  // as the original adds where it was called from
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}
int TrackedResume(lua_State* L) {
    return TrackedCall(L, lua_tothread(L, 1), false);
}
int TrackedWrapped(lua_State* L) {
    return TrackedCall(L, lua_tothread(L, lua_upvalueindex(2)), true);
}
int TrackedWrap(lua_State* L) {
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);  // the original wrap: raises on a bad argument
    if (!lua_getupvalue(L, 1, 1) || !lua_isthread(L, -1)) {
        lua_settop(L, 1);  // not the expected closure: hand it out as it is
        return 1;
    }
    lua_pushcclosure(L, TrackedWrapped, 2);  // the wrapped function and its coroutine
    return 1;
}

// xpcall's message handler around the script's (upvalue 1). Lua runs the handler of an error
// raised by the watchdog's hook with hooks off, so once the call has expired the script's
// handler is skipped and the message passes unchanged; before, it runs protected (an error
// in it, the watchdog's included, becomes the message).
int GuardedHandler(lua_State* L) {
    if (CallExpired(EnvCore::From(L))) return 1;
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pcall(L, n, 1, 0);
    return 1;
}
int XpcallDone(lua_State* L, int, lua_KContext) {
    return lua_gettop(L);
}
// xpcall(f, msgh, ...): the original (upvalue 1) with the handler guarded.
int GuardedXpcall(lua_State* L) {
    luaL_checktype(L, 2, LUA_TFUNCTION);
    if (!lua_iscfunction(L, 2)) {  // C handlers (debug.traceback) run as they are
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, GuardedHandler, 1);
        lua_replace(L, 2);
    }
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, n, LUA_MULTRET, 0, XpcallDone);  // yields inside f stay possible
    return lua_gettop(L);
}

// A finalizer (upvalue 1: the script's __gc function) run in a coroutine of its own: Lua
// calls finalizers with hooks off, a coroutine has them on. Skipped once the call expired.
int GuardedFinalizer(lua_State* L) {
    EnvCore* core = EnvCore::From(L);
    if (CallExpired(core)) return 0;
    lua_settop(L, 1);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 2);
    int nres = 0, st;
    {
        ResumeScope scope(core, co);
        ++core->depth;  // calls from C++ made by the finalizer are nested ones
        st = lua_resume(co, L, 1, &nres);
        --core->depth;
    }
    if (st == LUA_OK || st == LUA_YIELD) return 0;  // a finalizer that yields just ends
    lua_xmove(co, L, 1);
    return lua_error(L);  // Lua drops a finalizer's error (as a warning)
}
// setmetatable(t, mt): the original (upvalue 1), after a Lua __gc function of mt has been
// put in a guard.
int GuardedSetmetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) == LUA_TFUNCTION && lua_tocfunction(L, -1) == nullptr) {
            lua_pushcclosure(L, GuardedFinalizer, 1);
            lua_pushliteral(L, "__gc");
            lua_insert(L, -2);
            lua_rawset(L, 2);
        } else {
            lua_pop(L, 1);
        }
    }
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

void Wrap(lua_State* L, int table, const char* name, lua_CFunction guard) {
    lua_getfield(L, table, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, guard, 1);
    lua_setfield(L, table, name);
}
}  // namespace

void RaiseWatchdogError(lua_State* L) {
    {
        luaL_where(L, 1);
        std::string where = lua_tostring(L, -1);
        lua_pop(L, 1);
        PushWatchdogMessage(L, where);
    }
    lua_error(L);
    std::abort();  // not reached
}

void ReportMemoryLimit(EnvCore* core) {
    core->memRefused = false;
    engine::Debug::LogError("A Lua script went over the memory limit of " +
                            std::to_string(core->memLimit >> 20) +
                            " MiB: its allocation failed with \"not enough memory\"");
}

void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* core = static_cast<EnvCore*>(ud);
    if (!ptr) osize = 0;  // osize then tells what kind of object is made
    if (nsize == 0) {
        std::free(ptr);
        core->memUsed -= osize;
        return nullptr;
    }
    // Refused only inside calls from C++ (protected, so the script gets the error; outside one an
    // error would end the process) and not while the state closes.
    if (nsize > osize && core->memLimit && core->memUsed + (nsize - osize) > core->memLimit &&
        core->depth > 0 && core->L) {
        core->memRefused = true;
        return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (!p) return nullptr;
    core->memUsed = core->memUsed - osize + nsize;
    return p;
}

ResumeScope::ResumeScope(EnvCore* c, lua_State* thread) : core(c), co(thread) {
    if (!co) return;
    std::lock_guard g(core->watchMutex);
    core->resumed.push_back(co);
    if (CallExpired(core)) lua_sethook(co, WatchdogHook, LUA_MASKCOUNT, 1);
}

ResumeScope::~ResumeScope() {
    if (!co) return;
    std::lock_guard g(core->watchMutex);
    core->resumed.pop_back();
}

void EndWatchedCall(EnvCore* core) {
    {
        std::lock_guard g(core->watchMutex);
        core->callSerial.store(core->callSerial.load(std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
        core->callName = nullptr;
    }
    core->hooked.store(false, std::memory_order_relaxed);
    if (core->L) lua_sethook(core->L, nullptr, 0, 0);
}

std::string ChunkCallName(std::string_view chunk) {
    size_t b = chunk.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "an empty chunk";
    chunk.remove_prefix(b);
    size_t e = std::min(chunk.find('\n'), size_t(60));
    std::string line(chunk.substr(0, e));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return "'" + line + (e < chunk.size() ? "...'" : "'");
}

void InstallWatchdog(EnvCore* core) {
    lua_State* L = core->L;
    core->hookL = L;
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        const int co = lua_gettop(L);
        Wrap(L, co, "resume", TrackedResume);
        Wrap(L, co, "wrap", TrackedWrap);
        Wrap(L, co, "close", TrackedResume);
    }
    lua_pop(L, 1);
    lua_pushglobaltable(L);
    Wrap(L, lua_gettop(L), "xpcall", GuardedXpcall);
    Wrap(L, lua_gettop(L), "setmetatable", GuardedSetmetatable);
    lua_pop(L, 1);
    WatchRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.cores.push_back({core, core->callSerial.load(), std::chrono::steady_clock::now()});
    if (!r.started) {
        r.started = true;
        std::thread(WatchLoop).detach();
    }
}

EnvCore::~EnvCore() {
    Unregister(this);
}

void EnvCore::Close() {
    lua_State* s = L;
    std::shared_ptr<EnvCore> keep = std::move(selfKeep);  // released last, after every member use
    if (!s) return;
    {
        // From here the watchdog hooks only the coroutines the finalizers run in.
        std::lock_guard lock(Registry().mutex);
        hookL = nullptr;
    }
    L = nullptr;  // handles dropped while closing skip their release
    closeWhenIdle = false;
    {
        std::lock_guard lock(pendingMutex);
        pendingUnref.clear();
    }
    {
        // Closing runs the finalizers: one call for the watchdog, with its own limit.
        static const std::string closing = "closing the Lua state (its finalizers)";
        DepthGuard watched(this, &closing);
        lua_close(s);
    }
    Unregister(this);
}

void EnvCore::CloseWhenIdle() {
    if (!L) return;
    if (depth > 0) {
        closeWhenIdle = true;
        selfKeep = shared_from_this();
    } else {
        Close();
    }
}

Handle::Handle(std::shared_ptr<EnvCore> c, int r, bool cnt, std::string where)
    : core(std::move(c)), ref(r), counted(cnt) {
    if (counted) {
        std::lock_guard lock(core->pendingMutex);
        ++core->heldCount;
        core->held[ref] = std::move(where);
    }
}

Handle::~Handle() {
    bool main = engine::Debug::IsMainThread();
    std::unique_lock lock(core->pendingMutex);
    if (counted) {
        --core->heldCount;
        core->held.erase(ref);
    }
    if (!core->L || ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (main) {
        lock.unlock();
        luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
    } else {
        core->pendingUnref.push_back(ref);
    }
}

int MessageHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, nullptr, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTraceKey);
    lua_pushstring(L, msg);
    return 1;
}

bool ProtectedCall(lua_State* L, int nargs, int nresults, Status* status) {
    int fn = lua_gettop(L) - nargs;
    lua_pushcfunction(L, MessageHandler);
    lua_insert(L, fn);
    bool ok = ProtectedCallWith(L, nargs, nresults, fn, status);
    lua_remove(L, fn);
    return ok;
}

bool CallFailed(lua_State* L, int rc, Status* status) {
    if (status) {
        status->ok = false;
        size_t n = 0;
        const char* m = lua_tolstring(L, -1, &n);
        status->message = m ? std::string(m, n) : std::string("(error object is not a string)");
        if (rc == LUA_ERRMEM) {
            status->message = "not enough memory";
            EnvCore* core = EnvCore::From(L);
            if (core->memRefused) {
                core->memRefused = false;  // reported here, not again when the call ends
                status->message +=
                    " (over the Lua memory limit of " + std::to_string(core->memLimit >> 20) + " MiB)";
            }
        }
        status->stackTrace.clear();  // the status may be reused
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTraceKey) == LUA_TSTRING)
            status->stackTrace = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kTraceKey);
    }
    lua_pop(L, 1);
    return false;
}

std::string DescribeFunction(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TFUNCTION) return std::string("a ") + luaL_typename(L, idx);
    lua_Debug ar;
    lua_pushvalue(L, idx);
    if (!lua_getinfo(L, ">S", &ar)) return "a function";
    if (ar.what && std::string_view(ar.what) == "C") return "a C function";
    return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}

}  // namespace detail

Value::Value(lua_State* L, int idx, bool counted) : Value(L, idx, counted, nullptr) {}

Value::Value(lua_State* L, int idx, bool counted, std::string* callName) {
    detail::EnvCore* core = detail::EnvCore::From(L);
    const bool luaFunction = callName && lua_type(L, idx) == LUA_TFUNCTION && !lua_iscfunction(L, idx);
    const std::string described = counted || luaFunction ? detail::DescribeFunction(L, idx) : std::string();
    if (luaFunction) *callName = "the function defined at " + described;
    std::string where = counted ? "function defined at " + described : std::string();
    lua_pushvalue(L, idx);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_h = std::make_shared<detail::Handle>(core->shared_from_this(), ref, counted, std::move(where));
}

void Value::Push(lua_State* L) const {
    if (!valid() || m_h->core.get() != detail::EnvCore::From(L)) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_h->ref);
}

int Value::type() const {
    if (!valid()) return LUA_TNONE;
    lua_State* L = m_h->core->L;
    int t = lua_rawgeti(L, LUA_REGISTRYINDEX, m_h->ref);
    lua_pop(L, 1);
    return t;
}

}  // namespace lua
