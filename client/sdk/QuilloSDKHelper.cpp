/*
 * Joins the game's scripts to the publisher SDK's components and turns their events into flags,
 * analytics events and fixed words. Init adds the components to the wrapper's own object and
 * subscribes to them; SDKInit then starts the core, and OnCoreInitFail schedules another start
 * after a failure. A rewarded video goes from LoadRewardAd, which stores the callback, through
 * ShowRewardAd to the event handlers, which answer through Word. The cached and verified flags
 * carry state between those steps. Reports end in OnEventV3 or GameReport behind the bNotUseSDK
 * check.
 */
#include "sdk/QuilloSDKHelper.h"

#include <nlohmann/json.hpp>

#include "core/ClientSettings.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "publisher/Analytics.h"
#include "publisher/AndroidBridge.h"
#include "publisher/Simulator.h"
#include "tween/Shortcuts.h"

namespace client {

VORNIX_REGISTER_COMPONENT(QuilloSDKHelper, .Describe<QuilloSDKHelper>());

using publisher::AppLog;
using publisher::GameReport;

namespace {

const char* kFlow = "游戏流程";
const char* kAdType = "激励视频";

// The simulator's script and the analytics file and endpoint: deployment settings.
void ConfigurePublisher() {
    std::string script = ClientSettings::GetString("sdkSimulatorFile");
    // A relative name is taken from the built-in folder: "sim/a.json" becomes builtinPath() +
    // "/sim/a.json". An absolute name and an empty one go on unchanged.
    if (!script.empty() && script[0] != '/') script = engine::Application::builtinPath() + "/" + script;
    publisher::Simulator::LoadScript(script);
    publisher::Analytics::Configure(engine::Application::persistentDataPath() + "/publisher/analytics.jsonl",
                                    ClientSettings::GetString("analyticsUrl"));
}

}  // namespace

void QuilloSDKHelper::Init() {
    // 1. The tip line: the first UI text among the wrapper's children.
    for (engine::Text* t : gameObject()->GetComponentsInChildren<engine::Text>(true)) {
        // The search also returns texts on the wrapper's own object, so those are passed over.
        if (t->gameObject() == gameObject()) continue;
        m_tipText = t;
        t->SetText("");
        break;
    }
    // 2. The SDK switched off.
    if (bNotUseSDK) {
        // The flags take their success values at once. The early return leaves Core, RealName and
        // RewardAd null and nothing subscribed, which is why the other methods test those
        // references.
        bInitSuccess = true;
        bRealNameSuccess = true;
        bAdult = true;
        bUseAccount = false;
        return;
    }
    ConfigurePublisher();
    engine::Ref<QuilloSDKHelper> self(this);
    // Wraps a member function so that an event arriving after this component is gone finds a null
    // Ref and does nothing. The generic arguments let one wrapper serve handlers with different
    // signatures.
    auto alive = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (QuilloSDKHelper* h = self.get()) (h->*fn)(args...);
        };
    };
    // 3. The core.
    auto* core = gameObject()->AddComponent<publisher::SdkCore>();
    Core = core;
    // The core is only added here; its Init runs later from DelayInitCore, so the handlers are in
    // place before a result can come.
    core->onInitSuccess.Add(alive(&QuilloSDKHelper::OnCoreInitSuccess));
    core->onInitFail.Add(alive(&QuilloSDKHelper::OnCoreInitFail));
    core->onAbConfigChanged.Add(alive(&QuilloSDKHelper::OnAbConfigValueChanged));
    // 4. The privacy window.
    m_privacyShown = publisher::Privacy::onShown().Add([self] {
        if (QuilloSDKHelper* h = self.get()) h->GameOtherLevelUpReport(kFlow, "隐私保护", "显示", 0, 0);
    });
    m_privacyClosed = publisher::Privacy::onClosed().Add([self] {
        if (QuilloSDKHelper* h = self.get()) h->GameOtherLevelUpReport(kFlow, "隐私保护", "同意", 0, 0);
    });
    // 5. Real name and anti-addiction.
    auto* rn = gameObject()->AddComponent<publisher::RealNameService>();
    RealName = rn;
    rn->onAntiAddiction.Add(alive(&QuilloSDKHelper::OnAntiAddictionResult));
    rn->onRealNameSuccess.Add([self](bool isAdult, const std::string&) {
        QuilloSDKHelper* h = self.get();
        if (!h) return;
        h->bAdult = isAdult;
        h->bRealNameSuccess = true;
        h->GameOtherLevelUpReport(kFlow, "实名认证", "成功", 0, 0);
    });
    // A failure clears only the real-name flag; bAdult keeps its last value.
    rn->onRealNameFail.Add([self](int, const std::string&) {
        QuilloSDKHelper* h = self.get();
        if (!h) return;
        h->bRealNameSuccess = false;
        h->GameOtherLevelUpReport(kFlow, "实名认证", "失败", 0, 0);
    });
    // The device check sets both flags from its own answer, so a check that succeeds can still
    // leave bRealNameSuccess false when the device is not verified. Unlike the two handlers above,
    // it sends no report.
    rn->onDeviceCheckSuccess.Add([self](bool isAdult, bool verified) {
        if (QuilloSDKHelper* h = self.get()) h->bAdult = isAdult, h->bRealNameSuccess = verified;
    });
    rn->onDeviceCheckFail.Add([self](int, const std::string&) {
        if (QuilloSDKHelper* h = self.get()) h->bRealNameSuccess = false;
    });
    // 6. Rewarded videos.
    auto* ad = gameObject()->AddComponent<publisher::RewardVideoAd>();
    RewardAd = ad;
    ad->onLoadError.Add(alive(&QuilloSDKHelper::OnRewardAdLoadError));
    ad->onLoaded.Add(alive(&QuilloSDKHelper::OnRewardAdLoaded));
    ad->onCached.Add(alive(&QuilloSDKHelper::OnRewardAdCached));
    ad->onShown.Add(alive(&QuilloSDKHelper::OnRewardAdShow));
    ad->onShowFail.Add(alive(&QuilloSDKHelper::OnRewardAdShowFail));
    ad->onClosed.Add(alive(&QuilloSDKHelper::OnRewardAdClosed));
    ad->onRewardVerify.Add(alive(&QuilloSDKHelper::OnRewardAdVerify));
    ad->onVideoComplete.Add(alive(&QuilloSDKHelper::OnVideoComplete));
    ad->onSkippedVideo.Add(alive(&QuilloSDKHelper::OnSkippedVideo));
}

