// Driver scripts: `vornix --headless --drive FILE.lua` runs FILE as a Lua coroutine in its
// own environment beside the game's, resumed once per frame after Update. The script
// sees `Driver` (frames, time, waiting, pointer injection, the game's globals, the log,
// checks, screenshots, exit), `Engine` and `Game`. The end of the script ends the run
// with exit code 0; a failed check or an error prints the message and the traceback and
// ends it with 1. docs/lua-api.md describes the Driver table.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lua {
class LuaEnv;
}

namespace client {

class DriverScript {
public:
    // Loads FILE and starts resuming it each frame. False (with the reason on stderr) when
    // the file cannot be read or does not compile.
    static bool Start(const std::string& path);
    // The run's exit code once the frame loop has ended: the script's own code when it
    // finished, else 1 (the loop ended first). Stops the driver.
    static int Finish(int loopExitCode);
    // Stops the driver without deciding anything (tests, resets).
    static void Stop();

    static bool running();   // started and not finished
    static bool finished();  // the script ended, failed or exited
    static int exitCode();   // valid once finished
    static lua::LuaEnv* env();

    // Replaces what Driver.Screenshot does (default: an off-screen render written as a PNG).
    static void SetScreenshotHandler(std::function<bool(const std::string& path)> handler);
};

}  // namespace client
