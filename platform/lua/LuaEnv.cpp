/*
 * Builds one Lua state and runs chunks in it for C++ code. The constructor opens the standard
 * libraries, then replaces print and the load functions, then adds a searcher that asks the C++
 * loaders for scripts. The state, the loaders and the records of dropped references and held
 * callbacks sit in a shared core, which can outlast the LuaEnv while a call is running. A chunk
 * goes through Load, which leaves the compiled function on the main stack, and then through an
 * EnterLua guard that runs it.
 */
#include "lua/LuaEnv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Debug.h"
#include "lua/BoundedLib.h"

namespace lua {

namespace {

// Runs when an error is raised outside any protected call. The error value may be a table or nil,
// for which lua_tostring gives null.
int Panic(lua_State* L) {
    const char* m = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", m ? m : "?");
    std::abort();
}

// Swallows exceptions because Print calls it from inside Lua, whose C frames an exception must not
// cross.
void LogLine(const char* s, size_t n) noexcept {
    try {
        engine::Debug::Log(std::string_view(s, n));
    } catch (...) {
    }
}

// print(...): the arguments as text, separated by tabs, as one line of the engine log.
int Print(lua_State* L) {
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        // luaL_tolstring honours __tostring and pushes a new string, which luaL_addvalue pops into
        // the buffer. The arguments keep their absolute indexes 1 to n whatever the buffer puts
        // above them.
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    LogLine(s, len);
    return 0;
}

// Returns the number of results for require, or -1 with an error message on top of the stack.
// Searcher raises that error after this function has returned, because lua_error may jump past C++
// destructors. A loader must throw only types derived from std::exception, as anything else meets
// noexcept and ends the process.
int SearcherBody(lua_State* L) noexcept {
    try {
        detail::EnvCore* core = detail::EnvCore::From(L);
        size_t n = 0;
        const char* nm = lua_tolstring(L, 1, &n);
        std::string name(nm ? nm : "", nm ? n : 0);
        for (size_t i = 0; i < core->loaders.size(); ++i) {
            // Each loader starts from the requested name, so a rewrite by one that gives no bytes
            // does not reach the next.
            std::string path = name;
            auto loader = core->loaders[i];  // a copy: a loader may add loaders
            std::optional<std::vector<uint8_t>> bytes = loader(path);
            if (!bytes) continue;
            std::string chunkName = "@" + path;
            int rc = luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                                      chunkName.c_str(), "t");
            // A script that is found but does not compile ends the search; later loaders are not
            // asked. The text is copied before the pop, after which Lua may collect it.
            if (rc != LUA_OK) {
                std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
                lua_pop(L, 1);
                std::string msg = "error loading module '" + name + "' from '" + path + "':\n\t" + err;
                lua_pushlstring(L, msg.data(), msg.size());
                return -1;
            }
            lua_pushlstring(L, path.data(), path.size());
            return 2;
        }
        std::string msg = "no script '" + name + "' from the custom loaders";
        lua_pushlstring(L, msg.data(), msg.size());
        return 1;
    } catch (const std::exception& e) {
        std::string msg = std::string("error in a script loader: ") + e.what();
        lua_pushlstring(L, msg.data(), msg.size());
        return -1;
    }
}

int Searcher(lua_State* L) {
    int r = SearcherBody(L);
    return r < 0 ? lua_error(L) : r;
}

// The wrappers ignore the caller's mode. They count the extra arguments because an environment
// passed as nil differs from one left out: the chunk then gets nil instead of the global table.
const char* kPrelude = R"lua(
local rawload, rawloadfile, select, error = load, loadfile, select, error
-- Text chunks only: binary chunks are not checked by the VM.
load = function(chunk, name, mode, ...)
  if select('#', ...) > 0 then return rawload(chunk, name, "t", ...) end
  return rawload(chunk, name, "t")
end
loadfile = function(file, mode, ...)
  if select('#', ...) > 0 then return rawloadfile(file, "t", ...) end
  return rawloadfile(file, "t")
end
dofile = function(file)
  local f, e = rawloadfile(file, "t")
  if not f then error(e, 2) end
  return f()
end
package.path = ""
package.cpath = ""
)lua";

}  // namespace

