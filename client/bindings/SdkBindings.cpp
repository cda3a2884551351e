// The publisher SDK for the scripts: QuilloSDKHelper and AndroidSDKHelper.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "sdk/QuilloSDKHelper.h"

namespace client::bindings {

using namespace engine;

void RegisterSdk(lua_State* L) {
    // The state the SDK's answers set: scripts read it, templates do not give it.
    lua::Class<QuilloSDKHelper, MonoBehaviour>(L, "Game", "QuilloSDKHelper")
        .Describe()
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
        .Field("bUseAccount", &QuilloSDKHelper::bUseAccount);
    lua::Class<AndroidSDKHelper>(L, "Game", "AndroidSDKHelper").Describe();
}

}  // namespace client::bindings
