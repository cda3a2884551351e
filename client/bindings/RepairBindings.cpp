// The repair modules: each binds itself from its own source file (VORNIX_LUA_MODULE,
// repair/LuaModule.h); their parts and canvases are bound in RepairPartsBindings.cpp.
#include "bindings/Bindings.h"
#include "lua/BinderList.h"
#include "repair/LuaModule.h"

namespace client::bindings {

void RegisterRepair(lua_State* L) {
    lua::RunBinders(kRepairBinders, L);
}

}  // namespace client::bindings
