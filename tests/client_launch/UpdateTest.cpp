// The content update end to end: the packed sample content as the built-in folder, a
// newer content build served over HTTP on 127.0.0.1, the client booted with client mode
// off, every dialog pressed through the UI.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <set>

#include "BootSupport.h"
#include "ContentServer.h"
#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/PackageFormat.h"
#include "engine/core/Engine.h"
#include "engine/ui/UI.h"
#include "engine/web/WebRequest.h"
#include "framework/NoticeTip.h"
#include "framework/WebRequestHandle.h"
#include "launch/Bootstrap.h"
#include "launch/GameLaunch.h"
#include "script/LuaManager.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"

using namespace boottest;
using client::AssetbundleUpdater;
using client::GameLaunch;
using testsupport::ContentServer;

namespace {

// Runs the content update through the client's own UI: one packed version is built in, another is
// served by a local HTTP server that can be told to fail given paths. Tests prepare both packs,
// set the faults or change the served files, boot, press the dialogs they expect and wait for the
// game to start. They then compare the requests the server saw, the updater's counters, the log
// and the data folder with the two packs. Faults have to be set before the boot, and the data
// folder carries over between launches unless it is removed.
std::string Sha256(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // n comes back as 32 for SHA-256. The result is those raw bytes, not hex, and passing the
    // length keeps zero bytes inside the digest from cutting the string short.
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(md), n);
}

// Expected dialog texts are looked up by key, so the tests follow the language table and do not
// repeat its wording.
std::string Lang(const char* key) {
    return GameLaunch::GetLanguage(key, true);
}

std::string FillArgument(std::string s, const std::string& v) {
    size_t p = s.find("{0}");
    if (p != std::string::npos) s.replace(p, 3, v);
    return s;
}

}  // namespace

// Fixture for launches with unsigned content. Prepare has to run before the helpers that read v1,
// v2, channel or server; a test that packs by itself sets server on its own.
class UpdateTest : public BootTest {
protected:
    std::unique_ptr<ContentServer> server;
    Packed v1, v2;
    std::string channel;

