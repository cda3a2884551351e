// Development content: the host runs straight from a content source folder in a temporary
// copy, and edits to its files reach the running game (scripts required again, packages
// built again), while a broken edit leaves the previous code running.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "assets/AssetBundleManager.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "script/LuaManager.h"
#include "support/EngineFixture.h"

using namespace engine;
using client::AssetBundleManager;
using client::LuaManager;

namespace {

namespace fs = std::filesystem;

// ASSERT_TRUE returns from this helper only, not from its caller. A failed write in SetUp still
// makes gtest skip the test body, while one inside a test is recorded and the test runs on.
void Write(const fs::path& p, const std::string& text) {
    ASSERT_TRUE(files::WriteText(p.string(), text)) << p;
}

void WritePng(const fs::path& p, int w, int h) {
    Texture2D t(w, h);
    ASSERT_TRUE(files::WriteBytes(p.string(), t.EncodeToPNG())) << p;
}

class LiveReloadTest : public testsupport::EngineTest {
protected:
    // Paths in pack.json and in LoadAsset are relative to assets: Texts/hello.txt is the file
    // assets/Texts/hello.txt. src is the root that holds pack.json and is what SetContentSource
    // gets.
    fs::path src, assets;

    void SetUp() override {
        EngineTest::SetUp();
        src = temp / "src";
        assets = src / "Assets/AssetsPackage";
        // The Lua package is enciphered when packed; run from the source it is read as it is.
        Write(src / "pack.json",
              R"({"keys": "no-such-keys.json", "packages": [{"path": "Lua", "encrypt": true},
            {"path": "Textures"}, {"path": "Mats"}, {"path": "UI"}, {"path": "Texts"}]})");
        Write(src / "Builtin/AssetBundles/package_name.bytes", "Test");
        Write(assets / "Lua/Common/Main.lua.bytes", "print('Common.Main ran')");
        // The chunk counts its own runs in a global: loads is 1 after the first require and 2
        // after a reload, as long as the environment is kept. word() shows which version of the
        // module is in use.
        Write(assets / "Lua/Game/Rules.lua.bytes",
              "loads = (loads or 0) + 1\nreturn { word = function() return 'old' end }");
        // OnReload requires Game.Rules again and prints its word, so the printed line shows that
        // the edited module was already in place when the hook ran. reloads stays nil until the
        // first call.
        Write(assets / "Lua/GameMain.lua.bytes", R"lua(
            GameMain = {}
            function GameMain.Start() print('started with ' .. require('Game.Rules').word()) end
            function GameMain.OnReload() reloads = (reloads or 0) + 1 print('OnReload ' .. require('Game.Rules').word()) end
            return GameMain)lua");
        Write(assets / "Lua/Unused.lua.bytes", "unusedRan = true");
        WritePng(assets / "Textures/dot.png", 1, 1);
        // The material points into another package, Textures; the asset test edits just the
        // texture and expects the material to follow.
        Write(assets / "Mats/dot.mat",
              R"({"shader": "Standard", "textures": {"_MainTex": {"asset": "Textures/dot.png"}}})");
        Write(assets / "UI/Panel.prefab", R"({"name": "Panel", "components": []})");
        Write(assets / "Texts/hello.txt", "hello");
        Application::SetBuiltinPath((src / "Builtin").string());
        AssetBundleManager::ManifestBundleName = "Test";
        AssetBundleManager::SetContentSource(src.string());
        log.Clear();
    }
    void TearDown() override {
        AssetBundleManager::SetContentSource("");
        EngineTest::TearDown();
    }

    // Runs frames until `done` holds, for at most `seconds` of real time.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            // The deadline is looked at between frames, after done() has been asked once more, so
            // a condition met by the last frame still counts.
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames(1);
        }
        return true;
    }
    // The launch order: manager initialised, Lua package loaded, Common.Main, GameMain.
    void StartGame() {
        AssetBundleManager* mgr = AssetBundleManager::Instance();
        auto h = routines::Start(mgr->Initialize(), nullptr, "test");
        ASSERT_TRUE(RunUntil([&] { return !routines::IsRunning(h); }));
        LuaManager* lua = LuaManager::Instance();
        client::AssetBundleAsyncLoader* loader = mgr->LoadByteBundleAsync(lua->AssetbundleName);
        ASSERT_NE(loader, nullptr);
        ASSERT_TRUE(RunUntil([&] { return loader->IsDone(); }));
        loader->Dispose();
        lua->OnInit();
        ASSERT_TRUE(lua->StartGame()) << lua->startFailure();
        ASSERT_TRUE(log.Contains("started with old"));
    }
    std::string Eval(const std::string& expr) {
        std::string out;
        // The text must be a Lua expression, since it is wrapped: loads becomes return
        // tostring(loads). An undefined global therefore comes back as the text nil, and a failing
        // expression as its error message.
        lua::Status s =
            LuaManager::Instance()->GetLuaEnv()->DoString("return tostring(" + expr + ")", "chunk", out);
        return s.ok ? out : "error: " + s.message;
    }
    size_t Errors(const std::string& text) const {
        size_t n = 0;
        for (auto& e : log.errors()) n += e.find(text) != std::string::npos;
        return n;
    }
};

