/*
 * Plays the part of a publisher SDK from scripted data. Calls such as Init, Load and Show take an
 * entry from Simulator, schedule a callback after its delay and raise success or failure events
 * from it. Initialisation, A/B values and the privacy window share one process-wide state, whose
 * initDone event starts the real-name results. Callbacks on components hold a Ref and test it
 * before raising an event, since the component may be gone by then. Event reports go straight to
 * Analytics.
 */
#include "publisher/Sdk.h"

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "publisher/Analytics.h"
#include "publisher/Simulator.h"

namespace publisher {
namespace {

using nlohmann::json;

struct CoreState {
    json abConfig = json::object();
    bool initialized = false;
    bool privacyShowing = false;
    engine::Event<> privacyShown, privacyClosed, initDone;
};

CoreState& SdkState() {
    static auto* c = [] {
        auto* state = new CoreState();
        // Registered once, on first use. A reset clears the values but leaves the subscribers of
        // the three events in place.
        engine::PlayerLoop::onReset().Add([state] {
            state->abConfig = json::object();
            state->initialized = false;
            state->privacyShowing = false;
        });
        return state;
    }();
    return *c;
}

template <class T>
T Get(const json& j, const char* key, T def) {
    // The default covers a missing key, a null and a value of the wrong type: "ok": "yes" read as
    // bool gives `def`. A `j` that is not an object also gives `def`, because find then returns
    // end().
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return def;
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        return def;
    }
}

std::string Identifier(const char* key, const char* def) {
    json ids = Simulator::Value<json>("identifiers", json::object());
    return ids.is_object() ? Get<std::string>(ids, key, def) : def;
}

void ShowPrivacy() {
    CoreState& c = SdkState();
    if (c.privacyShowing) return;
    // Set before the event, so handlers of privacyShown see isShowing() as true and a second
    // request meanwhile is ignored. The close callback likewise clears it before raising
    // privacyClosed.
    c.privacyShowing = true;
    c.privacyShown.Invoke();
    json p = Simulator::Value<json>("privacy", json::object());
    Simulator::After(p.is_object() ? Get<double>(p, "closeAfter", 1.0) : 1.0, [] {
        SdkState().privacyShowing = false;
        SdkState().privacyClosed.Invoke();
    });
}

}  // namespace

// ---------------------------------------------------------------- core

void SdkCore::Init() {
    // The entry is taken at the call, not in the callback, so successive calls use entries in call
    // order whatever their delays.
    json e = Simulator::Next("init");
    engine::Ref<SdkCore> self(this);
    Simulator::After(Simulator::DelayOf(e), [self, e] {
        SdkCore* core = self.get();
        // An entry without "ok" counts as success. A failure leaves the shared state as it was and
        // does not raise initDone.
        if (!Get<bool>(e, "ok", true)) {
            if (core)
                core->onInitFail.Invoke(Get<int>(e, "code", -1),
                                        Get<std::string>(e, "message", "init failed"));
            return;
        }
        CoreState& c = SdkState();
        // Shared state is updated even if the calling component is gone; only its own events are
        // skipped.
        c.initialized = true;
        InitInfo info{Identifier("deviceID", "sim-device-id"), Identifier("installID", "sim-install-id"),
                      Identifier("ssID", "sim-ssid"), Identifier("userUniqueID", "sim-user")};
        if (core) core->onInitSuccess.Invoke(info);
        json ab = Simulator::Value<json>("abConfig", json());
        if (ab.is_object()) {
            // Stored before the event, so a handler that calls GetAbValue reads the new values.
            c.abConfig = ab;
            // Looked up again because an onInitSuccess handler may have destroyed the component.
            if (SdkCore* again = self.get()) again->onAbConfigChanged.Invoke(true, ab.dump());
        }
        json p = Simulator::Value<json>("privacy", json::object());
        if (p.is_object() && Get<bool>(p, "showOnInit", false)) ShowPrivacy();
        // Raised last, so real-name pushes are scheduled after the success and A/B events have
        // been delivered.
        c.initDone.Invoke();
    });
}

std::string SdkCore::GetAbValue(const std::string& key, const std::string& def) {
    const json& ab = SdkState().abConfig;
    auto it = ab.find(key);
    if (it == ab.end()) return def;
    // Strings come back without quotes, other values as JSON text: "blue" gives blue, 3 gives 3. A
    // key holding null gives the text null, not `def`.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool SdkCore::initialized() {
    return SdkState().initialized;
}

// ---------------------------------------------------------------- services

void AppLog::OnEventV3(const std::string& label, const std::string& paramsJson) {
    Analytics::Send(label, paramsJson);
}

void GameReport::OnEventRegister(const std::string& method, bool isSuccess) {
    Analytics::Send("game_report_register", json{{"method", method}, {"is_success", isSuccess}}.dump());
}
void GameReport::OnEventLogin(const std::string& method, bool isSuccess) {
    Analytics::Send("game_report_login", json{{"method", method}, {"is_success", isSuccess}}.dump());
}
void GameReport::OnEventQuest(const std::string& questId, const std::string& questType,
                              const std::string& questName, int questNo, bool isSuccess,
                              const std::string& description) {
    // ordered_json keeps the keys in insertion order; plain json would sort them and put
    // description first.
    nlohmann::ordered_json j;
    j["quest_id"] = questId;
    j["quest_type"] = questType;
    j["quest_name"] = questName;
    j["quest_no"] = questNo;
    j["is_success"] = isSuccess;
    j["description"] = description;
    Analytics::Send("game_report_quest", j.dump());
}
void GameReport::OnEventUpdateLevel(int level) {
    Analytics::Send("game_report_update_level", json{{"level", level}}.dump());
}