LuaEnv::LuaEnv() : m_core(std::make_shared<detail::EnvCore>()) {
    m_core->memLimit = MemoryLimit::get();
    // lua_newstate allocates at once through the core, so the memory limit is set before it.
    lua_State* L = lua_newstate(&detail::Allocate, m_core.get());
    if (!L) return;
    *static_cast<detail::EnvCore**>(lua_getextraspace(L)) = m_core.get();
    m_core->L = L;
    m_core->owner = this;
    lua_atpanic(L, Panic);
    // The message handler of the calls from C++ stays at the bottom of the main stack.
    lua_pushcfunction(L, detail::MessageHandler);
    luaL_openlibs(L);
    detail::InstallBoundedLibrary(L);
    detail::InstallWatchdog(m_core.get());

    // Weak values let a cached object be collected once nothing else refers to it.
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    m_core->objectCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");

    if (luaL_loadbufferx(L, kPrelude, std::char_traits<char>::length(kPrelude), "=prelude", "t") != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK) {
        engine::Debug::LogError(std::string("Lua prelude failed: ") + lua_tostring(L, -1));
        lua_pop(L, 1);
    }

    // The custom searcher goes second, after package.preload.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    auto n = lua_Integer(lua_rawlen(L, -1));
    // Moves from the end so that no entry is overwritten: with four searchers, 4 goes to 5, 3 to 4
    // and 2 to 3, which frees slot 2.
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, Searcher);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

LuaEnv::~LuaEnv() {
    // A running call can keep the core alive after this object is gone; From then gives null
    // instead of a dangling pointer.
    m_core->owner = nullptr;
    m_core->CloseWhenIdle();
}

LuaEnv* LuaEnv::From(lua_State* L) {
    return static_cast<LuaEnv*>(detail::EnvCore::From(L)->owner);
}

void LuaEnv::AddLoader(Loader loader) {
    if (loader) m_core->loaders.push_back(std::move(loader));
}

void LuaEnv::AddBuildin(const std::string& name, lua_CFunction open) {
    if (!alive()) return;
    lua_State* L = m_core->L;
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 2);
}

// On success the compiled function stays on the main stack for the caller to run; on failure the
// stack is level again. Callers check alive() first.
Status LuaEnv::Load(std::string_view chunk, std::string_view chunkName) {
    lua_State* S = m_core->L;
    std::string name = std::string("@").append(chunkName);
    if (luaL_loadbufferx(S, chunk.data(), chunk.size(), name.c_str(), "t") != LUA_OK) {
        size_t n = 0;
        const char* m = lua_tolstring(S, -1, &n);
        Status st = Status::Error(m ? std::string(m, n) : std::string("cannot load the chunk"));
        lua_pop(S, 1);
        return st;
    }
    return Status::Ok();
}

Status LuaEnv::DoString(std::string_view chunk, std::string_view chunkName) {
    if (!alive()) return Status::Error("the Lua environment has been disposed");
    Status st = Load(chunk, chunkName);
    if (!st) return st;
    // Declared before the guard, which gets its address, so it is destroyed after the guard.
    const std::string call = detail::ChunkCallName(chunk);
    detail::EnterLua in(m_core.get(), &call, 1);  // the core stays alive while the call runs
    in.CallNoResults(0, &st);
    return st;
}

Function LuaEnv::GetFunction(const std::string& name) const {
    if (!alive()) return {};
    lua_State* S = m_core->L;
    lua_getglobal(S, name.c_str());
    Function f;
    if (IsCallable(S, -1)) f = Function(S, -1, true, "'" + name + "'");
    lua_pop(S, 1);
    return f;
}

void LuaEnv::Tick() {
    if (!alive()) return;
    std::vector<int> refs;
    {
        // The lock covers only the swap, so other threads that drop references wait briefly, and
        // the registry is changed on the ticking thread alone.
        std::lock_guard lock(m_core->pendingMutex);
        refs.swap(m_core->pendingUnref);
    }
    for (int r : refs) luaL_unref(m_core->L, LUA_REGISTRYINDEX, r);
}

void LuaEnv::FullGc() {
    if (!alive()) return;
    static const std::string call = "the full collection (its finalizers)";
    detail::EnterLua in(m_core.get(), &call);
    lua_gc(in.L, LUA_GCCOLLECT);
}

size_t LuaEnv::memoryBytes() const {
    if (!alive()) return 0;
    // Lua reports whole kilobytes and the remaining bytes separately: 3 and 512 make 3584.
    return size_t(lua_gc(m_core->L, LUA_GCCOUNT)) * 1024 + size_t(lua_gc(m_core->L, LUA_GCCOUNTB));
}

Status LuaEnv::Dispose() {
    if (!alive()) return Status::Ok();
    std::vector<std::pair<int, std::string>> held;
    int count = 0;
    {
        std::lock_guard lock(m_core->pendingMutex);
        count = m_core->heldCount;
        if (count > 0) held.assign(m_core->held.begin(), m_core->held.end());
    }
    if (count > 0) {
        std::sort(held.begin(), held.end());
        std::string trace = "callbacks still held by C++:";
        for (auto& h : held) trace += "\n\t" + h.second;
        return Status::Error("try to dispose a LuaEnv while C++ still holds " + std::to_string(count) +
                                 " Lua callback(s); release them first",
                             trace);
    }
    // Disposed from inside its own call (a script restarting the host): the state closes as
    // soon as that call returns to C++.
    m_core->CloseWhenIdle();
    return Status::Ok();
}

}  // namespace lua
