// A Lua environment: one Lua 5.4 state with the standard libraries, script loaders,
// built-in native modules, chunks run with a name, global functions as C++ callables,
// the per-frame housekeeping tick, full collection and disposal.
//
// Scripts load as text only (binary chunks are refused), `print` goes to the engine log,
// and the standard searchers look in no folder until a path is set (package.path).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/Stack.h"

namespace lua {

class LuaEnv {
public:
    // A script loader: gets the module name by reference (it may rewrite it: the new name
    // is the script's name in messages) and gives the script's bytes, or none to let the
    // next loader try.
    using Loader = std::function<std::optional<std::vector<uint8_t>>(std::string& filepath)>;

    LuaEnv();
    // Closes the state even while C++ holds callbacks (they become inert). Destroyed while
    // its own code runs (from a call into C++), the state closes when that call returns.
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // The main state. The bottom slot of its stack holds the message handler of the calls
    // from C++: code using the state leaves the stack at or above where it found it.
    lua_State* L() const { return m_core->L; }
    bool alive() const { return m_core->L != nullptr; }
    const std::shared_ptr<detail::EnvCore>& core() const { return m_core; }
    static LuaEnv* From(lua_State* L);

    // Loaders run in the order added, after package.preload and before the standard searchers.
    void AddLoader(Loader loader);
    // A native module that `require(name)` opens with `open`.
    void AddBuildin(const std::string& name, lua_CFunction open);

    // Runs `chunk` as text with the given chunk name ("chunk" reads as chunk:LINE: in messages).
    Status DoString(std::string_view chunk, std::string_view chunkName = "chunk");
    // As above; `result` gets the chunk's first result.
    template <class R>
    Status DoString(std::string_view chunk, std::string_view chunkName, R& result);

    // A global function held by C++ (invalid when the global is not callable).
    Function GetFunction(const std::string& name) const;
    template <class T>
    std::optional<T> GetGlobal(const std::string& name) const;
    template <class T>
    void SetGlobal(const std::string& name, const T& value);

    // Per-frame housekeeping: releases the references that C++ dropped on other threads.
    void Tick();
    // A full garbage collection.
    void FullGc();
    // Memory in use by the state, in bytes.
    size_t memoryBytes() const;

    // Closes the state. Fails (and keeps the state) while C++ still holds callbacks of this
    // environment. Called while the environment runs Lua code (from a call into C++), the
    // state closes when that call returns.
    Status Dispose();
    int heldCallbacks() const { return m_core->heldCount; }

private:
    Status Load(std::string_view chunk, std::string_view chunkName);
    std::shared_ptr<detail::EnvCore> m_core;
};

template <class R>
Status LuaEnv::DoString(std::string_view chunk, std::string_view chunkName, R& result) {
    if (!alive()) return Status::Error("the Lua environment has been disposed");
    Status st = Load(chunk, chunkName);
    if (!st) return st;
    const std::string call = detail::ChunkCallName(chunk);
    detail::EnterLua in(m_core.get(), &call, 1);
    if (in.Call(0, 1, &st)) {
        try {
            result = Conv<R>::Get(in.L, -1);
        } catch (const ArgError& e) {
            st = Status::Error("bad result of " + std::string(chunkName) + " (" + e.message + ")");
        } catch (const DestroyedError& e) {
            st = Status::Error("bad result of " + std::string(chunkName) + " (the " + e.className +
                               " has been destroyed)");
        }
    }
    return st;
}

template <class T>
std::optional<T> LuaEnv::GetGlobal(const std::string& name) const {
    if (!alive()) return std::nullopt;
    lua_State* S = m_core->L;
    int base = lua_gettop(S);
    lua_getglobal(S, name.c_str());
    std::optional<T> out;
    try {
        if (!lua_isnil(S, -1)) out = Conv<T>::Get(S, -1);
    } catch (...) {
        out.reset();
    }
    lua_settop(S, base);
    return out;
}

template <class T>
void LuaEnv::SetGlobal(const std::string& name, const T& value) {
    if (!alive()) return;
    lua_State* S = m_core->L;
    Push(S, value);
    lua_setglobal(S, name.c_str());
}

}  // namespace lua