// Nothing here asks for a reload: the frames run by RunUntil must notice the changed file by
// themselves.
TEST_F(LiveReloadTest, AnEditedScriptIsRequiredAgainAndOnReloadRunsWithinSeconds) {
    StartGame();
    Write(assets / "Lua/Game/Rules.lua.bytes",
          "loads = (loads or 0) + 1\nreturn { word = function() return 'new word' end }");
    // Watched once a second of real time.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("OnReload new word"); }));
    EXPECT_EQ(Eval("require('Game.Rules').word()"), "new word");
    // The first run set loads to 1 and the edited chunk found that value and made it 2, so the
    // globals outlived the reload and the module ran just once more.
    EXPECT_EQ(Eval("loads"), "2");
    EXPECT_EQ(Eval("reloads"), "1");
    EXPECT_EQ(Eval("unusedRan"), "nil");  // a module nobody required is not run by a reload
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LiveReloadTest, ABrokenEditIsOneLineAndThePreviousCodeKeepsRunning) {
    StartGame();
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    // The second and third texts change a global before they fail: GameMain becomes an empty
    // table, loads becomes 100. Both changes have to be undone, not just the old module result
    // kept.
    struct Case {
        const char* file;
        const char* text;
        const char* module;
    } cases[] = {
        {"Lua/Game/Rules.lua.bytes", "return { word = function() return 'half",
         "Game.Rules"},                                                              // does not compile
        {"Lua/GameMain.lua.bytes", "GameMain = {}\nerror('half way')", "GameMain"},  // fails as it runs
        {"Lua/Game/Rules.lua.bytes", "loads = 100\nreturn nil + 1", "Game.Rules"},
    };
    // The cases share one game, and the broken files of earlier rounds stay on disk. The single
    // error line per round thus also shows that a failed file is not tried again until it changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.Clear();
        Write(assets / c.file, c.text);
        ASSERT_FALSE(mgr->ReloadContentSource(false).empty());
        const std::string line =
            std::string("Lua reload of ") + c.module + " failed, its previous code keeps running: ";
        ASSERT_EQ(log.errors().size(), 1u) << log.errors().front();
        EXPECT_EQ(log.errors().front().rfind(line, 0), 0u) << log.errors().front();
        EXPECT_EQ(log.errors().front().find('\n'), std::string::npos);
        // The previous module, its globals and the game's table stay.
        EXPECT_EQ(Eval("require('Game.Rules').word()"), "old");
        EXPECT_EQ(Eval("loads"), "1");
        EXPECT_EQ(Eval("type(GameMain.Start)"), "function");
        // OnReload is not called for a failed reload.
        EXPECT_EQ(Eval("reloads"), "nil");
    }
    // Mended, the file loads again.
    Write(assets / "Lua/Game/Rules.lua.bytes", "return { word = function() return 'mended' end }");
    // GameMain.lua.bytes is still broken on disk here, so the OnReload counted below is the one
    // from the kept GameMain table.
    mgr->ReloadContentSource(false);
    EXPECT_EQ(Eval("require('Game.Rules').word()"), "mended");
    EXPECT_EQ(Eval("reloads"), "1");
}

