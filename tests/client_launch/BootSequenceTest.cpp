// The boot of the sample content in client mode: order of the loading screen, engine
// settings, channel and versions, and the game started one frame after the check.
#include <gtest/gtest.h>

#include "BootSupport.h"
#include "assets/AssetBundleManager.h"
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

#if __has_include("audio/VibrationController.h")
#include "audio/VibrationController.h"
#define VX_TEST_VIBRATION 1
#endif

using namespace boottest;
using engine::GameObject;

namespace {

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
};

TEST_F(BootSequenceTest, ClientModeBootsInOrderAndStartsTheGame) {
    Boot(content.builtin, /*clientMode=*/true);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    ASSERT_NE(launch(), nullptr);
    ASSERT_NE(launch()->logoLayer.get(), nullptr);
#ifdef VX_TEST_VIBRATION
    EXPECT_TRUE(client::VibrationController::HasInstance());  // services started on creation
#endif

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
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }, 2000));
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

    // The loading screen's status line shows the "10003" text.
    auto* status = GameObject::Find("UIRoot/LaunchLayer/UILoading(Clone)/ContentRoot/LoadingDesc");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetComponent<engine::Text>()->text(), client::GameLaunch::GetLanguage("10003", true));
    EXPECT_EQ(client::GameLaunch::GetLanguage("10003", true), "Entering the game...");
    EXPECT_FALSE(GameObject::Find("UIRoot/LaunchLayer/UILoading(Clone)/ContentRoot/SliderBar"));  // hidden
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(BootSequenceTest, MissingTemplatesAreLoggedAndTheBootEnds) {
    fs::path src = temp / "src-noui";
    CopySampleContent(src);
    fs::remove(src / "Assets/AssetsPackage/UI/Prefabs/UILoading.prefab");
    fs::remove(src / "Assets/AssetsPackage/UI/Prefabs/UINoticeTip.prefab");
    WriteFile(src / "Assets/AssetsPackage/UI/Prefabs/readme.txt", "no templates");
    Packed p = Pack(src, temp / "out-noui", {});
    Boot(p.builtin, true);
    ASSERT_TRUE(RunUntil([&] { return launch() && launch()->bootFinished(); }, 2000));
    EXPECT_EQ(log.Count("LoadAssetAsync launchPrefab err : UI/Prefabs/UILoading.prefab"), 1);
    EXPECT_EQ(log.Count("LoadAssetAsync noticeTipPrefab err : UI/Prefabs/UINoticeTip.prefab"), 1);
    EXPECT_EQ(updater(), nullptr);
    EXPECT_NE(GameObject::Find("UIRoot/LogoLayer"), nullptr);  // the logo stays
    Frames(5);
    EXPECT_FALSE(client::LuaManager::Instance()->HasGameStart);
}
