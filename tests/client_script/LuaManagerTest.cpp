// The Lua host on real content: an enciphered Lua package built by the content builder,
// loaded through the asset bundle manager.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "assets/AssetBundleManager.h"
#include "assets/ContentBuilder.h"
#include "assets/CryptorUtils.h"
#include "core/Setting.h"
#include "engine/assets/TextAsset.h"
#include "engine/platform/FileUtil.h"
#include "engine/web/WebRequest.h"
#include "framework/LuaUpdater.h"
#include "script/LuaManager.h"
#include "support/EngineFixture.h"

using namespace engine;
using client::AssetBundleManager;
using client::LuaManager;

namespace {

// The same two literals are repeated inside the Lua text of TheAssetManagerAndItsLoadersFromLua;
// change them together.
const char* kKey = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=";
const char* kIv = "ZmVkY2JhOTg3NjU0MzIxMA==";

void Write(const std::filesystem::path& p, const std::string& text) {
    ASSERT_TRUE(files::WriteText(p.string(), text)) << p;
}

// Each test gets a complete content build: SetUp writes a source tree, BuildContent packs it into
// out, and the builtin path points at the result, so the scripts reach the host through the
// enciphered package and not as loose files.
class LuaManagerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The builder is given its key pair in keys.json and the host gets it through these
        // statics. Both are filled from kKey and kIv, since a different pair on one side would
        // leave the Lua package unreadable.
        client::CryptorUtils::AES_KEY = kKey;
        client::CryptorUtils::AES_IV = kIv;
        auto src = temp / "src";
        auto lua = src / "Assets/AssetsPackage/Lua";
        Write(src / "pack.json",
              R"({"keys": "keys.json", "packages": [{"path": "Lua", "encrypt": true}, {"path": "Models"}]})");
        Write(src / "keys.json",
              std::string(R"({"AES_KEY": ")") + kKey + R"(", "AES_IV": ")" + kIv + R"("})");
        Write(src / "Builtin/AssetBundles/package_name.bytes", "Test");
        Write(src / "Builtin/AssetBundles/res_version.bytes", "1.0.0");
        Write(src / "Builtin/AssetBundles/app_version.bytes", "1.0.1");
        Write(lua / "Common/Main.lua.bytes", R"lua(
            print("Common.Main ran")
            ticks = 0
            function Update(dt, udt)
                ticks = ticks + 1
                while spin do end
            end
            spin = false
        )lua");
        Write(lua / "GameMain.lua.bytes", R"lua(
            GameMain = {}
            function GameMain.Start() print("GameMain.Start") end
            function GameMain.OnSceneLoaded() print("GameMain.OnSceneLoaded") end
            function GameMain.OnApplicationQuit() print("GameMain.OnApplicationQuit") end
        )lua");
        // The traceback taken while the module loads holds its chunk name and line, which lets a
        // test read back the name the loader gave it.
        Write(lua / "UI/Main.lua.bytes", "return { where = debug.traceback('', 1) }");
        // The module's value is the number of times it has run in this environment: 1 at first, 2
        // after ReloadScript.
        Write(lua / "Counter.lua.bytes", "loads = (loads or 0) + 1 return loads");
        Write(lua / "Endless.lua.bytes", "local n = 0\nwhile true do n = n + 1 end");
        // An imported model (content/tools/make_test_glb.py).
        std::filesystem::create_directories(src / "Assets/AssetsPackage/Models/Tools");
        std::filesystem::copy_file(testsupport::SourceDir() / "tests/data/gltf/Lamp.glb",
                                   src / "Assets/AssetsPackage/Models/Tools/Lamp.glb");
        client::ContentBuildOptions o;
        o.source = src.string();
        o.out = (temp / "out").string();
        client::ContentBuildResult r = client::BuildContent(o);
        ASSERT_TRUE(r.ok) << r.error;
        Application::SetBuiltinPath((temp / "out/builtin").string());
        AssetBundleManager::ManifestBundleName = "Test";
        SceneManager::RegisterScene("Level", [] {});
        log.Clear();
    }

    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Two limits apply, maxFrames frames and 30 seconds, whichever comes first. The wait after
        // each frame gives pending web requests time, so the frames are not used up before a load
        // can finish.
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            Frames(1);
            WebRequest::WaitForActivity(2);
        }
        return done();
    }
    bool Run(Routine r) {
        // The routine is moved into the scheduler and only its handle is kept. True means that it
        // has ended, not that it succeeded.
        auto h = routines::Start(std::move(r), nullptr, "test");
        return RunUntil([&] { return !routines::IsRunning(h); });
    }
    // The launch order: manager initialised, Lua package resident and loaded.
    void LoadLuaPackage() {
        AssetBundleManager* mgr = AssetBundleManager::Instance();
        ASSERT_TRUE(Run(mgr->Initialize()));
        LuaManager* lua = LuaManager::Instance();
        // Marked resident before the load begins, and the loader is disposed once it is done; the
        // scripts are later read from the manager's cache, so they must outlast the loader.
        mgr->SetAssetBundleResident(lua->AssetbundleName, true);
        client::AssetBundleAsyncLoader* loader = mgr->LoadByteBundleAsync(lua->AssetbundleName);
        ASSERT_NE(loader, nullptr);
        ASSERT_TRUE(RunUntil([&] { return loader->IsDone(); }));
        loader->Dispose();
    }
    int Lines(const std::string& text) { return log.Count(text); }
};