TEST_F(LiveReloadTest, ChangedAssetsAreWhatTheNextLoadReturns) {
    // Stored (downloaded) packages are never read over development content.
    Write(temp / "data/AssetBundles/texts.assetbundle", "not a package");
    StartGame();
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    // Loads afresh at each call, so each check sees the asset current at that moment and not a
    // pointer held from before the edit.
    auto text = [&] { return mgr->LoadAsset<TextAsset>("Texts/hello.txt"); };
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(text()->text(), "hello");
    auto* material = mgr->LoadAsset<Material>("Mats/dot.mat");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture()->width(), 1);
    auto* panel = mgr->LoadAsset<Prefab>("UI/Panel.prefab");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Instantiate()->name(), "Panel(Clone)");

    Write(assets / "Texts/hello.txt", "hello again");
    WritePng(assets / "Textures/dot.png", 4, 2);
    Write(assets / "UI/Panel.prefab", R"({"name": "Renamed", "components": []})");
    Write(assets / "Texts/added.txt", "a new file");
    std::vector<std::string> changed = mgr->ReloadContentSource(false);
    // The list is ordered by path, not by time of writing, and names edited and added files alike.
    // Mats/dot.mat is not in it: its package is built again but its file did not change.
    EXPECT_EQ(changed, (std::vector<std::string>{"Texts/added.txt", "Texts/hello.txt", "Textures/dot.png",
                                                 "UI/Panel.prefab"}));

    EXPECT_EQ(text()->text(), "hello again");
    auto* texture = mgr->LoadAsset<Texture2D>("Textures/dot.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    // The material was read against the old texture: its package is built again too.
    material = mgr->LoadAsset<Material>("Mats/dot.mat");
    ASSERT_NE(material, nullptr);
    // Compares pointers: the material must share the texture LoadAsset returns, not hold a second
    // copy or the 1x1 one.
    EXPECT_EQ(material->mainTexture(), texture);
    panel = mgr->LoadAsset<Prefab>("UI/Panel.prefab");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Instantiate()->name(), "Renamed(Clone)");
    auto* added = mgr->LoadAsset<TextAsset>("Texts/added.txt");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(), "a new file");

    // A source the packer refuses leaves the loaded content as it was.
    Write(assets / "UI/Panel.prefab", "{ not json");
    log.Clear();
    EXPECT_TRUE(mgr->ReloadContentSource(false).empty());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors().front().find("The content source was not reloaded: "), std::string::npos);
    EXPECT_NE(log.errors().front().find("Panel.prefab: invalid JSON"), std::string::npos)
        << log.errors().front();
    // The same pointer as before the refused edit, so the prefab was not replaced.
    EXPECT_EQ(mgr->LoadAsset<Prefab>("UI/Panel.prefab"), panel);
    EXPECT_EQ(text()->text(), "hello again");
}

TEST_F(LiveReloadTest, F5ReloadsEveryLoadedScript) {
    StartGame();
    // No file is edited, so the key alone causes the reload. Two frames pass, one with the key
    // down and one after its release, yet loads ends at 2: one press is one reload.
    InputInjector::KeyDown(KeyCode::F5);
    Frames(1);
    InputInjector::KeyUp(KeyCode::F5);
    Frames(1);
    EXPECT_EQ(Eval("loads"), "2");
    EXPECT_EQ(Eval("reloads"), "1");
    EXPECT_EQ(Eval("unusedRan"), "nil");
    EXPECT_EQ(log.Count("Common.Main ran"), 2);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
