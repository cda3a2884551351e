/*
 * Hosts the game's Lua environment from creation through script start-up, hot reload and restart
 * to teardown. Init creates the environment and subscribes to events; OnInit then runs the common
 * script and StartGame the game script, and HasGameStart gates the later calls into GameMain.
 * Scripts are found through CustomLoader, which reads only the asset cache, so the Lua bundle must
 * be loaded first. Since a script can destroy or restart its host, methods that continue after
 * running one hold a Ref to the host or a shared copy of the environment.
 */
#include "script/LuaManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "assets/AssetBundleConfig.h"
#include "assets/AssetBundleManager.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "lua/Pb.h"
#include "lua/Sandbox.h"

namespace client {

namespace {

// A module name as the body of a single-quoted Lua string.
std::string Quoted(const std::string& s) {
    std::string out;
    for (char c : s) {
        // For example, a'b becomes a\'b. Control bytes are written with three digits (byte 1 as
        // \001) so that a digit following in the name is not read as part of the escape. The
        // unsigned cast keeps UTF-8 bytes above 127 from looking negative and landing in that
        // branch.
        if (c == '\\' || c == '\'')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += fmt::format("\\{:03d}", int(static_cast<unsigned char>(c)));
        else
            out += c;
    }
    return out;
}

}  // namespace

void LuaManager::Init() {
    AssetbundleName = AssetBundleConfig::AssetBundleName(luaAssetbundleAssetName);
    InitLuaEnv();
    m_sceneLoaded = engine::SceneManager::sceneLoaded().Add(
        [this](engine::Scene& scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    // Source changes are followed only with development content; otherwise m_sourceChanged stays 0
    // and OnDestroy has nothing to remove.
    if (AssetBundleManager::developmentContent())
        m_sourceChanged = AssetBundleManager::contentSourceChanged().Add(
            [this](const std::vector<std::string>& paths) { OnContentSourceChanged(paths); });
}

void LuaManager::InitLuaEnv() {
    luaEnv = std::make_shared<lua::LuaEnv>();
    // A new environment has no GameMain yet, so scene and quit events must not be forwarded until
    // StartGame has run again.
    HasGameStart = false;
    if (luaEnv->alive()) {
        lua::ApplySandbox(luaEnv->L());  // downloaded code: no io, os.execute, loadlib, debug
        InstallBindings(luaEnv->L());
        luaEnv->AddLoader(&LuaManager::CustomLoader);
        luaEnv->AddBuildin("pb", &lua::OpenPb);
    } else {
        // An empty luaEnv is how the rest of the class recognises that scripts cannot run.
        luaEnv.reset();
        engine::Debug::LogError("InitLuaEnv null!!!");
    }
}

// Turns "UI.Menu" into "UI/Menu.lua" and looks for "Lua/UI/Menu.lua.bytes". The name is changed in
// place, so the caller sees the rewritten one. Nothing is loaded from here: an asset that is
// mapped but not cached fails just like an unknown one, with its own log line.
std::optional<std::vector<uint8_t>> LuaManager::CustomLoader(std::string& filepath) {
    std::replace(filepath.begin(), filepath.end(), '.', '/');
    filepath += ".lua";
    std::string assetPath = fmt::format("{0}/{1}.bytes", luaAssetbundleAssetName, filepath);
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    std::string assetbundleName, assetName;
    if (!mgr->MapAssetPath(assetPath, assetbundleName, assetName)) {
        engine::Debug::LogError("MapAssetPath failed : " + assetPath);
        return std::nullopt;
    }
    if (auto* text = dynamic_cast<engine::TextAsset*>(mgr->GetAssetCache(assetName))) return text->bytes();
    engine::Debug::LogError("Load lua script failed : " + assetPath +
                            ", You should preload lua assetbundle first!!!");
    return std::nullopt;
}

// Goes through require, so a module that is already loaded is not run a second time.
bool LuaManager::LoadScript(const std::string& scriptName) {
    return SafeDoString(fmt::format("require('{0}')", Quoted(scriptName)));
}

bool LuaManager::SafeDoString(const std::string& scriptContent) {
    if (!luaEnv) return false;
    std::shared_ptr<lua::LuaEnv> env = luaEnv;  // stays alive even if the call restarts the host
    // After this call only locals are used, because the script may have destroyed this object.
    lua::Status s = env->DoString(scriptContent, "chunk");
    if (!s.ok) lua::LogLuaException(s);
    return s.ok;
}

// Each operation below runs scripts, which may destroy the host itself (DestroyImmediate of
// its object): `self` tells whether it is still there before the next step.
void LuaManager::OnInit() {
    if (!luaEnv) return;
    engine::Ref<LuaManager> self(this);
    LoadScript(commonMainScriptName);
    if (!self || !luaEnv) return;  // the start-up script destroyed or disposed the host
    auto* updater = gameObject()->GetComponent<framework::LuaUpdater>();
    // The component is reused when present, so a Restart does not leave two updaters on the
    // object.
    if (!updater) updater = gameObject()->AddComponent<framework::LuaUpdater>();
    luaUpdater = updater;
    updater->OnInit(luaEnv.get());
}

// Runs the game script and its entry point, keeping the first reason for a failure in
// m_startFailure. GameMain.Start() is attempted even when an earlier step failed, and that later
// error is logged without replacing the first reason. HasGameStart becomes true in both cases, so
// success has to be judged by the return value.
bool LuaManager::StartGame() {
    m_startFailure.clear();
    if (!luaEnv) {
        m_startFailure = "there is no Lua environment";
        return false;
    }
    engine::Ref<LuaManager> self(this);
    const bool loaded = LoadScript(gameMainScriptName);
    if (!self) return loaded;
    if (!loaded) m_startFailure = "the game script " + gameMainScriptName + " cannot be loaded";
    bool hasStart = false;
    if (loaded && luaEnv)
        luaEnv->DoString("return type(GameMain) == 'table' and GameMain.Start ~= nil", "chunk", hasStart);
    if (loaded && !hasStart)
        m_startFailure = "the game script " + gameMainScriptName + " has no GameMain.Start";
    if (!self) return false;
    // The local copy keeps the environment alive if GameMain.Start() itself restarts or disposes
    // the host.
    std::shared_ptr<lua::LuaEnv> env = luaEnv;
    lua::Status s =
        env ? env->DoString("GameMain.Start()", "chunk") : lua::Status::Error("the Lua environment is gone");
    if (!s.ok) {
        lua::LogLuaException(s);
        // Only the first line of the message is kept, which leaves a traceback out of the reason;
        // the full error has just been logged.
        if (m_startFailure.empty())
            m_startFailure = "GameMain.Start() failed: " + s.message.substr(0, s.message.find('\n'));
    }
    if (!self) return false;
    HasGameStart = true;
    return m_startFailure.empty();
}

// Unlike ReloadModules this has no rollback: if the script fails to run again, the module stays
// unloaded.
void LuaManager::ReloadScript(const std::string& scriptName) {
    engine::Ref<LuaManager> self(this);
    SafeDoString(fmt::format("package.loaded['{0}'] = nil", Quoted(scriptName)));
    if (self) LoadScript(scriptName);
}

// The reverse of CustomLoader's mapping, used to find which modules a changed file concerns.
std::string LuaManager::ModuleOfAssetPath(const std::string& assetPath) {
    const std::string prefix = luaAssetbundleAssetName + "/", suffix = ".lua.bytes";
    // The prefix has 4 characters and the suffix 10, so a path needs at least 15 to leave a name:
    // "Lua/.lua.bytes" has 14 and is refused. From "Lua/GameMain.lua.bytes", with 22, the middle 8
    // remain.
    if (assetPath.size() <= prefix.size() + suffix.size() ||
        assetPath.compare(0, prefix.size(), prefix) != 0 ||
        assetPath.compare(assetPath.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    std::string name = assetPath.substr(prefix.size(), assetPath.size() - prefix.size() - suffix.size());
    if (name.find('.') != std::string::npos) return {};  // the loader could not find it under this name
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

// Reloads modules one by one, each with its own rollback. On a failure, globals the module added
// are removed, replaced ones get their old value back and package.loaded points to the old module
// again. Because the copy is shallow, changes made inside an existing table are not undone.
std::vector<std::string> LuaManager::ReloadModules(const std::vector<std::string>& moduleNames) {
    std::vector<std::string> reloaded;
    if (!luaEnv) return reloaded;
    engine::Ref<LuaManager> self(this);
    std::shared_ptr<lua::LuaEnv> env = luaEnv;
    // The game's own script goes last, so its OnReload sees the other modules' new code.
    std::vector<std::string> order(moduleNames);
    // The partition is stable, so the other modules keep the caller's order: GameMain, UI.Menu,
    // Data becomes UI.Menu, Data, GameMain.
    std::stable_partition(order.begin(), order.end(),
                          [](const std::string& m) { return m != gameMainScriptName; });
    for (const std::string& name : order) {
        bool loaded = false;
        // If the question itself fails, loaded stays false and the module is skipped.
        env->DoString(fmt::format("return package.loaded['{0}'] ~= nil", Quoted(name)), "chunk", loaded);
        if (!loaded) continue;
        // The globals are kept (shallowly) so that a module failing half-way leaves them as they were.
        lua::Status s = env->DoString(fmt::format(R"lua(
            local name, saved = '{0}', {{}}
            for k, v in pairs(_G) do saved[k] = v end
            local old = package.loaded[name]
            package.loaded[name] = nil
            local ok, err = pcall(require, name)
            if not ok then
                for k in pairs(_G) do if saved[k] == nil then rawset(_G, k, nil) end end
                for k, v in pairs(saved) do rawset(_G, k, v) end
                package.loaded[name] = old
                error(err, 0)
            end)lua",
                                                  Quoted(name)),
                                      "reload");
        // The module's code may have destroyed the host; members must not be touched after that,
        // while the local env still keeps the Lua state valid.
        if (!self) return reloaded;
        if (s.ok) {
            reloaded.push_back(name);
            continue;
        }
        std::string line;  // the message on one line
        // Runs of whitespace shrink to one space and leading ones vanish, so a line break followed
        // by a tab leaves a single space.
        for (char c : s.message) {
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
            if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        engine::Debug::LogError("Lua reload of " + name +
                                " failed, its previous code keeps running: " + line);
    }
    // Runs once for the whole batch, after the last module, and not at all if every reload failed
    // or the environment was disposed meanwhile.
    if (!reloaded.empty() && HasGameStart && luaEnv)
        SafeDoString(
            "if type(GameMain) == 'table' and type(GameMain.OnReload) == 'function' then GameMain.OnReload() "
            "end");
    return reloaded;
}

void LuaManager::OnContentSourceChanged(const std::vector<std::string>& assetPaths) {
    std::vector<std::string> modules;
    for (const std::string& path : assetPaths)
        if (std::string m = ModuleOfAssetPath(path); !m.empty()) modules.push_back(m);
    // Changes to other assets give no module name, so a batch without Lua files does nothing.
    if (!modules.empty()) ReloadModules(modules);
}

void LuaManager::Restart() {
    Dispose();
    InitLuaEnv();
    OnInit();
}

// The updater is shut down first because OnInit gave it a raw pointer to the environment. If the
// environment refuses to close, luaEnv is kept, so GetLuaEnv still returns it. Without an
// environment the call ends early, which makes a repeated Dispose harmless.
void LuaManager::Dispose() {
    if (luaUpdater) luaUpdater->OnDispose();
    if (!luaEnv) return;
    lua::Status s = luaEnv->Dispose();
    if (!s.ok) {
        lua::LogLuaException(s);
        return;
    }
    luaEnv.reset();
}

void LuaManager::Update() {
    if (AssetBundleManager::developmentContent() && engine::Input::GetKeyDown(engine::KeyCode::F5) &&
        AssetBundleManager::HasInstance()) {
        engine::Ref<LuaManager> self(this);
        AssetBundleManager::Instance()->ReloadContentSource(true);
        // Reloaded scripts can destroy the host, so it is checked before its members are used
        // again.
        if (!self) return;
    }
    if (!luaEnv) return;
    luaEnv->Tick();
    if (engine::Time::frameCount() % 100 == 0) luaEnv->FullGc();
}

void LuaManager::OnSceneLoaded(engine::Scene&, engine::LoadSceneMode) {
    // The game script has to define this function: unlike OnReload it is called without a test,
    // and a missing one is logged as a script error.
    if (luaEnv && HasGameStart) SafeDoString("GameMain.OnSceneLoaded()");
}

void LuaManager::OnApplicationQuit() {
    if (luaEnv && HasGameStart) SafeDoString("GameMain.OnApplicationQuit()");
}

void LuaManager::OnDestroy() {
    // Both handlers capture this object, so they must be removed before it goes away; otherwise
    // the next event would call into a destroyed host.
    if (m_sceneLoaded) engine::SceneManager::sceneLoaded().Remove(m_sceneLoaded);
    m_sceneLoaded = 0;
    if (m_sourceChanged) AssetBundleManager::contentSourceChanged().Remove(m_sourceChanged);
    m_sourceChanged = 0;
    if (luaUpdater) luaUpdater->OnDispose();
    luaEnv.reset();  // closes the state; callbacks C++ still holds become inert
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::LuaManager);
