// The standard library functions that can loop long in C, in versions the watchdog reaches:
// string.find, match, gmatch and gsub (our own matcher of Lua patterns, which checks the
// watchdog every few thousand steps; plain searches in linear time), string.rep (a result of
// at most kMaxRepBytes, built by doubling), and table.move, insert, remove and concat (the
// watchdog checked while they copy; move takes at most kMaxMoveElements). Their results,
// errors and metamethods are those of Lua 5.4.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace lua::detail {

inline constexpr size_t kMaxRepBytes = size_t(256) << 20;
inline constexpr lua_Integer kMaxMoveElements = lua_Integer(1) << 26;

void InstallBoundedLibrary(lua_State* L);

}  // namespace lua::detail