TEST_F(LuaManagerTest, BootsTheScriptsFromTheEncipheredPackage) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    EXPECT_EQ(lua->AssetbundleName, "lua.assetbundle");
    EXPECT_EQ(lua->gameObject()->transform()->parent()->gameObject()->name(), "Boot");
    lua->OnInit();
    EXPECT_EQ(Lines("Common.Main ran"), 1);
    framework::LuaUpdater* u = lua->GetLuaUpdater();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->gameObject(), lua->gameObject());
    // Update was defined by OnInit, so the frames spent loading the package do not count and three
    // frames give ticks 3.
    Frames(3);
    EXPECT_EQ(lua->GetLuaEnv()->GetGlobal<int>("ticks"), 3);
    EXPECT_FALSE(lua->HasGameStart);
    lua->StartGame();
    EXPECT_TRUE(lua->HasGameStart);
    EXPECT_EQ(Lines("GameMain.Start"), 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LuaManagerTest, ModuleNamesMapToTheirAssetPathsInTheCache) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    std::string bundle, asset;
    ASSERT_TRUE(AssetBundleManager::Instance()->MapAssetPath("Lua/UI/Main.lua.bytes", bundle, asset));
    EXPECT_EQ(bundle, "lua.assetbundle");
    std::string where;
    // UI.Main is looked up as Lua/UI/Main.lua.bytes, but its chunk is named UI/Main.lua, without
    // the Lua folder and .bytes, and that is the name errors show.
    ASSERT_TRUE(lua->GetLuaEnv()->DoString("return require('UI.Main').where", "chunk", where).ok);
    EXPECT_NE(where.find("UI/Main.lua:1:"), std::string::npos)
        << where;  // the rewritten name names the script
    // The loader reads the cache entry of that asset path and nothing else.
    auto* replaced = new TextAsset(std::vector<uint8_t>{'r', 'e', 't', 'u', 'r', 'n', ' ', '7'}, "Main.lua");
    AssetBundleManager::Instance()->AddAssetCache(asset, replaced);
    // require returns what package.loaded holds and would hand back the first table; with the
    // entry gone the loader runs again and finds return 7.
    lua->SafeDoString("package.loaded['UI.Main'] = nil");
    int v = 0;
    ASSERT_TRUE(lua->GetLuaEnv()->DoString("return require('UI.Main')", "chunk", v).ok);
    EXPECT_EQ(v, 7);
    std::string name = "UI.Main";
    EXPECT_TRUE(LuaManager::CustomLoader(name).has_value());
    EXPECT_EQ(name, "UI/Main.lua");
}

