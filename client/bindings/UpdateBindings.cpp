// The content update for the scripts: BuildUtils and AssetbundleUpdater.
#include <string>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"

namespace client::bindings {

// Registers both update classes under "Game". The quoted names are what scripts look up, apart
// from the C++ member names, so renaming a member leaves scripts working while changing a string
// here breaks them.
void RegisterUpdate(lua_State* L) {
    // The lambdas spell out their parameter types and pass the arguments through in the same
    // order: source first, then target. Swapping them would reverse the question a script asks.
    lua::Class<BuildUtils>(L, "Game", "BuildUtils")
        .Constant("PackageNameFileName", std::string(BuildUtils::PackageNameFileName))
        .Constant("AppVersionFileName", std::string(BuildUtils::AppVersionFileName))
        .Constant("ResVersionFileName", std::string(BuildUtils::ResVersionFileName))
        .Constant("AssetBundlesSizeFileName", std::string(BuildUtils::AssetBundlesSizeFileName))
        .Static("CheckIsNewVersion",
                [](const std::string& source, const std::string& target) {
                    return BuildUtils::CheckIsNewVersion(source, target);
                })
        .Static("KBSizeToString", [](int kb) { return BuildUtils::KBSizeToString(kb); });

    // Progress and version state goes through ReadOnlyField. KBSizeToString is registered here as
    // well as on BuildUtils, and each lambda calls the function of its own class, so a change made
    // to one binding does not reach the other.
    lua::Class<AssetbundleUpdater, engine::MonoBehaviour>(L, "Game", "AssetbundleUpdater")
        .StaticField("MAX_DOWNLOAD_NUM", &AssetbundleUpdater::MAX_DOWNLOAD_NUM)
        .StaticField("UPDATE_SIZE_LIMIT", &AssetbundleUpdater::UPDATE_SIZE_LIMIT)
        .ReadOnlyField("clientResVersion", &AssetbundleUpdater::clientResVersion)
        .ReadOnlyField("serverResVersion", &AssetbundleUpdater::serverResVersion)
        .ReadOnlyField("serverAppVersion", &AssetbundleUpdater::serverAppVersion)
        .ReadOnlyField("bClientMode", &AssetbundleUpdater::bClientMode)
        .ReadOnlyField("bOnlyCheckVersion", &AssetbundleUpdater::bOnlyCheckVersion)
        .ReadOnlyField("needDownloadGame", &AssetbundleUpdater::needDownloadGame)
        .ReadOnlyField("isDownloading", &AssetbundleUpdater::isDownloading)
        .ReadOnlyField("downloadSize", &AssetbundleUpdater::downloadSize)
        .ReadOnlyField("totalDownloadCount", &AssetbundleUpdater::totalDownloadCount)
        .ReadOnlyField("finishedDownloadCount", &AssetbundleUpdater::finishedDownloadCount)
        .Property("gameStarted", &AssetbundleUpdater::gameStarted)
        .Static("KBSizeToString", [](int kb) { return AssetbundleUpdater::KBSizeToString(kb); });
}

}  // namespace client::bindings
