// The game's one wrapper around the publisher SDK: initialisation with retry, the
// identifiers, the A/B value the analytics labels carry, the privacy, real-name and
// anti-addiction flows, rewarded videos reported to a Lua callback by fixed words, and the
// analytics and game-report events. With `bNotUseSDK` every operation does nothing or
// reports success at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/ui/Text.h"
#include "publisher/Sdk.h"

namespace client {

// Init fills the three component references when the SDK is on; otherwise they stay null, and the
// methods that use them return early or give a neutral answer. Events reach the public handlers,
// which update the flags below and pass words or reports on.
class QuilloSDKHelper : public MonoSingleton<QuilloSDKHelper> {
public:
    using AdCallBack = std::function<void(const std::string& rewardName, const std::string& word)>;

    template <class M>
    static void Describe(M& m) {
        // Of the data fields only the switch is described here; the rest of the script's access
        // goes through Instance and the methods.
        m.Field("bNotUseSDK", &QuilloSDKHelper::bNotUseSDK)
            .StaticProperty("Instance", [] { return Instance(); })
            .Method("SDKInit", &QuilloSDKHelper::SDKInit)
            .Method("ShowTip", &QuilloSDKHelper::ShowTip)
            .Method("GetAgeLimitTips", &QuilloSDKHelper::GetAgeLimitTips)
            .Method("OpenPersonalPrivacySettingsWindow", &QuilloSDKHelper::OpenPersonalPrivacySettingsWindow)
            .Method("CheckDeviceRealName", &QuilloSDKHelper::CheckDeviceRealName)
            .Method("LoadRewardAd",
                    [](QuilloSDKHelper& h, std::string rewardName, std::string androidAdId,
                       std::string iOSAdId, std::optional<std::function<void(std::string, std::string)>> cb) {
                        AdCallBack call;
                        // A script may leave the callback out. `call` then stays empty, and
                        // LoadRewardAd and Word test for that before calling it.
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
    }

    // Must have its final value before Init, which reads it once to decide whether the components
    // are created. Clearing it later lets events through but adds no components.
    bool bNotUseSDK = false;
    engine::Ref<publisher::SdkCore> Core;
    // Becomes true on the core's success, or in Init with the SDK off; a failed attempt does not
    // change it.
    bool bInitSuccess = false;
    // Empty until OnCoreInitSuccess fills them. userUniqueID is also copied to the video component
    // at each load and show.
    std::string deviceID, installID, ssID, userUniqueID;
    // The configuration text as received; it is kept whole and not parsed here.
    std::string abConfigJson;
    bool abConfigLoaded = false;
    // Starts as "a" so that reports sent before the configuration arrives still carry a value.
    std::string abValue = "a";
    engine::Ref<publisher::RealNameService> RealName;
    bool bRealNameSuccess = false;
    bool bAdult = false;
    engine::Ref<publisher::RewardVideoAd> RewardAd;
    // Set by OnRewardAdCached and cleared by OnRewardAdShow. While true, LoadRewardAd starts no
    // load; while false, ShowRewardAd shows nothing.
    bool bRewardAdCached = false;
    // Lives for one video: cleared by LoadRewardAd, set by the verify event and read on closing.
    bool bRewardAdVerify = false;
    bool bUseAccount = false;

    void SDKInit();
    void ShowTip(const std::string& tip);
    std::string GetAgeLimitTips();
    void OpenPersonalPrivacySettingsWindow();
    void CheckDeviceRealName();
    void LoadRewardAd(const std::string& rewardName, const std::string& androidAdId,
                      const std::string& iOSAdId, AdCallBack AdCallBack);
    void ShowRewardAd();
    bool IsRewardAdReady() const;
    // The Android id from the latest LoadRewardAd, empty before the first one; the iOS id is not
    // returned on any platform.
    std::string GetAdRitId() const { return m_androidAdId; }
    void OnEventRegister(const std::string& method, bool isSuccess);
    void OnEventLogin(const std::string& method, bool isSuccess);
    void OnEventQuest(const std::string& questId, const std::string& questType, const std::string& questName,
                      int questNo, bool isSuccess, const std::string& description);
    void OnEventUpdateLevel(int level);
    void GameOtherLevelUpReport(const std::string& othertype, const std::string& othername,
                                const std::string& uptype, int bef, int af);
    void OnEventV3(const std::string& label, const std::string& paramsJson);

    // The SDK's callbacks (public so that tests and the simulator's events reach them).
    void OnCoreInitSuccess(const publisher::InitInfo& info);
    void OnCoreInitFail(int errorCode, const std::string& errorMessage);
    void OnAbConfigValueChanged(bool changed, const std::string& abConfig);
    void OnAntiAddictionResult();
    void OnRewardAdLoadError(int code, const std::string& message);
    void OnRewardAdLoaded();
    void OnRewardAdCached();
    void OnRewardAdShow();
    void OnRewardAdShowFail(int code, const std::string& message);
    void OnRewardAdClosed();
    void OnRewardAdVerify(bool verified, int amount, const std::string& name);
    void OnVideoComplete();
    void OnSkippedVideo();

    // Null before Init, when no child object has a text, or once that text is destroyed.
    engine::Text* tipText() const { return m_tipText.get(); }

protected:
    void Init() override;
    void OnDestroy() override;

private:
    // The delay is taken by value, so the coroutine holds its own copy across the suspension.
    engine::Routine DelayInitCore(float waitTime);
    void Word(const std::string& word);
    void AdErrorEvent(int code);

    engine::Ref<engine::Text> m_tipText;
    // Kept after each word, since one video sends several, for example loaded, cached, shown and
    // closed. The next load replaces it.
    AdCallBack m_RewardAdCallBack;
    std::string m_androidAdId, m_iOSAdId;
    // Subscription ids; 0 means not subscribed, so OnDestroy skips the removal when Init returned
    // early.
    int m_privacyShown = 0, m_privacyClosed = 0;
};

// Calls a named method of the Android activity; every failure is swallowed.
class AndroidSDKHelper {
public:
    template <class M>
    static void Describe(M& m) {
        // A missing list becomes an empty one, so a script can call a method without parameters by
        // its name alone.
        m.Static("FuncCall", [](std::string methodName, std::optional<std::vector<std::string>> param) {
            FuncCall(methodName, param.value_or(std::vector<std::string>{}));
        });
    }
    static void FuncCall(const std::string& methodName, const std::vector<std::string>& param);
};

}  // namespace client
