// The boot of the sample content in client mode: order of the loading screen, engine
// settings, channel and versions, and the game started one frame after the check.
#include <gtest/gtest.h>

#include <functional>

#include "BootSupport.h"
#include "assets/AssetBundleManager.h"
#include "assets/CryptorUtils.h"
#include "audio/VibrationController.h"
#include "core/Channels.h"
#include "core/CustomDataStructHelper.h"
#include "core/Setting.h"
#include "engine/core/Engine.h"
#include "engine/ui/UI.h"
#include "framework/Logger.h"
#include "framework/NoticeTip.h"
#include "launch/GameLaunch.h"
#include "script/LuaManager.h"
#include "update/AssetbundleUpdater.h"

using namespace boottest;
using engine::GameObject;

namespace {

// One sample per frame, taken after the frame has run. A state read only at the end could not show
// in which frame something changed, so the test collects these and searches them afterwards.
struct FrameState {
    int frame;
    bool logo, loading, cameraOn, checkStarted, gameStarted;
};

}  // namespace

class BootSequenceTest : public BootTest {
protected:
    Packed content;
    void SetUp() override {
        BootTest::SetUp();
        content = Pack(CopySampleContent(temp / "src"), temp / "out", {});
    }
    // The built-in folder `builtin` becomes the sample content with `tail` added to GameMain
    // (before its closing "return GameMain").
    void RepackGameMain(const fs::path& builtin, const std::string& tail) {
        static int n = 0;
        const fs::path src = temp / ("src-gamemain" + std::to_string(n)),
                       out = temp / ("out-gamemain" + std::to_string(n++));
        fs::copy(temp / "src", src, fs::copy_options::recursive);
        const fs::path gameMain = src / "Assets/AssetsPackage/Lua/GameMain.lua.bytes";
        std::string text = ReadFile(gameMain);
        text.insert(text.rfind("return GameMain"), tail + "\n");
        WriteFile(gameMain, text);
        Packed packed = Pack(src, out, {});
        fs::remove_all(builtin);
        fs::copy(packed.builtin, builtin, fs::copy_options::recursive);
    }
};

TEST_F(BootSequenceTest, ClientModeBootsInOrderAndStartsTheGame) {
    Boot(content.builtin, /*clientMode=*/true);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    ASSERT_NE(launch(), nullptr);
    ASSERT_NE(launch()->logoLayer.get(), nullptr);
    EXPECT_TRUE(client::VibrationController::HasInstance());  // services started on creation

    std::vector<FrameState> states;
    engine::Ref<GameObject> camera(GameObject::Find("UIRoot/UICamera"));
    int checkFrame = -1;
    onFrame = [&] {
        auto* l = launch();
        bool check = l && l->bootFinished();
        if (check && checkFrame < 0) checkFrame = frame;
        states.push_back({frame, GameObject::Find("UIRoot/LogoLayer") != nullptr,
                          GameObject::Find("UIRoot/LaunchLayer/UILoading(Clone)") != nullptr,
                          camera.get() && camera->activeSelf(), check, gameStarted()});
    };
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }, 60));
    Frames(2);

    // The logo goes in the frame the loading screen appears; the camera is off for exactly
    // the one frame before.
    int firstLoading = -1, offFrames = 0, lastOff = -1;
    for (auto& s : states) {
        if (s.loading && firstLoading < 0) firstLoading = s.frame;
        if (!s.cameraOn) ++offFrames, lastOff = s.frame;
        EXPECT_NE(s.logo, s.loading) << "frame " << s.frame;
    }
    ASSERT_GE(firstLoading, 0);
    EXPECT_EQ(offFrames, 1);
    EXPECT_EQ(lastOff, firstLoading - 1);

    // Client mode: the game starts one frame after StartCheckUpdate, with content "1.0.0".
    int started = -1;
    for (auto& s : states)
        if (s.gameStarted && started < 0) started = s.frame;
    EXPECT_EQ(started, checkFrame + 1);
    EXPECT_EQ(client::ChannelManager::instance()->resVersion, "1.0.0");
    EXPECT_EQ(framework::Logger::clientVersion(), "1.0.0");
    EXPECT_EQ(updater()->clientResVersion, "1.0.0");
    EXPECT_TRUE(client::LuaManager::Instance()->HasGameStart);
    EXPECT_EQ(log.Count("Common.Main loaded"), 1);
    EXPECT_TRUE(log.Contains("GameMain.Start"));
    EXPECT_TRUE(client::CustomDataStructHelper::HasInstance());
    EXPECT_FALSE(framework::NoticeTip::HasInstance());  // removed when the game starts
    EXPECT_EQ(GameObject::Find("UIRoot/LaunchLayer/UINoticeTip(Clone)"), nullptr);
    EXPECT_FALSE(client::Setting::SERVER_RESOURCE_ADDR.has_value());  // no server contacted

    // Channel, package name and versions from the built-in files.
    EXPECT_EQ(client::AssetBundleManager::ManifestBundleName, "Test");
    EXPECT_EQ(client::ChannelManager::instance()->packageName, "Test");
    EXPECT_TRUE(client::ChannelManager::instance()->IsInternalVersion());
    EXPECT_EQ(client::ChannelManager::instance()->appVersion, "1.0.1");
    EXPECT_EQ(ReadFile(persistent("app_version.bytes")), "1.0.1");
    EXPECT_FALSE(fs::exists(persistent("res_version.bytes")));  // client mode reads no version file

    // The loading screen's status line showed the "10003" text; the game's menu hid it (the
    // screen's object stays, the updater lives on it).
    auto* loading = GameObject::Find("UIRoot/LaunchLayer/UILoading(Clone)");
    ASSERT_NE(loading, nullptr);
    auto* status = loading->transform()->Find("ContentRoot/LoadingDesc");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->gameObject()->GetComponent<engine::Text>()->text(),
              client::GameLaunch::GetLanguage("10003", true));
    EXPECT_EQ(client::GameLaunch::GetLanguage("10003", true), "Entering the game...");
    EXPECT_FALSE(status->gameObject()->activeInHierarchy());
    EXPECT_FALSE(GameObject::Find("UIRoot/LaunchLayer/UILoading(Clone)/ContentRoot/SliderBar"));  // hidden
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(BootSequenceTest, MissingTemplatesAreLoggedAndTheBootEnds) {
    fs::path src = temp / "src-noui";
    CopySampleContent(src);
    fs::remove(src / "Assets/AssetsPackage/UI/Prefabs/UILoading.prefab");
    fs::remove(src / "Assets/AssetsPackage/UI/Prefabs/UINoticeTip.prefab");
    // Leaves the folder with something in it, so that the case is about two absent templates and
    // not about an empty folder.
    WriteFile(src / "Assets/AssetsPackage/UI/Prefabs/readme.txt", "no templates");
    Packed p = Pack(src, temp / "out-noui", {});
    Boot(p.builtin, true);
    // bootFinished tells that the boot ran to its end, not that it succeeded: here it becomes true
    // although no updater exists.
    ASSERT_TRUE(RunUntil([&] { return launch() && launch()->bootFinished(); }, 60));
    EXPECT_EQ(log.Count("LoadAssetAsync launchPrefab err : UI/Prefabs/UILoading.prefab"), 1);
    EXPECT_EQ(log.Count("LoadAssetAsync noticeTipPrefab err : UI/Prefabs/UINoticeTip.prefab"), 1);
    EXPECT_EQ(updater(), nullptr);
    EXPECT_NE(GameObject::Find("UIRoot/LogoLayer"), nullptr);  // the logo stays
    // Gives a late start some frames in which to show itself before the test concludes that there
    // was none.
    Frames(5);
    EXPECT_FALSE(client::LuaManager::Instance()->HasGameStart);
}

