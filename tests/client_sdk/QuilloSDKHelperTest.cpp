/*
 * Drives a QuilloSDKHelper against a scripted publisher simulator and checks its flags, callback
 * words and analytics lines. A test hands Start a JSON script, calls the helper, lets frames pass
 * with Seconds, then reads the public fields and whatever was appended to the analytics file.
 * Scripted delays run out as frames pass, so the waits are chosen around them. Settings, prefs,
 * simulator and analytics are reached through static calls and outlive a fixture, hence the
 * clearing around each test. The last test leaves the helper aside and checks the Android call
 * bridge.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/ClientSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "publisher/Analytics.h"
#include "publisher/AndroidBridge.h"
#include "publisher/Simulator.h"
#include "sdk/QuilloSDKHelper.h"
#include "support/EngineFixture.h"

using namespace client;
using nlohmann::json;

namespace {

// Collects what the reward callback delivers in words and names. SetUp does not empty them, which
// matters to a test that restarts the fixture by hand.
class QuilloSDKHelperTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Prefs and settings are cleared before and after a test, so a mark such as
        // "FirstTime-Open" or an old simulator path cannot pass from one test to the next.
        engine::PlayerPrefs::DeleteAll();
        ClientSettings::Clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        ClientSettings::Clear();
        engine::PlayerPrefs::DeleteAll();
        publisher::Simulator::Reset();
        publisher::Analytics::Configure({});
    }
    // The helper on a fresh object with a tip text child, the simulator playing `script`
    // (written to a file named by the client settings, as a deployment does).
    QuilloSDKHelper* Start(const std::string& script, bool notUseSDK = false) {
        auto path = temp / "sim.json";
        std::ofstream(path) << script;
        // The setting has to be written before the object is activated: a malformed file has
        // already logged its error when Start returns.
        ClientSettings::Set("sdkSimulatorFile", path.string());
        auto* go = engine::GameObject::Create("SDK");
        // The object stays inactive while it is put together, so the tip child exists and
        // bNotUseSDK is set by the time the helper becomes active. The test without the SDK
        // expects bInitSuccess straight after Start, with no frame in between.
        go->SetActive(false);
        engine::GameObject::Create("Tip", go->transform())->AddComponent<engine::Text>()->SetText("x");
        auto* h = go->AddComponent<QuilloSDKHelper>();
        h->bNotUseSDK = notUseSDK;
        go->SetActive(true);
        return h;
    }
    // Time is counted at 60 frames a second, and the 0.5 added before the cast rounds to the
    // nearest frame: 0.1 s gives 6 frames, 2 s gives 120.
    void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
    // Loads a video with a callback that keeps its words.
    void Load(QuilloSDKHelper* h, const std::string& reward = "hint") {
        // The callback appends to both vectors, so words[i] and names[i] belong to the same call.
        h->LoadRewardAd(reward, "and-1", "ios-1", [this](const std::string& name, const std::string& word) {
            words.push_back(word);
            names.push_back(name);
        });
    }
    std::string Words() const {
        std::string s;
        for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
        return s;
    }
    // The analytics file's lines, keys in their written order.
    std::vector<nlohmann::ordered_json> Events() const {
        // The ordered type lets a test compare dump() with a literal text; the plain json type
        // would sort the keys by name.
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(temp / "data/publisher/analytics.jsonl");
        // A missing file gives an empty list, since getline fails at once. A line that is not JSON
        // makes parse throw, which fails the test.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::vector<std::string> words, names;
};

// The init list holds one answer per call, taken in order. The calls fall at about 0, 2 and 4 s,
// and the checks follow each by 0.1 s.
TEST_F(QuilloSDKHelperTest, InitialisationRetriesEveryTwoSecondsUntilItSucceeds) {
    auto* h = Start(
        R"({"init": [{"ok": false, "code": 7, "message": "no network"}, {"ok": false, "message": "still none"}, {"ok": true}],
                        "identifiers": {"deviceID": "d1", "installID": "i1", "ssID": "s1", "userUniqueID": "u1"}})");
    ASSERT_TRUE(h->tipText());
    EXPECT_EQ(h->tipText()->text(), "");
    h->SDKInit();
    Seconds(0.1);
    EXPECT_FALSE(h->bInitSuccess);
    EXPECT_EQ(h->tipText()->text(), "no network");
    Seconds(2.0);
    EXPECT_EQ(publisher::Simulator::CallCount("init"), 2);
    EXPECT_EQ(h->tipText()->text(), "still none");
    EXPECT_FLOAT_EQ(h->tipText()->color().a, 1.0f);  // a new tip is seen whole, not half faded
    Seconds(2.0);
    EXPECT_TRUE(h->bInitSuccess);
    EXPECT_EQ(publisher::Simulator::CallCount("init"), 3);
    EXPECT_EQ(h->deviceID, "d1");
    EXPECT_EQ(h->installID, "i1");
    EXPECT_EQ(h->ssID, "s1");
    EXPECT_EQ(h->userUniqueID, "u1");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstTime-Open"), 1);
    Seconds(3.5);  // the tip fades 1 s after it was shown, over 2 s, and is emptied
    EXPECT_EQ(h->tipText()->text(), "");

    // The first-launch report, once: the A/B value "a" ends its othertype.
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "quillo_game_otherlevelup");
    EXPECT_EQ(events[0]["params"].dump(),
              R"({"othertype":"游戏流程a","othername":"首次启动","uptype":"显示成功","bef":0,"af":0})");
    // By now "FirstTime-Open" is set, so another successful initialisation leaves the event count
    // at 1.
    h->SDKInit();
    Seconds(0.1);
    EXPECT_EQ(Events().size(), 1u);
}

// The error is counted before SDKInit, so the file is read by the time Start returns. With no
// usable script the initialisation still succeeds.
TEST_F(QuilloSDKHelperTest, ABadSimulatorFileLogsOneErrorAndEverythingSucceeds) {
    auto* h = Start("{ not json");
    EXPECT_EQ(log.errors().size(), 1u);
    h->SDKInit();
    Seconds(0.1);
    EXPECT_TRUE(h->bInitSuccess);
}

TEST_F(QuilloSDKHelperTest, TheABValueAndThePrivacyWindowReachTheReports) {
    auto* h = Start(
        R"({"abConfig": {"banbenjiezou": "b", "other": 1}, "privacy": {"showOnInit": true, "closeAfter": 0.5}})");
    h->SDKInit();
    // One second outlasts the 0.5 s the privacy window stays open, so both its showing and the
    // consent are reported by then.
    Seconds(1.0);
    EXPECT_TRUE(h->abConfigLoaded);
    EXPECT_EQ(h->abValue, "b");
    EXPECT_EQ(json::parse(h->abConfigJson)["other"], 1);
    std::vector<std::string> seen;
    // Joining three fields into one string lets a single comparison check the content, the number
    // and the order of the reports.
    for (const auto& e : Events())
        seen.push_back(e["params"]["othertype"].get<std::string>() + "/" +
                       e["params"]["othername"].get<std::string>() + "/" +
                       e["params"]["uptype"].get<std::string>());
    // The first-launch report comes before the configuration arrives.
    EXPECT_EQ(seen, (std::vector<std::string>{"游戏流程a/首次启动/显示成功", "游戏流程b/隐私保护/显示",
                                              "游戏流程b/隐私保护/同意"}));
}

// CheckDeviceRealName takes its answers from deviceRealName and SDKInit from realName, each list
// in order. bRealNameSuccess tells that the check went through, not that the player is an adult:
// the first answer gives true with bAdult false.
TEST_F(QuilloSDKHelperTest, RealNameResultsSetTheFlagsAndReport) {
    auto* h = Start(
        R"({"deviceRealName": [{"ok": true, "adult": false, "verified": true}, {"ok": false, "code": 3}],
                        "realName": [{"ok": true, "adult": false, "delay": 0.2}, {"ok": false, "code": 9}]})");
    h->CheckDeviceRealName();
    Seconds(0.1);
    EXPECT_FALSE(h->bAdult);
    EXPECT_TRUE(h->bRealNameSuccess);
    // The failed check puts the flag back to false, so the true expected after SDKInit has to come
    // from the realName answer.
    h->CheckDeviceRealName();
    Seconds(0.1);
    EXPECT_FALSE(h->bRealNameSuccess);
    h->SDKInit();
    Seconds(0.5);
    EXPECT_TRUE(h->bRealNameSuccess);  // the minor passed verification
    EXPECT_FALSE(h->bAdult);
    h->SDKInit();  // the second initialisation pushes the failure
    Seconds(0.5);
    EXPECT_FALSE(h->bRealNameSuccess);
    auto events = Events();
    // The first event is the first-launch report of the first SDKInit, followed by one event for
    // each realName answer. The two device checks add none.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1]["params"]["othername"], "实名认证");
    EXPECT_EQ(events[1]["params"]["uptype"], "成功");
    EXPECT_EQ(events[2]["params"]["uptype"], "失败");
}

TEST_F(QuilloSDKHelperTest, AnAntiAddictionNoticeQuitsTheGame) {
    auto* h = Start(R"({"antiAddiction": {"delay": 1.0}})");
    h->SDKInit();
    // The notice is due after 1 s: the first check is made at 0.5 s, before it, and the second at
    // 1.5 s, after it.
    Seconds(0.5);
    EXPECT_FALSE(engine::Application::isQuitRequested());
    Seconds(1.0);
    EXPECT_TRUE(engine::Application::isQuitRequested());
    // The request is held by Application, not by the helper, so the test clears it itself.
    engine::Application::ResetQuit();
}

// Rewarded videos: the scripted outcome of a load and a show, and the words the callback gets.
TEST_F(QuilloSDKHelperTest, RewardedVideosReportEachOutcomeByItsWords) {
    struct Case {
        const char* name;
        const char* script;
        bool show;
        const char* words;
    };
    // The words are the whole sequence, so a missing, extra or reordered callback fails the case.
    // A rewarded video ends with OnRewardAdVerify, a skipped one gives OnSkippedVideo and then
    // OnRewardAdClosed, and an early close gives OnRewardAdClosed without OnSkippedVideo.
    const Case cases[] = {
        {"rewarded", R"({"adShow": {"outcome": "rewarded", "delay": 1}})", true,
         "OnRewardAdLoaded OnRewardAdCached OnRewardAdShow OnVideoComplete OnRewardAdVerify"},
        {"skipped", R"({"adShow": {"outcome": "skipped", "delay": 1}})", true,
         "OnRewardAdLoaded OnRewardAdCached OnRewardAdShow OnSkippedVideo OnRewardAdClosed"},
        {"closed early", R"({"adShow": {"outcome": "closed"}})", true,
         "OnRewardAdLoaded OnRewardAdCached OnRewardAdShow OnRewardAdClosed"},
        {"not loaded", R"({"adLoad": {"ok": false, "code": 40020, "message": "no fill"}})", true,
         "OnRewardAdLoadError"},
        {"show fails", R"({"adShow": {"outcome": "fail", "code": 5}})", true,
         "OnRewardAdLoaded OnRewardAdCached OnRewardAdShowFail"},
        {"never shown", R"({})", false, "OnRewardAdLoaded OnRewardAdCached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the fixture by hand. The framework has run SetUp before the first
        // case and runs TearDown after the last, so the calls stay paired. The vectors and the
        // analytics file are emptied separately, because both are appended to; removing a file
        // that does not exist is no error.
        TearDown();
        SetUp();
        words.clear();
        names.clear();
        std::filesystem::remove(temp / "data/publisher/analytics.jsonl");
        auto* h = Start(c.script);
        h->SDKInit();
        Seconds(0.1);
        Load(h);
        h->ShowRewardAd();  // nothing is cached yet: no word
        Seconds(0.2);
        // In the "not loaded" case this show also finds nothing cached, so OnRewardAdLoadError
        // stays the single word.
        if (c.show) h->ShowRewardAd();
        Seconds(1.5);
        EXPECT_EQ(Words(), c.words);
        for (const auto& n : names) EXPECT_EQ(n, "hint");
        EXPECT_EQ(h->GetAdRitId(), "and-1");
        auto events = Events();
        // events[0] is the first-launch report, sent again in each case because SetUp deleted the
        // prefs; the ad request follows it.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[1]["event"], "quillo_game_request");
        EXPECT_EQ(events[1]["params"].dump(), R"({"adtype":"激励视频","rit_id":"and-1"})");
        if (std::string(c.name) == "not loaded") {
            ASSERT_EQ(events.size(), 3u);
            EXPECT_EQ(events[2]["params"].dump(),
                      R"({"adtype":"激励视频","rit_id":"and-1","ad_code":40020})");
        }
    }
}

TEST_F(QuilloSDKHelperTest, ACachedVideoIsNotLoadedAgain) {
    auto* h = Start("{}");
    Load(h);
    Seconds(0.2);
    EXPECT_TRUE(h->bRewardAdCached);
    EXPECT_TRUE(h->IsRewardAdReady());
    // With a video cached the simulator is not asked again and no word is sent, but the new reward
    // name replaces the old one: the show below reports "coins". Showing uses up the cached video.
    Load(h, "coins");
    Seconds(0.2);
    EXPECT_EQ(publisher::Simulator::CallCount("adLoad"), 1);
    EXPECT_EQ(Words(), "OnRewardAdLoaded OnRewardAdCached");
    h->ShowRewardAd();
    Seconds(0.2);
    EXPECT_EQ(names.back(), "coins");
    EXPECT_FALSE(h->bRewardAdCached);
}

TEST_F(QuilloSDKHelperTest, WithoutTheSDKEverythingSucceedsAtOnceAndNothingIsSent) {
    // The script makes init fail, yet bInitSuccess is true at once: with bNotUseSDK set the
    // scripted answer plays no part.
    auto* h = Start(R"({"init": {"ok": false}})", true);
    EXPECT_TRUE(h->bInitSuccess);
    EXPECT_TRUE(h->bRealNameSuccess);
    EXPECT_TRUE(h->bAdult);
    EXPECT_FALSE(h->bUseAccount);
    EXPECT_FALSE(h->Core);
    EXPECT_EQ(h->GetAgeLimitTips(), "Age Limit Tips");
    // No frame passes before the check, so the reward is granted inside LoadRewardAd itself.
    Load(h);
    EXPECT_EQ(Words(), "OnRewardAdVerify");
    h->SDKInit();
    h->GameOtherLevelUpReport("a", "b", "c", 1, 2);
    h->OnEventV3("x", "{}");
    h->OnEventLogin("phone", true);
    h->OpenPersonalPrivacySettingsWindow();
    h->CheckDeviceRealName();
    // Half a second gives a delayed report time to appear before the file is expected to be empty.
    Seconds(0.5);
    EXPECT_TRUE(Events().empty());
}

// SDKInit is not called, so no first-launch report shifts the indices, which follow the order of
// the calls. No frame runs either: a report is in the file when its call returns.
TEST_F(QuilloSDKHelperTest, GameReportsGoToTheAnalyticsFile) {
    auto* h = Start("{}");
    h->OnEventRegister("phone", true);
    h->OnEventLogin("guest", false);
    h->OnEventQuest("q1", "main", "First", 1, true, "done");
    h->OnEventUpdateLevel(4);
    h->OnEventV3("custom", R"({"k": [1, 2]})");
    auto events = Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0]["event"], "game_report_register");
    EXPECT_EQ(events[2]["params"]["quest_name"], "First");
    EXPECT_EQ(events[3]["params"]["level"], 4);
    EXPECT_EQ(events[4]["params"]["k"][1], 2);
    EXPECT_TRUE(events[4]["time"].is_number_integer());
}

// Notes the call before throwing, so a failing method is listed too. Of the arguments it keeps
// just their number.
struct RecordingActivity : publisher::IAndroidActivity {
    void Call(const std::string& m, const std::vector<std::string>& args) override {
        calls.push_back(m + ":" + std::to_string(args.size()));
        if (m == "boom") throw std::runtime_error("no such method");
    }
    std::vector<std::string> calls;
};

TEST_F(QuilloSDKHelperTest, AndroidCallsReachTheActivityAndFailuresAreSwallowed) {
    // The test holds its own shared_ptr, so the recorded calls can still be read after the bridge
    // has dropped the activity.
    auto activity = std::make_shared<RecordingActivity>();
    publisher::AndroidBridge::SetActivity(activity);
    AndroidSDKHelper::FuncCall("vibrate", {"20"});
    AndroidSDKHelper::FuncCall("boom", {});
    // Without an activity the next call is logged with its arguments, and the static bridge keeps
    // nothing from this test.
    publisher::AndroidBridge::SetActivity(nullptr);
    EXPECT_EQ(activity->calls, (std::vector<std::string>{"vibrate:1", "boom:0"}));
    AndroidSDKHelper::FuncCall("share", {"text"});
    EXPECT_TRUE(log.Contains("AndroidBridge: share(text)"));
}

}  // namespace
