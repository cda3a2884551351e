// vornix: the game client.
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ContentBuilder.h"
#include "bindings/LuaApiWriter.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderModule.h"
#include "launch/Bootstrap.h"
#include "script/DriverScript.h"

#ifndef VORNIX_DEFAULT_BUILTIN_DIR
#define VORNIX_DEFAULT_BUILTIN_DIR "data/builtin"
#endif
#ifndef VORNIX_VERSION_LINE
#define VORNIX_VERSION_LINE "unknown version"
#endif

namespace {

namespace fs = std::filesystem;

// One line on stderr and exit code 2: what a bad command line gets.
int Usage(const std::string& line) {
    // Returns the exit code so that callers can print and leave main in one statement.
    std::fprintf(stderr, "vornix: %s\n", line.c_str());
    return 2;
}

// A whole number of 0 or more that fits an int.
bool ParseFrames(const std::string& text, int& out) {
    // The digits-only test refuses signs, spaces and forms like 1e3. The limit of 10 characters
    // keeps std::stoll within range, so it can't throw, and still admits the largest int,
    // 2147483647, which has 10 digits.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long v = std::stoll(text);
    // Ten digits can still be too many: 9999999999 passes the test above and is refused here. The
    // output is left untouched on failure.
    if (v > INT32_MAX) return false;
    out = int(v);
    return true;
}

// Seconds above 0 and at most 1.
bool ParseFrameTime(const std::string& text, float& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old value would
    // make a good number look bad.
    errno = 0;
    double v = std::strtod(s, &end);
    // The end pointer must reach the end of the text, which refuses trailing characters as in
    // '0.5x'. The isfinite test is needed for NaN, which would slip through both comparisons after
    // it.
    if (text.empty() || end != s + text.size() || errno != 0 || !std::isfinite(v) || v <= 0 || v > 1)
        return false;
    out = float(v);
    return true;
}

// The named file must exist ("" when it does, else the line to print).
std::string CheckFile(const char* option, const std::string& path) {
    // The error_code overloads are used so that a path that can't be examined yields a message
    // instead of an exception.
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return {};
    if (fs::exists(path, ec)) return std::string(option) + ": '" + path + "' is not a file";
    return std::string(option) + ": no such file: '" + path + "'";
}

// The writable folder must exist, or be creatable, and take a file.
std::string CheckWritableFolder(const char* what, const std::string& path) {
    std::error_code ec;
    // An existing folder is not an error here, so the same call serves both first and later
    // starts.
    fs::create_directories(path, ec);
    if (ec) return std::string(what) + ": cannot create the folder '" + path + "' (" + ec.message() + ")";
    if (!fs::is_directory(path, ec)) return std::string(what) + ": '" + path + "' is not a folder";
    // Writing a real file is the test, since a folder can exist and still refuse writes. The
    // process id keeps two clients that start on the same folder from removing each other's probe.
    const std::string probe = (fs::path(path) / (".vornix-write-check-" + std::to_string(getpid()))).string();
    std::ofstream f(probe);
    // The flush pushes the byte out of the stream's buffer; without it, a write to a full disk
    // could appear to succeed at this point.
    bool ok = bool(f << 'x') && bool(f.flush());
    f.close();
    // Saved before the removal, whose own system calls may change errno. It is used only when the
    // write failed.
    int err = errno;
    fs::remove(probe, ec);
    if (!ok)
        return std::string(what) + ": cannot write in the folder '" + path + "' (" + std::strerror(err) + ")";
    return {};
}

}  // namespace

