// Signed content end to end: built-in folders with public keys, signed server content over
// HTTP on 127.0.0.1, and what the client installs, refuses and runs.
#include <gtest/gtest.h>

#include <functional>

#include "BootSupport.h"
#include "ContentServer.h"
#include "assets/AssetBundleManager.h"
#include "assets/ContentSignature.h"
#include "assets/CryptorUtils.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/PackageFormat.h"
#include "engine/core/Engine.h"
#include "framework/NoticeTip.h"
#include "update/AssetbundleUpdater.h"

using namespace boottest;
using client::ContentSignature;
using testsupport::ContentServer;

namespace {

// Drives the client through whole launches against content packed and signed on the spot, then
// judges each launch by its log, the files in its data folder and the requests the local server
// received. The fixture packs one release as the built-in folder and another for the server; the
// tests then alter served or stored files before booting. The "GameMain.Start" log line tells
// which release's Lua ran, because the releases greet with different words. A relaunch keeps the
// data folder, so what one launch stored is input to the next. Prepare must come before the first
// boot, since it creates both the server and the built-in folder.
const char* kUnsignedWarning =
    "Content is not signed: the built-in folder has no content_keys.pub, so downloaded content is not "
    "checked";

// Rewrites the manifest package at `path` with one hex digit of the first hash changed.
void ChangeOneHashDigit(const fs::path& path, const std::string& channel) {
    engine::AssetBundle* b = engine::AssetBundle::LoadFromFile(path.string());
    ASSERT_NE(b, nullptr);
    auto* m = b->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(m, nullptr);
    // The JSON is copied out before Unload(true), and the manifest pointer is not used after it.
    std::string json = m->ToJson();
    b->Unload(true);
    size_t at = json.find("\"hash\"");
    ASSERT_NE(at, std::string::npos);
    // Skips the six characters of "hash" with its quotes and the colon, then finds the quote that
    // opens the value. In `"hash": "ab"` the search starts at offset 7, meets the quote at 8, and
    // the first digit is at 9. Without the space after the colon it works too.
    at = json.find('"', at + 7) + 1;
    // A 0 becomes 1 and anything else becomes 0, so the digit differs whatever it was.
    json[at] = json[at] == '0' ? '1' : '0';
    engine::package::PackageWriter w(channel);
    w.Add("AssetBundleManifest", "AssetBundleManifest", std::vector<uint8_t>(json.begin(), json.end()));
    auto zip = w.Build();
    ASSERT_TRUE(zip);
    WriteFile(path, std::string(zip->begin(), zip->end()));
}

// Holds two key pairs and two releases: v1 is what the client is built with, v2 is what the server
// offers. Key a signs in the ordinary case; key b stands for a rotated or a foreign key, depending
// on whether the built-in content carries its public half.
class SignedUpdateTest : public BootTest {
public:  // the case tables prepare through a reference
    std::unique_ptr<ContentServer> server;
    std::string keyA, keyB, pubB;  // key files
    Packed v1, v2;

    // The base SetUp runs first because the keys are written below its temp folder. The keys are
    // made anew for each test, so no key file has to be kept with the sources.
    void SetUp() override {
        BootTest::SetUp();
        for (const char* k : {"a", "b"}) {
            std::string error;
            ASSERT_TRUE(ContentSignature::GenerateKeyPair((temp / "keys" / k).string(), &error)) << error;
        }
        keyA = (temp / "keys/a" / ContentSignature::PrivateKeyFileName).string();
        keyB = (temp / "keys/b" / ContentSignature::PrivateKeyFileName).string();
        pubB = (temp / "keys/b" / ContentSignature::PublicKeyFileName).string();
    }

