// An update of 200 changed packages run by the client in a child process and killed with
// SIGKILL at a spread of moments: while packages are staged, while the install moves them
// and after it. After each kill the client boots offline; the content must be wholly old or
// wholly new and the game must start. With the server back the update completes, downloading
// only what was not staged. The content is signed: the new set is installed with the
// signatures of its manifest and version file, so a boot that finishes an install runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "BootSupport.h"
#include "ContentServer.h"

extern char** environ;

using namespace boottest;
using testsupport::ContentServer;

#ifdef VORNIX_CLIENT_BINARY

namespace {

struct ChildRun {
    bool killed = false;  // ended by SIGKILL
    int exitCode = -1;
    std::string output;
};

// Files staged whole (a kill during a write leaves only its temporary file).
size_t CountFiles(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return 0;
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename().string().find(".tmp") == std::string::npos) ++n;
    return n;
}

class InterruptedUpdateTest : public BootTest {
protected:
    std::unique_ptr<ContentServer> server;
    Packed v1, v2;
    std::vector<std::string> changed;
    fs::path script;

    void SetUp() override {
        BootTest::SetUp();
        server = std::make_unique<ContentServer>(temp / "out2" / "server");
        fs::path src1 = CopySampleContent(temp / "src1");
        AddExtraPackages(src1, 200, 16 * 1024, 1);
        const std::string key = (RepoDir() / "content/signing/content_sign.key").string();
        PackOptions o1;
        o1.channel = "Quillo";
        o1.serverUrl = server->url();
        o1.signKeys = {key};
        v1 = Pack(src1, temp / "out1", o1);
        fs::path src2 = CopySampleContent(temp / "src2");
        AddExtraPackages(src2, 200, 16 * 1024, 2);
        std::string game = ReadFile(src2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes");
        game.replace(game.find("the game has started"), 20, "new content");
        WriteFile(src2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes", game);
        PackOptions o2;
        o2.channel = "Quillo";
        o2.resVersion = "1.0.1";
        o2.signKeys = {key};
        v2 = Pack(src2, temp / "out2", o2);
        for (auto& name : v2.result.packages)
            if (ReadFile(v1.builtin / "AssetBundles" / name) != ReadFile(v2.server / name))
                changed.push_back(name);
        // Ends the run once the game has started (the test bounds the run by wall-clock time).
        script = temp / "wait_for_game.lua";
        WriteFile(script, R"lua(
local function started()
  for _, line in ipairs(Driver.LogLines()) do
    if line:find("GameMain.Start:", 1, true) then return true end
  end
  return false
end
while not started() do Driver.Frames(1) end
Driver.Exit(0)
)lua");
    }

    // Runs the client on `data`; `crashPoint` makes it kill itself there; `killWhen`, checked
    // every few milliseconds, makes the test kill it.
    ChildRun Run(const fs::path& data, bool online, const std::string& crashPoint = {},
                 const std::function<bool()>& killWhen = {}) {
        const fs::path out = temp / "child.log";
        std::vector<std::string> args = {
            VORNIX_CLIENT_BINARY, "--headless",  "--builtin-dir", v1.builtin.string(),
            "--data-dir",         data.string(), "--drive",       script.string()};
        if (online) args.push_back("--no-client-mode");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("VORNIX_CRASH_POINT=", 0) != 0) env.push_back(*e);
        if (!crashPoint.empty()) env.push_back("VORNIX_CRASH_POINT=" + crashPoint);
        auto pointers = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (auto& s : v) p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        auto argv = pointers(args), envp = pointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        ChildRun r;
        int rc = posix_spawn(&pid, VORNIX_CLIENT_BINARY, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        if (rc != 0) return r;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if ((killWhen && killWhen()) || std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = ReadFile(out);
        return r;
    }

    // Boots offline and checks that the content is wholly the old or wholly the new one, and
    // that the game starts on it. Returns whether it was the new one.
    bool BootOfflineAndCheck(const fs::path& data) {
        ChildRun r = Run(data, /*online=*/false);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const fs::path installed = data / "AssetBundles";
        EXPECT_FALSE(fs::exists(data / "AssetBundles.journal"));
        size_t newCount = 0, oldCount = 0;
        for (auto& name : changed) {
            if (!fs::exists(installed / name))
                ++oldCount;
            else if (ReadFile(installed / name) == ReadFile(v2.server / name))
                ++newCount;
        }
        const bool isNew = newCount == changed.size();
        EXPECT_TRUE(isNew || oldCount == changed.size())
            << newCount << " new, " << oldCount << " old of " << changed.size();
        EXPECT_EQ(fs::exists(installed / "Quillo") &&
                      ReadFile(installed / "Quillo") == ReadFile(v2.server / "Quillo"),
                  isNew);
        EXPECT_EQ(ReadFile(installed / "res_version.bytes"), isNew ? "1.0.1" : "1.0.0");
        // Old content: the built-in version is recorded with its signature, the manifest is the built-in one.
        for (const char* sig : {"Quillo.sig", "res_version.bytes.sig", "res_release.bytes.sig"})
            EXPECT_EQ(ReadFile(installed / sig), isNew ? ReadFile(v2.server / sig)
                                                 : sig == std::string("res_version.bytes.sig")
                                                     ? ReadFile(v1.builtin / "AssetBundles" / sig)
                                                     : "")
                << sig;
        EXPECT_EQ(r.output.find("Refused"), std::string::npos) << r.output;
        EXPECT_NE(
            r.output.find(isNew ? "GameMain.Start: new content" : "GameMain.Start: the game has started"),
            std::string::npos)
            << r.output;
        return isNew;
    }

    size_t RequestedPackages() const {
        size_t n = 0;
        for (auto& t : server->requests())
            if (t.find(".assetbundle") != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST_F(InterruptedUpdateTest, KilledAtAnyMomentTheClientBootsWhollyOldOrWhollyNewContentAndResumes) {
    ASSERT_EQ(changed.size(), 201u);  // 200 extra packages and the Lua game
    const fs::path data = temp / "data1";
    const fs::path staging = data / "AssetBundles.staging";

    // Killed while the packages are staged: the old content boots.
    ChildRun r = Run(data, true, "stage:1");
    EXPECT_TRUE(r.killed) << r.output;
    EXPECT_FALSE(BootOfflineAndCheck(data));
    server->SetResponseDelay(std::chrono::milliseconds(10));             // so the test sees the moment come
    r = Run(data, true, {}, [&] { return CountFiles(staging) >= 60; });  // killed from outside
    server->SetResponseDelay(std::chrono::milliseconds(0));
    EXPECT_TRUE(r.killed) << r.output;
    EXPECT_FALSE(BootOfflineAndCheck(data));
    r = Run(data, true, "stage:100");
    EXPECT_TRUE(r.killed) << r.output;
    EXPECT_FALSE(BootOfflineAndCheck(data));

    // Killed during and after the install, each from the same staged state: the next boot
    // finishes the install and the new content boots.
    const size_t staged = CountFiles(staging);
    EXPECT_GE(staged, 100u);
    // commit:202 falls between the manifest's signature and the manifest.
    const std::string afterManifestSignature = "commit:" + std::to_string(changed.size() + 1);
    for (const std::string& point :
         {std::string("commit:0"), std::string("commit:100"), afterManifestSignature,
          std::string("commit:end"), std::string("commit:done")}) {
        SCOPED_TRACE(point);
        const fs::path copy = temp / ("data_" + point.substr(7));
        fs::copy(data, copy, fs::copy_options::recursive);
        r = Run(copy, true, point);
        EXPECT_TRUE(r.killed) << r.output;
        EXPECT_TRUE(BootOfflineAndCheck(copy));
    }

    // With the server back the update completes and downloads only what was not staged.
    server->ClearRequests();
    r = Run(data, true);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(RequestedPackages(), changed.size() - staged);
    EXPECT_NE(r.output.find("Resuming the update: " + std::to_string(staged) + " of " +
                            std::to_string(changed.size()) + " packages are staged already"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_TRUE(BootOfflineAndCheck(data));
}

#endif  // VORNIX_CLIENT_BINARY
