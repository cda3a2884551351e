// Content: AssetBundleManager and its loaders, and CryptorUtils.
//
// Long operations of the manager (Initialize, Cleanup) start a routine and give a
// Game.RoutineHandle whose `isDone` turns true when it ends; loaders are polled with
// `isDone`/`progress` and disposed exactly once by whoever asked for them.
#include <optional>
#include <string>
#include <tuple>

#include "assets/AssetAsyncLoader.h"
#include "assets/AssetBundleAsyncLoader.h"
#include "assets/AssetBundleManager.h"
#include "assets/CryptorUtils.h"
#include "bindings/Bindings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Routine.h"
#include "framework/WebRequestHandle.h"
#include "lua/Class.h"

namespace client::bindings {

namespace {

// A started routine, seen from Lua.
struct RoutineWait {
    // The only state kept here. isDone is worked out from it on each read, so no flag has to be
    // updated when the routine ends.
    engine::RoutineHandle handle;
    // Says only that the routine is not running any more, not that its work succeeded; a script
    // that needs the outcome has to ask the manager.
    bool isDone() const { return !engine::routines::IsRunning(handle); }
};

// Turns a manager coroutine into something Lua can poll. The routine is taken by value and moved
// into the scheduler, and only its handle comes back, so dropping the Lua object loses the means
// to poll or stop the routine.
RoutineWait StartOn(AssetBundleManager& m, engine::Routine r, const char* name) {
    return RoutineWait{engine::routines::Start(std::move(r), &m, name)};
}

}  // namespace

void RegisterAssets(lua_State* L) {
    using engine::AssetBundle;

    using engine::TextAsset;

    lua::Class<RoutineWait>(L, "Game", "RoutineHandle")
        .Property("isDone", &RoutineWait::isDone)
        .Method("Stop", [](RoutineWait& w) { engine::routines::Stop(w.handle); });

    lua::Class<ResourceAsyncOperation>(L, "Game", "ResourceAsyncOperation").Describe();
    lua::Class<BaseAssetBundleAsyncLoader, ResourceAsyncOperation>(L, "Game", "BaseAssetBundleAsyncLoader")
        .Describe();
    lua::Class<AssetBundleAsyncLoader, BaseAssetBundleAsyncLoader>(L, "Game", "AssetBundleAsyncLoader")
        .Describe();
    lua::Class<BaseAssetAsyncLoader, ResourceAsyncOperation>(L, "Game", "BaseAssetAsyncLoader").Describe();
    lua::Class<AssetAsyncLoader, BaseAssetAsyncLoader>(L, "Game", "AssetAsyncLoader").Describe();

    // Initialize and Cleanup start routines; MapAssetPath gives its out-parameters as results.
    lua::Class<AssetBundleManager, engine::MonoBehaviour>(L, "Game", "AssetBundleManager")
        .Describe()
        .Method(
            "Initialize",
            [](AssetBundleManager& m) { return StartOn(m, m.Initialize(), "AssetBundleManager.Initialize"); })
        .Method("Cleanup",
                [](AssetBundleManager& m) { return StartOn(m, m.Cleanup(), "AssetBundleManager.Cleanup"); })
        .Method("MapAssetPath",
                [](const AssetBundleManager& m, const std::string& assetPath) {
                    std::string bundle, asset;
                    bool ok = m.MapAssetPath(assetPath, bundle, asset);
                    return std::make_tuple(ok, bundle, asset);
                })
        .Doc("Whether the path is mapped, its package and its asset name.");

    lua::Class<CryptorUtils>(L, "Game", "CryptorUtils")
        .Describe()
        .Static("Base64Decode", [](const std::string& text) -> std::optional<CryptorUtils::Bytes> {
            CryptorUtils::Bytes out;
            if (!CryptorUtils::Base64Decode(text, out)) return std::nullopt;
            return out;
        });
}

}  // namespace client::bindings
