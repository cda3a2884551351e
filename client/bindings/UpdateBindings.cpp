// The content update for the scripts: BuildUtils and AssetbundleUpdater.
#include <string>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"

namespace client::bindings {

void RegisterUpdate(lua_State* L) {
    lua::Class<BuildUtils>(L, "Game", "BuildUtils").Describe();
    lua::Class<AssetbundleUpdater, engine::MonoBehaviour>(L, "Game", "AssetbundleUpdater").Describe();
}

}  // namespace client::bindings
