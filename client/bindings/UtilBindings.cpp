// Small helpers: the broadcaster's scene-load helper.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "util/MessengerHelper.h"

namespace client::bindings {

void RegisterUtil(lua_State* L) {
    MessengerHelper::Install();
    lua::Class<MessengerHelper, engine::MonoBehaviour>(L, "Game", "MessengerHelper");
}

}  // namespace client::bindings