void QuilloSDKHelper::OnDestroy() {
    if (m_privacyShown) publisher::Privacy::onShown().Remove(m_privacyShown);
    if (m_privacyClosed) publisher::Privacy::onClosed().Remove(m_privacyClosed);
    m_privacyShown = m_privacyClosed = 0;
    // Cleared only when the shared reference points here, so destroying a second copy leaves the
    // real instance registered.
    if (mInstance.get() == this) mInstance.Reset();
}

// ---------------------------------------------------------------- initialisation

void QuilloSDKHelper::SDKInit() {
    StartCoroutine(DelayInitCore(0), "QuilloSDKHelper.DelayInitCore");
}

engine::Routine QuilloSDKHelper::DelayInitCore(float waitTime) {
    co_await engine::Seconds{waitTime};
    // The core is looked up after the wait because it may have been destroyed meanwhile; with the
    // SDK off it was never added, and the routine ends without effect.
    if (publisher::SdkCore* core = Core.get()) core->Init();
}

void QuilloSDKHelper::OnCoreInitSuccess(const publisher::InitInfo& info) {
    // The stored mark limits the first-launch report to one per set of saved preferences. A later
    // success finds 1 and skips it.
    if (engine::PlayerPrefs::GetInt("FirstTime-Open", 0) == 0) {
        engine::PlayerPrefs::SetInt("FirstTime-Open", 1);
        GameOtherLevelUpReport(kFlow, "首次启动", "显示成功", 0, 0);
    }
    deviceID = info.deviceID;
    installID = info.installID;
    ssID = info.ssID;
    userUniqueID = info.userUniqueID;
    // Set last, so code that polls this flag finds the identifiers above already filled in.
    bInitSuccess = true;
}

void QuilloSDKHelper::OnCoreInitFail(int, const std::string& errorMessage) {
    if (m_tipText) ShowTip(errorMessage);
    // Tries again after 2 seconds. Each failure schedules the next attempt and no count is kept,
    // so the retries go on until one succeeds.
    StartCoroutine(DelayInitCore(2), "QuilloSDKHelper.DelayInitCore");
}

