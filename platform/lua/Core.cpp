#include "lua/Core.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/core/Debug.h"

namespace lua {

namespace {
std::atomic<double> g_watchdogLimit{5.0};
}

void Watchdog::SetLimit(double seconds) { g_watchdogLimit = seconds; }
double Watchdog::limit() { return g_watchdogLimit.load(); }

namespace detail {

namespace {
char kTraceKey;

void WatchdogHook(lua_State* L, lua_Debug* ar);
constexpr int kWatchdogCount = 10000;

// Pushes the watchdog's error when the running call has used up its time. (Kept apart from
// the hook so that no C++ object is alive when the hook raises the error.)
bool PushWatchdogError(lua_State* L, lua_Debug* ar) {
    const double limit = g_watchdogLimit.load(std::memory_order_relaxed);
    EnvCore* core = EnvCore::From(L);
    if (limit <= 0 || core->depth == 0) return false;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - core->callStart).count() < limit) return false;
    std::string call = core->callName;
    if (call.empty()) {
        // The function at the bottom of the stack is what C++ called.
        lua_Debug info;
        for (int level = 0; lua_getstack(L, level, &info); ++level)
            if (lua_getinfo(L, "S", &info) && info.what && std::string_view(info.what) != "C")
                call = "the function defined at " + std::string(info.short_src) + ":" + std::to_string(info.linedefined);
        if (call.empty()) call = "a Lua call";
    }
    // From now on every instruction raises the error again, so a script that catches it
    // (pcall in the loop) cannot keep the call running.
    if (!core->watchdogFired || lua_gethookcount(L) != 1) lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, 1);
    core->watchdogFired = true;
    lua_getinfo(L, "Sl", ar);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limit);
    std::string msg = std::string(ar->short_src) + ":" + std::to_string(ar->currentline) +
                      ": the Lua watchdog aborted " + call + " after " + seconds + " s";
    lua_pushlstring(L, msg.data(), msg.size());
    return true;
}

// Every kWatchdogCount instructions: abort the running call once it has used up its time.
void WatchdogHook(lua_State* L, lua_Debug* ar) {
    if (PushWatchdogError(L, ar)) lua_error(L);
}
}  // namespace

std::string ChunkCallName(std::string_view chunk) {
    size_t b = chunk.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "an empty chunk";
    chunk.remove_prefix(b);
    size_t e = std::min(chunk.find('\n'), size_t(60));
    std::string line(chunk.substr(0, e));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    return "'" + line + (e < chunk.size() ? "...'" : "'");
}

void InstallWatchdog(lua_State* L) { lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, kWatchdogCount); }

void ResetWatchdog(EnvCore* core) {
    core->watchdogFired = false;
    if (core->L) lua_sethook(core->L, WatchdogHook, LUA_MASKCOUNT, kWatchdogCount);
}

void EnvCore::Close() {
    lua_State* s = L;
    std::shared_ptr<EnvCore> keep = std::move(selfKeep);  // released last, after every member use
    if (!s) return;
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
