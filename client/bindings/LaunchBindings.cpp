// The boot and content update for the scripts: the Arabic shaper and ArabicUtilities,
// BuildUtils, GameLaunch's language table, AssetbundleUpdater, the notice-tip dialog and
// CustomDataStructHelper.
#include <functional>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "core/CustomDataStructHelper.h"
#include "engine/ui/Text.h"
#include "framework/NoticeTip.h"
#include "launch/GameLaunch.h"
#include "lua/Class.h"
#include "shaper/ArabicShaper.h"
#include "ui/ArabicUtilities.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"

namespace client::bindings {

void RegisterBoot(lua_State* L) {
    using engine::Text;
    lua::Class<shaper::ArabicShaper>(L, "Game", "ArabicShaper")
        .Static("Fix", [](const std::string& text, std::optional<bool> showTashkeel,
                          std::optional<bool> useHinduNumbers) {
            return shaper::ArabicShaper::Fix(text, showTashkeel.value_or(false),
                                             useHinduNumbers.value_or(false));
        });

    lua::Class<ArabicUtilities>(L, "Game", "ArabicUtilities")
        .Static("IsNullOrEmpty", [](std::optional<std::string> s) { return !s || s->empty(); })
        .Static("HasRtl", [](const std::string& s) { return ArabicUtilities::HasRtl(s); })
        .Static("IsRtl", [](std::optional<std::string> s) { return s && ArabicUtilities::IsRtl(*s); })
        .Static("CleanForPersian",
                [](std::optional<std::string> s) -> std::optional<std::string> {
                    if (!s) return std::nullopt;
                    return ArabicUtilities::CleanForPersian(*s);
                })
        .Static("Persian",
                [](std::optional<std::string> s) -> std::optional<std::string> {
                    if (!s) return std::nullopt;
                    return ArabicUtilities::Persian(*s);
                })
        .Static("GetPersianText", [](const std::string& s) { return ArabicUtilities::GetPersianText(s); })
        .Static("FitAlignment",
                [](Text* label, bool rtl) { return ArabicUtilities::FitAlignment(label, rtl); })
        .Static("SetText",
                [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                    return ArabicUtilities::SetText(label, text, autoRtl, forcePersian);
                })
        .Static("SetTextAndWrap",
                [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                    return ArabicUtilities::SetTextAndWrap(label, text, autoRtl, forcePersian);
                })
        .Static(
            "SetArabicText",
            [](Text* label, const std::string& text) { return ArabicUtilities::SetArabicText(label, text); })
        .Static(
            "GetTextAndWrap",
            [](Text* label, const std::string& text) { return ArabicUtilities::GetTextAndWrap(label, text); })
        .Static("GetArabicText", [](Text* label, const std::string& text) {
            return ArabicUtilities::GetArabicText(label, text);
        });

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

    lua::Class<GameLaunch, engine::MonoBehaviour>(L, "Game", "GameLaunch")
        .Static("GetLanguage",
                [](const std::string& id, std::optional<bool> bArbCheck) {
                    return GameLaunch::GetLanguage(id, bArbCheck.value_or(true));
                })
        .Property("updater", [](GameLaunch& g) { return g.updater.get(); })
        .Property("bootFinished", &GameLaunch::bootFinished);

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

    lua::Class<framework::NoticeTip, engine::MonoBehaviour>(L, "Game", "NoticeTip")
        .StaticProperty("Instance", [] { return framework::NoticeTip::Instance(); })
        .StaticProperty("HasInstance", [] { return framework::NoticeTip::HasInstance(); })
        .Property("dialog", &framework::NoticeTip::dialog)
        .Property("isShowing", &framework::NoticeTip::isShowing)
        .Method("ShowOneButtonTip",
                [](framework::NoticeTip& t, const std::string& title, const std::string& text,
                   const std::string& button, std::optional<std::function<void()>> callback) {
                    t.ShowOneButtonTip(title, text, button, callback ? *callback : std::function<void()>());
                })
        .Method("DestroySelf", &framework::NoticeTip::DestroySelf);

    lua::Class<CustomDataStructHelper, engine::MonoBehaviour>(L, "Game", "CustomDataStructHelper")
        .StaticProperty("Instance", [] { return CustomDataStructHelper::Instance(); })
        .StaticProperty("HasInstance", [] { return CustomDataStructHelper::HasInstance(); })
        .Method("Startup", &CustomDataStructHelper::Startup)
        .Static("ClearPools", [] { CustomDataStructHelper::ClearPools(); });
}

}  // namespace client::bindings
