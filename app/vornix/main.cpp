// vornix: the game client.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Paths.h"
#include "launch/Bootstrap.h"
#include "script/DriverScript.h"

#ifndef VORNIX_DEFAULT_BUILTIN_DIR
#define VORNIX_DEFAULT_BUILTIN_DIR "data/builtin"
#endif

int main(int argc, char** argv) {
    client::LaunchOptions o;
    CLI::App app{"Vornix, the phone-repair game client.", "vornix"};
    app.add_flag("--headless", o.headless, "Run without a window, with a fixed frame time and no sleeping.");
    app.add_option("--frames", o.frames, "Run this many frames, then exit (default: until the game quits).")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--frame-time", o.frameTime, "Frame time in seconds of a headless frame (default 1/60).")
        ->check(CLI::PositiveNumber);
    app.add_option("--replay", o.replayFile, "Feed the timed input events of this replay file (format: docs/input.md).");
    app.add_option("--drive", o.driveScript,
                   "Run this Lua driver script beside the game, resumed once per frame (docs/lua-api.md). "
                   "Its end exits with 0, a failed check or an error with 1.");
    std::string builtin, data, screen;
    app.add_option("--builtin-dir", builtin,
                   "The built-in (read-only) content folder (default: $VORNIX_BUILTIN_DIR, else the build's data/builtin).");
    app.add_option("--data-dir", data,
                   "The writable data folder (default: $VORNIX_DATA_DIR, $XDG_DATA_HOME/vornix or ~/.local/share/vornix).");
    app.add_option("--settings", o.settingsFile, "Client settings file (default: settings.json in the built-in folder).");
    app.add_option("--screen", screen, "Screen size as WIDTHxHEIGHT (default 720x1280).");
    app.add_option("--pointer", o.pointer, "Pointer family of the desktop build: mouse or touch (default mouse).")
        ->check(CLI::IsMember({"mouse", "touch"}));
    bool noClientMode = false, onlyCheckVersion = false;
    app.add_flag("--no-client-mode", noClientMode,
                 "Turn the updater's client mode off: check versions and download content from the server "
                 "named by the built-in AssetBundleServerUrl.txt (default: bClientMode of the settings, true).");
    app.add_flag("--only-check-version", onlyCheckVersion,
                 "With client mode off, check the application version only, then start the game.");

    // Rendering.
    std::string window;
    std::vector<std::string> shots;
    app.add_option("--window", window, "Window size as WIDTHxHEIGHT (default: 720x1280 scaled to fit the desktop).");
    app.add_option("--screenshot", shots,
                   "FRAME:PATH: write a PNG of that frame (Time.frameCount) to PATH; repeatable. "
                   "Headless runs render off-screen only for these frames.");
    app.add_flag("--render", o.render, "Headless: draw every frame off-screen (a window always draws).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "vornix: %s\nRun 'vornix --help' for the options.\n", e.what());
        return 2;
    }
    // WIDTHxHEIGHT, both positive.
    auto size = [](const char* option, const std::string& text, const char* example, int& w, int& h) {
        char tail = 0;
        if (text.empty()) return true;
        if (std::sscanf(text.c_str(), "%5dx%5d%c", &w, &h, &tail) == 2 && w > 0 && h > 0) return true;
        std::fprintf(stderr, "vornix: %s takes WIDTHxHEIGHT, for example %s (got '%s')\n", option, example, text.c_str());
        return false;
    };
    if (!size("--screen", screen, "1080x2340", o.screenWidth, o.screenHeight)) return 2;
    if (!size("--window", window, "540x960", o.windowWidth, o.windowHeight)) return 2;
    for (const std::string& shot : shots) {
        int frame = -1, used = 0;
        if (std::sscanf(shot.c_str(), "%9d:%n", &frame, &used) != 1 || used == 0 || frame < 0 ||
            shot.size() == size_t(used)) {
            std::fprintf(stderr, "vornix: --screenshot takes FRAME:PATH, for example 120:first.png (got '%s')\n",
                         shot.c_str());
            return 2;
        }
        o.screenshots.emplace_back(frame, shot.substr(size_t(used)));
    }
    if (noClientMode) o.clientMode = false;
    if (onlyCheckVersion) o.onlyCheckVersion = true;
    o.builtinDir = builtin.empty() ? engine::paths::DefaultBuiltinDir(VORNIX_DEFAULT_BUILTIN_DIR)
                                   : engine::paths::Absolute(builtin);
    o.dataDir = data.empty() ? engine::paths::DefaultDataDir() : engine::paths::Absolute(data);
    client::SetDriveHooks({&client::DriverScript::Start, &client::DriverScript::Finish});
    return client::RunClient(o);
}
