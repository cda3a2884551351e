// The boot for the scripts: GameLaunch (its language table and the updater it starts).
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "launch/GameLaunch.h"
#include "lua/Class.h"
#include "update/AssetbundleUpdater.h"

namespace client::bindings {

void RegisterLaunch(lua_State* L) {
    lua::Class<GameLaunch, engine::MonoBehaviour>(L, "Game", "GameLaunch")
        .Describe()
        .Property("updater", [](GameLaunch& g) { return g.updater.get(); });
}

}  // namespace client::bindings
