// The publisher SDK for the scripts: QuilloSDKHelper and AndroidSDKHelper.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "sdk/QuilloSDKHelper.h"

namespace client::bindings {

using namespace engine;

void RegisterSdk(lua_State* L) {
    lua::Class<QuilloSDKHelper, MonoBehaviour>(L, "Game", "QuilloSDKHelper")
        .StaticProperty("Instance", [] { return QuilloSDKHelper::Instance(); })
        .Field("bNotUseSDK", &QuilloSDKHelper::bNotUseSDK)
        .Field("bInitSuccess", &QuilloSDKHelper::bInitSuccess)
        .Field("deviceID", &QuilloSDKHelper::deviceID)
        .Field("installID", &QuilloSDKHelper::installID)
        .Field("ssID", &QuilloSDKHelper::ssID)
        .Field("userUniqueID", &QuilloSDKHelper::userUniqueID)
        .Field("abConfigJson", &QuilloSDKHelper::abConfigJson)
        .Field("abConfigLoaded", &QuilloSDKHelper::abConfigLoaded)
        .Field("abValue", &QuilloSDKHelper::abValue)
        .Field("bRealNameSuccess", &QuilloSDKHelper::bRealNameSuccess)
        .Field("bAdult", &QuilloSDKHelper::bAdult)
        .Field("bRewardAdCached", &QuilloSDKHelper::bRewardAdCached)
        .Field("bRewardAdVerify", &QuilloSDKHelper::bRewardAdVerify)
        .Field("bUseAccount", &QuilloSDKHelper::bUseAccount)
        .Method("SDKInit", &QuilloSDKHelper::SDKInit)
        .Method("ShowTip", &QuilloSDKHelper::ShowTip)
        .Method("GetAgeLimitTips", &QuilloSDKHelper::GetAgeLimitTips)
        .Method("OpenPersonalPrivacySettingsWindow", &QuilloSDKHelper::OpenPersonalPrivacySettingsWindow)
        .Method("CheckDeviceRealName", &QuilloSDKHelper::CheckDeviceRealName)
        .Method("LoadRewardAd",
                [](QuilloSDKHelper& h, std::string rewardName, std::string androidAdId, std::string iOSAdId,
                   std::optional<std::function<void(std::string, std::string)>> cb) {
                    QuilloSDKHelper::AdCallBack call;
                    if (cb)
                        call = [f = std::move(*cb)](const std::string& name, const std::string& word) {
                            f(name, word);
                        };
                    h.LoadRewardAd(rewardName, androidAdId, iOSAdId, std::move(call));
                })
        .Method("ShowRewardAd", &QuilloSDKHelper::ShowRewardAd)
        .Method("IsRewardAdReady", &QuilloSDKHelper::IsRewardAdReady)
        .Method("GetAdRitId", &QuilloSDKHelper::GetAdRitId)
        .Method("OnEventRegister", &QuilloSDKHelper::OnEventRegister)
        .Method("OnEventLogin", &QuilloSDKHelper::OnEventLogin)
        .Method("OnEventQuest", &QuilloSDKHelper::OnEventQuest)
        .Method("OnEventUpdateLevel", &QuilloSDKHelper::OnEventUpdateLevel)
        .Method("GameOtherLevelUpReport", &QuilloSDKHelper::GameOtherLevelUpReport)
        .Method("OnEventV3", &QuilloSDKHelper::OnEventV3);

    lua::Class<AndroidSDKHelper>(L, "Game", "AndroidSDKHelper")
        .Static("FuncCall", [](std::string methodName, std::optional<std::vector<std::string>> param) {
            AndroidSDKHelper::FuncCall(methodName, param.value_or(std::vector<std::string>{}));
        });
}

}  // namespace client::bindings
