// The two executables from outside: bad command lines, --version and --help, and the quit
// signals, each run as a child process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtil.h"
#include "support/EngineFixture.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process with its stdout and stderr in files.
class Child {
public:
    // Spawns the program with stdin at end of file and both outputs in files, which, unlike pipes,
    // cannot fill up and block the child. The files are truncated on opening, so a second child in
    // the same folder replaces the first one's output. args[0] must be a path, as posix_spawn does
    // not search PATH.
    Child(const std::vector<std::string>& args, const fs::path& dir)
        : m_out(dir / "stdout"), m_err(dir / "stderr") {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // argv wants writable char pointers and a closing null. The pointers lead into this copy,
        // which therefore has to live until the spawn call returns.
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The pid is unspecified after a failed spawn, so it is set to -1, the value started()
        // tests for.
        if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // Ends a child that was not reaped, for example after a failed ASSERT or a timed-out Wait, so
    // no process outlives its test. The m_exited check matters because the system may give a
    // reaped pid to another process.
    ~Child() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }
    // Needs a started child: for kill, a pid of -1 means every process the user may signal.
    void Signal(int sig) const { kill(m_pid, sig); }
    // Waits (bounded by real time) for the exit; its code, or -1 on a timeout or a crash.
    int Wait(double seconds = 60) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            int status = 0;
            // WNOHANG returns 0 while the child runs and its pid once it has ended. That call also
            // reaps it, so the exit code can be fetched only once; a later Wait finds nothing to
            // report.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                // Exit codes lie between 0 and 255, so -1 cannot be mistaken for one. A child
                // killed by a signal takes this branch too.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // Waits (bounded by real time) until stdout holds `text`.
    bool WaitForOutput(const std::string& text, double seconds = 60) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            // Reads the whole file again each round. The child's exit is not noticed, so if it
            // ends without printing the text, the full time passes before the result is false.
            if (out().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string out() const { return engine::files::ReadText(m_out.string()).value_or(""); }
    std::string err() const { return engine::files::ReadText(m_err.string()).value_or(""); }

private:
    fs::path m_out, m_err;
    pid_t m_pid = -1;
    bool m_exited = false;
};

std::string Bin(const char* name) {
    return (testsupport::BuildDir() / "bin" / name).string();
}
// Shared by the tests as it stands in the build tree; a test that has to change it works on a
// copy.
std::string SampleBuiltin() {
    return (testsupport::BuildDir() / "data/builtin").string();
}

// GoogleTest makes a new fixture object for each test, so every test gets its own temporary
// folder.
class CommandLineTest : public ::testing::Test {
protected:
    testsupport::TempDir temp;
};

// Runs each bad command line as a separate process and compares exit code, stderr and stdout
// exactly, so an extra line or a changed word fails the case.
TEST_F(CommandLineTest, BadInvocationsExitWithTwoAndOneLineNamingTheOption) {
    const std::string missing = (temp / "missing").string();
    // A regular file stands where a parent folder is needed, so creating the data folder below it
    // fails with "Not a directory" whatever the user's permissions.
    ASSERT_TRUE(engine::files::WriteText((temp / "plain").string(), "x"));
    const std::string underFile = (temp / "plain/data").string();
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"vornix", {"--frames", "abc"}, "vornix: --frames expects a whole number of 0 or more (got 'abc')"},
        {"vornix", {"--frames", "1.5"}, "vornix: --frames expects a whole number of 0 or more (got '1.5')"},
        {"vornix",
         {"--frames", "99999999999"},
         "vornix: --frames expects a whole number of 0 or more (got '99999999999')"},
        {"vornix",
         {"--frame-time", "0"},
         "vornix: --frame-time expects seconds above 0 and at most 1, such as 0.0167 (got '0')"},
        {"vornix",
         {"--frame-time", "2"},
         "vornix: --frame-time expects seconds above 0 and at most 1, such as 0.0167 (got '2')"},
        {"vornix", {"--builtin-dir", missing}, "vornix: --builtin-dir: no such folder: '" + missing + "'"},
        {"vornix", {"--settings", missing}, "vornix: --settings: no such file: '" + missing + "'"},
        {"vornix", {"--drive", missing}, "vornix: --drive: no such file: '" + missing + "'"},
        {"vornix", {"--replay", missing}, "vornix: --replay: no such file: '" + missing + "'"},
        {"vornix", {"--drive", temp.str()}, "vornix: --drive: '" + temp.str() + "' is not a file"},
        {"vornix",
         {"--data-dir", underFile},
         "vornix: --data-dir: cannot create the folder '" + underFile + "' (Not a directory)"},
        {"vornix",
         {"--screen", "big"},
         "vornix: --screen takes WIDTHxHEIGHT, for example 1080x2340 (got 'big')"},
        {"vornix",
         {"--window", "0x5"},
         "vornix: --window takes WIDTHxHEIGHT, for example 540x960 (got '0x5')"},
        {"vornix",
         {"--screenshot", "first.png"},
         "vornix: --screenshot takes FRAME:PATH, for example 120:first.png (got 'first.png')"},
        {"vornix",
         {"--bogus"},
         "vornix: The following argument was not expected: --bogus (see 'vornix --help')"},
        {"vornix", {"--audio", "speaker"}, "vornix: --audio: expected null, sdl or wav:PATH (got 'speaker')"},
        {"vornix", {"--lua-api-doc", missing}, "vornix: --lua-api-doc needs --write-lua-api DIR"},
        {"vornix",
         {"--content-source", missing},
         "vornix: --content-source: no such folder: '" + missing + "'"},
        {"vornix",
         {"--content-source", temp.str()},
         "vornix: --content-source: " + (temp / "pack.json").string() + ": the rules file is missing"},
        {"vornix",
         {"--no-client-mode", "--content-source", temp.str()},
         "vornix: --content-source runs the source's own content; it cannot check or download content from a "
         "server"},
        {"vornix",
         {"--builtin-dir", temp.str(), "--content-source", temp.str()},
         "vornix: --content-source takes the built-in folder of the source; drop --builtin-dir"},
        {"vornix-pack",
         {"--bogus"},
         "vornix-pack: unknown option '--bogus' (expected a subcommand: build or keygen) (see 'vornix-pack "
         "--help')"},
        {"vornix-pack",
         {},
         "vornix-pack: a subcommand is required: build or keygen (see 'vornix-pack --help')"},
        {"vornix-pack",
         {"frob"},
         "vornix-pack: unknown subcommand 'frob' (expected 'build' or 'keygen') (see 'vornix-pack --help')"},
        {"vornix-pack",
         {"build", missing, temp.str()},
         "vornix-pack: SOURCE: Directory does not exist: " + missing + " (see 'vornix-pack build --help')"},
        {"vornix-pack",
         {"build", temp.str(), temp.str(), "--sign-key", missing},
         "vornix-pack: --sign-key: File does not exist: " + missing + " (see 'vornix-pack build --help')"},
        {"vornix-pack", {"keygen"}, "vornix-pack: OUT_DIR is required (see 'vornix-pack keygen --help')"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<std::string> args = {Bin(c.program)};
        if (std::string(c.program) == "vornix") {
            args.push_back("--headless");
            // The data folder is kept inside the temporary one, except where --data-dir is itself
            // the option under test and must not be given twice.
            if (c.args.empty() || c.args[0] != "--data-dir")
                args.insert(args.end(), {"--data-dir", (temp / "data").string()});
        }
        // Each bad option comes last, so that it is the only fault of the line.
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A folder per run keeps the output files apart, so after a failure each case's output is
        // still its own until the fixture cleans up.
        fs::path dir = temp / ("run" + std::to_string(n++));
        fs::create_directories(dir);
        Child child(args, dir);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.Wait(), 2) << c.line;
        EXPECT_EQ(child.err(), c.line + "\n");
        EXPECT_EQ(child.out(), "") << c.line;
    }
    // The refused data folder must not have been created along the way.
    EXPECT_FALSE(fs::exists(temp / "plain/data"));
}

