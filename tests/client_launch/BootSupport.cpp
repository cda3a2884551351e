/*
 * Prepares packed content and runs the client inside the test process, one hand-stepped frame at a
 * time. A test copies the sample tree, may add packages, packs it and boots on the built-in half
 * of the result; from then on nothing moves unless RunUntil or VersionFileWritten steps the player
 * loop. Much of the client's state is static and outlives a test, so SetUp and TearDown both reset
 * it, while EndLaunch resets just enough for a second launch on the same data folder.
 */
#include "BootSupport.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "assets/AssetBundleManager.h"
#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "core/Setting.h"
#include "engine/core/Engine.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "engine/web/WebRequest.h"
#include "framework/Logger.h"
#include "framework/NoticeTip.h"
#include "launch/Bootstrap.h"
#include "launch/GameLaunch.h"
#include "script/LuaManager.h"
#include "update/AssetbundleUpdater.h"

namespace boottest {

fs::path RepoDir() {
    // A set but empty variable counts as unset. The fallback climbs three levels from the path the
    // compiler saw: the file name, client_launch, then tests; moving this file to another depth
    // breaks it.
    if (const char* s = std::getenv("VORNIX_SOURCE_DIR"); s && *s) return s;
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path CopySampleContent(const fs::path& dst) {
    fs::create_directories(dst);
    fs::copy(RepoDir() / "content", dst, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The copied tree is meant as pack input, so the repository's own build script is taken out of
    // it.
    fs::remove(dst / "CMakeLists.txt");
    return dst;
}

void AddExtraPackages(const fs::path& src, int count, size_t bytes, int seed) {
    std::string rules = ReadFile(src / "pack.json");
    std::string entries;
    std::mt19937 rng{unsigned(seed)};
    for (int i = 1; i <= count; ++i) {
        std::string body(bytes, '\0');
        // The raw generator output is used without a distribution, so a seed gives the same bytes
        // with every standard library. One generator runs through all packages, so their contents
        // differ from each other.
        for (auto& c : body) c = char('a' + rng() % 26);
        WriteFile(src / "Assets/AssetsPackage/Extra" / ("P" + std::to_string(i)) / "data.bytes", body);
        entries += ",\n    {\"path\": \"Extra/P" + std::to_string(i) + "\"}";
    }
    // The new entries go behind the last object of the last array in the rules. Each entry starts
    // with a comma, so that array must already hold one. If Extra/P1 is listed already, the rules
    // stay as they are: a second call with another seed and the same count changes the package
    // contents only.
    size_t close = rules.rfind(']');
    size_t last = rules.rfind('}', close);
    if (rules.find("Extra/P1") == std::string::npos) rules.insert(last + 1, entries);
    WriteFile(src / "pack.json", rules);
}

Packed Pack(const fs::path& src, const fs::path& out, const PackOptions& o) {
    client::ContentBuildOptions b;
    b.source = src.string();
    b.out = out.string();
    b.channel = o.channel;
    b.appVersion = o.appVersion;
    b.resVersion = o.resVersion;
    b.serverUrl = o.serverUrl;
    b.signKeys = o.signKeys;
    b.publicKeys = o.publicKeys;
    Packed p;
    p.result = client::BuildContent(b);
    // A failed build is recorded without stopping the test, and both paths are filled in
    // regardless, so a caller that needs the output checks result.ok itself.
    EXPECT_TRUE(p.result.ok) << p.result.error;
    p.builtin = out / "builtin";
    p.server = out / "server";
    return p;
}

void BootTest::SetUp() {
    EngineTest::SetUp();
    engine::Screen::SetResolution(720, 1280);
    engine::Application::SetPointerFamily(engine::PointerFamily::Mouse);
    engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
    engine::Application::ResetQuit();
    engine::PlayerPrefs::Reload();
    client::ClientSettings::Clear();
    client::ChannelManager::Release();
    client::Setting::SERVER_RESOURCE_ADDR.reset();
    client::AssetBundleManager::ManifestBundleName.clear();
    client::GameLaunch::ClearLanguageCfg();
    framework::Logger::SetClientVersion("");
}

// Client settings and the language configuration are left alone here; the next Boot loads the
// settings again from its own folder.
void BootTest::EndLaunch() {
    engine::PlayerLoop::ResetWorld();
    client::ChannelManager::Release();
    log.Clear();
}

void BootTest::TearDown() {
    engine::PlayerLoop::ResetWorld();
    engine::Application::ResetQuit();
    client::ClientSettings::Clear();
    client::ChannelManager::Release();
    client::GameLaunch::ClearLanguageCfg();
    // These limits are static, so a value set by one test would carry over into the next without
    // this.
    client::AssetbundleUpdater::UPDATE_SIZE_LIMIT = 5 * 1024;
    client::AssetbundleUpdater::MAX_DOWNLOAD_NUM = 5;
    EngineTest::TearDown();
}

void BootTest::Boot(const fs::path& builtin, bool clientMode, bool onlyCheckVersion) {
    engine::Application::SetBuiltinPath(builtin.string());
    client::ClientSettings::Load((builtin / "settings.json").string());
    // Set after Load, so that the arguments win over whatever settings.json holds.
    client::ClientSettings::Set("bClientMode", clientMode);
    client::ClientSettings::Set("bOnlyCheckVersion", onlyCheckVersion);
    client::RegisterClientScenes();
    engine::SceneManager::LoadSceneImmediate("Launch");
}

// The condition is tested before each step, so one that holds already costs no frame, and once
// more after the deadline, so the last frame's effect still counts. Game time advances by 1/60 s a
// step whatever the real time, so the limit bounds the wait and not the number of frames.
bool BootTest::RunUntil(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        if (engine::WebRequest::InFlightCount() > 0) engine::WebRequest::WaitForActivity(5);
        engine::PlayerLoop::Step(1.0f / 60.0f);
        ++frame;
        if (onFrame) onFrame();
    }
    return done();
}

client::GameLaunch* BootTest::launch() const {
    return engine::FindObjectOfType<client::GameLaunch>();
}

// The launch object owns the updater. The pointer is null before a boot and must be fetched again
// after EndLaunch.
client::AssetbundleUpdater* BootTest::updater() const {
    client::GameLaunch* l = launch();
    return l ? l->updater.get() : nullptr;
}

bool BootTest::gameStarted() const {
    client::AssetbundleUpdater* u = updater();
    return u && u->gameStarted();
}

bool BootTest::VersionFileWritten() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    client::AssetbundleUpdater* u = updater();
    // Steps the loop directly, so these frames neither add to the frame counter nor call onFrame.
    // The short sleep gives the write real time to progress between steps.
    while (u && !u->versionFileWritten() && std::chrono::steady_clock::now() < deadline) {
        engine::PlayerLoop::Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return u && u->versionFileWritten();
}

// A missing dialog, path or label gives the same empty string as an empty label.
std::string BootTest::dialogText(const char* path) const {
    if (!framework::NoticeTip::HasInstance()) return "";
    engine::GameObject* d = framework::NoticeTip::Instance()->dialog();
    engine::Transform* t = d ? d->transform()->Find(path) : nullptr;
    engine::Text* label = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
    return label ? label->text() : "";
}

bool BootTest::PressDialog(const std::string& expectTitle, const std::string& expectText) {
    if (!RunUntil([] {
            return framework::NoticeTip::HasInstance() && framework::NoticeTip::Instance()->isShowing();
        }))
        return false;
    // A wrong text is reported but the button is still clicked, so the launch can go on and later
    // checks still run.
    if (!expectTitle.empty()) {
        EXPECT_EQ(dialogText("ContentRoot/Title"), expectTitle);
    }
    if (!expectText.empty()) {
        EXPECT_EQ(dialogText("ContentRoot/Text"), expectText);
    }
    framework::NoticeTip* tip = framework::NoticeTip::Instance();
    engine::Button* button = tip->button();
    if (!button) return false;
    // The button's centre on the screen, through the canvas's camera.
    engine::Vector3 corners[4];
    static_cast<engine::RectTransform*>(button->transform())->GetWorldCorners(corners);
    engine::Canvas* canvas = engine::Canvas::FindCanvasFor(button->transform());
    engine::Camera* cam = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
    // Corners 0 and 2 lie on a diagonal, so half their sum is the centre: (10, 20) and (110, 60)
    // give (60, 40).
    engine::Vector2 p =
        engine::RectTransformUtility::WorldToScreenPoint(cam, (corners[0] + corners[2]) * 0.5f);
    // Read before the click, since a follow-up dialog may show at once and isShowing would then
    // not reveal that this one was answered. The wait tests HasInstance first because the tip
    // pointer is no longer usable once the instance is gone.
    int answered = tip->answeredCount();
    engine::InputInjector::MouseMove(p.x, p.y);
    engine::InputInjector::MouseDown(0);
    engine::InputInjector::MouseUp(0);
    return RunUntil([&] { return !framework::NoticeTip::HasInstance() || tip->answeredCount() > answered; },
                    10);
}

}  // namespace boottest
