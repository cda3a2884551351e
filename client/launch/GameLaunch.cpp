/*
 * Builds the launch scene in code and runs the boot as a coroutine that ends by handing over to
 * the content updater. BuildLaunchScene creates the camera, the layers and the launch object;
 * Awake starts the services, and Start launches Boot, which awaits its steps one after another.
 * The steps pass results on through members: the template loaders fill launchTemplate and
 * noticeTipTemplate, and InitLaunchTemplate sets updater, which Boot reads at the end. A step that
 * cannot load its file or prefab returns early, and the boot goes on to the next.
 */
#include "launch/GameLaunch.h"

#include "assets/AssetBundleConfig.h"
#include "assets/AssetBundleManager.h"
#include "audio/AudioPlayer.h"
#include "audio/VibrationController.h"
#include "core/Channels.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "framework/Logger.h"
#include "framework/NoticeTip.h"
#include "script/LuaManager.h"
#include "sdk/QuilloSDKHelper.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"
#include "update/PackageStore.h"

namespace client {

using engine::GameObject;

namespace {
constexpr const char* kLaunchPrefab = "UI/Prefabs/UILoading.prefab";
constexpr const char* kNoticeTipPrefab = "UI/Prefabs/UINoticeTip.prefab";
// The UI camera draws this layer alone (1 << 5 is mask 32), so a launch object left on another
// layer would stay invisible.
constexpr int kUILayer = 5;

// Anchors at the parent's opposite corners with zero offsets make the rectangle follow the
// parent's size, whatever the screen.
engine::RectTransform* Stretch(GameObject* go) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    return rt;
}

// Request a built-in file and take its text ("" when it cannot be read).
engine::Routine ReadBuiltinFile(const std::string& name, std::string& out) {
    // Cleared first, so a request that fails leaves an empty string and not the caller's old text.
    // Both parameters are references used across a suspension: callers await the routine in the
    // same expression, which keeps a temporary name such as "slanguage.xml" alive until it ends.
    out.clear();
    framework::WebRequestHandle* req = AssetBundleManager::Instance()->RequestAssetFileAsync(name, true);
    if (!req) co_return;
    co_await *req;
    // The text is taken before Dispose, after which the request is not used again.
    out = req->text();
    req->Dispose();
}
}  // namespace

void GameLaunch::BuildLaunchScene() {
    // "UIRoot" holds the UI camera and the layers; each layer is a canvas drawn by the UI
    // camera (a camera inside a canvas would move with the canvas it places).
    GameObject* root = GameObject::Create("UIRoot");
    root->SetLayer(kUILayer);

    GameObject* camGo = GameObject::Create("UICamera", root->transform());
    camGo->SetLayer(kUILayer);
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->SetOrthographic(true);
    cam->SetClearFlags(engine::CameraClearFlags::Depth);
    cam->SetCullingMask(1 << kUILayer);
    cam->SetDepth(10);

    // Captures cam, so the camera has to be created before the first layer.
    auto layerCanvas = [&](const char* name, int order) {
        GameObject* go = GameObject::Create(name, root->transform());
        go->SetLayer(kUILayer);
        go->AddComponent<engine::RectTransform>();
        auto* canvas = go->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(cam);
        canvas->SetSortingOrder(order);
        go->AddComponent<engine::CanvasScaler>();
        go->AddComponent<engine::GraphicRaycaster>();
        return go;
    };

    GameObject* logo = layerCanvas("LogoLayer", 0);
    GameObject* bg = GameObject::Create("Background", logo->transform());
    bg->SetLayer(kUILayer);
    Stretch(bg);
    bg->AddComponent<engine::Image>()->SetColor(engine::Color(0.08f, 0.09f, 0.12f, 1));
    GameObject* title = GameObject::Create("Title", logo->transform());
    title->SetLayer(kUILayer);
    Stretch(title);
    auto* text = title->AddComponent<engine::Text>();
    text->SetFontSize(64);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetText("VORNIX");

    // Starts empty and later receives the loading screen and the notice-tip dialog. Its order of
    // 10 puts it above the logo layer's 0.
    layerCanvas("LaunchLayer", 10);

    GameObject* es = GameObject::Create("EventSystem");
    es->AddComponent<engine::EventSystem>();
    es->AddComponent<engine::StandaloneInputModule>();

    // Comes after the layers because Awake looks up "UIRoot/LogoLayer" by path.
    GameObject::Create("GameLaunch")->AddComponent<GameLaunch>();
}