void QuilloSDKHelper::OnAbConfigValueChanged(bool, const std::string& abConfig) {
    abConfigJson = abConfig;
    abConfigLoaded = true;
    // From here on the report labels carry the new value; reports sent earlier went out with the
    // initial "a".
    abValue = publisher::SdkCore::GetAbValue("banbenjiezou", "a");
}

void QuilloSDKHelper::ShowTip(const std::string& tip) {
    engine::Text* t = m_tipText.get();
    if (!t) return;
    t->SetText(tip);
    engine::Color c = t->color();
    c.a = 1;
    t->SetColor(c);
    // An earlier fade must stop first, or its end would wipe the new tip. With tip A at 0 s and
    // tip B at 2 s, A's fade would clear the text at 3 s; after the kill, B stays until 5 s (1 s
    // delay and 2 s fade).
    tween::Kill(t, false);
    // The tween can outlive the text, so its completion holds a Ref and checks it instead of
    // keeping the raw pointer.
    engine::Ref<engine::Text> ref(t);
    tween::DOFade(t, 0.0f, 2.0f)->SetDelay(1.0f)->OnComplete([ref] {
        if (engine::Text* text = ref.get()) text->SetText("");
    });
}

// ---------------------------------------------------------------- compliance

std::string QuilloSDKHelper::GetAgeLimitTips() {
    if (bNotUseSDK) return "Age Limit Tips";
    return publisher::DevKit::GetAgeLimitTips();
}

void QuilloSDKHelper::OpenPersonalPrivacySettingsWindow() {
    if (bNotUseSDK) return;
    publisher::Privacy::OpenPersonalPrivacySettingsWindow();
}

void QuilloSDKHelper::CheckDeviceRealName() {
    if (publisher::RealNameService* rn = RealName.get()) rn->CheckDeviceRealName();
}

void QuilloSDKHelper::OnAntiAddictionResult() {
    engine::Debug::Log("QuilloSDKHelper: anti-addiction notice; the game quits");
    engine::Application::Quit(0);
}

// ---------------------------------------------------------------- rewarded video

void QuilloSDKHelper::LoadRewardAd(const std::string& rewardName, const std::string& androidAdId,
                                   const std::string& iOSAdId, AdCallBack AdCallBack) {
    // Stored before the switch is tested, so GetAdRitId answers with the SDK off too.
    m_androidAdId = androidAdId;
    m_iOSAdId = iOSAdId;
    if (bNotUseSDK) {
        // The callback runs inside this call, before LoadRewardAd returns, so the caller must be
        // ready for the reward by then.
        if (AdCallBack) AdCallBack(rewardName, "OnRewardAdVerify");
        return;
    }
    nlohmann::ordered_json p;
    p["adtype"] = kAdType;
    p["rit_id"] = androidAdId;
    OnEventV3("quillo_game_request", p.dump());
    publisher::RewardVideoAd* ad = RewardAd.get();
    if (!ad) return;
    ad->androidAdId = androidAdId;
    ad->iOSAdId = iOSAdId;
    ad->userID = userUniqueID;
    ad->rewardName = rewardName;
    // The callback and reward name are replaced even when a video is already cached, so that
    // video's later events go to the new caller under the new name.
    m_RewardAdCallBack = std::move(AdCallBack);
    // Forgets the previous video's reward; otherwise closing the next one early would still report
    // "OnRewardAdVerify".
    bRewardAdVerify = false;
    // With a video cached no load starts, and so this call brings no loaded or cached word.
    if (!bRewardAdCached) ad->Load();
}

void QuilloSDKHelper::ShowRewardAd() {
    publisher::RewardVideoAd* ad = RewardAd.get();
    if (!ad) return;
    // Refreshed because the identifier may have arrived from the core after the video was
    // requested.
    ad->userID = userUniqueID;
    if (bRewardAdCached) ad->Show();
}

bool QuilloSDKHelper::IsRewardAdReady() const {
    publisher::RewardVideoAd* ad = RewardAd.get();
    return ad && ad->IsReady();
}

void QuilloSDKHelper::Word(const std::string& word) {
    publisher::RewardVideoAd* ad = RewardAd.get();
    // A copy: the callback may load the next video, which replaces the stored one.
    AdCallBack cb = m_RewardAdCallBack;
    // The conditional yields a copy of the reward name, so a callback that starts the next load
    // cannot change the name it was handed.
    if (cb) cb(ad ? ad->rewardName : std::string(), word);
}

