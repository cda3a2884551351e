// The publisher SDK's desktop backend: the core (initialisation, identifiers, A/B
// configuration), the app-log and game-report services, the personal-privacy service, the
// dev kit's age-limit tips, real-name verification with anti-addiction notices, and
// rewarded videos. Every outcome comes from the simulator's script (Simulator.h) and
// arrives on a later frame through the events below.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace publisher {

struct InitInfo {
    std::string deviceID, installID, ssID, userUniqueID;
};

// Script operation "init": {"ok": bool, "code": int, "message": text, "delay": s};
// top-level "identifiers" and "abConfig" (an object, sent after each successful init).
class SdkCore final : public engine::Behaviour {
public:
    void Init();
    engine::Event<const InitInfo&> onInitSuccess;
    engine::Event<int, const std::string&> onInitFail;
    // (changed, the whole A/B configuration as JSON text)
    engine::Event<bool, const std::string&> onAbConfigChanged;

    // One A/B value by key from the last configuration received, else `def`.
    static std::string GetAbValue(const std::string& key, const std::string& def);
    static bool initialized();
};

// Analytics events with a label and JSON parameters (Analytics.h).
struct AppLog {
    static void OnEventV3(const std::string& label, const std::string& paramsJson);
};

// The game-report service: each event goes to the analytics file as "game_report_<name>".
struct GameReport {
    static void OnEventRegister(const std::string& method, bool isSuccess);
    static void OnEventLogin(const std::string& method, bool isSuccess);
    static void OnEventQuest(const std::string& questId, const std::string& questType,
                             const std::string& questName, int questNo, bool isSuccess,
                             const std::string& description);
    static void OnEventUpdateLevel(int level);
};

// Script "privacy": {"showOnInit": bool, "closeAfter": s}: the window shows after a
// successful init (and whenever it is opened) and closes after closeAfter seconds.
struct Privacy {
    static engine::Event<>& onShown();
    static engine::Event<>& onClosed();
    static void OpenPersonalPrivacySettingsWindow();
    static bool isShowing();
};

// Script "ageLimitTips": text.
struct DevKit {
    static std::string GetAgeLimitTips();
};

// Script "deviceRealName": {"ok", "adult", "verified", "code", "message"} per check;
// "realName": {"ok", "adult", "reward", "code", "message", "delay"} results pushed after a
// successful init; "antiAddiction": {"delay": s} a notice pushed after a successful init.
class RealNameService final : public engine::Behaviour {
public:
    void CheckDeviceRealName();
    engine::Event<bool, bool> onDeviceCheckSuccess;  // (isAdult, isRealNameVerified)
    engine::Event<int, const std::string&> onDeviceCheckFail;
    engine::Event<bool, const std::string&> onRealNameSuccess;  // (isAdult, reward info)
    engine::Event<int, const std::string&> onRealNameFail;
    engine::Event<> onAntiAddiction;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int m_initHook = 0;
};

// Script "adLoad": {"ok", "code", "message", "delay"} per load; "adShow": {"outcome":
// "rewarded" | "skipped" | "closed" | "fail", "code", "message", "delay"} per show.
class RewardVideoAd final : public engine::Behaviour {
public:
    std::string androidAdId, iOSAdId, userID, rewardName;

    void Load();
    void Show();
    bool IsReady() const { return m_ready; }

    engine::Event<> onLoaded, onCached, onShown, onClosed, onVideoComplete, onSkippedVideo, onClicked;
    engine::Event<int, const std::string&> onLoadError, onShowFail;
    engine::Event<bool, int, const std::string&> onRewardVerify;  // (verified, amount, name)

private:
    bool m_ready = false;
    bool m_loading = false;
};

}  // namespace publisher