// Downloaded content runs in the game's environment: it reaches no file, command, native
// library, environment variable or VM internals, and the game itself still runs.
TEST_F(LuaManagerTest, TheGameEnvironmentIsSandboxed) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    // A file that require would find through package.path if the standard file searcher were still
    // there.
    const std::string secret = (temp / "secret.lua").string();
    ASSERT_TRUE(engine::files::WriteText(secret, "return 'read from disk'"));
    // Some libraries are also checked through package.loaded, because clearing the global io or
    // debug would leave the full table within reach there. In the coroutine case gen(1) yields 1 +
    // 1 = 2, and gen(4) resumes with b = 4 and returns 8.
    struct Case {
        const char* what;
        const char* chunk;  // returns true when the environment holds
    } cases[] = {
        {"no io", "return io == nil and package.loaded.io == nil"},
        {"no dofile or loadfile", "return dofile == nil and loadfile == nil"},
        {"no commands or environment",
         "return os.execute == nil and os.getenv == nil and os.remove == nil "
         "and os.rename == nil and os.exit == nil and os.tmpname == nil"},
        {"time functions stay",
         "return type(os.time()) == 'number' and type(os.clock()) == 'number' "
         "and type(os.date('%Y')) == 'string' and os.difftime(2, 1) == 1"},
        {"no native libraries",
         "return package.loadlib == nil and package.searchpath == nil and #package.searchers == 2"},
        {"debug has only traceback",
         "local n = 0 for _ in pairs(debug) do n = n + 1 end "
         "return n == 1 and type(debug.traceback()) == 'string' and package.loaded.debug.getinfo == nil"},
        {"binary chunks refused", "return load(string.dump(function() return 1 end)) == nil"},
        {"the rest of base and the libraries",
         "return type(coroutine.wrap) == 'function' and string.format('%d', 3) == '3' "
         "and table.concat({1, 2}) == '12' and math.floor(1.5) == 1 and utf8.char(65) == 'A' "
         "and type(pcall) == 'function' and type(setmetatable) == 'function'"},
        // The watchdog's coroutine.resume and coroutine.wrap run coroutines as before and reach
        // nothing the sandbox removed.
        {"coroutines under the watchdog",
         "local gen = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) "
         "local first, second = gen(1), gen(4) "
         "local ok, found = coroutine.resume(coroutine.create(function() return io or dofile or "
         "debug.getinfo end)) "
         "return first == 2 and second == 8 and ok and found == nil and debug.getupvalue == nil"},
    };
    for (const Case& c : cases) {
        // Starts false for each case, so a chunk that fails to run cannot pass on the result of
        // the one before.
        bool holds = false;
        lua::Status st = lua->GetLuaEnv()->DoString(c.chunk, "case", holds);
        EXPECT_TRUE(st.ok && holds) << c.what << ": " << st.message;
    }
    // A script pointing require at a file on disk finds nothing there.
    std::string folder = temp.path().string();
    // Starts true, the failing value, so the check depends on the chunk's answer. The parentheses
    // around pcall cut its results down to the first one.
    bool found = true;
    ASSERT_TRUE(lua->GetLuaEnv()
                    ->DoString("package.path = '" + folder + "/?.lua' return (pcall(require, 'secret'))",
                               "case", found)
                    .ok);
    EXPECT_FALSE(found);
    // package.path now points elsewhere, yet the game starts: its scripts come through the host's
    // loader, not from that path.
    lua->StartGame();
    EXPECT_TRUE(lua->HasGameStart);
    EXPECT_EQ(Lines("GameMain.Start"), 1);
}