// Content that cannot boot is reported once, with the notice-tip dialog where there is one,
// and a headless run exits with code 4 instead of running frames forever.
TEST_F(BootSequenceTest, ContentThatCannotBootShowsTheDialogAndExitsWithFourHeadless) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& builtin)> damage;
        bool dialog;  // the notice-tip template still loads
    } cases[] = {
        {"a Lua package that cannot be deciphered",
         [](const fs::path& b) { WriteFile(b / "AssetBundles/lua.assetbundle", "not a cipher text"); }, true},
        {"keys that do not fit the content",
         [](const fs::path&) {
             client::CryptorUtils::AES_KEY = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
             client::CryptorUtils::AES_IV = "AAECAwQFBgcICQoLDA0ODw==";
         },
         true},
        {"no asset path mapping",
         [](const fs::path& b) { fs::remove(b / "AssetBundles/assetsmap_bytes.assetbundle"); }, false},
        {"a GameMain.Start that raises",
         [this](const fs::path& b) { RepackGameMain(b, "function GameMain.Start() error('no stage') end"); },
         true},
        {"no GameMain.Start", [this](const fs::path& b) { RepackGameMain(b, "GameMain.Start = nil"); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PlayerLoop::ResetWorld();
        engine::Application::ResetQuit();
        client::ChannelManager::Release();
        client::CryptorUtils::AES_KEY.clear();
        client::CryptorUtils::AES_IV.clear();
        log.Clear();
        fs::path builtin = temp / ("broken" + std::to_string(n++));
        fs::copy(content.builtin, builtin, fs::copy_options::recursive);
        c.damage(builtin);
        engine::Application::SetHeadless(true);
        Boot(builtin, true);
        const bool quit = RunUntil([] { return engine::Application::isQuitRequested(); }, 30);
        engine::Application::SetHeadless(false);
        ASSERT_TRUE(quit);
        EXPECT_EQ(engine::Application::exitCode(), client::GameLaunch::kCannotBootExitCode);
        int reported = 0;
        for (auto& e : log.errors()) reported += e.rfind("The game cannot start: ", 0) == 0;
        EXPECT_EQ(reported, 1);
        if (c.dialog) {
            ASSERT_TRUE(framework::NoticeTip::HasInstance());
            EXPECT_TRUE(framework::NoticeTip::Instance()->isShowing());
            EXPECT_EQ(dialogText("ContentRoot/Title"), client::GameLaunch::GetLanguage("10011", true));
        }
    }
    client::CryptorUtils::AES_KEY.clear();
    client::CryptorUtils::AES_IV.clear();
}