    // v1 is built in, v2 (the changed Lua game and names table, plus `extra` changed
    // packages) is served. Both carry `extra` extra packages.
    void Prepare(const std::string& ch, int extra = 0, std::string serverApp = "1.0.1",
                 std::string serverRes = "1.0.1", bool withServerUrl = true) {
        channel = ch;
        // Started before packing because its URL is written into the built-in content. The folder
        // it serves is filled by the second Pack call below.
        server = std::make_unique<ContentServer>(temp / "out2" / "server");
        fs::path src1 = CopySampleContent(temp / "src1");
        // The last argument is 1 here and 2 for the served pack, which gives the extra packages
        // the same names but different bytes, so they count as changed.
        if (extra) AddExtraPackages(src1, extra, 16 * 1024, 1);
        if (!withServerUrl) fs::remove(src1 / "Builtin/AssetBundles/AssetBundleServerUrl.txt");
        PackOptions o1;
        o1.channel = ch;
        if (withServerUrl) o1.serverUrl = server->url();
        v1 = Pack(src1, temp / "out1", o1);

        fs::path src2 = CopySampleContent(temp / "src2");
        if (extra) AddExtraPackages(src2, extra, 16 * 1024, 2);
        std::string game = ReadFile(src2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes");
        // The replaced text is exactly 20 characters long. A missing text makes replace throw, so
        // the two versions cannot end up with the same script unnoticed.
        game.replace(game.find("the game has started"), 20, "new content");
        WriteFile(src2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes", game);
        // Changes a second package, configs.assetbundle, so that even without extras an update
        // consists of two downloads.
        WriteFile(src2 / "Assets/AssetsPackage/Configs/name.json",
                  R"({"first": ["Zed"], "last": ["Quinn"]})");
        PackOptions o2;
        o2.channel = ch;
        o2.appVersion = serverApp;
        o2.resVersion = serverRes;
        v2 = Pack(src2, temp / "out2", o2);
    }

    // Packages of v2 whose bytes differ from v1's, in v2's manifest order.
    std::vector<std::string> Changed() const {
        std::vector<std::string> out;
        // Compares the packed files themselves and not the manifests' hashes, so the expected list
        // does not depend on the comparison under test.
        for (auto& name : v2.result.packages)
            if (ReadFile(v1.builtin / "AssetBundles" / name) != ReadFile(v2.server / name))
                out.push_back(name);
        return out;
    }
    int SizeOf(const std::vector<std::string>& names) const {
        auto sizes =
            client::BuildUtils::ParseAssetBundlesSize(ReadFile(v2.server / "assetbundls_size.bytes"));
        int total = 0;
        // The sizes are in kilobytes, the unit of the prompt and of UPDATE_SIZE_LIMIT. A name
        // absent from the size file makes at() throw instead of adding zero.
        for (auto& n : names) total += sizes.at(n);
        return total;
    }
    std::set<std::string> RequestedPackages() const { return server->requestedPackages(); }
    // Rewrites the manifest package the server serves.
    void EditServedManifest(const std::function<void(engine::AssetBundleManifest&)>& edit) {
        engine::AssetBundle* b = engine::AssetBundle::LoadFromFile((v2.server / channel).string());
        ASSERT_NE(b, nullptr);
        auto* m = b->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
        ASSERT_NE(m, nullptr);
        // A copy is edited because the loaded manifest goes away with Unload(true).
        engine::AssetBundleManifest edited = *m;
        b->Unload(true);
        edit(edited);
        // Packed under the channel name, which is also the file name the client requests; the
        // version files and packages on the server stay as they are.
        engine::package::PackageWriter w(channel);
        std::string json = edited.ToJson();
        w.Add("AssetBundleManifest", "AssetBundleManifest", std::vector<uint8_t>(json.begin(), json.end()));
        auto zip = w.Build();
        ASSERT_TRUE(zip);
        WriteFile(v2.server / channel, std::string(zip->begin(), zip->end()));
    }
    // The next launch on the same data folder, client mode off.
    void Relaunch() {
        EndLaunch();
        // Cleared between the end of one launch and the boot of the next, so the list holds the
        // new launch's requests from the first one on.
        server->ClearRequests();
        Boot(v1.builtin, false);
    }
    // Starts the next boot of the same test from a fresh data folder.
    void FreshStart() {
        EndLaunch();
        fs::remove_all(dataDir());
        server->ClearFailures();
        server->ClearRequests();
        // The old hook may capture local variables of the previous boot and must not run in the
        // next one.
        onFrame = nullptr;
    }
    void ExpectNewContentInstalled() {
        EXPECT_TRUE(VersionFileWritten());
        for (auto& name : Changed())
            EXPECT_EQ(Sha256(ReadFile(persistent(name))), Sha256(ReadFile(v2.server / name))) << name;
        EXPECT_EQ(ReadFile(persistent("res_version.bytes")), ReadFile(v2.server / "res_version.bytes"));
        EXPECT_EQ(ReadFile(persistent(channel)), ReadFile(v2.server / channel));  // the new manifest
        // One load at the start and one after the update. The helper therefore fits only a launch
        // that itself installed the content, not a later launch that runs it.
        EXPECT_EQ(log.Count("Common.Main loaded"), 2);                            // the Lua host restarted
        EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
        // Both lines would appear if the built-in game were started first and the update applied
        // afterwards.
        EXPECT_FALSE(log.Contains("GameMain.Start: the game has started"));
        EXPECT_TRUE(client::LuaManager::Instance()->HasGameStart);
    }
};

TEST_F(UpdateTest, InternalChannelComparesWithoutSuffixAndDownloadsTheChangedPackages) {
    Prepare("Test");
    std::vector<std::string> changed = Changed();
    ASSERT_EQ(std::set<std::string>(changed.begin(), changed.end()),
              (std::set<std::string>{"configs.assetbundle", "lua.assetbundle"}));
    Boot(v1.builtin, /*clientMode=*/false);

    // Internal channels always show the size prompt.
    ASSERT_TRUE(PressDialog(
        Lang("10007"), FillArgument(Lang("10008"), client::BuildUtils::KBSizeToString(SizeOf(changed)))));
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));