TEST_F(CommandLineTest, VersionAndHelp) {
    for (const char* program : {"vornix", "vornix-pack"}) {
        // Each child is waited for and read before the next one starts, so all can share a folder
        // although their output files have the same names.
        Child child({Bin(program), "--version"}, temp.path());
        EXPECT_EQ(child.Wait(), 0);
        // "<program> 1.0.1 (content 1.0.0, build <id>)"
        const std::string prefix = std::string(program) + " 1.0.1 (content 1.0.0, build ";
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // build id after the prefix changes from build to build and is left unchecked.
        EXPECT_EQ(child.out().rfind(prefix, 0), 0u) << child.out();
        EXPECT_EQ(child.out().back(), '\n');
    }
    Child help({Bin("vornix"), "--help"}, temp.path());
    EXPECT_EQ(help.Wait(), 0);
    for (const char* option :
         {"--headless", "--frames", "--frame-time", "--replay", "--drive", "--builtin-dir", "--data-dir",
          "--settings", "--screen", "--pointer", "--window", "--screenshot", "--render", "--no-client-mode",
          "--only-check-version", "--debugger", "--audio", "--version", "--help"})
        EXPECT_NE(help.out().find(option), std::string::npos) << option;
    // Ties the help text to the exit code that the watchdog test at the end provokes.
    EXPECT_NE(help.out().find("6 a Lua call the watchdog could not interrupt"), std::string::npos)
        << help.out();
}