void GameLaunch::Awake() {
    engine::Application::SetVSyncCount(0);
    engine::Application::SetRunInBackground(true);
    // The frame loop's FramePeriod reads this value, so it also sets the pace of windowed and
    // open-ended headless runs.
    engine::Application::SetTargetFrameRate(60);
    // Kept so that InitLaunchTemplate can remove the logo once the loading screen has been
    // created.
    logoLayer = GameObject::Find("UIRoot/LogoLayer");
    // The service singletons the launch starts first.
    AudioPlayer::Instance()->Startup();
    VibrationController::Instance()->Startup();
    QuilloSDKHelper::Instance()->Startup();
}

void GameLaunch::Start() {
    StartCoroutine(Boot(), "GameLaunch.Boot");
}

// The order matters: interrupted installs are completed before any reading, the package name is
// stored before the bundle manager is initialised, and both templates are tried before the update
// check, because a failure there is shown in the notice-tip dialog.
engine::Routine GameLaunch::Boot() {
    co_await engine::NextFrame{};
    // A content install that a kill interrupted is finished before anything reads content.
    PackageStore::FinishInterruptedCommit(engine::Application::persistentDataPath());
    co_await InitAppVersion();
    co_await InitPackageName();
    co_await InitLanguageXml();
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    co_await mgr->Initialize();
    LuaManager* lua = LuaManager::Instance();
    lua->Startup();
    // Marked before the load, so the mark is already in place when the loader is disposed below.
    mgr->SetAssetBundleResident(lua->AssetbundleName, true);
    // A null loader means there is nothing to wait for; OnInit runs in either case.
    if (AssetBundleAsyncLoader* loader = mgr->LoadByteBundleAsync(lua->AssetbundleName)) {
        co_await *loader;
        loader->Dispose();
    }
    lua->OnInit();
    co_await InitLaunchTemplate();
    co_await engine::NextFrame{};
    co_await InitNoticeTipTemplate();
    // The updater is null when the loading prefab was missing or could not be instantiated. There
    // is then no screen to run the update from, so the boot reports the cause instead.
    if (AssetbundleUpdater* u = updater.get())
        u->StartCheckUpdate();
    else
        ContentCannotBoot(std::string("the loading screen ") + kLaunchPrefab + " cannot be loaded");
    // Also set when the content cannot boot: it says that the routine has ended, not that it
    // succeeded. BootStandpoint answers "in the boot" until then.
    m_bootFinished = true;
}

engine::Routine GameLaunch::InitAppVersion() {
    std::string text;
    co_await ReadBuiltinFile(BuildUtils::AppVersionFileName, text);
    // A copy of the built-in file, written again at every boot: put in place in one step,
    // without waiting for the disk, and only when it differs.
    const std::string copy =
        engine::files::Join(engine::files::Join(engine::Application::persistentDataPath(),
                                                AssetBundleConfig::AssetBundlesFolderName),
                            BuildUtils::AppVersionFileName);
    if (engine::files::ReadText(copy) != text)
        if (std::string error = engine::files::SafeWrite(copy, text.data(), text.size(), false);
            !error.empty())
            engine::Debug::LogError(error);
    // Uses the text read from the built-in file, so a failed write of the copy is logged but does
    // not change the version in use.
    ChannelManager::instance()->appVersion = text;
}

