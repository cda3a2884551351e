// Private registry and metatable keys of the bridge (their addresses are the keys).
#pragma once

#include <lua.hpp>

namespace lua::keys {
inline char kClass;          // instance metatable -> ClassInfo*
inline char kClassTable;     // class table's metatable -> ClassInfo*; instance metatable -> class table
inline char kMethods;        // instance metatable -> methods table
inline char kGetters;        // instance metatable -> property accessors
inline char kSetters;        // instance metatable -> writable property accessors
inline char kStaticGetters;  // class table's metatable -> class-wide property accessors
inline char kStaticSetters;
inline char kInherited;  // instance metatable -> true once the base class's members are copied in
}  // namespace lua::keys

namespace lua::detail {
int BoxGc(lua_State* L);  // upvalue 1: the ClassInfo
}
