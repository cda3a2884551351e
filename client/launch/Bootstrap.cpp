#include "launch/Bootstrap.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/ClientSettings.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/draw/Graphics.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/web/WebRequest.h"
#include "engine/window/Window.h"
#include "launch/GameLaunch.h"

namespace client {

namespace {
DriveHooks g_drive;
}

void SetDriveHooks(DriveHooks hooks) { g_drive = hooks; }

void RegisterClientScenes() {
    if (!engine::SceneManager::HasScene("Launch")) engine::SceneManager::RegisterScene("Launch", &GameLaunch::BuildLaunchScene);
}

int RunClient(const LaunchOptions& o) {
    using namespace engine;
    Debug::SetMainThread();
    Application::SetBuiltinPath(o.builtinDir);
    Application::SetPersistentDataPath(o.dataDir);
    Application::SetHeadless(o.headless);
    Application::SetPointerFamily(o.pointer == "touch" ? PointerFamily::Touch : PointerFamily::Mouse);
    Screen::SetResolution(o.screenWidth, o.screenHeight);
    std::unique_ptr<Window> window;
    if (!o.headless) {
        std::string error;
        window = Window::Open({o.windowWidth, o.windowHeight, "Vornix"}, &error);
        if (!window) {
            std::fprintf(stderr, "vornix: cannot open a window (%s); use --headless on machines without a display\n",
                         error.c_str());
            return 3;
        }
    }
    if (o.render) Graphics::SetRenderEveryFrame(true);
    files::CreateFolder(o.dataDir);
    if (!o.settingsFile.empty()) ClientSettings::Load(o.settingsFile);
    else ClientSettings::EnsureLoaded();
    if (o.clientMode) ClientSettings::Set("bClientMode", *o.clientMode);
    if (o.onlyCheckVersion) ClientSettings::Set("bOnlyCheckVersion", *o.onlyCheckVersion);

    bool driving = !o.driveScript.empty();
    if (driving && (!g_drive.start || !g_drive.start(o.driveScript))) {
        if (!g_drive.start) std::fprintf(stderr, "vornix: --drive is not available in this build\n");
        return 1;
    }
    RegisterClientScenes();
    SceneManager::LoadSceneImmediate(o.firstScene);
    if (!o.replayFile.empty() && !InputReplay::Load(o.replayFile)) {
        PlayerLoop::ResetWorld();
        return 2;
    }

    int shotHook = o.screenshots.empty() ? 0 : PlayerLoop::AddHook(LoopPhase::Render, 500, [&o] {
        for (const auto& [frame, path] : o.screenshots)
            if (frame == Time::frameCount() && ScreenCapture::CaptureScreenshot(path))
                Debug::Log("Screenshot of frame " + std::to_string(frame) + " written to " + path);
    });

    if (o.headless) {
        // Headless frames do not sleep; while web requests are in flight and none has just
        // finished, each frame waits (at most one frame time) for network activity, so the
        // frames do not outrun the network (the game time per frame stays fixed).
        int netWait = PlayerLoop::AddHook(LoopPhase::EndOfFrame, 1000, [ms = int(o.frameTime * 1000)] {
            WebRequest::PumpOrWait(std::max(ms, 1));
        });
        PlayerLoop::RunFixed(o.frames < 0 ? INT32_MAX : o.frames, o.frameTime);
        PlayerLoop::RemoveHook(netWait);
    } else {
        // Real time, paced to the target frame rate (60 when unset).
        auto last = std::chrono::steady_clock::now();
        for (int n = 0; (o.frames < 0 || n < o.frames) && !Application::isQuitRequested(); ++n) {
            int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
            auto next = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            PlayerLoop::Step(std::min(dt, 0.25f));
        }
    }
    PlayerLoop::NotifyQuit();
    PlayerPrefs::Save();
    if (shotHook) {
        PlayerLoop::RemoveHook(shotHook);
        for (const auto& [frame, path] : o.screenshots)
            if (frame >= Time::frameCount())
                Debug::LogWarning("No screenshot of frame " + std::to_string(frame) + " (" + path +
                                  "): the run ended at frame " + std::to_string(Time::frameCount()));
    }
    int code = Application::exitCode();
    if (driving && g_drive.finish) code = g_drive.finish(code);
    PlayerLoop::ResetWorld();
    window.reset();
    Graphics::Shutdown();
    return code;
}

}  // namespace client