// Covers both outcomes of a frame budget: used up before the game starts, which gives code 5 and a
// reason on the last line of stderr, and long enough for the start, which gives 0.
TEST_F(CommandLineTest, BoundedHeadlessRunsThatEndBeforeTheGameStartedExitWithFive) {
    // A port bound but not listening: every connection to the content server is refused.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so the system picks a free one, and getsockname then reads back
    // which it was. That avoids clashing with a port in use.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const fs::path unreachable = temp / "builtin";
    // Only the server address differs from the sample content. Writing it into a copy leaves the
    // shared build output unchanged for the other tests.
    fs::copy(SampleBuiltin(), unreachable, fs::copy_options::recursive);
    // The port is stored in network byte order, hence ntohs before it goes into the text.
    ASSERT_TRUE(engine::files::WriteText((unreachable / "AssetBundles/AssetBundleServerUrl.txt").string(),
                                         "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"));
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* lastLine;  // the start of stderr's last line ("" for none)
    } cases[] = {
        {{"--frames", "0", "--builtin-dir", SampleBuiltin()},
         5,
         "vornix: the 0 frames ran out before the game started (in the boot)"},
        {{"--frames", "60", "--builtin-dir", unreachable.string(), "--no-client-mode"},
         5,
         "vornix: the 60 frames ran out before the game started ("},
        {{"--frames", "600", "--builtin-dir", SampleBuiltin()}, 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs::path dir = temp / ("run" + std::to_string(n++));
        fs::create_directories(dir);
        std::vector<std::string> args = {Bin("vornix"), "--headless", "--data-dir", (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child child(args, dir);
        ASSERT_TRUE(child.started());
        // args[1] is the frame count, which tells the cases apart in a failure message.
        EXPECT_EQ(child.Wait(120), c.code) << c.args[1] << child.err();
        std::string err = child.err();
        if (!err.empty() && err.back() == '\n') err.pop_back();
        // Takes what follows the last line break, after the closing one was removed: "a\nb" gives
        // "b", and a text of one line is taken whole. Earlier stderr lines are therefore free to
        // vary.
        const std::string last = err.substr(err.rfind('\n') == std::string::npos ? 0 : err.rfind('\n') + 1);
        // An empty lastLine marks the case in which the game must start. That is proved by its own
        // message on stdout, as exit code 0 alone would not show it.
        if (*c.lastLine)
            EXPECT_EQ(last.rfind(c.lastLine, 0), 0u) << c.args[1] << ": " << last;
        else
            EXPECT_NE(child.out().find("GameMain.Start: the game has started"), std::string::npos)
                << child.out();
    }
    // Held open until all runs are over, so that no other process can take the port and start
    // answering on it.
    close(sock);
}

TEST_F(CommandLineTest, QuitSignalsEndTheRunThroughTheQuitPath) {
    for (int sig : {SIGINT, SIGTERM}) {
        fs::path dir = temp / ("signal" + std::to_string(sig));
        fs::create_directories(dir);
        // No frame budget: the headless run is paced and goes on until it is told to end.
        Child child({Bin("vornix"), "--headless", "--builtin-dir", SampleBuiltin(), "--data-dir",
                     (dir / "data").string()},
                    dir);
        // The signal is held back until the game is up; otherwise there would be no running game
        // whose quit callback could be observed.
        ASSERT_TRUE(child.WaitForOutput("GameMain.Start")) << child.out() << child.err();
        child.Signal(sig);
        // Code 0 shows that the signal was handled: a process ended by the signal's default action
        // has no exit code, and Wait would return -1.
        EXPECT_EQ(child.Wait(), 0) << child.err();
        EXPECT_NE(child.out().find(sig == SIGINT ? "Quitting on SIGINT" : "Quitting on SIGTERM"),
                  std::string::npos);
        EXPECT_NE(child.out().find("GameMain.OnApplicationQuit"), std::string::npos) << child.out();
        // The data folder is new for each signal, so this file must come from the run itself and
        // shows that the preferences were written.
        EXPECT_TRUE(fs::exists(dir / "data/prefs.json"));
    }
}

// A run from a copy of the sample content source: marked as development content, and an
// edit of the game's script reaches the running game (OnReload) without a restart.
TEST_F(CommandLineTest, AContentSourceRunReloadsAnEditedScript) {
    const fs::path src = temp / "src";
    // The script is edited further down, so the run works on a copy and the repository's source
    // stays untouched.
    fs::copy(testsupport::SourceDir() / "content", src, fs::copy_options::recursive);
    fs::path dir = temp / "run";
    fs::create_directories(dir);
    Child child({Bin("vornix"), "--headless", "--content-source", src.string(), "--data-dir",
                 (dir / "data").string()},
                dir);
    // The edit has to come after the start. Made earlier, it could be part of the first load, and
    // there would be nothing to reload.
    ASSERT_TRUE(child.WaitForOutput("GameMain.Start: the game has started")) << child.out() << child.err();
    EXPECT_NE(
        child.err().find("[warning] Development content from " + src.string() + ": not packed or signed"),
        std::string::npos)
        << child.err();
    const fs::path gameMain = src / "Assets/AssetsPackage/Lua/GameMain.lua.bytes";
    std::string text = engine::files::ReadText(gameMain.string()).value_or("");
    // Asserted first because insert throws when given npos as its position.
    ASSERT_NE(text.rfind("return GameMain"), std::string::npos);
    // In Lua a return must be the last statement of its block, so the new function goes in front
    // of the closing return. It prints true only if GameMain still has its Start function when the
    // reload calls it.
    text.insert(text.rfind("return GameMain"),
                "function GameMain.OnReload() print('OnReload: ' .. tostring(GameMain.Start ~= nil)) end\n");
    ASSERT_TRUE(engine::files::WriteText(gameMain.string(), text));
    EXPECT_TRUE(child.WaitForOutput("OnReload: true", 30)) << child.out() << child.err();
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 0) << child.err();
    // Looks at stderr of the whole run, so an error during the start, the reload or the quit fails
    // the test.
    EXPECT_EQ(child.err().find("[error]"), std::string::npos) << child.err();
}

// A model that cannot be imported: one line on stderr naming the file and the field; the
// build goes on and succeeds.
TEST_F(CommandLineTest, APackBuildWithABadModelWarnsOnceAndGoesOn) {
    const fs::path src = temp / "src", models = src / "Assets/AssetsPackage/Models";
    fs::create_directories(models);
    // The smallest rules that serve: one package, made of the folder that holds both the good and
    // the bad model.
    ASSERT_TRUE(
        engine::files::WriteText((src / "pack.json").string(), R"({"packages": [{"path": "Models"}]})"));
    const fs::path model = testsupport::SourceDir() / "tests/data/gltf/Lamp.glb";
    fs::copy_file(model, models / "Lamp.glb");
    auto bytes = engine::files::ReadBytes(model.string());
    ASSERT_TRUE(bytes);
    // The first 100 bytes of a good model. The 12-byte GLB header survives whole, including the
    // total length it declares, so the importer can say how many bytes are lacking.
    ASSERT_TRUE(engine::files::WriteBytes((models / "Cut.glb").string(), bytes->data(), 100));
    Child child({Bin("vornix-pack"), "build", src.string(), (temp / "out").string()}, temp.path());
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.Wait(), 0) << child.err();
    // The expected total is the size of the intact file, the length its header declares. Comparing
    // all of stderr also proves that Lamp.glb caused no message.
    EXPECT_EQ(child.err(), "vornix-pack: " + (models / "Cut.glb").string() +
                               ": header.length: the file is truncated: it has 100 of its " +
                               std::to_string(bytes->size()) + " bytes\n");
    // One of the two models is left out; the package is still written with the rest.
    EXPECT_NE(child.out().find("; models left out: 1"), std::string::npos) << child.out();
    EXPECT_TRUE(fs::is_regular_file(temp / "out/server/models.assetbundle"));
}

}  // namespace