TEST_F(LuaManagerTest, TheTwoLoaderErrorsAndTheRequireFails) {
    LuaManager* lua = LuaManager::Instance();
    // No mapping yet.
    lua->OnInit();
    // Initialize has not run, so the loader cannot map the path. Two errors follow from one
    // require: the loader's own line, then the exception that the module was not found.
    EXPECT_EQ(Lines("MapAssetPath failed : Lua/Common/Main.lua.bytes"), 1);
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_NE(log.errors()[1].find("module 'Common.Main' not found"), std::string::npos) << log.errors()[1];
    // Mapping loaded, package not loaded.
    log.Clear();
    ASSERT_TRUE(Run(AssetBundleManager::Instance()->Initialize()));
    // A failed require leaves nothing in package.loaded, so the same module is searched for again.
    // This time the path maps, but its package is not loaded.
    lua->SafeDoString("require('Common.Main')");
    EXPECT_EQ(Lines("Load lua script failed : Lua/Common/Main.lua.bytes, You should preload lua assetbundle "
                    "first!!!"),
              1);
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(Lines("Common.Main ran"), 0);
}

TEST_F(LuaManagerTest, SceneLoadsReachTheGameOnlyAfterStartGameAndNotAfterRestart) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    SceneManager::LoadScene("Level");
    Frames(1);
    EXPECT_EQ(Lines("GameMain.OnSceneLoaded"), 0);
    lua->StartGame();
    SceneManager::LoadScene("Level");
    Frames(1);
    EXPECT_EQ(Lines("GameMain.OnSceneLoaded"), 1);
    // Restart makes a new environment and runs Common.Main in it, but does not start the game, so
    // scene loads go unheard until StartGame is called again.
    lua->Restart();
    EXPECT_FALSE(lua->HasGameStart);
    EXPECT_EQ(Lines("Common.Main ran"), 2);
    SceneManager::LoadScene("Level");
    Frames(1);
    EXPECT_EQ(Lines("GameMain.OnSceneLoaded"), 1);
    lua->StartGame();
    SceneManager::LoadScene("Level");
    Frames(1);
    // 2 and not 3: after the restart a scene load is passed on once, so no second subscription was
    // left behind.
    EXPECT_EQ(Lines("GameMain.OnSceneLoaded"), 2);
    PlayerLoop::NotifyQuit();
    EXPECT_EQ(Lines("GameMain.OnApplicationQuit"), 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LuaManagerTest, ScriptErrorsAreLoggedOnceAndTheHostGoesOn) {
    LuaManager* lua = LuaManager::Instance();
    // The log is not cleared in this test, so each failing chunk adds one entry, and the index
    // used below is its place in that order.
    lua->SafeDoString("local x = = 2");
    ASSERT_EQ(log.errors().size(), 1u);
    // rfind with position 0 matches at the start of the text only, so it tests the prefix and
    // ignores the traceback behind it.
    EXPECT_EQ(log.errors()[0].rfind("Lua exception : chunk:1: unexpected symbol near '='", 0), 0u)
        << log.errors()[0];
    lua->SafeDoString("error('runtime')");
    EXPECT_EQ(log.errors()[1].rfind("Lua exception : chunk:1: runtime\n stack traceback:", 0), 0u);
    // A call on a destroyed object, and a bad argument: one line each with the chunk and line.
    lua->SafeDoString(
        "local g = Engine.GameObject('x') Engine.Object.DestroyImmediate(g)\n g:SetActive(true)");
    EXPECT_EQ(log.errors()[2].rfind(
                  "Lua exception : chunk:2: GameObject:SetActive: the GameObject has been destroyed", 0),
              0u)
        << log.errors()[2];
    lua->SafeDoString("Engine.GameObject('y'):SetActive('yes')");
    EXPECT_EQ(log.errors()[3].rfind("Lua exception : chunk:1: bad argument #1 to 'GameObject:SetActive' "
                                    "(boolean expected, got string)",
                                    0),
              0u);
    lua->SafeDoString("ok = true");
    EXPECT_EQ(lua->GetLuaEnv()->GetGlobal<bool>("ok"), true);
}