    for (auto& r : server->requests()) EXPECT_EQ(r.find('?'), std::string::npos) << r;
    EXPECT_EQ(RequestedPackages(), std::set<std::string>(changed.begin(), changed.end()));
    for (auto& name : changed) EXPECT_EQ(server->requestsOf(name).size(), 1u) << name;
    EXPECT_TRUE(server->requestsOf("app_version.bytes").empty());  // internal: no application check
    EXPECT_EQ(server->requestsOf(channel).size(), 1u);             // once: read from its bytes
    ExpectNewContentInstalled();
    EXPECT_EQ(client::ChannelManager::instance()->resVersion, "1.0.1");
    EXPECT_EQ(updater()->finishedDownloadCount, int(changed.size()));
    EXPECT_EQ(updater()->slider->normalizedValue(), 1.0f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();

    // The next launch finds the content current: nothing is downloaded again.
    Relaunch();
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_TRUE(RequestedPackages().empty());
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
}

TEST_F(UpdateTest, ReleaseChannelStampsEveryPathAndFillsFiveDownloadsFromTheEnd) {
    Prepare("Quillo", /*extra=*/8);
    std::vector<std::string> changed = Changed();
    // Eight extras plus the script and configuration packages. Ten is more than the five that may
    // run together, so the cap can be observed.
    ASSERT_EQ(changed.size(), 10u);
    AssetbundleUpdater::UPDATE_SIZE_LIMIT = SizeOf(changed);  // at the limit: the prompt shows
    Boot(v1.builtin, false);

    std::vector<std::string> listAtStart, firstBatch;
    size_t maxInFlight = 0;
    onFrame = [&] {
        AssetbundleUpdater* u = updater();
        // The hook runs from the first frame, when there may be no updater yet, and samples
        // nothing outside the download phase.
        if (!u || !u->isDownloading) return;
        maxInFlight = std::max(maxInFlight, u->downloadingRequest.size());
        // Taken while nothing is in flight, because starting a download takes its name off the
        // list; a later sample would miss the first names.
        if (listAtStart.empty() && u->downloadingRequest.empty()) listAtStart = u->needDownloadList;
        // Keeps the first non-empty sample. The check for five names below thus also shows that
        // the first batch is started together and not one download per frame.
        if (firstBatch.empty() && !u->downloadingRequest.empty())
            for (auto* h : u->downloadingRequest) firstBatch.push_back(h->assetbundleName);
    };
    ASSERT_TRUE(PressDialog(Lang("10007")));
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));

    // One stamp on every server path.
    std::string suffix = updater()->Suffix(false);
    ASSERT_EQ(suffix.rfind("?v", 0), 0u);
    // A path without a question mark gives an empty string, since substr at r.size() is valid; the
    // comparison then fails and prints the path.
    for (auto& r : server->requests())
        EXPECT_EQ(r.substr(r.find('?') == std::string::npos ? r.size() : r.find('?')), suffix) << r;
    EXPECT_EQ(server->requestsOf("app_version.bytes").size(), 1u);
    EXPECT_EQ(server->requestsOf("assetbundls_size.bytes").size(), 1u);

    // At most five in flight, the names taken from the end of the list.
    EXPECT_EQ(maxInFlight, 5u);
    ASSERT_EQ(listAtStart.size(), 10u);
    ASSERT_EQ(firstBatch.size(), 5u);
    // Index 0 pairs with the last name, listAtStart[9], and index 4 with listAtStart[5]. The
    // request names carry the stamp while the list does not.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(firstBatch[i], listAtStart[9 - i] + suffix);
    EXPECT_EQ(std::set<std::string>(listAtStart.begin(), listAtStart.end()),
              std::set<std::string>(changed.begin(), changed.end()));
    ExpectNewContentInstalled();
    EXPECT_EQ(updater()->downloadPasses(), 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(UpdateTest, FailedAndCorruptPackagesAreRetriedInTheNextPassBelowTheLimitWithoutPrompt) {
    Prepare("Quillo", /*extra=*/3);
    std::vector<std::string> changed = Changed();
    ASSERT_EQ(changed.size(), 5u);
    AssetbundleUpdater::UPDATE_SIZE_LIMIT = SizeOf(changed) + 1;  // one kilobyte below: no prompt
    server->Fail("configs.assetbundle", ContentServer::Failure::CloseConnection);
    server->Fail("extra/p2.assetbundle", ContentServer::Failure::Corrupt);
    Boot(v1.builtin, false);

    bool dialogSeen = false;
    int finishedAtFirstPassEnd = -1;
    float sliderAtFirstPassEnd = -1, maxSlider = 0;
    std::string statusAtFirstPassEnd;
    onFrame = [&] {
        if (framework::NoticeTip::HasInstance() && framework::NoticeTip::Instance()->isShowing())
            dialogSeen = true;
        AssetbundleUpdater* u = updater();
        if (!u) return;
        if (u->slider) maxSlider = std::max(maxSlider, u->slider->normalizedValue());
        // The pause after the first pass: its last step has run.
        if (u->retryDelaySeconds() > 0 && finishedAtFirstPassEnd < 0) {
            finishedAtFirstPassEnd = u->finishedDownloadCount;
            sliderAtFirstPassEnd = u->slider->normalizedValue();
            statusAtFirstPassEnd = u->statusText->text();
        }
    };
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(updater()->downloadPasses(), 2);
    EXPECT_EQ(finishedAtFirstPassEnd, 3);  // only stored packages count
    EXPECT_FLOAT_EQ(sliderAtFirstPassEnd, 3.0f / 5.0f);
    EXPECT_EQ(statusAtFirstPassEnd, FillArgument(Lang("10010"), "1"));  // the first pause is a second
    EXPECT_EQ(updater()->finishedDownloadCount, updater()->totalDownloadCount);
    EXPECT_EQ(server->requestsOf("configs.assetbundle").size(), 2u);
    EXPECT_EQ(server->requestsOf("extra/p2.assetbundle").size(), 2u);
    std::string suffix = updater()->Suffix(false);
    int failures = 0;
    for (auto& e : log.errors()) {
        if (e.rfind("Error when downloading file : configs.assetbundle" + suffix +
                        "\n from url : " + server->url(),
                    0) == 0)
            ++failures;
        if (e.rfind("Error when downloading file : extra/p2.assetbundle" + suffix, 0) == 0) {
            ++failures;
            EXPECT_NE(e.find("does not match the manifest's"), std::string::npos) << e;
        }
    }
    EXPECT_EQ(failures, 2);
    ExpectNewContentInstalled();
}

TEST_F(UpdateTest, NewerApplicationShowsTheFixedDialogAndQuits) {
    Prepare("Quillo", 0, /*serverApp=*/"1.1.0");
    Boot(v1.builtin, false);
    // Written out literally because these texts are fixed in the client and do not come from the
    // language table.
    ASSERT_TRUE(PressDialog("游戏下载", "需要下载新的游戏版本！"));
    EXPECT_EQ(dialogText("ContentRoot/Button/Text"), "确定");
    ASSERT_TRUE(RunUntil([] { return engine::Application::isQuitRequested(); }, 10));
    EXPECT_FALSE(gameStarted());
    // The application check comes first and ends the update, so not even the manifest is
    // requested.
    EXPECT_TRUE(server->requestsOf(channel).empty());
    EXPECT_TRUE(RequestedPackages().empty());
}

TEST_F(UpdateTest, SameApplicationVersionAndOnlyCheckVersionStartTheGameWithoutContentCheck) {
    Prepare("Quillo", 0, /*serverApp=*/"1.0.1");
    Boot(v1.builtin, false, /*onlyCheckVersion=*/true);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_EQ(server->requestsOf("app_version.bytes").size(), 1u);
    // With onlyCheckVersion the check stops after the application version, although newer content
    // is waiting on the server.
    EXPECT_TRUE(server->requestsOf(channel).empty());
    EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");
}

TEST_F(UpdateTest, UnsafePackageNamesInTheServerManifestAreRefused) {
    Prepare("Quillo");
    // Add entries that would leave the AssetBundles folder to the served manifest.
    EditServedManifest([](engine::AssetBundleManifest& m) {
        // One name climbs out by a parent step, the other is an absolute path; these are two
        // different ways to leave the folder when joined to it.
        m.Add({"../evil.assetbundle", "00", {}, {}});
        m.Add({"/tmp/evil.assetbundle", "00", {}, {}});
    });
    // Puts a real file where the relative name leads from the server's root, so a missing result
    // would not be due to a plain 404.
    WriteFile(v2.server / "../evil.assetbundle", "evil");
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_EQ(log.Count("Refused package name in the server manifest : ../evil.assetbundle"), 1);
    EXPECT_EQ(log.Count("Refused package name in the server manifest : /tmp/evil.assetbundle"), 1);
    EXPECT_FALSE(RequestedPackages().count("../evil.assetbundle"));
    // This is where the name would land if it were joined to the AssetBundles folder under the
    // data folder.
    EXPECT_FALSE(fs::exists(dataDir() / "evil.assetbundle"));
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));  // the rest of the update goes on
}

