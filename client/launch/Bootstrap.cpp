/*
 * Sets up the engine from the launch options, loads the first scene, steps frames until the budget
 * is spent or a quit is requested, and turns the outcome into an exit code. RunClient drives the
 * sequence: settings are loaded before the limits that are read from them, and a driver script
 * starts before the scene loads. Signals travel through g_signal: the handler stores the number,
 * KeepRunning turns it into a quit request between frames, and RunClient reads it again for the
 * exit code. SetDriveHooks has to be called before RunClient for a driver script to run.
 */
#include "launch/Bootstrap.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "assets/AssetBundleManager.h"
#include "core/ClientSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/draw/Graphics.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "engine/window/Window.h"
#include "framework/NoticeTip.h"
#include "launch/GameLaunch.h"
#include "lua/Core.h"
#include "net/HjNetworkBase.h"
#include "net/protocol/Protocol.h"
#include "script/LuaManager.h"
#include "update/AssetbundleUpdater.h"

namespace client {

namespace {
// Both pointers are null until SetDriveHooks fills them, so RunClient tests each one before
// calling it.
DriveHooks g_drive;

// The number of the first signal received, 0 for none. It is atomic because the handler can
// interrupt the frame loop at any point.
std::atomic<int> g_signal{0};

// The first SIGINT or SIGTERM asks the frame loop to quit; a second one ends the process at once.
extern "C" void OnQuitSignal(int sig) {
    int none = 0;
    // The exchange succeeds only while g_signal is still 0. A second signal finds it set and
    // leaves through _exit, which runs no destructors or atexit handlers: SIGINT (2) gives 130,
    // SIGTERM (15) gives 143.
    if (!g_signal.compare_exchange_strong(none, sig)) _exit(128 + sig);
}

// Holds the handlers for its own lifetime and puts the previous ones back when destroyed, so the
// returns of RunClient after its creation need no clean-up of their own.
struct QuitSignals {
    struct sigaction oldInt {
    }, oldTerm{};
    QuitSignals() {
        // Cleared before the handlers go in: a number left by an earlier run in this process would
        // quit the new one at its first frame, and clearing afterwards could lose a fresh signal.
        g_signal = 0;
        struct sigaction sa {};
        sa.sa_handler = OnQuitSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
};

// Between frames: a signal received turns into the application's quit request.
bool KeepRunning() {
    if (int sig = g_signal.load()) {
        // Once the request is set, later calls neither log nor quit again, and an exit code given
        // with an earlier quit is not replaced by 0.
        if (!engine::Application::isQuitRequested()) {
            engine::Debug::Log(std::string("Quitting on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
            engine::Application::Quit(0);
        }
    }
    return !engine::Application::isQuitRequested();
}

// Asked anew for each frame, so a changed target rate takes effect at the next one. At 60 the
// period is about 16.7 ms; a rate of zero or less also counts as 60, which keeps the division
// valid.
std::chrono::steady_clock::duration FramePeriod() {
    int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / fps));
}
}  // namespace

// Reads the tracer's process id from /proc: the prefix is 10 characters long, and atoi skips the
// blank after it. An id of 0 means no tracer; when the file cannot be opened the loop never runs
// and the answer is false.
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
}

void SetDriveHooks(DriveHooks hooks) {
    g_drive = hooks;
}

// Tests the latest stage first and works back. An open dialog is reported ahead of the updater's
// state, because the run is then waiting for an answer whatever the updater last showed.
std::string BootStandpoint() {
    if (LuaManager::HasInstance() && LuaManager::Instance()->HasGameStart) return {};
    GameLaunch* launch = engine::FindObjectOfType<GameLaunch>(true);
    if (!launch || !launch->bootFinished()) return "in the boot";
    if (auto* tip = engine::FindObjectOfType<framework::NoticeTip>(true); tip && tip->isShowing())
        return "waiting at the notice-tip dialog";
    AssetbundleUpdater* updater = launch->updater.get();
    if (updater && updater->gameStarted()) return "starting the Lua game";
    if (engine::Text* status = updater ? updater->statusText.get() : nullptr;
        status && !status->text().empty())
        return "checking the content (\"" + status->text() + "\")";
    return "checking the content";
}

void RegisterClientScenes() {
    // The check keeps a scene already registered under this name and makes repeated calls
    // harmless.
    if (!engine::SceneManager::HasScene("Launch"))
        engine::SceneManager::RegisterScene("Launch", &GameLaunch::BuildLaunchScene);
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
        window = Window::Open({o.windowWidth, o.windowHeight,
                               o.contentSource.empty() ? "Vornix" : "Vornix (development content)"},
                              &error);
        // This return comes before audio is opened and the data folder is created, so there is
        // nothing to undo.
        if (!window) {
            std::fprintf(stderr,
                         "vornix: cannot open a window (%s); use --headless on machines without a display\n",
                         error.c_str());
            return kNoWindowExitCode;
        }
    }
    if (o.render) Graphics::SetRenderEveryFrame(true);
    AudioOutput audio;
    if (!o.audio.empty())
        AudioOutput::Parse(o.audio, audio);
    else if (!o.headless)
        audio.kind = AudioOutput::Kind::Sdl;
    Audio::Open(audio);
    files::CreateFolder(o.dataDir);
    // Writes cut short by a kill leave their temporary files; nothing else removes them.
    if (int stale = files::RemoveStaleTemporaries(o.dataDir))
        Debug::Log("Removed " + std::to_string(stale) + " temporary file(s) of writes cut short in " +
                   o.dataDir);
    if (!o.settingsFile.empty())
        ClientSettings::Load(o.settingsFile);
    else
        ClientSettings::EnsureLoaded();
    // Applied after the settings are loaded, so the command line wins over the file. The content
    // source below sets the same key later still, and so wins over a clientMode of false.
    if (o.clientMode) ClientSettings::Set("bClientMode", *o.clientMode);
    AssetBundleManager::SetContentSource(o.contentSource);
    if (!o.contentSource.empty()) {
        ClientSettings::Set("bClientMode", true);  // nothing is downloaded over development content
        Debug::LogWarning("Development content from " + o.contentSource +
                          ": not packed or signed, reloaded when its files change (F5 reloads everything)");
    }
    if (o.onlyCheckVersion) ClientSettings::Set("bOnlyCheckVersion", *o.onlyCheckVersion);

