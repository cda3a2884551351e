#include "lua/Core.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "engine/core/Debug.h"

namespace lua {

namespace {
std::atomic<double> g_watchdogLimit{5.0};
}

void Watchdog::SetLimit(double seconds) { g_watchdogLimit = seconds; }
double Watchdog::limit() { return g_watchdogLimit.load(); }

namespace detail {

// The watchdog costs the running Lua code nothing: a thread of its own looks at the
// environments a few times a second and, once a call has run out of time, installs an
// instruction hook on the environment's main state and on the coroutines being resumed. The
// hook, on the Lua side, raises the error (and on every further instruction while the call
// lasts, so a pcall in the loop cannot keep it alive), or removes itself when the call it
// was meant for has ended. Installing a hook from another thread is how the stand-alone Lua
// interpreter stops a script on Ctrl-C; the hook itself decides on the Lua side.
namespace {
char kTraceKey;

struct Watched {
    EnvCore* core;
    uint64_t serial;                                 // the call seen last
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

// Pushes the watchdog's error when the running call has run out of time; otherwise the hook
// (meant for an earlier call) goes. No C++ object may be alive when the hook raises the error.
bool PushWatchdogError(lua_State* L, lua_Debug* ar) {
    EnvCore* core = EnvCore::From(L);
    const uint64_t serial = core->callSerial.load(std::memory_order_relaxed);
    if (!(serial & 1) || serial != core->expiredSerial.load(std::memory_order_relaxed)) {
        lua_sethook(L, nullptr, 0, 0);
        return false;
    }
    std::string call = core->callName ? *core->callName : std::string();
    if (call.empty()) {
        // The function at the bottom of the stack is what C++ called.
        lua_Debug info;
        for (int level = 0; lua_getstack(L, level, &info); ++level)
            if (lua_getinfo(L, "S", &info) && info.what && std::string_view(info.what) != "C")
                call = "the function defined at " + std::string(info.short_src) + ":" + std::to_string(info.linedefined);
        if (call.empty()) call = "a Lua call";
    }
    lua_getinfo(L, "Sl", ar);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", g_watchdogLimit.load(std::memory_order_relaxed));
    std::string msg = std::string(ar->short_src) + ":" + std::to_string(ar->currentline) +
                      ": the Lua watchdog aborted " + call + " after " + seconds + " s";
    lua_pushlstring(L, msg.data(), msg.size());
    return true;
}

void WatchdogHook(lua_State* L, lua_Debug* ar) {
    if (PushWatchdogError(L, ar)) lua_error(L);
}

// A few times a second: a call that has been running (the same odd serial) for longer than
// the limit is marked expired and its states get the hook.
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
            if (limit <= 0 || !(serial & 1) || !c->L || c->expiredSerial.load() == serial ||
                now - w.seenSince < std::chrono::duration<double>(limit))
                continue;
            // The registry lock keeps the state open; the resume lock keeps the coroutines alive.
            c->expiredSerial.store(serial);
            c->hooked.store(true);
            lua_sethook(c->L, WatchdogHook, LUA_MASKCOUNT, 1);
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

// coroutine.resume and the functions coroutine.wrap makes, run by the originals (upvalue 1)
// while the watchdog knows the coroutine (argument 1, or upvalue 2).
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
int TrackedResume(lua_State* L) { return TrackedCall(L, lua_tothread(L, 1), false); }
int TrackedWrapped(lua_State* L) { return TrackedCall(L, lua_tothread(L, lua_upvalueindex(2)), true); }
int TrackedWrap(lua_State* L) {
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);                     // the original wrap: raises on a bad argument
    if (!lua_getupvalue(L, 1, 1) || !lua_isthread(L, -1)) {
        lua_settop(L, 1);                  // not the expected closure: hand it out as it is
        return 1;
    }
    lua_pushcclosure(L, TrackedWrapped, 2);  // the wrapped function and its coroutine
    return 1;
}
}  // namespace

ResumeScope::ResumeScope(EnvCore* c, lua_State* thread) : core(c), co(thread) {
    if (!co) return;
    std::lock_guard g(core->watchMutex);
    core->resumed.push_back(co);
}

ResumeScope::~ResumeScope() {
    if (!co) return;
    std::lock_guard g(core->watchMutex);
    core->resumed.pop_back();
}

void EndWatchedCall(EnvCore* core) {
    core->hooked.store(false, std::memory_order_relaxed);
    if (core->L) lua_sethook(core->L, nullptr, 0, 0);
}

std::string ChunkCallName(std::string_view chunk) {
    size_t b = chunk.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "an empty chunk";
    chunk.remove_prefix(b);
    size_t e = std::min(chunk.find('\n'), size_t(60));
    std::string line(chunk.substr(0, e));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    return "'" + line + (e < chunk.size() ? "...'" : "'");
}

void InstallWatchdog(EnvCore* core) {
    lua_State* L = core->L;
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resume");
        lua_pushcclosure(L, TrackedResume, 1);
        lua_setfield(L, -2, "resume");
        lua_getfield(L, -1, "wrap");
        lua_pushcclosure(L, TrackedWrap, 1);
        lua_setfield(L, -2, "wrap");
    }
    lua_pop(L, 1);
    WatchRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.cores.push_back({core, core->callSerial.load(), std::chrono::steady_clock::now()});
    if (!r.started) {
        r.started = true;
        std::thread(WatchLoop).detach();
    }
}

EnvCore::~EnvCore() { Unregister(this); }

void EnvCore::Close() {
    lua_State* s = L;
    std::shared_ptr<EnvCore> keep = std::move(selfKeep);  // released last, after every member use
    if (!s) return;
    Unregister(this);  // the watchdog thread no longer reaches the state
    L = nullptr;  // handles dropped while closing skip their release
    closeWhenIdle = false;
    {
        std::lock_guard lock(pendingMutex);
        pendingUnref.clear();
    }
    lua_close(s);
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
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) msg = lua_tostring(L, -1);
        else msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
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

bool ProtectedCallWith(lua_State* L, int nargs, int nresults, int handler, Status* status) {
    int rc = lua_pcall(L, nargs, nresults, handler);
    if (rc == LUA_OK) return true;
    if (status) {
        status->ok = false;
        size_t n = 0;
        const char* m = lua_tolstring(L, -1, &n);
        status->message = m ? std::string(m, n) : std::string("(error object is not a string)");
        if (rc == LUA_ERRMEM) status->message = "not enough memory";
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTraceKey) == LUA_TSTRING) status->stackTrace = lua_tostring(L, -1);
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

Value::Value(lua_State* L, int idx, bool counted) {
    detail::EnvCore* core = detail::EnvCore::From(L);
    std::string where = counted ? "function defined at " + detail::DescribeFunction(L, idx) : std::string();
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
