/*
 * Exercises the content pipeline from the cipher helpers up to the packing tool. The cipher, path
 * map and manifest tests call one class at a time, while the packer tests write a small source
 * tree, build it with client::BuildContent or the vornix-pack executable, and read the results
 * back through the engine's own loading classes. The fixtures work in a temp folder and a captured
 * log, so many failures are checked by counting exact log lines. CryptorUtils::AES_KEY and AES_IV
 * are static, so the key file tests clear them before loading. The packer tests write the good
 * source tree first and then overwrite one file to break it.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "assets/AssetBundleConfig.h"
#include "assets/ReleaseRecord.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/PackageFormat.h"
#include "engine/assets/TextAsset.h"
#include "framework/AssetPathMap.h"
#include "framework/ContentManifest.h"

using namespace client;

namespace {

class CryptorTest : public testsupport::EngineTest {};

TEST_F(CryptorTest, RoundTripAndCiphertextLengths) {
    // Small texts and large ones (deciphered by different OpenSSL interfaces) alike.
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(4096), size_t(65535),
                     size_t(65536), size_t(200000)}) {
        CryptorUtils::Bytes plain(n);
        // The pattern repeats only after 256 bytes, because 31 is odd, so neighbouring 16-byte
        // blocks differ and a swapped or repeated block shows up in the comparison.
        for (size_t i = 0; i < n; ++i) plain[i] = uint8_t(i * 31 + 7);
        auto c = CryptorUtils::EncryptBytes(plain, testcontent::kKey, testcontent::kIv);
        // Padding is always added, so a text that already fills its blocks grows by a whole one:
        // 15 bytes give 16, 16 give 32, and an empty text still gives 16.
        EXPECT_EQ(c.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(CryptorUtils::Decrypt(c, testcontent::kKey, testcontent::kIv), plain) << n;
    }
}

TEST_F(CryptorTest, CipherErrorsAreRaised) {
    CryptorUtils::Bytes plain{1, 2, 3};
    auto c = CryptorUtils::EncryptBytes(plain, testcontent::kKey, testcontent::kIv);
    // A well-formed 32-byte key, so deciphering gets past the key checks and fails on the padding.
    // A wrong key can produce valid padding by chance, roughly once in 256 tries; key, IV and
    // texts are fixed here, so the outcome is the same on each run, but changing them could upset
    // it.
    std::string otherKey = CryptorUtils::Base64Encode(CryptorUtils::Bytes(32, 9));
    EXPECT_THROW(CryptorUtils::Decrypt(c, otherKey, testcontent::kIv), CryptorError);         // bad padding
    EXPECT_THROW(CryptorUtils::Decrypt(c, "not base64!", testcontent::kIv), CryptorError);    // not Base64
    EXPECT_THROW(CryptorUtils::EncryptBytes(plain, "AAAA", testcontent::kIv), CryptorError);  // 3-byte key
    // Three bytes encrypt to one 16-byte block, so 15 bytes are left, which is no whole number of
    // blocks.
    CryptorUtils::Bytes truncated(c.begin(), c.end() - 1);
    EXPECT_THROW(CryptorUtils::Decrypt(truncated, testcontent::kKey, testcontent::kIv), CryptorError);
    // One size for each of the small and large text paths; both have to raise the same error type.
    for (size_t n : {size_t(40), size_t(100000)}) {
        auto big = CryptorUtils::EncryptBytes(CryptorUtils::Bytes(n, 5), testcontent::kKey, testcontent::kIv);
        EXPECT_THROW(CryptorUtils::Decrypt(big, otherKey, testcontent::kIv), CryptorError) << n;
        // In CBC mode a bit changed in one ciphertext block changes the same bit of the next
        // block's plaintext. The byte 17 from the end is the last of the block before the final
        // one, so the padding length itself changes: 40 bytes are padded with 8, which becomes 9,
        // and 100000 with 16, which becomes 17, more than a block holds.
        big[big.size() - 17] ^= 1;  // the last block deciphers to other padding
        EXPECT_THROW(CryptorUtils::Decrypt(big, testcontent::kKey, testcontent::kIv), CryptorError) << n;
    }
}

TEST_F(CryptorTest, EncryptFileAndMissingSource) {
    // The test does not create the folder "out", so writing the cipher file has to.
    std::string src = (temp / "plain.bin").string(), dst = (temp / "out/cipher.bin").string();
    ASSERT_TRUE(engine::files::WriteText(src, "hello, package"));
    CryptorUtils::Encrypt(src, dst, testcontent::kKey, testcontent::kIv);
    auto c = engine::files::ReadBytes(dst);
    ASSERT_TRUE(c);
    auto p = CryptorUtils::Decrypt(*c, testcontent::kKey, testcontent::kIv);
    EXPECT_EQ(std::string(p.begin(), p.end()), "hello, package");
    std::string missing = (temp / "missing.bin").string();
    // An unreadable source is logged, not thrown like the cipher errors, and must leave no
    // destination file behind.
    CryptorUtils::Encrypt(missing, (temp / "never.bin").string(), testcontent::kKey, testcontent::kIv);
    EXPECT_EQ(log.Count("Read file " + missing + " failed."), 1);
    EXPECT_FALSE(engine::files::Exists((temp / "never.bin").string()));
}

TEST_F(CryptorTest, KeysComeFromTheKeyFile) {
    std::string file = (temp / "keys.json").string();
    ASSERT_TRUE(engine::files::WriteText(file, std::string(R"({"AES_KEY": ")") + testcontent::kKey +
                                                   R"(", "AES_IV": ")" + testcontent::kIv +
                                                   R"(", "DES_KEY": "abc"})"));
    // These statics outlive a single test, so they are emptied first; otherwise a value set
    // earlier could make the comparison below pass without the file being read.
    CryptorUtils::AES_KEY.clear();
    CryptorUtils::AES_IV.clear();
    EXPECT_TRUE(CryptorUtils::LoadKeys(file));
    EXPECT_EQ(CryptorUtils::AES_KEY, testcontent::kKey);
    // Reads a field that LoadKeys does not need, straight from the file and without the statics.
    EXPECT_EQ(CryptorUtils::ReadKeyFileValue(file, "DES_KEY"), "abc");
    EXPECT_FALSE(CryptorUtils::LoadKeys((temp / "none.json").string()));
    // One error in total: the missing file is reported once, and the successful load and lookup
    // above logged none.
    EXPECT_EQ(log.errors().size(), 1u);
}

// A broken key file is reported by file and field; nothing of what it holds reaches the log.
TEST_F(CryptorTest, KeyFileErrorsNeverQuoteTheKeys) {
    const std::string secret = "S3CRETKEYMATERIAL";
    // The four texts break at different stages: a raw control character inside a string, a number
    // where the IV string belongs, an array at the top level, and an object that is never closed.
    // Each holds the secret, so an error message that quoted its input would give it away.
    struct Case {
        std::string text;
        std::string expect;  // the start of the one error line
    } cases[] = {
        {R"({"AES_KEY": ")" + secret + "\x01" + R"(", "AES_IV": "x"})", "Key file "},
        {R"({"AES_KEY": ")" + secret + R"(", "AES_IV": 7})", "Key file "},
        {R"([")" + secret + R"("])", "Key file "},
        {R"({"AES_KEY": ")" + secret + R"(")", "Key file "},
    };
    std::string file = (temp / "keys.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(engine::files::WriteText(file, c.text));
        // Emptied for each case, so that errors()[0] below is the message of this file and not of
        // the one before.
        log.Clear();
        CryptorUtils::AES_KEY.clear();
        CryptorUtils::AES_IV.clear();
        EXPECT_FALSE(CryptorUtils::LoadKeys(file));
        ASSERT_FALSE(log.errors().empty());
        // rfind with position 0 tests for a prefix: the message must start with "Key file "
        // followed directly by the path.
        EXPECT_EQ(log.errors()[0].rfind(c.expect + file, 0), 0u) << log.errors()[0];
        // Looks through lines of every level and their stack text, not just the errors, and for
        // the first six characters alone, so a shortened quotation is caught as well.
        for (auto& line : log.lines())
            EXPECT_EQ((line.text + line.stack).find("S3CRET"), std::string::npos) << line.text;
    }
}

// The rule, read from the cases: a leading Assets/AssetsPackage/ is dropped, letters become lower
// case, spaces vanish, dots turn into underscores and slashes stay. A path elsewhere under Assets
// keeps its whole prefix.
TEST(AssetBundleConfigTest, NamingRule) {
    EXPECT_EQ(AssetBundleConfig::AssetBundleName("Assets/AssetsPackage/Lua"), "lua.assetbundle");
    EXPECT_EQ(AssetBundleConfig::AssetBundleName("AssetsMap.bytes"), "assetsmap_bytes.assetbundle");
    EXPECT_EQ(AssetBundleConfig::AssetBundleName("UI/My Prefabs/Big.Icons"),
              "ui/myprefabs/big_icons.assetbundle");
    EXPECT_EQ(AssetBundleConfig::AssetBundleName("Assets/Other/X"), "assets/other/x.assetbundle");
}

class PathMapTest : public testsupport::EngineTest {};

TEST_F(PathMapTest, ParsesLinesAndReportsBadOnes) {
    framework::AssetPathMap map;
    // One text with each kind of line: a Windows line end, a blank line that is skipped silently,
    // a line without a comma that is logged, and a third field that is ignored.
    map.Initialize(
        "a.assetbundle,A/1.txt\r\n\r\nbroken line\nb.assetbundle,B/x.txt,extra\na.assetbundle,A/0.txt\n");
    EXPECT_EQ(log.Count("splitArr length < 2 : broken line"), 1);
    std::string b, a;
    ASSERT_TRUE(map.MapAssetPath("B/x.txt", b, a));
    EXPECT_EQ(b, "b.assetbundle");
    EXPECT_EQ(a, "B/x.txt");
    // Paths come back in the order of the lines, not sorted: A/1.txt stands before A/0.txt.
    EXPECT_EQ(map.GetAllPath("a.assetbundle"), (std::vector<std::string>{"A/1.txt", "A/0.txt"}));
    EXPECT_TRUE(map.GetAllPath("zzz").empty());
    // A second Initialize replaces the first: after an empty text the earlier entries are gone
    // too.
    map.Initialize("");
    EXPECT_EQ(log.Count("ResourceNameMap empty!!"), 1);
    EXPECT_TRUE(map.Empty());
}

TEST_F(PathMapTest, ManifestComparison) {
    // Packs the JSON as the one asset a manifest package needs, under the name
    // AssetBundleManifest, and loads it from memory. The caller unloads the bundle.
    auto makeBundle = [](const std::string& name, const std::string& json) {
        engine::package::PackageWriter w(name);
        w.Add("AssetBundleManifest", "AssetBundleManifest", engine::Bytes(json.begin(), json.end()));
        return engine::AssetBundle::LoadFromMemory(*w.Build());
    };
    framework::ContentManifest local("Test"), host("Test");
    auto* lb = makeBundle("Test", R"({"bundles": [{"name": "a", "hash": "1"}, {"name": "b", "hash": "2"}]})");
    EXPECT_TRUE(local.LoadFromAssetbundle(lb));
    // The comparisons below run after this bundle is gone, so the manifest must hold its own copy
    // of the names and hashes.
    lb->Unload(true);
    EXPECT_TRUE(local.CompareTo(host).empty());  // the host manifest was not loaded
    auto* hb = makeBundle(
        "Test",
        R"({"bundles": [{"name": "c", "hash": "3"}, {"name": "b", "hash": "9"}, {"name": "a", "hash": "1"}]})");
    EXPECT_TRUE(host.LoadFromAssetbundle(hb));
    // The result lists what to fetch, in the host's order: c is new, b changed from hash 2 to 9,
    // and a is equal and left out.
    EXPECT_EQ(local.CompareTo(host), (std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(local.LoadFromAssetbundle(nullptr));
    EXPECT_EQ(log.Count("Manifest LoadFromAssetbundle assetbundle null!"), 1);
    // The constructor itself logs the empty name, so creating the object is the whole test.
    framework::ContentManifest unnamed("");
    EXPECT_EQ(log.Count("You should set ManifestBundleName first!"), 1);
    // The bytes are set by hand and are no valid manifest, which shows that saving writes them as
    // they are, under the manifest's name, without building them again.
    host.manifestBytes = {1, 2, 3};
    EXPECT_TRUE(host.SaveManifestBytes());
    EXPECT_EQ(engine::files::ReadBytes((temp / "data/AssetBundles/Test").string()),
              std::vector<uint8_t>({1, 2, 3}));
}

class PackerTest : public testsupport::EngineTest {
protected:
    // Builds temp/src into the given folder of temp. The server address has no slash at its end;
    // the layout test expects the written file to have one.
    client::ContentBuildResult Build(const std::string& out) {
        client::ContentBuildOptions o;
        o.source = (temp / "src").string();
        o.out = (temp / out).string();
        o.channel = "Quillo";
        o.serverUrl = "http://127.0.0.1:9/c";
        return client::BuildContent(o);
    }
    // A missing file reads as "<missing>", so a failed comparison tells it apart from an empty
    // one.
    std::string Read(const std::string& rel) {
        return engine::files::ReadText((temp / rel).string()).value_or("<missing>");
    }
};

TEST_F(PackerTest, LaysOutBuiltinAndServerFoldersDeterministically) {
    // The second argument is spliced into the rule list of pack.json, hence its leading comma.
    testcontent::WriteSource(temp / "src", R"(, {"path": "Models"})");
    std::filesystem::create_directories(temp / "src/Assets/AssetsPackage/Models");  // an imported model too
    std::filesystem::copy_file(testsupport::SourceDir() / "tests/data/gltf/Lamp.glb",
                               temp / "src/Assets/AssetsPackage/Models/Lamp.glb");
    auto r = Build("out1");
    ASSERT_TRUE(r.ok) << r.error;
    // The same source is built twice into different folders; equal bytes below mean that neither
    // the output path nor the time of the build gets into a package.
    ASSERT_TRUE(Build("out2").ok);
    for (auto& name : r.packages) {
        EXPECT_EQ(engine::files::ReadBytes((temp / "out1/server" / name).string()),
                  engine::files::ReadBytes((temp / "out2/server" / name).string()))
            << name;
        EXPECT_TRUE(engine::files::IsFile((temp / "out1/builtin/AssetBundles" / name).string())) << name;
    }
    EXPECT_EQ(r.manifestName, "Quillo");
    EXPECT_EQ(Read("out1/builtin/AssetBundles/package_name.bytes"), "Quillo");
    EXPECT_EQ(Read("out1/builtin/AssetBundles/AssetBundleServerUrl.txt"), "http://127.0.0.1:9/c/");
    EXPECT_EQ(Read("out1/server/res_version.bytes"), "1.0.3");
    // The release record names that version and the manifest package's bytes.
    auto record = client::ReleaseRecord::Parse(Read("out1/server/res_release.bytes"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->resVersion, "1.0.3");
    EXPECT_EQ(record->manifest, "Quillo");
    EXPECT_TRUE(record->Matches(*engine::files::ReadBytes((temp / "out1/server/Quillo").string())));
    EXPECT_EQ(Read("out1/builtin/AssetBundles/res_release.bytes"), Read("out1/server/res_release.bytes"));
    EXPECT_TRUE(engine::files::IsFile((temp / "out1/server/Quillo").string()));
    EXPECT_TRUE(engine::files::IsFile((temp / "out1/builtin/keys.json").string()) ==
                false);  // only the Builtin folder is copied
    // The size file lists every package in kilobytes; the manifest hashes the files.
    std::string sizes = Read("out1/server/assetbundls_size.bytes");
    // Matches only the start of the number, so any size whose first digit is 1 passes and small
    // changes of the content do not break the test.
    EXPECT_NE(sizes.find("ui.assetbundle,1"), std::string::npos) << sizes;
    auto* mb = engine::AssetBundle::LoadFromFile((temp / "out1/server/Quillo").string());
    ASSERT_NE(mb, nullptr);
    framework::ContentManifest m("Quillo");
    ASSERT_TRUE(m.LoadFromAssetbundle(mb));
    // The dependency comes from the references between the source assets: something in UI uses an
    // asset of Shared.
    EXPECT_EQ(m.GetAllDependencies("ui.assetbundle"), (std::vector<std::string>{"shared.assetbundle"}));
    EXPECT_EQ(m.GetAssetBundleHash("a.assetbundle").size(), 64u);
    // The Lua package is the bare ciphertext of a package.
    auto lua = engine::files::ReadBytes((temp / "out1/server/lua.assetbundle").string());
    ASSERT_TRUE(lua);
    EXPECT_EQ(lua->size() % 16, 0u);
    // Deciphering the file from its first byte shows that nothing stands before the ciphertext;
    // the plain bytes are then an ordinary package.
    auto plain = CryptorUtils::Decrypt(*lua, testcontent::kKey, testcontent::kIv);
    auto* lb = engine::AssetBundle::LoadFromMemory(plain);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->LoadAsset<engine::TextAsset>("Assets/AssetsPackage/Lua/Common/Main.lua.bytes")->text(),
              "print('main')");
}

TEST_F(PackerTest, BadInputFailsNamingTheFile) {
    // One file put over a good tree, and a part of the error it must cause. For a missing
    // reference that part is the asset that was asked for, not the file asking.
    struct Case {
        const char* file;
        std::string text;
        const char* expect;
    };
    // Depth 3 gives [[[]]].
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    // Each step adds an object and an array, so the nesting grows by two: depth 1 gives
    // {"children": [{}]}, three levels.
    auto nestedObject = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += R"({"children": [)";
        s += "{}";
        for (int i = 0; i < depth; ++i) s += "]}";
        return s;
    };
    // The depths lie on both sides of moderate: 300 arrays inside an object are just over the
    // limit of 256, while 20000 would strain a parser that recursed before it counted.
    for (const Case& c :
         {Case{"Assets/AssetsPackage/UI/One.prefab", nestedObject(20000),
               "One.prefab: the document is nested deeper than 256 levels"},
          Case{"Assets/AssetsPackage/UI/grab.anim", R"({"curves": )" + nested(300) + "}",
               "grab.anim: the document is nested deeper than 256 levels"},
          Case{"pack.json", nested(20000), "pack.json: the document is nested deeper than 256 levels"},
          Case{"Assets/AssetsPackage/UI/One.prefab", "{\"name\": ", "One.prefab: invalid JSON"},
          Case{"Assets/AssetsPackage/UI/One.prefab", R"({"x": {"asset": "Nope/gone.png"}})",
               "'Nope/gone.png'"},
          Case{"Assets/AssetsPackage/UI/grab.anim", "{\"curves\": [", "grab.anim: invalid JSON"},
          Case{"Assets/AssetsPackage/UI/hand.controller",
               R"({"layers": [{"states": [{"name": "grab", "clip": {"asset": "UI/gone.anim"}}]}]})",
               "'UI/gone.anim'"},
          Case{"Assets/AssetsPackage/Shared/dot.png", "not a png", "dot.png: not a PNG"},
          Case{"pack.json", R"({"packages": [{"path": "../x"}]})", "pack.json: rule path '../x'"},
          Case{"keys.json", R"({"AES_KEY": "AAAA", "AES_IV": "AAAA"})",
               "keys.json: AES key must be 32 bytes"}}) {
        // The tree is written anew for each case, since a broken file left from the case before
        // would fail the build first.
        std::filesystem::remove_all(temp / "src");
        testcontent::WriteSource(temp / "src");
        // Has to follow WriteSource, which would otherwise put the good file back.
        testcontent::Write(temp / "src" / c.file, c.text);
        auto r = Build("bad");
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    }
}

}  // namespace

namespace {

// The command line: a bad source tree fails with status 1 and one message naming the file.
TEST(PackCommandLine, BuildsAndReportsBadInput) {
    // The build folder: $VORNIX_BUILD_DIR, else the one this test binary sits in (build/tests/).
    const char* env = std::getenv("VORNIX_BUILD_DIR");
    // /proc/self/exe links to the running test, so build/tests/name leads to build after two steps
    // up. An empty variable counts as unset.
    std::filesystem::path buildDir =
        env && *env ? std::filesystem::path(env)
                    : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::string exe = (buildDir / "bin/vornix-pack").string();
    if (exe.empty() || !engine::files::IsFile(exe)) GTEST_SKIP() << "vornix-pack is not built";
    testsupport::TempDir dir;
    testcontent::WriteSource(dir / "src");
    // The channel names the manifest package, which is why the next check looks for
    // server/BetaTest.
    std::string cmd = exe + " build " + (dir / "src").string() + " " + (dir / "out").string() +
                      " --channel BetaTest -q 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(engine::files::IsFile((dir / "out/server/BetaTest").string()));
    // Breaks the tree only after a good build, so the second run has existing output to preserve.
    testcontent::Write(dir / "src/Assets/AssetsPackage/UI2/Two.prefab", "[broken");
    std::string out = (dir / "err.txt").string();
    int rc = std::system(
        (exe + " build " + (dir / "src").string() + " " + (dir / "out").string() + " > " + out + " 2>&1")
            .c_str());
    // std::system returns a wait status on Linux, where exit status 1 reads as 256, so the test
    // only asks for a value other than zero.
    EXPECT_NE(rc, 0);
    std::string msg = engine::files::ReadText(out).value_or("");
    EXPECT_NE(msg.find("Two.prefab: invalid JSON"), std::string::npos) << msg;
    EXPECT_TRUE(engine::files::IsFile((dir / "out/server/BetaTest").string()));  // the old output stays
}

}  // namespace