    // The || binds tighter than the ?:, so either sign of a debugger gives 0.0, which turns the
    // time limit off; otherwise the setting applies, with 5 seconds as its default.
    lua::Watchdog::SetLimit(
        o.debugger || DebuggerAttached() ? 0.0 : ClientSettings::GetDouble("luaWatchdogSeconds", 5.0));
    // A call the watchdog cannot stop ends the process; what the player chose is kept.
    lua::Watchdog::SetLastResort([] { PlayerPrefs::Save(); });
    const double memoryMiB = ClientSettings::GetDouble("luaMemoryLimitMB", 1024.0);
    // Converts MiB to bytes: the default 1024 becomes 1073741824. Zero and negative settings both
    // become 0, since a negative double has no defined conversion to size_t.
    lua::MemoryLimit::Set(memoryMiB > 0 ? size_t(memoryMiB * 1024 * 1024) : 0);
    Protocol::handshakeTimeoutSeconds = ClientSettings::GetDouble("handshakeTimeoutSeconds", 10.0);
    // The clamp to 0.0 comes before the cast for the same reason; the byte limits below follow the
    // pattern.
    Protocol::maxHandshakeBytes =
        size_t(std::max(0.0, ClientSettings::GetDouble("handshakeMaxBytes", 64 * 1024)));
    Protocol::maxMessageBytes = size_t(std::max(0.0, ClientSettings::GetDouble("messageMaxBytes", 4 << 20)));
    HjNetworkBase::maxQueuedBytes =
        int64_t(std::max(0.0, ClientSettings::GetDouble("tcpMaxQueuedBytes", 8 << 20)));
    Texture2D::maxImageSide = ClientSettings::GetInt("maxImageSide", 8192);
    HjNetworkBase::maxPacketsPerUpdate = ClientSettings::GetInt("tcpMaxPacketsPerUpdate", 1000);
    // Lives until RunClient returns. Signals that arrive before this point still meet the handlers
    // that were there before.
    QuitSignals signals;

    bool driving = !o.driveScript.empty();
    // The short circuit keeps a null start from being called. The message is printed only for a
    // missing hook; a start that returns false ends the run with the same code 1.
    if (driving && (!g_drive.start || !g_drive.start(o.driveScript))) {
        if (!g_drive.start) std::fprintf(stderr, "vornix: --drive is not available in this build\n");
        return 1;
    }
    RegisterClientScenes();
    SceneManager::LoadSceneImmediate(o.firstScene);
    // The scene is already loaded here, so a replay that fails to load has to reset the world
    // before returning.
    if (!o.replayFile.empty() && !InputReplay::Load(o.replayFile)) {
        PlayerLoop::ResetWorld();
        return 2;
    }