TEST_F(LuaManagerTest, TheWatchdogAbortsEndlessLoopsAtLoadAndInUpdateAndTheFramesGoOn) {
    // Shortened so that each endless loop costs about 0.2 seconds. The value also appears in the
    // expected texts.
    lua::Watchdog::SetLimit(0.2);
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    log.Clear();
    struct Case {
        const char* chunk;
        const char* line;  // the start of the one error line
    } cases[] = {
        {"require('Endless')",
         "Lua exception : Endless.lua:2: the Lua watchdog aborted 'require('Endless')' after 0.2 s\n stack "
         "traceback:"},
        // A script that catches the error cannot keep the loop alive.
        {"while true do pcall(function() while true do end end) end",
         "Lua exception : chunk:1: the Lua watchdog aborted 'while true do pcall(function() while true do "
         "end end) end' "
         "after 0.2 s"},
        {"local co = coroutine.create(function()\n while true do end end)\nprint(coroutine.resume(co))",
         "Lua exception : chunk:3: the Lua watchdog aborted 'local co = coroutine.create(function()...' "
         "after 0.2 s"},
        {"coroutine.wrap(function()\n while true do end end)()",
         "Lua exception : chunk:1: chunk:2: the Lua watchdog aborted 'coroutine.wrap(function()...' after "
         "0.2 s"},  // wrap adds where it was resumed
    };
    for (const Case& c : cases) {
        log.Clear();
        lua->SafeDoString(c.chunk);
        ASSERT_EQ(log.errors().size(), 1u) << c.chunk;
        EXPECT_EQ(log.errors()[0].rfind(c.line, 0), 0u) << log.errors()[0];
    }

    // An endless Update is aborted each frame; the frames go on, and so does the game once
    // the loop ends.
    log.Clear();
    lua->SafeDoString("spin = true");
    Frames(2);
    lua->SafeDoString("spin = false");
    Frames(3);
    // ticks grows before the loop is entered: two aborted frames and three normal ones give 5. No
    // frame ran between OnInit and the first of these.
    EXPECT_EQ(lua->GetLuaEnv()->GetGlobal<int>("ticks"), 5);
    ASSERT_GE(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind(
                  "luaUpdate err : Common/Main.lua:6: the Lua watchdog aborted 'Update' after 0.2 s\n", 0),
              0u)
        << log.errors()[0];
    // The limit is static and outlives the fixture, so the tests that run after this one get 5
    // seconds.
    lua::Watchdog::SetLimit(5);
}

TEST_F(LuaManagerTest, FullCollectionOnEveryHundredthEngineFrame) {
    LuaManager* lua = LuaManager::Instance();
    // With the collector stopped only full collections free the sentinel; each records its frame.
    lua->SafeDoString(R"lua(
        collectgarbage("stop")
        collected = {}
        function arm()
            setmetatable({}, {__gc = function()
                collected[#collected + 1] = Engine.Time.frameCount
                arm()
            end})
        end
        arm()
    )lua");
    // Frames 0 to 249 hold three multiples of 100. Each finalizer makes a new sentinel, since the
    // old table is finalized once, so the later collections are recorded as well.
    Frames(250);
    std::string got;
    ASSERT_TRUE(lua->GetLuaEnv()->DoString("return table.concat(collected, ',')", "chunk", got).ok);
    EXPECT_EQ(got, "0,100,200") << "collections at frames " << got;
}

TEST_F(LuaManagerTest, RestartWhileCppHoldsCallbacksKeepsGoingWithAFreshEnvironment) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    lua::Function held = lua->GetLuaEnv()->GetFunction("Update");
    lua->Restart();
    std::vector<std::string> errs = log.errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(
        errs[0].rfind("Lua exception : try to dispose a LuaEnv while C++ still holds 1 Lua callback(s)", 0),
        0u)
        << errs[0];
    EXPECT_NE(errs[0].find("Common/Main.lua:4"), std::string::npos) << errs[0];
    EXPECT_FALSE(held.valid());  // the old environment is gone: its callback is inert
    EXPECT_FALSE(held.Invoke(1.0f, 1.0f).ok);
    ASSERT_NE(lua->GetLuaEnv(), nullptr);
    EXPECT_EQ(Lines("Common.Main ran"), 2);
    Frames(2);
    EXPECT_EQ(lua->GetLuaEnv()->GetGlobal<int>("ticks"), 2);
}

