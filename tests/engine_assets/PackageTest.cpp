/*
 * Builds packages in memory and checks them through writing, opening, loading by name, unloading
 * and damage, and then the manifest and the rule for relative paths. MakePackage supplies the
 * bytes, which go in directly or by way of a file. A loaded package holds its stored name until it
 * is unloaded, so a test that opens the same package again has to unload it first. The log is
 * cleared before a step that should fail, so the errors counted belong to that step.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/PackageFormat.h"
#include "engine/assets/TextAsset.h"
#include "engine/platform/FileUtil.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A failed build is reported here and gives empty bytes, so callers can use the result without
// unwrapping it.
Bytes MakePackage(const std::string& name, std::vector<std::pair<std::string, std::string>> texts) {
    package::PackageWriter w(name);
    for (auto& [path, text] : texts) w.Add(path, package::AssetTypeForPath(path), B(text));
    auto bytes = w.Build();
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(Bytes{});
}

class PackageTest : public testsupport::EngineTest {};

TEST_F(PackageTest, WritesDeterministicArchivesAndReadsThemBack) {
    auto a = MakePackage("cfg.assetbundle",
                         {{"Assets/AssetsPackage/B.txt", "bee"}, {"Assets/AssetsPackage/A.json", "{}"}});
    auto b = MakePackage("cfg.assetbundle",
                         {{"Assets/AssetsPackage/A.json", "{}"}, {"Assets/AssetsPackage/B.txt", "bee"}});
    EXPECT_EQ(a, b);  // entry order and clock do not matter

    AssetBundle* bundle = AssetBundle::LoadFromMemory(a, "cfg");
    ASSERT_NE(bundle, nullptr);
    // The name comes from inside the package, not from the "cfg" passed to the load.
    EXPECT_EQ(bundle->bundleName(), "cfg.assetbundle");
    // The names come sorted by path, although B.txt was added first.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Assets/AssetsPackage/A.json", "Assets/AssetsPackage/B.txt"}));
    auto* t = bundle->LoadAsset<TextAsset>("Assets/AssetsPackage/B.txt");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "bee");
    EXPECT_EQ(t->name(), "B");
    EXPECT_EQ(bundle->LoadAsset("assets/assetspackage/b.TXT"), t);  // case-insensitive, decoded once
    EXPECT_EQ(bundle->LoadAsset("Assets/AssetsPackage/C.txt"), nullptr);
    EXPECT_EQ(bundle->LoadAllAssets().size(), 2u);
    EXPECT_EQ(AssetBundle::FindLoaded("cfg.assetbundle"), bundle);
}

TEST_F(PackageTest, SecondCopyOfALoadedPackageIsRefused) {
    auto bytes = MakePackage("lua.assetbundle", {{"Assets/AssetsPackage/Lua/Main.lua.bytes", "print(1)"}});
    std::string file = (temp / "lua.assetbundle").string();
    ASSERT_TRUE(files::WriteBytes(file, bytes));
    AssetBundle* first = AssetBundle::LoadFromFile(file);
    ASSERT_NE(first, nullptr);
    log.Clear();
    // No name is passed and the first copy came from a file, so the clash is found by the name
    // stored in the data.
    EXPECT_EQ(AssetBundle::LoadFromMemory(bytes), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.Contains("'lua.assetbundle'"));
    // Unloading gives the name free, so the same file can be opened again.
    first->Unload(true);
    AssetBundle* again = AssetBundle::LoadFromFile(file);
    EXPECT_NE(again, nullptr);
}

// A package file is read as its assets are asked for: one replaced by a newer file after it
// was opened still gives its own assets; one cut short gives an error line for what it no
// longer holds, never a crash; an empty file is no package.
TEST_F(PackageTest, APackageFileIsReadWhenItsAssetsAreAskedFor) {
    const std::string file = (temp / "p.assetbundle").string();
    ASSERT_TRUE(files::WriteBytes(
        file, MakePackage("p.assetbundle", {{"Assets/AssetsPackage/a.txt", "old a"},
                                            {"Assets/AssetsPackage/b.txt", std::string(5000, 'b')}})));
    AssetBundle* b = AssetBundle::LoadFromFile(file);
    ASSERT_NE(b, nullptr);
    // This needs WriteBytes to put a new file in place of the old one. Writing into the old file
    // would change the data under the open package, as the truncate further down does.
    ASSERT_TRUE(
        files::WriteBytes(file, MakePackage("p.assetbundle", {{"Assets/AssetsPackage/a.txt", "new a"}})));
    EXPECT_EQ(b->LoadAsset<TextAsset>("Assets/AssetsPackage/a.txt")->text(), "old a");
    b->Unload(true);

    // Incompressible data, far larger than any read buffer.
    std::string noise(200000, 0);
    uint32_t x = 12345;
    // A linear congruential generator with a fixed start, so every run gets the same bytes. The
    // top eight bits are taken because the low bits of such a generator repeat after short periods
    // and would compress.
    for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
    const Bytes whole = MakePackage(
        "q.assetbundle", {{"Assets/AssetsPackage/a.txt", "a"}, {"Assets/AssetsPackage/z.txt", noise}});
    ASSERT_TRUE(files::WriteBytes(file, whole));
    b = AssetBundle::LoadFromFile(file);
    ASSERT_NE(b, nullptr);
    // truncate changes the file itself rather than replacing it, so the open package finds it 40
    // bytes long when z.txt is asked for.
    ASSERT_EQ(::truncate(file.c_str(), 40), 0);  // in place, under the open package
    log.Clear();
    EXPECT_EQ(b->LoadAsset("Assets/AssetsPackage/z.txt"), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
    b->Unload(true);

    ASSERT_TRUE(files::WriteBytes(file, Bytes{}));
    log.Clear();
    EXPECT_EQ(AssetBundle::LoadFromFile(file), nullptr);
    EXPECT_TRUE(log.Contains("empty data"));
}

TEST_F(PackageTest, UnloadKeepsOrDestroysTheAssetsTakenFromIt) {
    auto bytes = MakePackage("p.assetbundle", {{"Assets/AssetsPackage/x.txt", "x"}});
    AssetBundle* b = AssetBundle::LoadFromMemory(bytes);
    // A Ref tests false once its object is destroyed, so it can still be checked after the unload.
    Ref<Object> kept(b->LoadAsset("Assets/AssetsPackage/x.txt"));
    b->Unload(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.As<TextAsset>()->text(), "x");
    // This load makes a new x.txt of its own, which is why destroying it below leaves the kept one
    // alone.
    b = AssetBundle::LoadFromMemory(bytes);
    Ref<Object> gone(b->LoadAsset("Assets/AssetsPackage/x.txt"));
    b->Unload(true);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(kept);
    // The kept asset belongs to no loaded package by now, and holding a Ref does not save it from
    // this call.
    AssetBundle::UnloadOrphanedAssets();
    EXPECT_FALSE(kept);
}

TEST_F(PackageTest, BadDataFailsWithOneErrorLine) {
    auto good = MakePackage("p.assetbundle", {{"Assets/AssetsPackage/x.txt", std::string(5000, 'x')}});
    // A zip archive has its directory at the end, so the first half has lost it.
    Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    Bytes flipped = good;
    // XOR with a value other than zero is sure to change the byte.
    flipped[flipped.size() / 3] ^= 0x5a;  // inside the compressed data
    Bytes notZip = B("definitely not a package");
    for (auto* bad : {&truncated, &notZip}) {
        log.Clear();
        EXPECT_EQ(AssetBundle::LoadFromMemory(*bad, "bad"), nullptr);
        EXPECT_EQ(log.errors().size(), 1u);
    }
    log.Clear();
    AssetBundle* b = AssetBundle::LoadFromMemory(flipped, "flipped");
    // The damage may be noticed on opening or only when the asset is read. Both are accepted, as
    // long as the two steps together log one line.
    if (b) {
        EXPECT_EQ(b->LoadAsset("Assets/AssetsPackage/x.txt"), nullptr);  // CRC or inflate error
    }
    EXPECT_EQ(log.errors().size(), 1u);
    log.Clear();
    EXPECT_EQ(AssetBundle::LoadFromFile((temp / "missing.assetbundle").string()), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(PackageTest, ManifestRoundTrip) {
    AssetBundleManifest m;
    // The third member lists direct dependencies and the fourth all of them. GetAllDependencies
    // gives back that last list with its two names, although t.assetbundle has no entry of its
    // own.
    m.Add({"a.assetbundle", "aa", {"s.assetbundle"}, {"s.assetbundle", "t.assetbundle"}});
    m.Add({"s.assetbundle", "ss", {}, {}});
    auto parsed = AssetBundleManifest::Parse(m.ToJson());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->GetAllAssetBundles(), (std::vector<std::string>{"a.assetbundle", "s.assetbundle"}));
    EXPECT_EQ(parsed->GetAssetBundleHash("a.assetbundle"), "aa");
    EXPECT_EQ(parsed->GetAllDependencies("a.assetbundle").size(), 2u);
    EXPECT_TRUE(parsed->GetAllDependencies("nope").empty());
    std::string err;
    // This entry has no name, and its hash is a number instead of text.
    EXPECT_FALSE(AssetBundleManifest::Parse("{\"bundles\": [{\"hash\": 1}]}", &err));
    EXPECT_FALSE(err.empty());
}

TEST(AssetPaths, SafeRelativePaths) {
    for (const char* ok : {"lua.assetbundle", "ui/prefabs.assetbundle", "res_version.bytes", "a/b/c.x"})
        EXPECT_TRUE(assets::IsSafeRelativePath(ok)) << ok;
    // Not only absolute paths and ".." are refused, but also backslashes, "." and empty segments,
    // and a slash at the end.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a\\b", "a//b", "./a", "a/", ".."})
        EXPECT_FALSE(assets::IsSafeRelativePath(bad)) << bad;
}

}  // namespace