engine::Event<>& Privacy::onShown() {
    return SdkState().privacyShown;
}
engine::Event<>& Privacy::onClosed() {
    return SdkState().privacyClosed;
}
bool Privacy::isShowing() {
    return SdkState().privacyShowing;
}
void Privacy::OpenPersonalPrivacySettingsWindow() {
    Simulator::After(0, ShowPrivacy);
}

std::string DevKit::GetAgeLimitTips() {
    return Simulator::Value<std::string>("ageLimitTips",
                                         "This game is suitable for players aged 12 and over.");
}

// ---------------------------------------------------------------- real name

void RealNameService::Awake() {
    // The pushed results of the script follow each successful initialisation.
    engine::Ref<RealNameService> self(this);
    // The hook hears only initialisations that succeed after Awake; an earlier one is not
    // replayed. The event outlives this component, so the handle is kept for OnDestroy.
    m_initHook = SdkState().initDone.Add([self] {
        json r = Simulator::Next("realName");
        // An empty entry means no push here, whereas in CheckDeviceRealName it falls to the
        // defaults and reports success.
        if (!r.empty()) {
            Simulator::After(Simulator::DelayOf(r), [self, r] {
                RealNameService* s = self.get();
                if (!s) return;
                if (Get<bool>(r, "ok", true))
                    s->onRealNameSuccess.Invoke(Get<bool>(r, "adult", true),
                                                Get<std::string>(r, "reward", ""));
                else
                    s->onRealNameFail.Invoke(Get<int>(r, "code", -1),
                                             Get<std::string>(r, "message", "failed"));
            });
        }
        // The null default is not an object, so without this setting no anti-addiction event is
        // scheduled.
        json a = Simulator::Value<json>("antiAddiction", json());
        if (a.is_object()) {
            Simulator::After(Get<double>(a, "delay", 0.0), [self] {
                if (RealNameService* s = self.get()) s->onAntiAddiction.Invoke();
            });
        }
    });
}

void RealNameService::OnDestroy() {
    if (m_initHook) SdkState().initDone.Remove(m_initHook);
    // Zero marks that no hook is held, so a repeated call removes nothing.
    m_initHook = 0;
}

void RealNameService::CheckDeviceRealName() {
    json e = Simulator::Next("deviceRealName");
    engine::Ref<RealNameService> self(this);
    Simulator::After(Simulator::DelayOf(e), [self, e] {
        RealNameService* s = self.get();
        if (!s) return;
        if (Get<bool>(e, "ok", true))
            s->onDeviceCheckSuccess.Invoke(Get<bool>(e, "adult", true), Get<bool>(e, "verified", true));
        else
            s->onDeviceCheckFail.Invoke(Get<int>(e, "code", -1), Get<std::string>(e, "message", "failed"));
    });
}

// ---------------------------------------------------------------- rewarded video

void RewardVideoAd::Load() {
    // A call during a pending load is ignored and uses up no script entry.
    if (m_loading) return;
    m_loading = true;
    json e = Simulator::Next("adLoad");
    engine::Ref<RewardVideoAd> self(this);
    Simulator::After(Simulator::DelayOf(e), [self, e] {
        RewardVideoAd* ad = self.get();
        if (!ad) return;
        // Cleared before either event, so an onLoadError handler can call Load() again at once.
        ad->m_loading = false;
        if (!Get<bool>(e, "ok", true)) {
            ad->onLoadError.Invoke(Get<int>(e, "code", -1), Get<std::string>(e, "message", "no ad"));
            return;
        }
        // Loaded is not yet showable: m_ready is set only in the next callback, just before
        // onCached. A Show() from this handler fails unless an earlier video is still ready.
        ad->onLoaded.Invoke();
        // The video itself arrives a moment later.
        Simulator::After(0, [self] {
            RewardVideoAd* a = self.get();
            if (!a) return;
            a->m_ready = true;
            a->onCached.Invoke();
        });
    });
}

void RewardVideoAd::Show() {
    engine::Ref<RewardVideoAd> self(this);
    // Without a ready video the failure is reported through the event and no "adShow" entry is
    // used up.
    if (!m_ready) {
        Simulator::After(0, [self] {
            if (RewardVideoAd* a = self.get()) a->onShowFail.Invoke(-1, "no video is loaded");
        });
        return;
    }
    json e = Simulator::Next("adShow");
    std::string outcome = Get<std::string>(e, "outcome", "rewarded");
    double d = Simulator::DelayOf(e);
    // A scripted failure returns before m_ready is cleared, so the same video can be shown again
    // without another Load().
    if (outcome == "fail") {
        Simulator::After(d, [self, e] {
            if (RewardVideoAd* a = self.get())
                a->onShowFail.Invoke(Get<int>(e, "code", -1), Get<std::string>(e, "message", "show failed"));
        });
        return;
    }
    // A video is good for one showing; the next Show() needs a new Load() to have reached
    // onCached.
    m_ready = false;
    Simulator::After(0, [self] {
        if (RewardVideoAd* a = self.get()) a->onShown.Invoke();
    });
    // The video runs for the entry's delay, then ends as scripted.
    Simulator::After(d, [self, outcome, e] {
        RewardVideoAd* a = self.get();
        if (!a) return;
        // "rewarded" raises verify, complete, closed; "skipped" raises skipped, closed; another
        // outcome raises closed alone. An entry without "amount" grants 1.
        if (outcome == "rewarded") {
            a->onRewardVerify.Invoke(true, Get<int>(e, "amount", 1), a->rewardName);
            // Tested again between events, because the previous handler may have destroyed the ad.
            if (self.get()) a->onVideoComplete.Invoke();
        } else if (outcome == "skipped") {
            a->onSkippedVideo.Invoke();
        }
        if (RewardVideoAd* b = self.get()) b->onClosed.Invoke();
    });
}

}  // namespace publisher
