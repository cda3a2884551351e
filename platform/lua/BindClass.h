// A class binds itself into Lua from its own source file, beside its template registration:
//
//   VORNIX_REGISTER_COMPONENT(SkinMeshCombine);
//   VORNIX_LUA_CLASS("stage", SkinMeshCombine, engine::MonoBehaviour);
//
// makes `Game.SkinMeshCombine` from the class's Describe when the bindings run the "stage"
// list (lua::RunBinders). The library holding the file must be linked whole
// (client/CMakeLists.txt), or the registration is dropped with its object file.
#pragma once

#include "lua/BinderList.h"
#include "lua/Class.h"

#define VX_LUA_CONCAT2(a, b) a##b
#define VX_LUA_CONCAT(a, b) VX_LUA_CONCAT2(a, b)

// Binds `Type` (named as in Lua, declared in the enclosing namespace) over `Base` into Game.
#define VORNIX_LUA_CLASS(list, Type, Base)                                                              \
    [[maybe_unused]] static const bool VX_LUA_CONCAT(vx_lua_class_bound_, __LINE__) = ::lua::AddBinder( \
        list, #Type, [](lua_State* L) { ::lua::Class<Type, Base>(L, "Game", #Type).Describe(); })
