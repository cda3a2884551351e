// Values that cross between two Lua environments (the driver script and the game).
//
// PushAcross pushes onto `to` a stand-in for the value at `idx` of `from`:
//  - nil, booleans, numbers and strings are copied;
//  - bound objects stay the same C++ object (engine objects by their weak id, values copied,
//    borrowed and shared objects by pointer) when their class is bound in `to`;
//  - tables, functions and everything else become proxies: indexing, assigning, calling,
//    length, pairs, equality and tostring act on the original in its own environment,
//    and a proxy that goes back to its home environment is the original again.
// A proxy whose environment has been disposed raises "the Lua environment of this value
// has been disposed". Errors inside the other environment come back as Lua errors with
// that environment's message and stack trace. Proxies are weak views: they do not count
// as callbacks held by C++ (disposal of their environment is not refused because of them).
#pragma once

#include "lua/Stack.h"

namespace lua {

// Throws ScriptError when the value cannot cross.
void PushAcross(lua_State* from, int idx, lua_State* to);

// True when the value at idx of L is a proxy of a value of another environment.
bool IsProxy(lua_State* L, int idx);

}  // namespace lua