engine::Routine GameLaunch::InitPackageName() {
    std::string text;
    co_await ReadBuiltinFile(BuildUtils::PackageNameFileName, text);
    // One text serves as manifest bundle name, package name and key for the channel. If the file
    // cannot be read, all three get an empty string.
    AssetBundleManager::ManifestBundleName = text;
    ChannelManager* channels = ChannelManager::instance();
    channels->packageName = text;
    channels->channel = channels->CreateChannel(text);
}

engine::Routine GameLaunch::InitLanguageXml() {
    std::string text;
    co_await ReadBuiltinFile("slanguage.xml", text);
    // An unreadable file arrives here as an empty string, and the boot continues whatever the
    // parser returns.
    InitLanguageCfg(text);
}

engine::Routine GameLaunch::LoadTemplate(const std::string& assetPath, engine::Ref<engine::Object>& out) {
    // Emptied at the start, so the caller sees null after each failure: no loader, no asset, or an
    // asset of another type.
    out = nullptr;
    AssetAsyncLoader* loader = AssetBundleManager::Instance()->LoadAssetAsync(assetPath, "GameObject");
    if (!loader) co_return;
    co_await *loader;
    engine::Object* asset = loader->asset();
    // Only a prefab or a scene object can be instantiated later. The reference is stored before
    // the loader is disposed.
    if (dynamic_cast<engine::Prefab*>(asset) || dynamic_cast<GameObject*>(asset)) out = asset;
    loader->Dispose();
}

engine::GameObject* GameLaunch::InstantiateUnderLaunchLayer(engine::Object* prefab) {
    GameObject* layer = GameObject::Find("UIRoot/LaunchLayer");
    // Without the layer the parent is null, and the object is still created, outside the UI root.
    GameObject* go = engine::InstantiateObject(prefab, layer ? layer->transform() : nullptr, false);
    if (!go) return nullptr;
    // The prefab's own anchors are kept; zero offsets pull its edges onto them, so anchors from
    // (0,0) to (1,1) fill the layer. A plain transform skips this step.
    if (auto* rt = dynamic_cast<engine::RectTransform*>(go->transform())) {
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
    go->transform()->SetLocalScale({1, 1, 1});
    go->transform()->SetLocalPosition({0, 0, 0});
    return go;
}

engine::Routine GameLaunch::InitLaunchTemplate() {
    co_await LoadTemplate(kLaunchPrefab, launchTemplate);
    // Returning here leaves updater null, which Boot turns into the cannot-boot report; the logo
    // stays on screen.
    if (!launchTemplate) {
        framework::Logger::LogError(std::string("LoadAssetAsync launchPrefab err : ") + kLaunchPrefab);
        co_return;
    }
    // Held as a Ref because the routine suspends for a frame below and the camera could be
    // destroyed meanwhile; it is fetched again before being switched back on.
    engine::Ref<GameObject> uiCamera(GameObject::Find("UIRoot/UICamera"));
    if (GameObject* cam = uiCamera.get()) {
        cam->SetActive(false);
        co_await engine::NextFrame{};
        if (GameObject* c = uiCamera.get()) c->SetActive(true);
    }
    GameObject* loading = InstantiateUnderLaunchLayer(launchTemplate.get());
    // No suspension lies between creating the loading screen and removing the logo, so both happen
    // in the same frame. The logo goes even if the instantiation returned null.
    if (GameObject* logo = logoLayer.get()) engine::DestroyImmediate(logo);
    if (loading) updater = loading->AddComponent<AssetbundleUpdater>();
}

engine::Routine GameLaunch::InitNoticeTipTemplate() {
    co_await LoadTemplate(kNoticeTipPrefab, noticeTipTemplate);
    // A missing dialog is logged and does not stop the boot; the dialog is simply never
    // initialised from here.
    if (!noticeTipTemplate) {
        framework::Logger::LogError(std::string("LoadAssetAsync noticeTipPrefab err : ") + kNoticeTipPrefab);
        co_return;
    }
    if (GameObject* dialog = InstantiateUnderLaunchLayer(noticeTipTemplate.get()))
        framework::NoticeTip::Instance()->Init(dialog);
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::GameLaunch);