// A call the watchdog cannot interrupt (a finalizer put in after setmetatable, which Lua
// runs with hooks off) ends the process at twice the limit with its own exit code, one
// line naming the call, and the preferences written. The driver runs in an environment of
// the game's kind, so the memory limit of the settings holds in it too.
TEST_F(CommandLineTest, TheWatchdogsLastResortEndsTheRunWithSixAndKeepsThePreferences) {
    const fs::path dir = temp.path();
    // The watchdog limit is short to keep the test quick: at 0.5 s, twice the limit is reached
    // after about one second.
    ASSERT_TRUE(engine::files::WriteText(
        (dir / "settings.json").string(),
        R"({"keyFile": "keys.json", "luaWatchdogSeconds": 0.5, "luaMemoryLimitMB": 16})"));
    // The script waits for the game, then asks for 32 MiB against a limit of 16, which must fail.
    // Lua marks an object for finalization only if __gc is present when setmetatable is called;
    // the placeholder true is enough, and the function put in later is the one that runs. Dropping
    // the object and collecting then enters the endless loop inside the collector.
    ASSERT_TRUE(engine::files::WriteText((dir / "stuck.lua").string(), R"lua(
        Driver.Until(function() return Driver.Game() ~= nil and Driver.Game().GameMain ~= nil end, 600)
        local ok, err = pcall(string.rep, "x", 32 << 20)
        Driver.Check(not ok and err == "not enough memory", "the memory limit holds: " .. tostring(err))
        Driver.Game().Engine.PlayerPrefs.SetString("LastResortProbe", "kept")
        local mt = {__gc = true}
        local o = setmetatable({}, mt)
        mt.__gc = function() while true do end end
        o = nil
        collectgarbage()
        Driver.Check(false, "the finalizer ended")
    )lua"));
    Child child(
        {Bin("vornix"), "--headless", "--builtin-dir", SampleBuiltin(), "--data-dir", (dir / "data").string(),
         "--settings", (dir / "settings.json").string(), "--drive", (dir / "stuck.lua").string()},
        dir);
    ASSERT_TRUE(child.started());
    // The process has to choose this code itself; being killed by a signal would show as -1.
    EXPECT_EQ(child.Wait(), 6) << child.out() << child.err();
    EXPECT_NE(
        child.err().find("[error] The Lua watchdog cannot stop the driver script stuck.lua (still running"),
        std::string::npos)
        << child.err();
    // This text belongs to the script's last check, which can be reached only if the endless
    // finalizer returns.
    EXPECT_EQ(child.err().find("the finalizer ended"), std::string::npos);
    // The script sets the value without asking for a save, so finding it on disk shows that the
    // forced exit wrote the preferences.
    EXPECT_NE(
        engine::files::ReadText((dir / "data/prefs.json").string()).value_or("").find("LastResortProbe"),
        std::string::npos);
}
