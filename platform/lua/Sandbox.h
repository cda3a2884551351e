// The sandbox of environments that run downloaded or scripted code: the base library
// without dofile and loadfile (load takes text only), coroutine, string, table, math and
// utf8; of os only time, clock, date and difftime; of debug only traceback; no io, no
// package.loadlib, package.searchpath or C searchers. Whatever such code needs of the file
// system goes through the bound, path-checked APIs.
#pragma once

#include <lua.hpp>

namespace lua {

struct SandboxOptions {
    // Keep the standard Lua-file searcher (for trusted local scripts that require files
    // beside them through package.path); else require finds only preloaded and custom modules.
    bool fileSearcher = false;
};

void ApplySandbox(lua_State* L, SandboxOptions options = {});

}  // namespace lua