TEST_F(UpdateTest, NetworkErrorsShowTheDialogAndAreRetried) {
    Prepare("Quillo");
    server->Fail("res_version.bytes", ContentServer::Failure::NotFound);
    server->Fail("assetbundls_size.bytes", ContentServer::Failure::CloseConnection);
    Boot(v1.builtin, false);
    ASSERT_TRUE(PressDialog(Lang("10004"), Lang("10005")));
    EXPECT_EQ(dialogText("ContentRoot/Button/Text"), Lang("10006"));
    std::string suffix = updater()->Suffix(false);
    EXPECT_EQ(log.Count("Download :  res_version.bytes" + suffix + "\n from url : " + server->url() +
                        "res_version.bytes" + suffix + "\n err : HTTP/1.1 404 Not Found"),
              1);
    // Beside the request's own line, one plain line says what the game waits for.
    EXPECT_EQ(log.Count("waiting for the network: HTTP/1.1 404 Not Found (" + server->url() +
                        "res_version.bytes" + suffix + "); press Retry"),
              1);
    ASSERT_TRUE(PressDialog(Lang("10004")));  // the size file
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_EQ(server->requestsOf("res_version.bytes").size(), 2u);
    EXPECT_EQ(server->requestsOf("assetbundls_size.bytes").size(), 2u);
    ExpectNewContentInstalled();
}

