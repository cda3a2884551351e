// The Arabic shaper for the scripts (Game.ArabicShaper).
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "shaper/ArabicShaper.h"

namespace client::bindings {

void RegisterShaper(lua_State* L) {
    lua::Class<shaper::ArabicShaper>(L, "Game", "ArabicShaper").Describe();
}

}  // namespace client::bindings