void QuilloSDKHelper::AdErrorEvent(int code) {
    nlohmann::ordered_json p;
    p["adtype"] = kAdType;
    p["rit_id"] = m_androidAdId;
    p["ad_code"] = code;
    OnEventV3("quillo_game_send", p.dump());
}

void QuilloSDKHelper::OnRewardAdLoaded() {
    Word("OnRewardAdLoaded");
}
void QuilloSDKHelper::OnRewardAdCached() {
    bRewardAdCached = true;
    Word("OnRewardAdCached");
}
void QuilloSDKHelper::OnRewardAdShow() {
    // The cached video is used up once shown, so the next LoadRewardAd requests a fresh one.
    bRewardAdCached = false;
    Word("OnRewardAdShow");
}
void QuilloSDKHelper::OnRewardAdVerify(bool, int, const std::string&) {
    // No word is sent yet. OnRewardAdClosed reads the flag, so the script hears of the reward when
    // the video closes.
    bRewardAdVerify = true;
}
void QuilloSDKHelper::OnVideoComplete() {
    Word("OnVideoComplete");
}
void QuilloSDKHelper::OnSkippedVideo() {
    Word("OnSkippedVideo");
}
void QuilloSDKHelper::OnRewardAdClosed() {
    // One closing gives one word: after a verify event it is "OnRewardAdVerify", without one
    // "OnRewardAdClosed".
    Word(bRewardAdVerify ? "OnRewardAdVerify" : "OnRewardAdClosed");
}
void QuilloSDKHelper::OnRewardAdLoadError(int code, const std::string&) {
    // The analytics event goes first, while m_androidAdId still names the failed video; the
    // callback run by Word may load another and replace it.
    AdErrorEvent(code);
    Word("OnRewardAdLoadError");
}
void QuilloSDKHelper::OnRewardAdShowFail(int code, const std::string&) {
    AdErrorEvent(code);
    Word("OnRewardAdShowFail");
}

// ---------------------------------------------------------------- events

void QuilloSDKHelper::OnEventRegister(const std::string& method, bool isSuccess) {
    if (!bNotUseSDK) GameReport::OnEventRegister(method, isSuccess);
}
void QuilloSDKHelper::OnEventLogin(const std::string& method, bool isSuccess) {
    if (!bNotUseSDK) GameReport::OnEventLogin(method, isSuccess);
}
void QuilloSDKHelper::OnEventQuest(const std::string& questId, const std::string& questType,
                                   const std::string& questName, int questNo, bool isSuccess,
                                   const std::string& description) {
    if (!bNotUseSDK) GameReport::OnEventQuest(questId, questType, questName, questNo, isSuccess, description);
}
void QuilloSDKHelper::OnEventUpdateLevel(int level) {
    if (!bNotUseSDK) GameReport::OnEventUpdateLevel(level);
}

void QuilloSDKHelper::GameOtherLevelUpReport(const std::string& othertype, const std::string& othername,
                                             const std::string& uptype, int bef, int af) {
    if (bNotUseSDK) return;
    nlohmann::ordered_json p;
    // The A/B value is joined to the label without a separator: "游戏流程" with abValue "a" is sent as
    // "游戏流程a".
    p["othertype"] = othertype + abValue;
    p["othername"] = othername;
    p["uptype"] = uptype;
    p["bef"] = bef;
    p["af"] = af;
    // dump() throws on text that is not valid UTF-8, so the labels passed in must be UTF-8.
    OnEventV3("quillo_game_otherlevelup", p.dump());
}

void QuilloSDKHelper::OnEventV3(const std::string& label, const std::string& paramsJson) {
    if (!bNotUseSDK) AppLog::OnEventV3(label, paramsJson);
}

// ---------------------------------------------------------------- Android

void AndroidSDKHelper::FuncCall(const std::string& methodName, const std::vector<std::string>& param) {
    try {
        // Fetching the activity is inside the try as well, so an exception from either step ends
        // here and the caller gets no result.
        publisher::AndroidBridge::currentActivity().Call(methodName, param);
    } catch (...) {
    }
}

}  // namespace client