// Works in stages: parse the options, handle --write-lua-api and leave, convert the text values,
// settle the folders, check them on disk, load the renderer if a headless run needs it, then hand
// the options to RunClient. Each stage returns on its first error, so the later ones can rely on
// what came before.
int main(int argc, char** argv) {
    client::LaunchOptions o;
    CLI::App app{"Vornix, the phone-repair game client.", "vornix"};
    app.set_version_flag(
        "--version", std::string("vornix ") + VORNIX_VERSION_LINE,
        "Print the application version, the content version it carries and the build id, then exit.");
    app.add_flag("--headless", o.headless,
                 "Run without a window, with a fixed frame time. Without --frames, --drive or --replay the "
                 "frames are paced at the target frame rate; with one of them they run as fast as they can.");
    // Taken as text and not as numbers, so that ParseFrames and ParseFrameTime set the accepted
    // range and the message can quote what was typed.
    std::string frames, frameTime;
    app.add_option(
           "--frames", frames,
           "Run this many frames, then exit (default: until the game quits; headless with --screenshot: "
           "until the last picture).")
        ->type_name("N");
    app.add_option("--frame-time", frameTime,
                   "Frame time in seconds of a headless frame, above 0 and at most 1 (default 1/60).")
        ->type_name("SECONDS");
    app.add_option("--replay", o.replayFile,
                   "Feed the timed input events of this replay file (format: docs/input.md).")
        ->type_name("FILE");
    app.add_option("--drive", o.driveScript,
                   "Run this Lua driver script beside the game, resumed once per frame (docs/lua-api.md). "
                   "Its end exits with 0, a failed check or an error with 1.")
        ->type_name("FILE");
    // An empty string stands for "not given" in these three, and the code after the parse then
    // picks the default.
    std::string builtin, data, screen;
    app.add_option(
           "--builtin-dir", builtin,
           "The built-in (read-only) content folder (default: $VORNIX_BUILTIN_DIR, else ../share/vornix "
           "beside the executable's folder when installed, else the build's data/builtin).")
        ->type_name("DIR");
    app.add_option("--data-dir", data,
                   "The writable data folder (default: $VORNIX_DATA_DIR, $XDG_DATA_HOME/vornix or "
                   "~/.local/share/vornix).")
        ->type_name("DIR");
    std::string contentSource;
    app.add_option(
           "--content-source", contentSource,
           "Run straight from this content source folder (the one 'vornix-pack build' reads), unpacked "
           "and unsigned, as development content: changed scripts and assets are reloaded while the "
           "client runs, F5 reloads everything (docs/develop.md). Its built-in folder is the built-in "
           "folder; nothing is downloaded.")
        ->type_name("DIR");
    app.add_option("--settings", o.settingsFile,
                   "Client settings file (default: settings.json in the built-in folder).")
        ->type_name("FILE");
    app.add_option("--screen", screen, "Screen size as WIDTHxHEIGHT (default 720x1280).")->type_name("WxH");
    app.add_option("--pointer", o.pointer,
                   "Pointer family of the desktop build: mouse or touch (default mouse).")
        ->check(CLI::IsMember({"mouse", "touch"}));
    // Plain switches that are applied to the launch options only when set, so leaving them out
    // keeps the values already there.
    bool noClientMode = false, onlyCheckVersion = false;
    app.add_flag(
        "--no-client-mode", noClientMode,
        "Turn the updater's client mode off: check versions and download content from the server "
        "named by the built-in AssetBundleServerUrl.txt (default: bClientMode of the settings, true).");
    app.add_flag("--only-check-version", onlyCheckVersion,
                 "With client mode off, check the application version only, then start the game.");
    app.add_flag("--debugger", o.debugger,
                 "A debugger is attached: scripts may stop at breakpoints, so the Lua watchdog is off "
                 "(it is also off while a debugger traces the process).");

    std::string luaApiDir, luaApiDoc;
    app.add_option(
           "--write-lua-api", luaApiDir,
           "Write the Lua API of the bindings into this folder (vornix.d.lua, the definitions for the "
           "Lua language server, and lua-api-reference.md), then exit.")
        ->type_name("DIR");
    app.add_option("--lua-api-doc", luaApiDoc,
                   "With --write-lua-api: also put the reference into this markdown file, between its "
                   "lua-api reference marker lines.")
        ->type_name("FILE");

    // Rendering.
    std::string window;
    std::vector<std::string> shots;
    app.add_option("--window", window,
                   "Window size as WIDTHxHEIGHT (default: 720x1280 scaled to fit the desktop).");
    app.add_option("--screenshot", shots,
                   "FRAME:PATH: write a PNG of that frame (Time.frameCount) to PATH; repeatable. "
                   "Headless runs render off-screen only for these frames and, without --frames, end after "
                   "the last of them.");
    app.add_flag("--render", o.render, "Headless: draw every frame off-screen (a window always draws).");
    app.add_option(
           "--audio", o.audio,
           "Audio output: sdl (the sound card), null (no sound) or wav:PATH (the mix written to a WAV "
           "file, clocked by the frames). Default: sdl in a window, null headless.")
        ->type_name("OUTPUT");

    app.footer(
        "Exit codes: 0 the run ended as asked; 1 a driver script failed (or --write-lua-api could not "
        "write); 2 a bad command line or input "
        "replay; 3 no window could be opened (no display), or a run that draws is missing a library it draws "
        "with; 4 the content cannot boot; 5 a bounded headless "
        "run (--frames) spent its frames before the game started; 6 a Lua call the watchdog could not "
        "interrupt (still running at twice luaWatchdogSeconds); 130, 143 a second SIGINT or SIGTERM, or "
        "a quit path that could not save the preferences.");

    // Help and version requests are exceptions derived from ParseError and must be caught before
    // it. Other parse errors go through Usage, which gives them exit code 2 in place of the
    // library's own codes.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Usage(std::string(e.what()) + " (see 'vornix --help')");
    }
    if (!luaApiDoc.empty() && luaApiDir.empty()) return Usage("--lua-api-doc needs --write-lua-api DIR");
    // Handled before any folder is resolved or checked, so the API files can be written on a
    // machine that has neither content nor a data folder.
    if (!luaApiDir.empty()) {
        std::string error;
        if (!client::WriteLuaApi(luaApiDir, luaApiDoc, error)) {
            std::fprintf(stderr, "vornix: --write-lua-api: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::string parseError;
    // The count catches an option given with an empty value: --frames "" is refused, where a test
    // of the text alone would take it as left out.
    if (!frames.empty() || app.count("--frames")) {
        if (!ParseFrames(frames, o.frames))
            return Usage("--frames expects a whole number of 0 or more (got '" + frames + "')");
    }
    if (!frameTime.empty() || app.count("--frame-time")) {
        if (!ParseFrameTime(frameTime, o.frameTime))
            return Usage("--frame-time expects seconds above 0 and at most 1, such as 0.0167 (got '" +
                         frameTime + "')");
    }
    // WIDTHxHEIGHT, both positive.
    auto size = [](const std::string& text, int& w, int& h) {
        // The extra %c detects trailing text: '720x1280' converts two fields and passes,
        // '720x1280p' converts three and fails. %5d limits each side to five digits, so neither
        // can overflow an int. Empty text passes without touching w and h, which keeps the
        // defaults.
        char tail = 0;
        return text.empty() || (std::sscanf(text.c_str(), "%5dx%5d%c", &w, &h, &tail) == 2 && w > 0 && h > 0);
    };
    if (!size(screen, o.screenWidth, o.screenHeight))
        return Usage("--screen takes WIDTHxHEIGHT, for example 1080x2340 (got '" + screen + "')");
    if (!size(window, o.windowWidth, o.windowHeight))
        return Usage("--window takes WIDTHxHEIGHT, for example 540x960 (got '" + window + "')");
    for (const std::string& shot : shots) {
        int frame = -1, used = 0;
        // %n stores how many characters were consumed and isn't counted in the result, so success
        // is 1. For '120:first.png' frame is 120 and used is 4, leaving 'first.png'. With no
        // colon, used stays 0; with nothing after the colon, used equals the length. Both are
        // refused, as is a negative frame.
        if (std::sscanf(shot.c_str(), "%9d:%n", &frame, &used) != 1 || used == 0 || frame < 0 ||
            shot.size() == size_t(used))
            return Usage("--screenshot takes FRAME:PATH, for example 120:first.png (got '" + shot + "')");
        // The path is everything after the first colon, so it may contain further colons.
        o.screenshots.emplace_back(frame, shot.substr(size_t(used)));
    }
    // Parsed here only to refuse a bad value before the boot. The parsed result is dropped, and
    // the launch options keep the text.
    if (engine::AudioOutput out; !o.audio.empty() && !engine::AudioOutput::Parse(o.audio, out, &parseError))
        return Usage("--audio: " + parseError);
    if (noClientMode) o.clientMode = false;
    if (onlyCheckVersion) o.onlyCheckVersion = true;
    // Provisional when --content-source is given: the block below replaces it with the built-in
    // folder of the source.
    o.builtinDir = builtin.empty() ? engine::paths::DefaultBuiltinDir(VORNIX_DEFAULT_BUILTIN_DIR)
                                   : engine::paths::Absolute(builtin);
    // As with --frames, the count makes an empty value reach the folder check and fail there, so
    // the client doesn't quietly start on the default content.
    if (!contentSource.empty() || app.count("--content-source")) {
        if (!builtin.empty())
            return Usage("--content-source takes the built-in folder of the source; drop --builtin-dir");
        // Refused instead of ignored, because both switches concern content from a server, which a
        // run from a source folder doesn't use.
        if (noClientMode || onlyCheckVersion)
            return Usage(
                "--content-source runs the source's own content; it cannot check or download content from a "
                "server");
        std::error_code dirError;
        if (!std::filesystem::is_directory(contentSource, dirError))
            return Usage("--content-source: no such folder: '" + contentSource + "'");
        o.contentSource = engine::paths::Absolute(contentSource);
        // Reads the source at this point because its built-in folder is needed for the checks
        // below. A source that can't be read ends the start with the reason in view.error.
        client::ContentSourceView view = client::ReadContentSource(o.contentSource);
        if (!view.ok) return Usage("--content-source: " + view.error);
        o.builtinDir = view.builtinFolder;
    }
    o.dataDir = data.empty() ? engine::paths::DefaultDataDir() : engine::paths::Absolute(data);

    // Files and folders named on the command line are checked before the boot.
    std::error_code ec;
    // Tests whichever folder was settled on above. The wording depends on whether the user named
    // it, so that a missing default folder points to --builtin-dir.
    if (!std::filesystem::is_directory(o.builtinDir, ec)) {
        return Usage(builtin.empty() ? "the built-in folder '" + o.builtinDir +
                                           "' does not exist (name one with --builtin-dir)"
                                     : "--builtin-dir: no such folder: '" + builtin + "'");
    }
    // The pairs hold references to the launch options' own strings, so the paths checked are the
    // ones the run will use. An empty path means the option wasn't given, and the first bad path
    // ends the loop.
    for (auto [option, path] : {std::pair<const char*, std::string&>{"--settings", o.settingsFile},
                                {"--drive", o.driveScript},
                                {"--replay", o.replayFile}}) {
        if (path.empty()) continue;
        if (std::string line = CheckFile(option, path); !line.empty()) return Usage(line);
    }
    // Comes after the other path checks because it can create the folder: a mistyped --settings or
    // --replay path then stops the start before anything is written to disk.
    if (std::string line = CheckWritableFolder(data.empty() ? "the data folder" : "--data-dir", o.dataDir);
        !line.empty())
        return Usage(line);

    // A headless run that draws (--render, --screenshot) needs the render module and its
    // libraries (GLES, EGL), loaded now; a window loads them when it opens.
    if (o.headless && (o.render || !o.screenshots.empty())) {
        // Loading early turns a missing library into a clear message and its own exit code before
        // the boot, not a failure at the first frame to be drawn.
        if (std::string why; !engine::gfx::LoadRenderModule(&why)) {
            std::fprintf(stderr, "vornix: cannot render off-screen (%s)\n", why.c_str());
            return client::kNoWindowExitCode;
        }
    }
    // The driver script's start and finish functions are registered as hooks before RunClient
    // takes over. What RunClient returns becomes the exit code of the process.
    client::SetDriveHooks({&client::DriverScript::Start, &client::DriverScript::Finish});
    return client::RunClient(o);
}
