// Bindings kept beside their classes: a class's own source file adds a binder to a named
// list with a static registration, and the binding step runs the list into each Lua state.
// Registrations live in the object file of the class; a library whose object files only
// scripts use must be linked whole (client/CMakeLists.txt), or its binders are dropped.
#pragma once

struct lua_State;

namespace lua {

using Binder = void (*)(lua_State* L);

// Adds `bind` to the list `list` under `name` (a second binder of the same name in the same
// list replaces the first). Returns true, for a static initialiser.
bool AddBinder(const char* list, const char* name, Binder bind);

// Runs the binders of `list` into L, in name order; an unknown list binds nothing.
void RunBinders(const char* list, lua_State* L);

}  // namespace lua
