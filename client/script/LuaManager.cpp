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
#include "lua/Pb.h"
#include "lua/Sandbox.h"

namespace client {

namespace {

// A module name as the body of a single-quoted Lua string.
std::string Quoted(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '\'') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\{:03d}", int(static_cast<unsigned char>(c)));
        else out += c;
    }
    return out;
}

}  // namespace

void LuaManager::Init() {
    AssetbundleName = AssetBundleConfig::AssetBundleName(luaAssetbundleAssetName);
    InitLuaEnv();
    m_sceneLoaded = engine::SceneManager::sceneLoaded().Add(
        [this](engine::Scene& scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void LuaManager::InitLuaEnv() {
    luaEnv = std::make_shared<lua::LuaEnv>();
    HasGameStart = false;
    if (luaEnv->alive()) {
        lua::ApplySandbox(luaEnv->L());  // downloaded code: no io, os.execute, loadlib, debug
        InstallBindings(luaEnv->L());
        luaEnv->AddLoader(&LuaManager::CustomLoader);
        luaEnv->AddBuildin("pb", &lua::OpenPb);
    } else {
        luaEnv.reset();
        engine::Debug::LogError("InitLuaEnv null!!!");
    }
}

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
    engine::Debug::LogError("Load lua script failed : " + assetPath + ", You should preload lua assetbundle first!!!");
    return std::nullopt;
}

bool LuaManager::LoadScript(const std::string& scriptName) {
    return SafeDoString(fmt::format("require('{0}')", Quoted(scriptName)));
}

bool LuaManager::SafeDoString(const std::string& scriptContent) {
    if (!luaEnv) return false;
    std::shared_ptr<lua::LuaEnv> env = luaEnv;  // stays alive even if the call restarts the host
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
    if (!updater) updater = gameObject()->AddComponent<framework::LuaUpdater>();
    luaUpdater = updater;
    updater->OnInit(luaEnv.get());
}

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
    std::shared_ptr<lua::LuaEnv> env = luaEnv;
    lua::Status s =
        env ? env->DoString("GameMain.Start()", "chunk") : lua::Status::Error("the Lua environment is gone");
    if (!s.ok) {
        lua::LogLuaException(s);
        if (m_startFailure.empty())
            m_startFailure = "GameMain.Start() failed: " + s.message.substr(0, s.message.find('\n'));
    }
    if (!self) return false;
    HasGameStart = true;
    return m_startFailure.empty();
}

void LuaManager::ReloadScript(const std::string& scriptName) {
    engine::Ref<LuaManager> self(this);
    SafeDoString(fmt::format("package.loaded['{0}'] = nil", Quoted(scriptName)));
    if (self) LoadScript(scriptName);
}

void LuaManager::Restart() {
    Dispose();
    InitLuaEnv();
    OnInit();
}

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
    if (!luaEnv) return;
    luaEnv->Tick();
    if (engine::Time::frameCount() % 100 == 0) luaEnv->FullGc();
}

void LuaManager::OnSceneLoaded(engine::Scene&, engine::LoadSceneMode) {
    if (luaEnv && HasGameStart) SafeDoString("GameMain.OnSceneLoaded()");
}

void LuaManager::OnApplicationQuit() {
    if (luaEnv && HasGameStart) SafeDoString("GameMain.OnApplicationQuit()");
}

void LuaManager::OnDestroy() {
    if (m_sceneLoaded) engine::SceneManager::sceneLoaded().Remove(m_sceneLoaded);
    m_sceneLoaded = 0;
    if (luaUpdater) luaUpdater->OnDispose();
    luaEnv.reset();  // closes the state; callbacks C++ still holds become inert
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::LuaManager);
