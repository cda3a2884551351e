// The asset types scripts read directly: TextAsset, Prefab and AssetBundle.
#include <string>

#include "bindings/Bindings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "lua/Class.h"

namespace client::bindings {

void RegisterEngineAssets(lua_State* L) {
    lua::Class<engine::TextAsset, engine::Object>(L, "Engine", "TextAsset").Describe();
    lua::Class<engine::Prefab, engine::Object>(L, "Engine", "Prefab").Describe();
    lua::Class<engine::AssetBundle, engine::Object>(L, "Engine", "AssetBundle").Describe();
}

}  // namespace client::bindings
