// Start-up of the client: engine settings from the command line, the first scene,
// and the frame loop until the frame budget is spent or the application quits.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace client {

struct LaunchOptions {
    bool headless = false;
    int frames = -1;  // -1: until quit
    float frameTime = 1.0f / 60.0f;
    std::string builtinDir;
    std::string dataDir;
    std::string settingsFile;
    std::string replayFile;   // input replay fed from the first frame (empty: none)
    std::string driveScript;  // Lua driver script run beside the game (empty: none)
    int screenWidth = 720;
    int screenHeight = 1280;
    std::string pointer = "mouse";
    std::string firstScene = "Launch";
    // Override the updater's "bClientMode" / "bOnlyCheckVersion" settings when given.
    std::optional<bool> clientMode;
    std::optional<bool> onlyCheckVersion;
    // A debugger is attached (--debugger): scripts may stop at breakpoints, so no Lua call
    // is ever aborted for taking too long.
    bool debugger = false;
    // Rendering: the window's size (0: fit the design resolution to the desktop), frames to
    // capture as PNGs (frame number, path), and drawing every headless frame off-screen.
    int windowWidth = 0, windowHeight = 0;
    std::vector<std::pair<int, std::string>> screenshots;
    bool render = false;
    // The audio output: "null", "sdl" or "wav:PATH" (empty: sdl in a window, null headless).
    std::string audio;
    // Development content: run straight from this content source folder (the one the packer
    // reads), reloading what changes; `builtinDir` is then its built-in folder and the
    // updater stays in client mode. Empty: packed content.
    std::string contentSource;
};

// The scene the client opens first; registered by the launch code.
void RegisterClientScenes();

// The driver of --drive: `start` runs before the first scene loads (false ends the run with
// exit code 1); `finish` gives the run's exit code once the frame loop has ended.
struct DriveHooks {
    bool (*start)(const std::string& path) = nullptr;
    int (*finish)(int loopExitCode) = nullptr;
};
void SetDriveHooks(DriveHooks hooks);

// Exit codes of a run besides 0 (and 1, 2 and 4: a failed driver script, a bad command line,
// content that cannot boot): no window could be opened; a bounded headless run (--frames)
// spent its frames before the game started.
constexpr int kNoWindowExitCode = 3;
constexpr int kNotStartedExitCode = 5;

// Where the run stands before the game has started ("waiting at the notice-tip dialog", ...);
// empty once the Lua game has started.
std::string BootStandpoint();

// Runs the client; returns the process exit code (kNoWindowExitCode: a window was wanted and
// none could be opened; kNotStartedExitCode: the frames of a bounded headless run ran out
// before the game started, with one line saying where it stood). SIGINT and SIGTERM end the
// run through the normal quit path (OnApplicationQuit, preferences saved; exit code 0); a
// second signal, or a quit path that fails, exits with 128 + the signal number.
int RunClient(const LaunchOptions& options);

// Whether a debugger traces this process.
bool DebuggerAttached();

}  // namespace client