TEST_F(LuaManagerTest, OperationsFromLuaIncludingRestartAndReload) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    // A failed assert would end the chunk and be logged, so the empty error list below covers them
    // all. The last print has to run although Restart has already replaced the environment the
    // chunk belongs to.
    lua->SafeDoString(R"lua(
        local m = Game.LuaManager.Instance
        assert(m.AssetbundleName == "lua.assetbundle" and not m.HasGameStart)
        assert(require("Counter") == 1)
        m:ReloadScript("Counter")
        assert(package.loaded["Counter"] == 2)
        local bytes, name = Game.LuaManager.CustomLoader("UI.Main")
        assert(name == "UI/Main.lua" and bytes:find("where"))
        assert(m:GetLuaEnv().alive)
        m:StartGame()
        m:Restart()   -- from inside the environment being replaced
        print("after restart")
    )lua");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_EQ(Lines("after restart"), 1);
    EXPECT_EQ(Lines("Common.Main ran"), 2);
    EXPECT_FALSE(lua->HasGameStart);
    Frames(1);
    EXPECT_EQ(lua->GetLuaEnv()->GetGlobal<int>("ticks"), 1);
    // A module name cannot break out of the generated text.
    lua->ReloadScript("x') print('injected");
    // Pasted between single quotes, that name would end the string and call print; it has to be
    // treated as one odd module name.
    EXPECT_EQ(Lines("injected"), 0);
}

TEST_F(LuaManagerTest, DisposeLeavesNoEnvironmentAndEveryOperationDoesNothing) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    lua->Dispose();
    EXPECT_EQ(lua->GetLuaEnv(), nullptr);
    lua->StartGame();
    lua->SafeDoString("print('nothing')");
    // OnInit does not bring a new environment up after Dispose, so the frames below run with none.
    lua->OnInit();
    Frames(2);
    EXPECT_FALSE(lua->HasGameStart);
    EXPECT_EQ(Lines("nothing"), 0);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace

