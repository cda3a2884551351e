// The boot tests' helpers: packed copies of the sample content (vornix-pack's content
// build), a client booted in this process on them, frames run until a condition holds,
// and the notice-tip dialog pressed through injected mouse input.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assets/ContentBuilder.h"
#include "support/EngineFixture.h"

namespace client {
class AssetbundleUpdater;
class GameLaunch;
}  // namespace client

namespace boottest {

namespace fs = std::filesystem;

fs::path RepoDir();
void WriteFile(const fs::path& p, const std::string& text);
std::string ReadFile(const fs::path& p);

// A copy of the repository's content source tree (content/) at `dst`.
fs::path CopySampleContent(const fs::path& dst);
// Adds `count` packages "extra/pN.assetbundle" (folder Extra/PN with one file of `bytes`
// bytes whose content depends on `seed`) to the source tree.
void AddExtraPackages(const fs::path& src, int count, size_t bytes, int seed);

struct Packed {
    fs::path builtin, server;
    client::ContentBuildResult result;
};
struct PackOptions {
    std::string channel = "Test";
    std::string appVersion = "1.0.1";
    std::string resVersion = "1.0.0";
    std::optional<std::string> serverUrl;
    std::vector<std::string> signKeys, publicKeys;  // private key files; further public key files
};
Packed Pack(const fs::path& src, const fs::path& out, const PackOptions& o);

class BootTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Boots the client on a built-in folder: client settings, the first scene.
    void Boot(const fs::path& builtin, bool clientMode, bool onlyCheckVersion = false);
    // Runs frames until `done` holds (true) or `seconds` of wall-clock time have passed
    // (false). Waits on network activity between frames while web requests are in flight.
    bool RunUntil(const std::function<bool()>& done, double seconds = 60);
    // Ends this launch in the process (the scenes, the channels) so that the next Boot is a
    // new launch on the same data folder; the log starts empty.
    void EndLaunch();
    // Called after each frame of RunUntil (samples for the tests).
    std::function<void()> onFrame;

    client::GameLaunch* launch() const;
    client::AssetbundleUpdater* updater() const;
    bool gameStarted() const;
    // Waits (in wall time) until the updater's version file is written; after a download
    // it follows the packages to disk once the game has started.
    bool VersionFileWritten();
    // Waits for the notice-tip dialog, checks its texts when given, and clicks its button.
    bool PressDialog(const std::string& expectTitle = {}, const std::string& expectText = {});
    std::string dialogText(const char* path) const;

    fs::path dataDir() const { return temp.path() / "data"; }
    fs::path persistent(const std::string& name) const { return dataDir() / "AssetBundles" / name; }
    int frame = 0;
};

}  // namespace boottest