TEST_F(UpdateTest, InternalChannelGivesUpOnAnUnreadableManifestAndPlaysTheInstalledContent) {
    Prepare("Test");
    // The version file still announces 1.0.1, so the client does go on to fetch this manifest and
    // fails at reading it.
    WriteFile(v2.server / channel, "this is not a package");
    Boot(v1.builtin, false);
    ASSERT_TRUE(PressDialog(Lang("10004")));
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_TRUE(
        log.Contains("Download host manifest :  Test\n from url : " + server->url() + "Test\n err : "));
    EXPECT_TRUE(RequestedPackages().empty());
    EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
    // Giving up must leave nothing half installed: a stored package without its manifest would not
    // belong to a known version.
    EXPECT_FALSE(fs::exists(persistent("lua.assetbundle")));
}

TEST_F(UpdateTest, NoServerAddressStartsTheInstalledGame) {
    Prepare("Quillo", 0, "1.0.1", "1.0.1", /*withServerUrl=*/false);
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }, 60));
    EXPECT_TRUE(log.Contains("AssetBundleServerUrl.txt is missing or empty"));
    // The server is running although the client has no address for it, so an empty list really
    // means that nothing was asked.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
}

TEST_F(UpdateTest, UnparseableServerVersionCountsAsNotNewer) {
    Prepare("Quillo");
    WriteFile(v2.server / "res_version.bytes", "1.0.x");
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_TRUE(log.Contains("parse version error. clientversion: 1.0.0 serverversion: 1.0.x\n "));
    EXPECT_TRUE(RequestedPackages().empty());
    // What is not a version is never recorded as one.
    EXPECT_TRUE(log.Contains(
        "The server's content version is not a version text; the installed version 1.0.0 is kept"));
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");
}

