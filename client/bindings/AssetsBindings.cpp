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
    engine::RoutineHandle handle;
    bool isDone() const { return !engine::routines::IsRunning(handle); }
};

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

    lua::Class<ResourceAsyncOperation>(L, "Game", "ResourceAsyncOperation")
        .Property("isDone", &ResourceAsyncOperation::isDone)
        .Property("progress", &ResourceAsyncOperation::progress)
        .Method("IsDone", &ResourceAsyncOperation::IsDone)
        .Method("Progress", &ResourceAsyncOperation::Progress)
        .Method("Dispose", &ResourceAsyncOperation::Dispose);

    lua::Class<BaseAssetBundleAsyncLoader, ResourceAsyncOperation>(L, "Game", "BaseAssetBundleAsyncLoader")
        .Property("assetbundleName", &BaseAssetBundleAsyncLoader::assetbundleName)
        .Property("assetbundle", &BaseAssetBundleAsyncLoader::assetbundle);

    lua::Class<AssetBundleAsyncLoader, BaseAssetBundleAsyncLoader>(L, "Game", "AssetBundleAsyncLoader")
        .ReadOnlyField("Sequence", &AssetBundleAsyncLoader::Sequence);

    lua::Class<BaseAssetAsyncLoader, ResourceAsyncOperation>(L, "Game", "BaseAssetAsyncLoader")
        .Property("asset", [](const BaseAssetAsyncLoader& l) { return l.asset(); });

    lua::Class<AssetAsyncLoader, BaseAssetAsyncLoader>(L, "Game", "AssetAsyncLoader")
        .ReadOnlyField("Sequence", &AssetAsyncLoader::Sequence)
        .ReadOnlyField("AssetName", &AssetAsyncLoader::AssetName);

    lua::Class<AssetBundleManager, engine::MonoBehaviour>(L, "Game", "AssetBundleManager")
        .Describe()
        .StaticProperty("Instance", [] { return AssetBundleManager::Instance(); })
        .StaticField("ManifestBundleName", &AssetBundleManager::ManifestBundleName)
        .StaticProperty("DownloadUrl", &AssetBundleManager::DownloadUrl)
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
        .Doc("Whether the path is mapped, its package and its asset name.")
        .Method("LoadAsset",
                [](AssetBundleManager& m, const std::string& path, std::optional<std::string> type) {
                    return m.LoadAsset(path, type.value_or(""));
                })
        .Method("LoadAssetAsync",
                [](AssetBundleManager& m, const std::string& path, std::optional<std::string> type) {
                    return m.LoadAssetAsync(path, type.value_or(""));
                })
        .Method("RequestAssetFileAsync",
                [](AssetBundleManager& m, const std::string& path, std::optional<bool> builtinOnly) {
                    return m.RequestAssetFileAsync(path, builtinOnly.value_or(true));
                })
        .Method("TryUnloadAssetBundle",
                [](AssetBundleManager& m, const std::string& name, std::optional<bool> all) {
                    return m.TryUnloadAssetBundle(name, all.value_or(false));
                })
        .Method("UnloadUnusedAssetBundles",
                [](AssetBundleManager& m, std::optional<bool> resident, std::optional<bool> all) {
                    m.UnloadUnusedAssetBundles(resident.value_or(false), all.value_or(false));
                })
        .Static("GetAssetFileDiskPath",
                [](const std::string& name, std::optional<bool> builtinOnly) {
                    return AssetBundleManager::GetAssetFileDiskPath(name, builtinOnly.value_or(false));
                })
        .Static("GetAssetFileUrl", [](const std::string& name, std::optional<bool> builtinOnly) {
            return AssetBundleManager::GetAssetFileUrl(name, builtinOnly.value_or(false));
        });

    // The key and IV stay in C++: scripts pass the ones they use.
    lua::Class<CryptorUtils>(L, "Game", "CryptorUtils")
        .Static("Decrypt", &CryptorUtils::Decrypt)
        .Static("EncryptBytes", &CryptorUtils::EncryptBytes)
        .Static("Base64Encode", &CryptorUtils::Base64Encode)
        .Static("Base64Decode", [](const std::string& text) -> std::optional<CryptorUtils::Bytes> {
            CryptorUtils::Bytes out;
            if (!CryptorUtils::Base64Decode(text, out)) return std::nullopt;
            return out;
        });
}

}  // namespace client::bindings
