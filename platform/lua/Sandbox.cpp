#include "lua/Sandbox.h"

#include <initializer_list>

namespace lua {

namespace {

// Replaces the global table `name` by a table holding only `keep` of its fields.
void KeepOnly(lua_State* L, const char* name, std::initializer_list<const char*> keep) {
    lua_getglobal(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_createtable(L, 0, int(keep.size()));
    for (const char* field : keep) {
        lua_getfield(L, -2, field);
        lua_setfield(L, -2, field);
    }
    lua_setglobal(L, name);
    lua_pop(L, 1);
    // Modules required by name give the reduced table too.
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getglobal(L, name);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void Remove(lua_State* L, const char* name) {
    lua_pushnil(L);
    lua_setglobal(L, name);
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushnil(L);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

void ApplySandbox(lua_State* L, SandboxOptions options) {
    Remove(L, "io");
    Remove(L, "dofile");
    Remove(L, "loadfile");
    KeepOnly(L, "os", {"time", "clock", "date", "difftime"});
    KeepOnly(L, "debug", {"traceback"});

    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, "loadlib");
        lua_pushnil(L);
        lua_setfield(L, -2, "searchpath");
        // Searchers: preload, the custom loaders, then (when kept) the Lua-file searcher.
        lua_getfield(L, -1, "searchers");
        if (lua_istable(L, -1)) {
            const lua_Integer keep = options.fileSearcher ? 3 : 2;
            for (lua_Integer i = lua_Integer(lua_rawlen(L, -1)); i > keep; --i) {
                lua_pushnil(L);
                lua_rawseti(L, -2, i);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

}  // namespace lua