TEST_F(UpdateTest, AServerVersionWithAFurtherNonNumericPartIsInstalled) {
    Prepare("Quillo", 0, "1.0.1", "1.0.1.b");
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    ExpectNewContentInstalled();
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.1.b");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// A deployment whose size file is larger than the cap of the small texts (here 360 packages
// with long names; 3,000 short ones are as large): its cap grows with the server manifest.
// The manifest is fetched once.
TEST_F(UpdateTest, ABigDeploymentsSizeFileIsReadWhole) {
    channel = "Quillo";
    server = std::make_unique<ContentServer>(temp / "out2" / "server");
    fs::path src1 = CopySampleContent(temp / "src1"), src2 = CopySampleContent(temp / "src2");
    for (const fs::path& src : {src1, src2}) {  // the same packages in both: only the game changes
        std::string rules = ReadFile(src / "pack.json"), entries;
        const std::string folder = "Extra/" + std::string(180, 'd');
        for (int i = 1; i <= 360; ++i) {
            const std::string path = folder + "/P" + std::to_string(i);
            WriteFile(src / "Assets/AssetsPackage" / path / "data.bytes", std::to_string(i));
            entries += ",\n    {\"path\": \"" + path + "\"}";
        }
        rules.insert(rules.rfind('}', rules.rfind(']')) + 1, entries);
        WriteFile(src / "pack.json", rules);
    }
    std::string game = ReadFile(src2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes");
    game.replace(game.find("the game has started"), 20, "new content");
    WriteFile(src2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes", game);
    PackOptions o1, o2;
    o1.channel = o2.channel = channel;
    o1.serverUrl = server->url();
    o2.resVersion = "1.0.1";
    v1 = Pack(src1, temp / "out1", o1);
    v2 = Pack(src2, temp / "out2", o2);
    ASSERT_GT(fs::file_size(v2.server / "assetbundls_size.bytes"), AssetbundleUpdater::MAX_TEXT_BYTES);
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    ExpectNewContentInstalled();
    EXPECT_EQ(RequestedPackages(), std::set<std::string>{"lua.assetbundle"});
    EXPECT_EQ(server->requestsOf("assetbundls_size.bytes").size(), 1u);
    EXPECT_EQ(server->requestsOf(channel).size(), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(UpdateTest, VornixWithClientModeOffPerformsTheWholeUpdate) {
    Prepare("Quillo");
    // Goes through RunClient, which runs its own loop until a quit, so the fixture's Boot and
    // RunUntil cannot be used here.
    client::LaunchOptions o;
    o.headless = true;
    o.builtinDir = v1.builtin.string();
    o.dataDir = dataDir().string();
    o.clientMode = false;
    // Until the game starts, bounded by wall-clock time (headless frames are not paced).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The hook has to end the run, as nobody else quits: 0 tells that the game started, 99 that
    // the time ran out. LuaManager may not exist in early frames, hence HasInstance first.
    int hook = engine::PlayerLoop::AddHook(engine::LoopPhase::EndOfFrame, 1000, [deadline] {
        if (client::LuaManager::HasInstance() && client::LuaManager::Instance()->HasGameStart)
            engine::Application::Quit(0);
        else if (std::chrono::steady_clock::now() > deadline)
            engine::Application::Quit(99);
    });
    int code = client::RunClient(o);
    // A hook left in place would quit the launches of later tests as soon as their game started.
    engine::PlayerLoop::RemoveHook(hook);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.1");
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    EXPECT_EQ(ReadFile(persistent("lua.assetbundle")), ReadFile(v2.server / "lua.assetbundle"));
}

// A package that keeps failing its SHA-256 check is not a network fault: after the third
// failed pass the player is told that the download was damaged and is fetched again.
TEST_F(UpdateTest, ADownloadThatKeepsArrivingDamagedSaysSo) {
    Prepare("Quillo");
    server->FailAlways("configs.assetbundle", ContentServer::Failure::Corrupt);
    Boot(v1.builtin, false);
    ASSERT_TRUE(PressDialog(Lang("10013"), Lang("10014")));
    EXPECT_NE(Lang("10014"), Lang("10005"));  // a text of its own
    EXPECT_EQ(dialogText("ContentRoot/Button/Text"), Lang("10009"));
    EXPECT_GE(updater()->downloadPasses(), 3);
    EXPECT_TRUE(log.Contains("the download was damaged: SHA-256 "));
    EXPECT_TRUE(log.Contains("; it is downloaded again"));
    EXPECT_FALSE(log.Contains("waiting for the network"));
    EXPECT_FALSE(gameStarted());
    EXPECT_FALSE(fs::exists(persistent("configs.assetbundle")));
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");
}

TEST_F(UpdateTest, InstalledVersionIsTheNewerOfBuiltInAndStored) {
    struct Case {
        const char* builtin;
        const char* stored;  // "" for none
        const char* result;
    } cases[] = {{"1.0.3", "1.0.5", "1.0.5"},
                 {"1.1.0", "1.0.5", "1.1.0"},
                 {"1.0.3", "", "1.0.3"},
                 {"1.0.3", "1.0.x", "1.0.3"},
                 {"1.0.3", "1.0.4.b", "1.0.4.b"}};  // further parts are ignored
    server = std::make_unique<ContentServer>(temp / "srv");
    WriteFile(temp / "srv/app_version.bytes", "1.0.1");
    WriteFile(temp / "srv/res_version.bytes", "1.0.0");
    fs::path src = CopySampleContent(temp / "src");
    int n = 0;
    for (const auto& c : cases) {
        PackOptions o;
        o.channel = "Quillo";
        o.resVersion = c.builtin;
        o.serverUrl = server->url();
        Packed p = Pack(src, temp / ("out" + std::to_string(n++)), o);
        engine::PlayerLoop::ResetWorld();
        client::ChannelManager::Release();
        fs::remove_all(dataDir());
        if (*c.stored) WriteFile(persistent("res_version.bytes"), c.stored);
        Boot(p.builtin, false, /*onlyCheckVersion=*/true);
        ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
        EXPECT_EQ(updater()->clientResVersion, c.result) << c.builtin << " " << c.stored;
        EXPECT_EQ(ReadFile(persistent("res_version.bytes")), c.result);
    }
}

TEST_F(UpdateTest, NewerVersionWithoutChangedPackagesGoesStraightToTheRestart) {
    Prepare("Quillo");
    // The server offers 1.0.1 with the built-in packages themselves.
    fs::copy(v1.builtin / "AssetBundles", v2.server,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    WriteFile(v2.server / "res_version.bytes", "1.0.1");
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_EQ(server->requestsOf(channel).size(), 1u);
    EXPECT_TRUE(server->requestsOf("assetbundls_size.bytes").empty());
    EXPECT_TRUE(RequestedPackages().empty());
    EXPECT_EQ(updater()->downloadPasses(), 0);
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.1");
    EXPECT_EQ(log.Count("Common.Main loaded"), 2);  // restarted all the same
}

namespace {

// Limits the size of files this process writes (a full disk, as the writer sees it) while alive.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Starts from the old values and lowers the soft limit only. With the hard limit
        // unchanged, the process may raise the soft one again without special rights.
        rlimit l = m_old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { Lift(); }
    // May be called again and again: the frame hook calls it as long as the error line is in the
    // log, and the destructor once more.
    void Lift() {
        if (m_lifted) return;
        m_lifted = true;
        setrlimit(RLIMIT_FSIZE, &m_old);
    }

private:
    rlimit m_old{};
    bool m_lifted = false;
};

}  // namespace

// A hostile or broken server: each fault fails its request with one error line and stores
// nothing; the update then completes from the healthy server (or, for a package the server
// can never deliver, the player is told after the third failed pass and nothing is installed).
TEST_F(UpdateTest, HostileServerResponsesFailTheirRequestAndStoreNothing) {
    using F = ContentServer::Failure;
    struct Case {
        const char* what;
        const char* path;  // the failing path ("" for none)
        F how;
        const char* errorPart;   // in the error line of the failure
        bool emptyHash = false;  // the served manifest gives configs.assetbundle no hash
        bool fullDisk = false;   // staged writes fail until the first failure is logged
        bool dialog = false;     // a failed text request shows the network-error dialog
    } cases[] = {
        {"hash mismatch", "configs.assetbundle", F::Corrupt, "does not match the manifest's"},
        {"gzip bomb version", "res_version.bytes", F::GzipBomb,
         "larger than the limit of 65536 bytes http://127.0.0.1:", false, false, true},
        {"endless body", "lua.assetbundle", F::Endless, "larger than the limit of"},
        {"one byte per second", "configs.assetbundle", F::Trickle, "too slow"},
        {"dropped connection", "configs.assetbundle", F::CloseConnection, "transfer closed"},
        {"full disk", "", F::NotFound, "Write file failed", false, true},
        {"empty hash", "", F::NotFound, "the server manifest gives no SHA-256 for the package", true},
    };
    Prepare("Quillo");
    const std::string servedManifest = ReadFile(v2.server / channel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshStart();
        WriteFile(v2.server / channel, servedManifest);
        if (c.emptyHash)
            EditServedManifest([](engine::AssetBundleManifest& m) {
                for (auto b : m.bundles())
                    if (b.name == "configs.assetbundle")
                        m.Add({b.name, "", b.dependencies, b.allDependencies});
            });
        if (*c.path) server->Fail(c.path, c.how);
        std::optional<FileSizeLimit> disk;
        if (c.fullDisk) {
            disk.emplace(256);  // smaller than the packages, larger than the version files
            onFrame = [&] {
                if (log.Contains(c.errorPart)) disk->Lift();
            };
        }
        Boot(v1.builtin, false);
        client::ClientSettings::Set("downloadStallSeconds", 2);
        if (c.dialog) {
            ASSERT_TRUE(PressDialog(Lang("10004")));
        }
        if (c.emptyHash) {
            // Retried pass after pass; after the third the player is told. Nothing is installed.
            ASSERT_TRUE(PressDialog(Lang("10004"), Lang("10005")));
            EXPECT_GE(updater()->downloadPasses(), 3);
            // The plain console line names the last failure and where it came from.
            EXPECT_TRUE(log.Contains(std::string("waiting for the network: ") + c.errorPart));
            EXPECT_TRUE(
                log.Contains(std::string(c.errorPart) + " (" + server->url() + "configs.assetbundle"));
            // One request per pass: the passes are paced, not a busy loop.
            EXPECT_EQ(server->requestsOf("configs.assetbundle").size(), size_t(updater()->downloadPasses()));
            EXPECT_FALSE(gameStarted());
            EXPECT_FALSE(fs::exists(persistent("configs.assetbundle")));
            EXPECT_FALSE(fs::exists(persistent(channel)));
            EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");
        } else {
            ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
            ExpectNewContentInstalled();
            EXPECT_LE(fs::file_size(persistent("res_version.bytes")), 16u);
        }
        int lines = 0;
        for (auto& e : log.errors())
            if (e.find(c.errorPart) != std::string::npos) ++lines;
        EXPECT_GE(lines, 1) << (log.errors().empty() ? "" : log.errors().front());
    }
}

// A damaged installed package is not used; the next version check downloads it again even
// though the versions are equal, and the game starts on the repaired content.
TEST_F(UpdateTest, ADamagedInstalledPackageIsDownloadedAgainAtTheNextCheck) {
    EXPECT_TRUE(AssetbundleUpdater::ShowUpdatePrompt(5 * 1024));  // 5 MiB, in kilobytes
    EXPECT_FALSE(AssetbundleUpdater::ShowUpdatePrompt(5 * 1024 - 1));
    Prepare("Quillo");
    Boot(v1.builtin, false);
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    ExpectNewContentInstalled();

    fs::resize_file(persistent("lua.assetbundle"), 100);  // truncated
    Relaunch();
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_EQ(
        log.Count("Stored package lua.assetbundle fails its SHA-256 check against the installed manifest: "
                  "there is no intact copy; it is downloaded again at the next version check"),
        1);
    EXPECT_EQ(RequestedPackages(), std::set<std::string>{"lua.assetbundle"});
    EXPECT_EQ(ReadFile(persistent("lua.assetbundle")), ReadFile(v2.server / "lua.assetbundle"));
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    EXPECT_FALSE(fs::exists(dataDir() / "AssetBundles.repair"));

    // Repaired: the next boot checks, finds nothing to do and starts cleanly.
    Relaunch();
    ASSERT_TRUE(RunUntil([&] { return gameStarted(); }));
    EXPECT_TRUE(RequestedPackages().empty());
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}