namespace {

TEST_F(LuaManagerTest, TheAssetManagerAndItsLoadersFromLua) {
    LuaManager* lua = LuaManager::Instance();
    // init, packageLoader and loader are globals because later chunks poll them; locals would be
    // gone when the chunk ends.
    lua->SafeDoString("init = Game.AssetBundleManager.Instance:Initialize()");
    // A failed assert only means not done yet: the status turns false and another frame runs.
    ASSERT_TRUE(RunUntil([&] { return lua->GetLuaEnv()->DoString("assert(init.isDone)").ok; }));
    lua->SafeDoString(R"lua(
        local m = Game.AssetBundleManager.Instance
        local ok, bundle, asset = m:MapAssetPath("Lua/Counter.lua.bytes")
        assert(ok and bundle == "lua.assetbundle", tostring(bundle))
        local okMissing = m:MapAssetPath("Lua/None.lua.bytes")
        assert(not okMissing)
        m:SetAssetBundleResident(bundle, true)
        assert(m:IsAssetBundleResident(bundle))
        packageLoader = m:LoadByteBundleAsync(bundle)
    )lua");
    ASSERT_TRUE(RunUntil([&] { return lua->GetLuaEnv()->DoString("assert(packageLoader.isDone)").ok; }));
    // The package was marked resident, so its assets still load after the package loader is
    // disposed.
    lua->SafeDoString(R"lua(
        assert(packageLoader.assetbundle.bundleName == "lua.assetbundle")
        packageLoader:Dispose()
        local m = Game.AssetBundleManager.Instance
        local text = m:LoadAsset("Lua/Counter.lua.bytes")
        assert(text.text:find("loads"), tostring(text))
        loader = m:LoadAssetAsync("Lua/UI/Main.lua.bytes")
    )lua");
    ASSERT_TRUE(RunUntil([&] { return lua->GetLuaEnv()->DoString("assert(loader.isDone)").ok; }));
    // Encryption is checked as a round trip and by the sealed bytes differing from the text; input
    // too short to decipher raises a Lua error, which pcall catches. done is the last statement,
    // so it is true only if every assert held.
    lua->SafeDoString(R"lua(
        assert(loader.progress == 1 and loader.asset.text:find("where"))
        loader:Dispose()
        local C = Game.CryptorUtils
        local key, iv = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=", "ZmVkY2JhOTg3NjU0MzIxMA=="
        assert(C.Base64Decode(key) == "0123456789abcdef0123456789abcdef" and C.Base64Encode("fedcba9876543210") == iv)
        local sealed = C.EncryptBytes("secret bytes", key, iv)
        assert(sealed ~= "secret bytes" and C.Decrypt(sealed, key, iv) == "secret bytes")
        assert(not pcall(C.Decrypt, "short", key, iv))
        done = true
    )lua");
    EXPECT_EQ(lua->GetLuaEnv()->GetGlobal<bool>("done"), true);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace

namespace {

TEST_F(LuaManagerTest, AScriptDestroyingTheHostFromInsideDoesNotCrash) {
    LoadLuaPackage();
    LuaManager* lua = LuaManager::Instance();
    lua->OnInit();
    // package.loaded is emptied and package.preload filled, because require asks the preload table
    // before its other searchers; StartGame then gets this GameMain and not the packaged one.
    lua->SafeDoString(R"lua(
        package.loaded["GameMain"] = nil
        GameMain = { Start = function()
            Engine.Object.DestroyImmediate(Game.LuaManager.Instance.gameObject)
            print("still running")
        end }
        package.preload["GameMain"] = function() return GameMain end
    )lua");
    // Start destroys the host's object while StartGame is still on the call stack. From here on
    // lua must not be used; the checks go through the static HasInstance and the log.
    lua->StartGame();
    EXPECT_EQ(Lines("still running"), 1);
    EXPECT_FALSE(LuaManager::HasInstance());
    Frames(2);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// An imported glTF model is a template like any: loaded by its own path and copied with its
// nodes as children by name.
TEST_F(LuaManagerTest, AnImportedModelLoadsAndInstantiatesFromLua) {
    LuaManager* lua = LuaManager::Instance();
    lua->SafeDoString("init = Game.AssetBundleManager.Instance:Initialize()");
    ASSERT_TRUE(RunUntil([&] { return lua->GetLuaEnv()->DoString("assert(init.isDone)").ok; }));
    log.Clear();
    // DoString is used and not SafeDoString, so that the assert's message comes back in the status
    // and is shown on failure. Find takes a path of child names, one level per slash.
    auto r = lua->GetLuaEnv()->DoString(R"lua(
        local template = Game.AssetBundleManager.Instance:LoadAsset("Models/Tools/Lamp.glb", "GameObject")
        assert(template, "no template")
        local lamp = Engine.Object.Instantiate(template)
        assert(lamp.name == "Lamp(Clone)", lamp.name)
        local shade = lamp.transform:Find("Base/Arm/Shade")
        assert(shade and shade.name == "Shade")
        assert(lamp.transform:Find("Bone0/Bone1").parent.name == "Bone0")
    )lua");
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

}  // namespace
