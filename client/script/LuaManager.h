// The Lua host: owns the client's one Lua environment, feeds it scripts from the asset
// cache of the asset bundle manager, adds the "pb" module, runs the start-up script and
// the game's entry points, forwards scene loads and application quit to the game script,
// ticks the environment every frame (a full collection every 100th engine frame), and
// tears it down and builds it again after a content update. Every script error that
// reaches the host is logged as "Lua exception : {message}\n {stack trace}".
//
// With development content (AssetBundleManager::developmentContent()) the host follows the
// content source: a changed Lua file that is loaded as a module is required again and then
// `GameMain.OnReload()` runs (when the game has started and defines it); a module that
// fails to load again is reported in one line and its previous code keeps running. F5
// reloads the whole source.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/Scene.h"
#include "framework/LuaUpdater.h"
#include "lua/LuaEnv.h"

namespace client {

class LuaManager : public MonoSingleton<LuaManager> {
public:
    // GetLuaEnv (a weak view) and CustomLoader (its rewritten name as a second result) are
    // bound beside.
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("Instance", [] { return Instance(); })
            .StaticProperty("HasInstance", [] { return HasInstance(); })
            .Constant("luaAssetbundleAssetName", luaAssetbundleAssetName)
            .Constant("luaScriptsFolder", luaScriptsFolder)
            .Constant("commonMainScriptName", commonMainScriptName)
            .Constant("gameMainScriptName", gameMainScriptName)
            .ReadOnlyField("HasGameStart", &LuaManager::HasGameStart)
            .ReadOnlyField("AssetbundleName", &LuaManager::AssetbundleName)
            .Method("OnInit", &LuaManager::OnInit)
            .Method("StartGame", &LuaManager::StartGame)
            .Method("Restart", &LuaManager::Restart)
            .Method("ReloadScript", &LuaManager::ReloadScript)
            .Method("SafeDoString", &LuaManager::SafeDoString)
            .Method("Dispose", &LuaManager::Dispose)
            .Method("DestroySelf", &LuaManager::DestroySelf);
    }

    // The Lua bindings (the `Engine` and `Game` tables) sit above the host, so whoever links
    // both hands them over at start-up (client/Client.cpp); every environment the host or
    // the driver makes gets them. Until then an environment is bare Lua.
    using BindingsInstaller = void (*)(lua_State* L);
    static void SetBindings(BindingsInstaller install) { s_bindings = install; }
    static void InstallBindings(lua_State* L) {
        if (s_bindings) s_bindings(L);
    }

    static inline const std::string luaAssetbundleAssetName = "Lua";
    static inline const std::string luaScriptsFolder = "LuaScripts";  // not used at run time
    static inline const std::string commonMainScriptName = "Common.Main";
    static inline const std::string gameMainScriptName = "GameMain";

    LuaManager() = default;
    LuaManager(const LuaManager&) = delete;

    // True once StartGame() has run in the current environment.
    bool HasGameStart = false;
    // The Lua content package: "lua.assetbundle".
    std::string AssetbundleName;

    // Runs "Common.Main" and sets up the per-frame updater.
    void OnInit();
    // Runs "GameMain", then "GameMain.Start()". False when the content cannot boot: "GameMain"
    // cannot be loaded, has no `GameMain.Start`, or its Start raises (startFailure() says which).
    bool StartGame();
    const std::string& startFailure() const { return m_startFailure; }
    // Dispose(), a new environment, OnInit(). StartGame() must follow.
    void Restart();
    // Forgets the loaded module and requires it again.
    void ReloadScript(const std::string& scriptName);
    // Requires each of these loaded modules again (modules not loaded are left alone), then
    // runs GameMain.OnReload() when one was reloaded. A module that fails keeps its previous
    // table and globals, with one error line. Returns the modules reloaded.
    std::vector<std::string> ReloadModules(const std::vector<std::string>& moduleNames);
    // The module name of a Lua asset path ("Lua/UI/Menu.lua.bytes" -> "UI.Menu"), empty for
    // other paths.
    static std::string ModuleOfAssetPath(const std::string& assetPath);
    // Runs a Lua text (chunk name "chunk"); errors are logged. False on an error.
    bool SafeDoString(const std::string& scriptContent);
    lua::LuaEnv* GetLuaEnv() const { return luaEnv.get(); }
    std::shared_ptr<lua::LuaEnv> GetLuaEnvShared() const { return luaEnv; }
    framework::LuaUpdater* GetLuaUpdater() const { return luaUpdater.get(); }
    // The script loader: "a.b" -> the cached text asset "Lua/a/b.lua.bytes" (name rewritten to "a/b.lua").
    static std::optional<std::vector<uint8_t>> CustomLoader(std::string& filepath);
    // Tears the environment down (kept, with an error line, while C++ holds its callbacks).
    void Dispose() override;

protected:
    void Init() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void InitLuaEnv();
    bool LoadScript(const std::string& scriptName);
    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    void OnContentSourceChanged(const std::vector<std::string>& assetPaths);

    std::shared_ptr<lua::LuaEnv> luaEnv;
    engine::Ref<framework::LuaUpdater> luaUpdater;
    int m_sceneLoaded = 0;
    int m_sourceChanged = 0;
    std::string m_startFailure;
    static inline BindingsInstaller s_bindings = nullptr;
};

}  // namespace client
