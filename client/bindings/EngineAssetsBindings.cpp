// The asset types scripts read directly: TextAsset, Prefab and AssetBundle.
#include <string>

#include "bindings/Bindings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "lua/Class.h"

namespace client::bindings {

// Every class here names Object as its base, so scripts also reach Object's members on these
// types. The properties have getters and no setters, which makes assets read-only to scripts.
void RegisterEngineAssets(lua_State* L) {
    using engine::AssetBundle;
    using engine::TextAsset;

    lua::Class<TextAsset, engine::Object>(L, "Engine", "TextAsset")
        .Property("text", &TextAsset::text)
        .Property("bytes", &TextAsset::bytes);

    // Object templates: Engine.Object.Instantiate(template[, parent[, worldPositionStays]]).
    lua::Class<engine::Prefab, engine::Object>(L, "Engine", "Prefab").Property("path", &engine::Prefab::path);

    // LoadAsset is wrapped in a lambda that fixes its script signature to one string, the asset
    // name, and passes the bundle's result straight back.
    lua::Class<AssetBundle, engine::Object>(L, "Engine", "AssetBundle")
        .Property("bundleName", &AssetBundle::bundleName)
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("Contains", &AssetBundle::Contains)
        .Method("LoadAsset", [](AssetBundle& b, const std::string& name) { return b.LoadAsset(name); });
}

}  // namespace client::bindings