    // The hook refers to the options by reference, which holds because it is removed before
    // RunClient returns. An id of 0 stands for no hook.
    int shotHook = o.screenshots.empty() ? 0 : PlayerLoop::AddHook(LoopPhase::Render, 500, [&o] {
        for (const auto& [frame, path] : o.screenshots)
            if (frame == Time::frameCount() && ScreenCapture::CaptureScreenshot(path))
                Debug::Log("Screenshot of frame " + std::to_string(frame) + " written to " + path);
    });

    const int frames = o.frames < 0 ? INT32_MAX : o.frames;
    // A headless run with screenshots and no frame budget ends after the last picture (a
    // window stays open until it is closed).
    int lastShot = -1;
    if (o.frames < 0 && o.headless)
        for (const auto& shot : o.screenshots) lastShot = std::max(lastShot, shot.first);
    // With pictures at frames 10 and 120, lastShot is 120 and the loop ends once the count passes
    // it. When lastShot stays -1 this is never true.
    auto shotsDone = [lastShot] { return lastShot >= 0 && Time::frameCount() > lastShot; };
    if (o.headless) {
        // Headless frames have a fixed frame time. Runs that end by themselves (a frame budget,
        // a driver script, a replay) do not sleep; an open-ended run is paced at the target
        // frame rate. While web requests are in flight and none has just finished, each frame
        // waits (at most one frame time) for network activity, so the frames do not outrun
        // the network.
        const bool paced = o.frames < 0 && o.driveScript.empty() && o.replayFile.empty();
        // A frame time of 1/60 s gives a wait of 16 ms; one below a millisecond truncates to 0 and
        // is raised to 1.
        int netWait = PlayerLoop::AddHook(LoopPhase::EndOfFrame, 1000, [ms = int(o.frameTime * 1000)] {
            WebRequest::PumpOrWait(std::max(ms, 1));
        });
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; n < frames && KeepRunning(); ++n) {
            if (paced) {
                next += FramePeriod();
                std::this_thread::sleep_until(next);
                // After a stall of 100 ms at 60 frames per second, next moves up to one period
                // before now, so about one frame follows without a wait instead of a burst of six.
                next = std::max(next, std::chrono::steady_clock::now() - FramePeriod());  // no catching up
            }
            PlayerLoop::Step(o.frameTime);
            if (shotsDone()) break;
        }
        PlayerLoop::RemoveHook(netWait);
    } else {
        // Real time, paced to the target frame rate (60 when unset).
        auto last = std::chrono::steady_clock::now();
        for (int n = 0; n < frames && KeepRunning(); ++n) {
            std::this_thread::sleep_until(last + FramePeriod());
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            // A stall of 2 s reaches the game as a step of 0.25 s, so time-based logic does not
            // jump.
            PlayerLoop::Step(std::min(dt, 0.25f));
        }
    }
    std::string notStarted;
    // Taken while the scene still exists, since BootStandpoint looks up live objects. Driven runs
    // and requested quits are left out: they end with their own exit code.
    if (o.headless && o.frames >= 0 && !driving && !Application::isQuitRequested())
        notStarted = BootStandpoint();
    PlayerLoop::NotifyQuit();
    // Saved after the quit notification, so that preferences changed by quit handlers are written
    // too.
    bool saved = PlayerPrefs::Save();
    if (shotHook) {
        PlayerLoop::RemoveHook(shotHook);
        for (const auto& [frame, path] : o.screenshots)
            if (frame >= Time::frameCount())
                Debug::LogWarning("No screenshot of frame " + std::to_string(frame) + " (" + path +
                                  "): the run ended at frame " + std::to_string(Time::frameCount()));
    }
    // The codes are settled in order: the application's own, then 128 plus the signal if saving
    // failed (143 for SIGTERM), then whatever the driver makes of it. The not-started code
    // replaces only a 0.
    int code = Application::exitCode();
    if (int sig = g_signal.load(); sig && !saved) code = 128 + sig;  // the quit path failed
    if (driving && g_drive.finish) code = g_drive.finish(code);
    if (!notStarted.empty() && code == 0) {
        std::fprintf(stderr, "vornix: the %d frames ran out before the game started (%s)\n", o.frames,
                     notStarted.c_str());
        code = kNotStartedExitCode;
    }
    // The world goes first, while audio, window and graphics still exist for its objects. The
    // window is reset by hand because its unique_ptr would otherwise outlive Graphics::Shutdown.
    PlayerLoop::ResetWorld();
    Audio::Close();
    window.reset();
    Graphics::Shutdown();
    return code;
}

}  // namespace client
