// Persistent preferences.
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/platform/PlayerPrefs.h"
#include "lua/Class.h"

namespace client::bindings {

using engine::PlayerPrefs;

void RegisterEnginePlatform(lua_State* L) {
    lua::Class<PlayerPrefs>(L, "Engine", "PlayerPrefs").Describe();
}

}  // namespace client::bindings
