// Content signatures: key pairs, signing and verifying with several keys, the content
// build's signature files, the pack tool's keygen, and the asset bundle manager's check of
// the stored manifest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ContentFixture.h"
#include "assets/ContentSignature.h"
#include "assets/ReleaseRecord.h"
#include "engine/assets/TextAsset.h"

namespace {

namespace fs = std::filesystem;
using client::ContentSignature;

// A file that cannot be read gives a marker text instead of an empty optional, so a failed
// comparison shows the marker in its message and the test goes on to its other checks.
std::string Read(const fs::path& p) {
    return engine::files::ReadText(p.string()).value_or("<missing>");
}

// The span is a view and copies nothing, so the string must outlive its use. A temporary such as
// manifest + " " is fine as an argument, since it lives until the end of the full expression.
std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// publicLine is the public key file's whole text with its newline, so tests can join several lines
// into a key file without adding separators.
struct KeyPair {
    ContentSignature::Signer signer;
    std::string publicLine;
};

// Each call needs a folder of its own, because GenerateKeyPair refuses one that already holds a
// key. The checks are EXPECT, since ASSERT can only be used in functions that return void.
KeyPair NewKey(const fs::path& dir) {
    std::string error;
    EXPECT_TRUE(ContentSignature::GenerateKeyPair(dir.string(), &error)) << error;
    auto s = ContentSignature::Signer::Load((dir / ContentSignature::PrivateKeyFileName).string(), &error);
    EXPECT_TRUE(s) << error;
    return {*s, Read(dir / ContentSignature::PublicKeyFileName)};
}

class SignatureTest : public testsupport::EngineTest {};

TEST_F(SignatureTest, KeyPairFilesAreWrittenOnceWithAPrivateMode) {
    KeyPair k = NewKey(temp / "keys");
    struct stat st {};
    ASSERT_EQ(::stat((temp / "keys" / ContentSignature::PrivateKeyFileName).c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits: 0600 lets
    // the owner read and write and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The signer was loaded from the private key file alone, so this shows that the public line
    // can be had from it and equals the published one.
    EXPECT_EQ(k.publicLine, k.signer.PublicKeyLine() + "\n");
    // A second keygen into the same folder keeps the first key.
    std::string before = Read(temp / "keys" / ContentSignature::PrivateKeyFileName), error;
    EXPECT_FALSE(ContentSignature::GenerateKeyPair((temp / "keys").string(), &error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    EXPECT_EQ(Read(temp / "keys" / ContentSignature::PrivateKeyFileName), before);
    // A public key or another file is no private key.
    for (const char* f : {ContentSignature::PublicKeyFileName, "missing.key"}) {
        // The first name is a real file with the wrong kind of key, the second does not exist.
        // Both must give an empty result.
        EXPECT_FALSE(ContentSignature::Signer::Load((temp / "keys" / f).string(), &error)) << f;
    }
}

TEST_F(SignatureTest, AnyTrustedKeyVerifiesTheExactBytes) {
    // The trusted set below gets two of the pairs; the third stands for a valid signer that nobody
    // trusts.
    KeyPair oldKey = NewKey(temp / "old"), newKey = NewKey(temp / "new"), otherKey = NewKey(temp / "other");
    const std::string manifest(1000, 'm');
    std::string changed = manifest;
    // Flipping the lowest bit turns one 'm' into 'l' and keeps the length at 1000, so only a check
    // of the content can notice it.
    changed[500] ^= 1;
    const std::string sigOld = oldKey.signer.Sign(Span(manifest)),
                      sigNew = newKey.signer.Sign(Span(manifest));
    const std::string sigOther = otherKey.signer.Sign(Span(manifest));

    ContentSignature trusted;  // both keys of a rotation, with a comment and a blank line
    // The joined text is a comment line, the old key, an empty line and the new key indented by
    // two spaces. Only the two keys count.
    ASSERT_TRUE(trusted.AddKeys("# rotation\n" + oldKey.publicLine + "\n  " + newKey.publicLine));
    EXPECT_EQ(trusted.keyCount(), 2u);
    struct Case {
        const char* what;
        std::string bytes, sig;
        bool ok;
    } cases[] = {
        {"old key", manifest, sigOld, true},
        {"new key", manifest, sigNew + "\n", true},
        {"two lines, the first from an untrusted key", manifest, sigOther + "\n" + sigNew + "\n", true},
        {"one byte changed", changed, sigOld, false},
        {"another key", manifest, sigOther, false},
        {"no signature", manifest, "", false},
        {"not Base64", manifest, "@@@@", false},
        {"a signature of other bytes", manifest, oldKey.signer.Sign(Span(changed)), false},
        {"truncated", manifest, sigOld.substr(0, 40), false},
    };
    // One line of the signature text that fits one trusted key is enough, so an untrusted line
    // ahead of it does no harm. The truncated case keeps 40 Base64 characters, at most 30 bytes,
    // where an Ed25519 signature has 64.
    for (const Case& c : cases) EXPECT_EQ(trusted.Verify(c.bytes, c.sig), c.ok) << c.what;
    EXPECT_FALSE(ContentSignature().Verify(manifest, sigOld));  // no keys verify nothing

    std::string error;
    ContentSignature s;
    EXPECT_FALSE(s.AddKeys(oldKey.publicLine + "not a key\n", &error));
    EXPECT_EQ(error, "line 2 is not an Ed25519 public key");
    EXPECT_FALSE(s.HasKeys());
    // Four Base64 characters without padding decode to just 3 bytes.
    EXPECT_FALSE(ContentSignature::KeyLines("AAAA"));  // Base64, but not 32 bytes
}

TEST_F(SignatureTest, BuiltinKeyFileSkipsBadLinesWithOneErrorEach) {
    KeyPair k = NewKey(temp / "k");
    testcontent::Write(temp / "b" / ContentSignature::KeysFileName, "garbage\n" + k.publicLine);
    ContentSignature s = ContentSignature::FromBuiltinFolder((temp / "b").string());
    EXPECT_EQ(s.keyCount(), 1u);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors().at(0).find("content_keys.pub:1: not an Ed25519 public key"), std::string::npos);
    EXPECT_FALSE(ContentSignature::FromBuiltinFolder((temp / "none").string()).HasKeys());
}

class SignedBuildTest : public testsupport::EngineTest {
protected:
    // Both lists hold paths of key files, not key text. The result is returned unchecked so that
    // tests can also look at builds that fail. Repeated calls in one test write to the same output
    // folder.
    client::ContentBuildResult Build(const std::vector<std::string>& signKeys,
                                     const std::vector<std::string>& publicKeys = {}) {
        client::ContentBuildOptions o;
        o.source = (temp / "src").string();
        o.out = (temp / "out").string();
        o.signKeys = signKeys;
        o.publicKeys = publicKeys;
        return client::BuildContent(o);
    }
};

TEST_F(SignedBuildTest, SignsTheManifestAndVersionFilesAndShipsThePublicKeys) {
    testcontent::WriteSource(temp / "src");
    KeyPair a = NewKey(temp / "a"), b = NewKey(temp / "b"), c = NewKey(temp / "c");
    // The source's own key file is kept and merged with the keys given (no repeats).
    testcontent::Write(temp / "src/Builtin" / ContentSignature::KeysFileName, c.publicLine);
    // The public key of a comes in twice, through its signing key and as an explicit file, and
    // must be shipped once.
    auto r = Build({(temp / "a" / ContentSignature::PrivateKeyFileName).string(),
                    (temp / "b" / ContentSignature::PrivateKeyFileName).string()},
                   {(temp / "a" / ContentSignature::PublicKeyFileName).string()});
    ASSERT_TRUE(r.ok) << r.error;
    const std::string keys = Read(temp / "out/builtin" / ContentSignature::KeysFileName);
    // Comparing the whole text also fixes the order: the signing keys as given, then the key from
    // the source's own file.
    EXPECT_EQ(keys, a.publicLine + b.publicLine + c.publicLine);
    ContentSignature trusted = ContentSignature::FromBuiltinFolder((temp / "out/builtin").string());
    ContentSignature onlyC;
    ASSERT_TRUE(onlyC.AddKeys(c.publicLine));
    for (const char* folder : {"out/server", "out/builtin/AssetBundles"})
        for (const char* file : {"Test", "res_version.bytes", "app_version.bytes", "res_release.bytes"}) {
            std::string bytes = Read(temp / folder / file),
                        sig = Read(temp / folder / (std::string(file) + ".sig"));
            EXPECT_TRUE(trusted.Verify(bytes, sig)) << folder << "/" << file;
            EXPECT_FALSE(onlyC.Verify(bytes, sig)) << folder << "/" << file;  // c trusted, but not a signer
            // Each signing key adds a line ending in a newline, so a and b make two. A client that
            // trusts just one of them can still verify the file.
            EXPECT_EQ(std::count(sig.begin(), sig.end(), '\n'), 2) << "one line per signing key";
        }
    // The keys ship with the built-in content only. A key fetched from the same server as the
    // content it vouches for would prove nothing.
    EXPECT_FALSE(engine::files::IsFile((temp / "out/server" / ContentSignature::KeysFileName).string()));

    // An unsigned build of the same source writes no signatures and no key file.
    fs::remove(temp / "src/Builtin" / ContentSignature::KeysFileName);
    // The output folder still holds the signed build, so the checks below also show that its
    // signatures and key file do not survive a rebuild.
    ASSERT_TRUE(Build({}).ok);
    EXPECT_FALSE(fs::exists(temp / "out/server/Test.sig"));
    EXPECT_FALSE(fs::exists(temp / "out/builtin" / ContentSignature::KeysFileName));
}

TEST(ReleaseRecordTest, ReadsItsOwnFormatAndRefusesAnyOther) {
    const std::string manifest = "manifest bytes";
    const client::ReleaseRecord r = client::ReleaseRecord::For("1.0.2", "Quillo", Span(manifest));
    const std::string text = r.Format();
    auto back = client::ReleaseRecord::Parse(text);
    ASSERT_TRUE(back);
    // The version may carry a trailing newline, as text read from a version file can.
    EXPECT_TRUE(back->Names("1.0.2\n", "Quillo"));
    EXPECT_TRUE(back->Matches(Span(manifest)));
    EXPECT_FALSE(back->Matches(Span(manifest + " ")));
    std::string why;
    EXPECT_FALSE(back->Names("1.0.1", "Quillo", &why));
    EXPECT_EQ(why, "it is the record of content 1.0.2, not of 1.0.1");
    // The version fits here, so the manifest name alone makes the record refuse.
    EXPECT_FALSE(back->Names("1.0.2", "Test", &why));
    // This text also starts with an empty line and uses CRLF line ends, and both are accepted.
    EXPECT_TRUE(client::ReleaseRecord::Parse("\r\nsha256 " + r.sha256 +
                                             "\r\nmanifest Quillo\r\nnote x\r\n"
                                             "res_version 1.0.2\r\nrelease 1\r\n"));  // any order, other keys
    // The leading space lets a case append this directly to the word sha256 to complete that line.
    const std::string hash = " " + r.sha256 + "\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "the key 'release' is missing"},
        {"release 1\nres_version 1.0.2\nmanifest Quillo\n", "the key 'sha256' is missing"},
        {text + "res_version 9.9.9\n", "the key 'res_version' is given twice"},
        {"release 2\nres_version 1.0.2\nmanifest Quillo\nsha256" + hash, "release format 2 is not known"},
        {"release 1\nres_version 1.0.2\nmanifest Quillo\nsha256 ABC\n",
         "sha256 is not 64 lower-case hex digits"},
        {"release 1\nres_version\nmanifest Quillo\nsha256" + hash, "the line 'res_version' has no value"},
        {text + std::string(5000, '#'), "it is larger than 4096 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(client::ReleaseRecord::Parse(c.text, &error)) << c.text;
        // The messages are compared exactly. With empty text every key is absent, and 'release' is
        // the one reported.
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(SignedBuildTest, BadKeysFailNamingTheFile) {
    // The source itself is valid, so each failure below comes from the keys alone.
    testcontent::WriteSource(temp / "src");
    KeyPair a = NewKey(temp / "a");
    testcontent::Write(temp / "bad.pub", "not a key");
    const std::string priv = (temp / "a" / ContentSignature::PrivateKeyFileName).string();
    const std::string pub = (temp / "a" / ContentSignature::PublicKeyFileName).string();
    struct Case {
        std::vector<std::string> sign, pub;
        std::string expect;
    } cases[] = {
        {{pub}, {}, pub + ": not an Ed25519 private key"},
        {{priv}, {(temp / "bad.pub").string()}, "bad.pub: line 1 is not an Ed25519 public key"},
        {{}, {pub}, "the build must be signed (--sign-key)"},
    };
    // The last case gives a public key but no signing key. Clients shipped with that key would
    // refuse stored manifests that have no signature, so the build stops instead.
    for (const Case& c : cases) {
        auto r = Build(c.sign, c.pub);
        EXPECT_FALSE(r.ok) << c.expect;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    }
}

TEST(PackCommandLine, KeygenAndSignedBuild) {
    fs::path exe = testsupport::BuildDir() / "bin/vornix-pack";
    if (!fs::is_regular_file(exe)) GTEST_SKIP() << "vornix-pack is not built";
    testsupport::TempDir dir;
    testcontent::WriteSource(dir / "src");
    auto run = [&](const std::string& args) {
        // The command's output is dropped and its result is only compared with zero, because the
        // value from std::system is a platform wait status and not the plain exit code.
        return std::system((exe.string() + " " + args + " -q > /dev/null 2>&1").c_str());
    };
    ASSERT_EQ(run("keygen " + (dir / "k").string()), 0);
    EXPECT_NE(run("keygen " + (dir / "k").string()), 0);  // never overwrites a key
    ASSERT_EQ(run("build " + (dir / "src").string() + " " + (dir / "out").string() + " --sign-key " +
                  (dir / "k" / ContentSignature::PrivateKeyFileName).string()),
              0);
    ContentSignature trusted = ContentSignature::FromBuiltinFolder((dir / "out/builtin").string());
    // No public key was passed to the tool, so the shipped key comes from the signing key.
    ASSERT_TRUE(trusted.HasKeys());
    EXPECT_TRUE(trusted.Verify(Read(dir / "out/server/Test"), Read(dir / "out/server/Test.sig")));
}

// The stored manifest is checked before stored packages are preferred; under a trusted one
// each stored package still meets its SHA-256 check.
class StoredContentTest : public testcontent::ContentTest {};

TEST_F(StoredContentTest, StoredPackagesArePreferredOnlyUnderASignedManifest) {
    KeyPair k = NewKey(temp / "k"), other = NewKey(temp / "other");
    const fs::path stored = temp / "data/AssetBundles";
    // The fixture's build is unsigned, so each case supplies its own key file and signature around
    // these manifest bytes.
    const std::string manifest = Read(temp / "out/builtin/AssetBundles/Test");
    std::string tampered = manifest;
    // One flipped bit in the middle keeps the size the same, so only the signature can reveal the
    // change.
    tampered[tampered.size() / 2] ^= 1;
    struct Case {
        const char* what;
        bool keys;
        std::string manifest, sig;  // sig "-": no signature file
        bool preferred;
    } cases[] = {
        {"signed", true, manifest, k.signer.Sign(Span(manifest)), true},
        {"changed on disk", true, tampered, k.signer.Sign(Span(manifest)), false},
        {"another key", true, manifest, other.signer.Sign(Span(manifest)), false},
        {"no signature", true, manifest, "-", false},
        {"no stored manifest", true, "", "-", true},
        {"unsigned build", false, manifest, "-", true},
    };
    for (const Case& c : cases) {
        // Each case lays out the disk from nothing; a manifest, signature or key file left by the
        // case before would change the outcome.
        fs::remove_all(stored);
        fs::remove(temp / "out/builtin" / ContentSignature::KeysFileName);
        if (c.keys) testcontent::Write(temp / "out/builtin" / ContentSignature::KeysFileName, k.publicLine);
        // These bytes cannot match the package hash in the manifest, which makes it visible
        // whether the stored copy was tried.
        testcontent::Write(stored / "a.assetbundle", "stored copy");
        if (!c.manifest.empty()) testcontent::Write(stored / "Test", c.manifest);
        if (c.sig != "-") testcontent::Write(stored / "Test.sig", c.sig);
        // Cases that prefer stored content put a.assetbundle on this list, so it is emptied to
        // keep the entry out of the next case.
        client::AssetBundleManager::ForgetPackagesToRepair();
        // The manager is one shared instance, so it is cleaned up before it is initialized again.
        // The log is cleared after that, so the counts below start with Initialize.
        ASSERT_TRUE(Run(mgr()->Cleanup()));
        log.Clear();
        Initialize();
        const bool refused = !c.preferred;
        // Having no stored manifest counts as trusted even with a key, because there is nothing to
        // verify and stored packages still meet the hashes of the built-in manifest.
        EXPECT_EQ(client::AssetBundleManager::persistentContentTrusted(), c.preferred) << c.what;
        // The path follows the preference alone: in the "signed" case it names the stored copy,
        // although its bytes fail the hash check on loading.
        EXPECT_EQ(client::AssetBundleManager::GetAssetFileDiskPath("a.assetbundle"),
                  ((c.preferred ? stored : temp / "out/builtin/AssetBundles") / "a.assetbundle").string())
            << c.what;
        EXPECT_EQ(log.Count("Refused the stored content: " + (stored / "Test").string() +
                            " is not signed by this build's key; the built-in content runs"),
                  refused ? 1 : 0)
            << c.what;
        // The refusal is the only error expected. The unsigned build's notice, counted next, must
        // not be logged as one.
        EXPECT_EQ(log.errors().size(), refused ? 1u : 0u) << c.what;
        EXPECT_EQ(
            log.Count("Content is not signed: the built-in folder has no content_keys.pub, so downloaded "
                      "content is not checked"),
            c.keys ? 0 : 1)
            << c.what;
        // The stored copy does not match the manifest: where it may be used it is refused
        // for the intact built-in copy and listed for repair; a refused stored set is not read.
        auto* text = mgr()->LoadAsset<engine::TextAsset>("A/A.txt");
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(text->text(), "text of A") << c.what;
        // In the "signed" case the bad stored copy was tried and is listed. In "changed on disk"
        // it was never opened, so the list stays empty although the same bad file is there.
        EXPECT_EQ(client::AssetBundleManager::PackagesToRepair(),
                  c.preferred ? std::vector<std::string>{"a.assetbundle"} : std::vector<std::string>{})
            << c.what;
    }
}

}  // namespace