    // v1 (content 1.0.0) is built in, v2 (a changed Lua game, content `serverRes`) is served.
    void Prepare(const std::string& dir, const std::string& channel, PackOptions o1, PackOptions o2,
                 const std::string& serverRes = "1.0.1") {
        // The server is created before anything is packed, because its address goes into the
        // built-in content. It points at the folder that v2 is packed into further down. A second
        // call replaces the server, so a test that prepares repeatedly passes a new `dir` each
        // time.
        server = std::make_unique<ContentServer>(temp / dir / "out2/server");
        o1.channel = o2.channel = channel;
        o1.serverUrl = server->url();
        v1 = Pack(CopySampleContent(temp / dir / "src1"), temp / dir / "out1", o1);
        // Only the served release gets an explicit content version; the tests choose it newer
        // than, equal to or older than the built-in 1.0.0.
        o2.resVersion = serverRes;
        v2 = Pack(SampleSaying(temp / dir / "src2", "new content"), temp / dir / "out2", o2);
    }
    // A copy of the sample content whose Lua game starts with "GameMain.Start: <words>".
    fs::path SampleSaying(const fs::path& dir, const char* words) {
        fs::path src = CopySampleContent(dir);
        std::string game = ReadFile(src / "Assets/AssetsPackage/Lua/GameMain.lua.bytes");
        // 20 is the length of "the game has started". If the sample script loses that phrase, find
        // returns npos and replace throws std::out_of_range, so the test cannot go on with an
        // unchanged script.
        game.replace(game.find("the game has started"), 20, words);
        WriteFile(src / "Assets/AssetsPackage/Lua/GameMain.lua.bytes", game);
        return src;
    }
    // Release 1.0.2 of the same channel and key as v2, saying "newest content".
    Packed PackNewest(const std::string& dir) {
        // The channel is fixed to Quillo, so this pairs with a Prepare call for that channel. No
        // server address is set, since this release is served and never built in.
        PackOptions o3 = Signed({keyA});
        o3.channel = "Quillo";
        o3.resVersion = "1.0.2";
        return Pack(SampleSaying(temp / dir / "src3", "newest content"), temp / dir / "out3", o3);
    }
    // `keys` are private key files to sign with; `publicKeys` are further public key files for the
    // content to carry, which lets a build accept a key it was not signed with.
    PackOptions Signed(std::vector<std::string> keys, std::vector<std::string> publicKeys = {}) const {
        PackOptions o;
        o.signKeys = std::move(keys);
        o.publicKeys = std::move(publicKeys);
        return o;
    }
    // The next launch on the same data folder (PlayedUntilStart boots it).
    void Relaunch() {
        // Nothing is booted here, which leaves room to change stored or served files before the
        // next PlayedUntilStart. Clearing the requests makes later request checks cover the coming
        // launch alone.
        EndLaunch();
        server->ClearRequests();
    }
    // Boots and waits until the game starts or a dialog appears, presses at most one dialog, then
    // waits for the start. A second dialog would stay unanswered and the result would be false.
    // Launches without a dialog take the same path, as the first wait then ends with the game
    // already started.
    bool PlayedUntilStart(bool clientMode = false) {
        Boot(v1.builtin, clientMode);
        // A download shows the size prompt in the internal channel.
        if (!RunUntil([&] {
                return gameStarted() ||
                       (framework::NoticeTip::HasInstance() && framework::NoticeTip::Instance()->isShowing());
            }))
            return false;
        if (!gameStarted() && !PressDialog()) return false;
        return RunUntil([&] { return gameStarted(); });
    }
};

TEST_F(SignedUpdateTest, SignedUpdateInstallsRunsAndIsCheckedAgainAtEveryBoot) {
    Prepare("s", "Quillo", Signed({keyA}), Signed({keyA}));
    ASSERT_TRUE(PlayedUntilStart());
    EXPECT_TRUE(VersionFileWritten());
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list here.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_FALSE(log.Contains(kUnsignedWarning));
    for (const char* sig : {"Quillo.sig", "res_version.bytes.sig"})  // installed with the set
        EXPECT_EQ(ReadFile(persistent(sig)), ReadFile(v2.server / sig)) << sig;
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.1");

    // The next launch verifies the stored manifest and runs the stored content.
    Relaunch();
    ASSERT_TRUE(PlayedUntilStart(/*clientMode=*/true));
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();

    // A stored manifest changed on disk: one error line, the built-in content runs.
    std::string stored = ReadFile(persistent("Quillo"));
    // Flipping one bit is certain to change the byte and keeps the file size, so the change cannot
    // be noticed by length.
    stored[stored.size() / 2] ^= 0x20;
    WriteFile(persistent("Quillo"), stored);
    Relaunch();
    // Client mode keeps the update out of this launch; otherwise the manifest would be fetched
    // again and the fallback to built-in content would not be seen.
    ASSERT_TRUE(PlayedUntilStart(/*clientMode=*/true));
    EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
    EXPECT_FALSE(log.Contains("GameMain.Start: new content"));
    ASSERT_EQ(log.errors().size(), 1u) << log.errors().front();
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // line may vary.
    EXPECT_EQ(log.errors()[0].rfind("Refused the stored content: ", 0), 0u) << log.errors()[0];

    // With the checks on, that launch takes the built-in version and fetches the stored
    // packages again, so the update repairs the stored content.
    Relaunch();
    ASSERT_TRUE(PlayedUntilStart());
    EXPECT_TRUE(VersionFileWritten());
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    EXPECT_EQ(ReadFile(persistent("Quillo")), ReadFile(v2.server / "Quillo"));
    EXPECT_EQ(ReadFile(persistent("lua.assetbundle")), ReadFile(v2.server / "lua.assetbundle"));
    EXPECT_EQ(log.errors().size(), 1u);  // the refusal at boot only
}

// Each case packs its own pair of releases and starts with an empty data folder, so no case
// inherits stored content. A refusal must still end in a started game: the built-in Lua runs, one
// error line names the reason, and no package is requested.
TEST_F(SignedUpdateTest, ServerContentItsKeyDidNotSignLeavesTheInstalledContentRunning) {
    struct Case {
        const char* what;
        const char* channel;
        std::function<void(SignedUpdateTest&)> prepare;
        const char* error;  // the one error line starts so; empty: the update installs
    } cases[] = {
        {"rotated key: built in trusts a and b, the server signs with b", "Quillo",
         [](SignedUpdateTest& t) {
             // The built-in content is signed with a and also carries b's public key, so a server
             // that signs with b alone is accepted.
             t.Prepare("rot", "Quillo", t.Signed({t.keyA}, {t.pubB}), t.Signed({t.keyB}));
         },
         ""},
        {"manifest changed by one byte", "Quillo",
         [](SignedUpdateTest& t) {
             t.Prepare("byte", "Quillo", t.Signed({t.keyA}), t.Signed({t.keyA}));
             ChangeOneHashDigit(t.v2.server / "Quillo", "Quillo");
         },
         "Refused content update: the server's Quillo is not signed by this build's key"},
        {"manifest signed by another key (internal channel)", "Test",
         [](SignedUpdateTest& t) {
             t.Prepare("other", "Test", t.Signed({t.keyA}), t.Signed({t.keyA}));
             // The manifest itself stays genuine and gets a well-formed signature from b. The
             // built-in content carries only a's key here, so the refusal must come from who
             // signed, not from damaged bytes.
             auto b = ContentSignature::Signer::Load(t.keyB, nullptr);
             const std::string manifest = ReadFile(t.v2.server / "Test");
             WriteFile(t.v2.server / "Test.sig",
                       b->Sign({reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()}) + "\n");
         },
         "Refused content update: the server's Test is not signed by this build's key"},
        {"manifest that is no package (refused before it is read)", "Quillo",
         [](SignedUpdateTest& t) {
             t.Prepare("nopkg", "Quillo", t.Signed({t.keyA}), t.Signed({t.keyA}));
             // The error is the same as for a changed manifest rather than a complaint about the
             // package format, which shows that the signature is checked before the content is
             // parsed.
             WriteFile(t.v2.server / "Quillo", std::string(100000, '{'));
         },
         "Refused content update: the server's Quillo is not signed by this build's key"},
        {"missing manifest signature", "Quillo",
         [](SignedUpdateTest& t) {
             t.Prepare("nosig", "Quillo", t.Signed({t.keyA}), t.Signed({t.keyA}));
             fs::remove(t.v2.server / "Quillo.sig");
         },
         "Refused content update: the server's Quillo has no signature"},
        {"unsigned server content", "Quillo",
         [](SignedUpdateTest& t) { t.Prepare("unsigned", "Quillo", t.Signed({t.keyA}), PackOptions{}); },
         "Refused content update: the server's res_version.bytes has no signature"},
        {"content version changed", "Quillo",
         [](SignedUpdateTest& t) {
             t.Prepare("ver", "Quillo", t.Signed({t.keyA}), t.Signed({t.keyA}));
             // The signature file still belongs to the text 1.0.1, so raising the number by hand
             // makes the pair disagree.
             WriteFile(t.v2.server / "res_version.bytes", "1.0.2");
         },
         "Refused content update: the server's res_version.bytes is not signed by this build's key"},
        {"application version changed", "Quillo",
         [](SignedUpdateTest& t) {
             t.Prepare("app", "Quillo", t.Signed({t.keyA}), t.Signed({t.keyA}));
             // A newer application version normally leads to the download dialog and to quitting.
             // The unsigned number must have no such effect, which the quit check at the end of
             // the loop confirms.
             WriteFile(t.v2.server / "app_version.bytes", "2.0.0");
         },
         "Refused content update: the server's app_version.bytes is not signed by this build's key"},
        {"replayed older signed release", "Quillo",
         [](SignedUpdateTest& t) {
             // Here every signature is valid; the refusal rests on the version order alone, 0.9.0
             // against the installed 1.0.0.
             t.Prepare("old", "Quillo", t.Signed({t.keyA}), t.Signed({t.keyA}), "0.9.0");
         },
         "Refused content update: the server's content version 0.9.0 is older than the installed 1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case there is no server and no launch to end. Later, the old launch has to
        // end before its data folder is deleted and its server replaced.
        if (server) Relaunch();
        fs::remove_all(dataDir());
        c.prepare(*this);
        ASSERT_TRUE(PlayedUntilStart());
        if (!*c.error) {
            EXPECT_TRUE(VersionFileWritten());
            EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
            EXPECT_TRUE(log.errors().empty()) << log.errors().front();
            continue;
        }
        EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
        EXPECT_FALSE(log.Contains("GameMain.Start: new content"));
        ASSERT_EQ(log.errors().size(), 1u) << log.errors().front();
        EXPECT_EQ(log.errors()[0].rfind(c.error, 0), 0u) << log.errors()[0];
        EXPECT_TRUE(server->requestedPackages().empty());
        EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");
        // The stored manifest is named after the channel, which is why the case carries the
        // channel name.
        EXPECT_FALSE(fs::exists(persistent(c.channel)));
        EXPECT_FALSE(engine::Application::isQuitRequested());
    }
}

// Releases 1.0.1 and 1.0.2 of the same key: the server mixes their files. Each signed file
// verifies on its own; only the release record tells that they do not belong together.
TEST_F(SignedUpdateTest, AServerCannotPairOneReleasesVersionWithAnotherReleasesManifest) {
    Prepare("replay", "Quillo", Signed({keyA}), Signed({keyA}), "1.0.1");
    const Packed v3 = PackNewest("replay");
    // Served from a folder of its own, so that mixing files leaves the packed releases v2 and v3
    // intact for the next case.
    const fs::path served = temp / "replay/served";
    const std::vector<std::string> record = {"res_release.bytes", "res_release.bytes.sig"};
    const std::vector<std::string> version = {"res_version.bytes", "res_version.bytes.sig"};
    const std::vector<std::string> manifest = {"Quillo", "Quillo.sig"};
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A case starts from release 1.0.2 and takes the files in `fromOlder` from 1.0.1. With the old
    // manifest, version and record both say 1.0.2 but the record's hash does not fit the manifest.
    // With only the old version, the version says 1.0.1 while the record says 1.0.2, and the error
    // names the record instead.
    struct Case {
        const char* what;
        std::vector<std::string> fromOlder;  // files of 1.0.1 served in place of 1.0.2's
        std::function<void()> edit;          // on the served folder
        const char* error;                   // the one error line starts so; empty: installs
    } cases[] = {
        {"old manifest with the new version", manifest, nullptr,
         "Refused content update: the server's Quillo is not the manifest of release 1.0.2"},
        {"new manifest with the old version and its record", plus(version, record), nullptr,
         "Refused content update: the server's Quillo is not the manifest of release 1.0.1"},
        {"new manifest and record with the old version", version, nullptr,
         "Refused content update: the server's release record does not match the server's content version "
         "1.0.1"},
        {"record of another release", record, nullptr,
         "Refused content update: the server's release record does not match the server's content version "
         "1.0.2"},
        {"tampered record",
         {},
         [&] {
             std::string text = ReadFile(served / "res_release.bytes");
             // "sha256 " has 7 characters, so this is the start of the 64 hex digits. They are
             // replaced by the hash of 1.0.1's manifest, which keeps the record well formed and
             // leaves its signature as the thing that fails.
             const size_t at = text.find("sha256 ") + 7;
             const std::string older = ReadFile(v2.server / "Quillo");
             text.replace(
                 at, 64,
                 client::CryptorUtils::Sha256Hex(client::CryptorUtils::Bytes(older.begin(), older.end())));
             WriteFile(served / "res_release.bytes", text);
         },
         "Refused content update: the server's res_release.bytes is not signed by this build's key"},
        {"no record",
         {},
         [&] { fs::remove(served / "res_release.bytes"); },
         "Refused content update: the server's release record (res_release.bytes) did not arrive"},
        // After all those refusals, on the same data folder: the genuine pair installs.
        {"the genuine release", {}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `c` refers into the array, so its address tells the first case, which has no earlier
        // launch to end. The data folder is not emptied between cases: the last one must install
        // on top of whatever the refusals left.
        if (&c != cases) Relaunch();
        // The copy below does not allow overwriting, so files left from the previous case would
        // make it throw.
        fs::remove_all(served);
        fs::copy(v3.server, served, fs::copy_options::recursive);
        for (auto& name : c.fromOlder)
            fs::copy_file(v2.server / name, served / name, fs::copy_options::overwrite_existing);
        if (c.edit) c.edit();
        // The address is part of the built-in content, so the same server is kept and just given
        // another folder.
        server->SetRoot(served);
        ASSERT_TRUE(PlayedUntilStart());
        if (!*c.error) {
            EXPECT_TRUE(VersionFileWritten());
            EXPECT_TRUE(log.Contains("GameMain.Start: newest content"));
            EXPECT_TRUE(log.errors().empty()) << log.errors().front();
            for (const char* f :
                 {"res_version.bytes", "res_release.bytes", "res_release.bytes.sig", "Quillo"})
                EXPECT_EQ(ReadFile(persistent(f)), ReadFile(v3.server / f)) << f;
            continue;
        }
        EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
        ASSERT_EQ(log.errors().size(), 1u) << log.errors().front();
        EXPECT_EQ(log.errors()[0].rfind(c.error, 0), 0u) << log.errors()[0];
        EXPECT_TRUE(server->requestedPackages().empty());
        EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");  // the installed content kept
        EXPECT_FALSE(fs::exists(persistent("Quillo")));
    }
    // The installed release is bound: the next boot takes its version without a word.
    Relaunch();
    ASSERT_TRUE(PlayedUntilStart(/*clientMode=*/true));
    EXPECT_TRUE(log.Contains("GameMain.Start: newest content"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The stored version file pins what the next check compares with: it counts only when it is
// signed and the stored release record binds it to the installed manifest.
TEST_F(SignedUpdateTest, AStoredVersionCountsOnlyWhenSignedAndBoundToTheInstalledRelease) {
    Prepare("pin", "Quillo", Signed({keyA}), Signed({keyA}), "1.0.1");
    ASSERT_TRUE(PlayedUntilStart());  // 1.0.1 is installed
    ASSERT_TRUE(VersionFileWritten());
    const Packed v3 = PackNewest("pin");
    // Puts files of release 1.0.2 into the client's stored content. They carry genuine signatures
    // of the trusted key, so only the link between version, record and manifest can expose them.
    auto plantFrom3 = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            fs::copy_file(v3.server / n, persistent(n), fs::copy_options::overwrite_existing);
    };
    // The version used instead depends on the stored record. While the record still matches the
    // installed manifest, its version 1.0.1 counts; when the record is gone or belongs to 1.0.2,
    // the built-in 1.0.0 does. The cases build on each other: the third expects 1.0.1 again, so
    // the launch after the second must have stored the record anew.
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* error;  // after "Refused the stored content version: <path> "
    } cases[] = {
        {"a version written by a script", [&] { WriteFile(persistent("res_version.bytes"), "9.9.9"); },
         "(9.9.9) is not signed by this build's key; the content version 1.0.1 is used"},
        {"no release record (content stored by an earlier build)",
         [&] { fs::remove(persistent("res_release.bytes")); },
         "(1.0.1) is not the version of the installed release; the content version 1.0.0 is used"},
        {"the signed version of another release",
         [&] {
             plantFrom3({"res_version.bytes", "res_version.bytes.sig"});
         },
         "(1.0.2) is not the version of the installed release; the content version 1.0.1 is used"},
        {"another release's version and record",
         [&] {
             plantFrom3({"res_version.bytes", "res_version.bytes.sig", "res_release.bytes",
                         "res_release.bytes.sig"});
         },
         "(1.0.2) is not the version of the installed release; the content version 1.0.0 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        // Planted after the old launch has ended and before the next boot, so the client meets the
        // files as if they had been there all along.
        c.plant();
        ASSERT_TRUE(PlayedUntilStart());
        ASSERT_EQ(log.errors().size(), 1u);
        const std::string prefix =
            "Refused the stored content version: " + persistent("res_version.bytes").string() + " ";
        // The whole line is compared, not just its start, because the tail states which version
        // the client falls back to.
        EXPECT_EQ(log.errors()[0], prefix + c.error);
        // The check goes on from the installed release: nothing to fetch, 1.0.1 recorded again.
        EXPECT_TRUE(server->requestedPackages().empty());
        EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
        EXPECT_TRUE(VersionFileWritten());
        EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.1");
    }
    // A planted signed 1.0.2 does not keep the genuine 1.0.2 out.
    Relaunch();
    // The record still says 1.0.1, so the planted version is refused and 1.0.1 is compared with
    // the server. Had 1.0.2 been believed, the server's 1.0.2 would not count as newer and its
    // packages would not be fetched.
    plantFrom3({"res_version.bytes", "res_version.bytes.sig"});
    server->SetRoot(v3.server);
    ASSERT_TRUE(PlayedUntilStart());
    EXPECT_EQ(log.errors().size(), 1u);  // the refused stored version
    EXPECT_TRUE(log.Contains("GameMain.Start: newest content"));
    EXPECT_TRUE(VersionFileWritten());
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.2");
}

TEST_F(SignedUpdateTest, AnInternalChannelThatGivesUpOnTheManifestRecordsNoNewVersion) {
    Prepare("give", "Test", Signed({keyA}), Signed({keyA}));
    // The version file still arrives and announces 1.0.1, but the manifest never does. Recording
    // 1.0.1 at that point would describe content that is not installed.
    server->FailAlways("Test", ContentServer::Failure::NotFound);
    ASSERT_TRUE(PlayedUntilStart());  // the network-error dialog pressed once
    EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
    EXPECT_EQ(ReadFile(persistent("res_version.bytes")), "1.0.0");
    EXPECT_FALSE(fs::exists(persistent("res_release.bytes")));
    Relaunch();
    ASSERT_TRUE(PlayedUntilStart(/*clientMode=*/true));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(SignedUpdateTest, RefusedStoredManifestIsReportedOnceAlsoWhenTheUpdateRestartsTheContent) {
    // The server offers the installed version: nothing to download, the manager restarts.
    Prepare("once", "Quillo", Signed({keyA}), Signed({keyA}), /*serverRes=*/"1.0.0");
    // Written before the first boot, so the client finds a stored manifest that it did not install
    // itself.
    WriteFile(persistent("Quillo"), "not the stored manifest");
    ASSERT_TRUE(PlayedUntilStart());
    // Two loads mean that the content was started twice in one launch. That gives the bad manifest
    // two chances to be reported, while one error line is expected.
    EXPECT_EQ(log.Count("Common.Main loaded"), 2);  // restarted
    EXPECT_TRUE(log.Contains("GameMain.Start: the game has started"));
    ASSERT_EQ(log.errors().size(), 1u) << log.errors().front();
    EXPECT_EQ(log.errors()[0].rfind("Refused the stored content: ", 0), 0u) << log.errors()[0];
}

TEST_F(SignedUpdateTest, UnsignedBuildUpdatesAsBeforeWithOneWarning) {
    Prepare("u", "Quillo", PackOptions{}, PackOptions{});
    ASSERT_TRUE(PlayedUntilStart());
    EXPECT_TRUE(log.Contains("GameMain.Start: new content"));
    EXPECT_EQ(log.Count(kUnsignedWarning), 1);  // also after the restart of the manager
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // Without keys the update installs no signature file, so the stored set differs from that of a
    // signed build.
    EXPECT_FALSE(fs::exists(persistent("Quillo.sig")));
}

}  // namespace
