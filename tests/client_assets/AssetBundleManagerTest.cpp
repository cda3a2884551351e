/*
 * Runs the asset bundle manager against packages written to a temporary folder, and against a
 * local HTTP server, and checks what it caches, counts, queues and logs. A fixture settles the
 * source content first, and a WriteContent override adds files to the common set. Cases that load
 * packages then call Initialize, while those on plain files, downloads or pools can do without it.
 * Synchronous loads are checked straight after the call. Asynchronous ones need frames to pass, so
 * their cases pump with Run, RunUntil or Frames, read the result and then dispose the loader.
 * Error lines are often counted exactly, which is why the log is cleared before the step under
 * test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ContentFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/LocalHttpServer.h"

using namespace client;
using engine::AssetBundle;
using engine::TextAsset;

namespace {

// Adds nothing to the shared fixture: these cases start from the common content, while the
// fixtures below change the content or put a server beside it.
class ManagerTest : public testcontent::ContentTest {};

TEST_F(ManagerTest, InitializeReadsManifestAndMappingAndMarksSharedDependenciesResident) {
    Initialize();
    ASSERT_NE(mgr()->curManifest(), nullptr);
    EXPECT_TRUE(mgr()->curManifest()->IsLoaded());
    std::string bundle, asset;
    ASSERT_TRUE(mgr()->MapAssetPath("UI/One.prefab", bundle, asset));
    EXPECT_EQ(bundle, "ui.assetbundle");
    EXPECT_EQ(asset, "UI/One.prefab");
    EXPECT_FALSE(mgr()->MapAssetPath("UI/None.prefab", bundle, asset));
    // Both ui and ui2 depend on the shared package, so Initialize marks it resident, while ui,
    // which is loaded directly, stays unmarked.
    EXPECT_TRUE(mgr()->IsAssetBundleResident("shared.assetbundle"));
    EXPECT_FALSE(mgr()->IsAssetBundleResident("ui.assetbundle"));
    EXPECT_FALSE(mgr()->IsAssetBundleLoaded("Test"));  // the manifest package is not kept
    // Whatever Initialize opened to read the manifest and the mapping must be closed again, since
    // a second copy of an open package is refused.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ManagerTest, SynchronousLoadBringsDependenciesAndCachesEveryAssetOfThePackage) {
    Initialize();
    auto* one = mgr()->LoadAsset<engine::Prefab>("UI/One.prefab");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(mgr()->IsAssetBundleLoaded("shared.assetbundle"));
    EXPECT_TRUE(mgr()->IsAssetLoaded("Shared/dot.png"));
    EXPECT_EQ(mgr()->GetReferenceCount("shared.assetbundle"), 1);
    // A synchronous load leaves the requested package itself at 1. The asynchronous path differs:
    // there the requested package ends at 0 and just its dependency keeps a count.
    EXPECT_EQ(mgr()->GetReferenceCount("ui.assetbundle"), 1);
    EXPECT_EQ(mgr()->LoadAsset("UI/One.prefab"), one);  // cached: no second read
    // An answer from the cache adds no reference, so asking for the same asset again leaves the
    // count at 1.
    EXPECT_EQ(mgr()->GetReferenceCount("ui.assetbundle"), 1);
    // A whole package is cached at once (each asset decoded when first asked for).
    EXPECT_EQ(mgr()->LoadAsset<TextAsset>("A/A.txt")->text(), "text of A");
    EXPECT_TRUE(mgr()->IsAssetLoaded("A/second.txt"));
    // A path missing from the mapping gives null and one log line; it does not throw.
    EXPECT_EQ(mgr()->LoadAsset("Nope/x.txt"), nullptr);
    EXPECT_EQ(log.Count("No assetbundle at asset path :Nope/x.txt"), 1);
    // The package still has a reference, so the unload is refused, and the refusal must leave its
    // cache entry in place.
    EXPECT_FALSE(mgr()->TryUnloadAssetBundle("ui.assetbundle", true));
    EXPECT_NE(mgr()->GetAssetBundleCache("ui.assetbundle"), nullptr);
}

// Package "A" also holds a picture that is no PNG past its signature.
class LazyAssetTest : public testcontent::ContentTest {
protected:
    // The common source comes first, then the extra file goes into folder A, so it is packed
    // together with A.txt and second.txt, and loading either of those brings it along undecoded.
    void WriteContent(const std::filesystem::path& src) override {
        testcontent::WriteSource(src);
        // A hex escape takes in as many hex digits as follow it, so \x89 ends here only because P
        // is not one. Text put after such an escape has to keep to that.
        testcontent::Write(src / "Assets/AssetsPackage/A/bad.png", "\x89PNG\r\n\x1a\n and then no image");
    }
};

// The assets of a loaded package are decoded when first asked for: a broken one costs nothing
// (and says nothing) until then, and says so once.
TEST_F(LazyAssetTest, AssetsOfALoadedPackageAreDecodedWhenFirstAskedFor) {
    Initialize();
    log.Clear();
    ASSERT_NE(mgr()->LoadAsset<TextAsset>("A/A.txt"), nullptr);
    // IsAssetLoaded answers true for an asset that is known but still undecoded, so it does not
    // promise that the asset can be used.
    EXPECT_TRUE(mgr()->IsAssetLoaded("A/bad.png"));
    EXPECT_TRUE(log.errors().empty());
    // This first request is what triggers the decoding: it fails, gives null and logs the one line
    // checked next.
    EXPECT_EQ(mgr()->GetAssetCache("A/bad.png"), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("bad.png"), std::string::npos) << log.errors()[0];
    // The failure is remembered. Asking again through the other method gives null without a second
    // decoding attempt, so the log stays at one line.
    EXPECT_EQ(mgr()->LoadAsset("A/bad.png"), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
    // Both ways of asking must end at one decoded object, not at two copies of the text.
    EXPECT_EQ(mgr()->GetAssetCache("A/second.txt"), mgr()->LoadAsset("A/second.txt"));
    // A stored asset replaces a pending one; a cleanup forgets both kinds.
    mgr()->AddAssetCache("A/A.txt", nullptr);
    // A.txt was loaded at the top of this case, so null here shows that the stored entry took over
    // and that the file is not decoded again to fill it.
    EXPECT_EQ(mgr()->GetAssetCache("A/A.txt"), nullptr);
    ASSERT_TRUE(Run(mgr()->Cleanup()));
    EXPECT_FALSE(mgr()->IsAssetLoaded("A/second.txt"));
}

TEST_F(ManagerTest, AsynchronousLoadWaitsForDependenciesAndCounts) {
    Initialize();
    AssetAsyncLoader* loader = mgr()->LoadAssetAsync("UI2/Two.prefab");
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->IsDone());
    EXPECT_EQ(mgr()->GetReferenceCount("shared.assetbundle"), 2);  // its request and the load
    EXPECT_EQ(mgr()->GetReferenceCount("ui2.assetbundle"), 2);
    // Taken before the first frame, so the loop below also catches a drop between the starting
    // value and the first step. Progress may stand still but must not go back.
    float last = loader->Progress();
    ASSERT_TRUE(RunUntil([&] {
        EXPECT_GE(loader->Progress(), last);
        last = loader->Progress();
        return loader->IsDone();
    }));
    EXPECT_FLOAT_EQ(loader->Progress(), 1.0f);
    auto* two = loader->asset<engine::Prefab>();
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->name(), "Two");
    EXPECT_TRUE(mgr()->IsAssetBundleLoaded("shared.assetbundle"));
    // Both counts started at 2. When the load is over, the shared package drops to 1, because ui2
    // still depends on it, and ui2 itself drops to 0.
    EXPECT_EQ(mgr()->GetReferenceCount("shared.assetbundle"), 1);
    EXPECT_EQ(mgr()->GetReferenceCount("ui2.assetbundle"), 0);
    // Finished loaders leave the manager's lists by themselves, before the caller disposes them.
    // Dispose just hands the loader back.
    EXPECT_EQ(mgr()->bundleLoaderCount(), 0u);
    EXPECT_EQ(mgr()->assetLoaderCount(), 0u);
    loader->Dispose();
    // The routine way.
    engine::Object* got = nullptr;
    // The lambda captures nothing and takes its state as parameters, which a coroutine keeps in
    // its own frame. Captures would live in the temporary lambda object instead. The output is a
    // reference, so the variable behind it must outlive the routine.
    ASSERT_TRUE(Run([](AssetBundleManager* m, engine::Object*& out) -> engine::Routine {
        AssetAsyncLoader* l = m->LoadAssetAsync("B/B.txt");
        co_await *l;
        // The asset is taken before Dispose, because a disposed loader goes back to a pool and may
        // be handed to someone else.
        out = l->asset();
        l->Dispose();
    }(mgr(), got)));
    ASSERT_NE(got, nullptr);
    // The text is read after the loader was disposed: the asset belongs to the cache and not to
    // the loader.
    EXPECT_EQ(static_cast<TextAsset*>(got)->text(), "text of B");
}

TEST_F(ManagerTest, AtMostThreeRequestsInFlightTheFourthAfterOneFinishes) {
    Initialize();
    std::vector<AssetBundleAsyncLoader*> loaders;
    for (const char* n : {"a.assetbundle", "b.assetbundle", "c.assetbundle", "d.assetbundle"})
        loaders.push_back(mgr()->LoadAssetBundleAsync(n));
    // Asking for a package just queues the request. Requests start when a frame runs, so nothing
    // is in flight yet.
    EXPECT_EQ(mgr()->queuedRequestCount(), 4u);
    EXPECT_EQ(mgr()->inFlightRequestCount(), 0u);
    Frames(1);
    // One frame fills the three slots at once and leaves one of the four requests waiting.
    EXPECT_EQ(mgr()->inFlightRequestCount(), 3u);
    EXPECT_EQ(mgr()->queuedRequestCount(), 1u);
    // The handle is fetched while the request still waits, so that the loop can recognise it by
    // address when it moves to the list in flight.
    framework::WebRequestHandle* fourth = mgr()->GetAssetBundleAsyncCreater("d.assetbundle");
    ASSERT_NE(fourth, nullptr);
    bool sawFourthStart = false;
    ASSERT_TRUE(RunUntil([&] {
        EXPECT_LE(mgr()->inFlightRequestCount(), 3u);
        auto& flying = mgr()->inFlightRequests();
        // The test looks at the first poll in which the fourth request is flying. By then at least
        // one of the first three packages must be loaded, or a slot was given out too early.
        if (!sawFourthStart && std::find(flying.begin(), flying.end(), fourth) != flying.end()) {
            sawFourthStart = true;
            int finished = 0;
            for (const char* n : {"a.assetbundle", "b.assetbundle", "c.assetbundle"})
                finished += mgr()->IsAssetBundleLoaded(n);
            EXPECT_GE(finished, 1);
        }
        // The loop goes on until the four loaders are done, so the limit of three is checked over
        // the whole run and not just at the start.
        return std::all_of(loaders.begin(), loaders.end(), [](auto* l) { return l->IsDone(); });
    }));
    // Without this, the check inside the loop could be skipped unnoticed if the fourth request was
    // not seen in flight.
    EXPECT_TRUE(sawFourthStart);
    for (auto* l : loaders) {
        ASSERT_NE(l->assetbundle(), nullptr);
        l->Dispose();
    }
}

TEST_F(ManagerTest, CachedAssetsAndLoadedPackagesNeedNoRequest) {
    Initialize();
    ASSERT_NE(mgr()->LoadAsset("A/A.txt"), nullptr);
    // second.txt lies in the package just loaded for A.txt, so the loader comes back finished,
    // with its asset, before a frame has run.
    AssetAsyncLoader* cached = mgr()->LoadAssetAsync("A/second.txt");
    EXPECT_TRUE(cached->IsDone());
    EXPECT_FLOAT_EQ(cached->Progress(), 1.0f);
    EXPECT_EQ(static_cast<TextAsset*>(cached->asset())->text(), "second of A");
    EXPECT_EQ(mgr()->queuedRequestCount(), 0u);
    cached->Dispose();

    // A package loader differs from an asset loader here: even for a loaded package it is not done
    // at once. It makes no request but needs one frame to notice the package.
    AssetBundleAsyncLoader* again = mgr()->LoadAssetBundleAsync("a.assetbundle");
    EXPECT_FALSE(again->IsDone());
    EXPECT_EQ(mgr()->queuedRequestCount(), 0u);
    Frames(1);
    EXPECT_TRUE(again->IsDone());
    EXPECT_NE(again->assetbundle(), nullptr);
    again->Dispose();
}

TEST_F(ManagerTest, LoaderSequenceNumbersAndPools) {
    // Emptying the pool forces the next Get calls to create loaders. Pooled ones keep their old
    // numbers, so two of them need not be neighbours. The drained loaders are held and given back
    // at the end.
    std::vector<AssetBundleAsyncLoader*> drained;
    while (AssetBundleAsyncLoader::PoolSize() > 0) drained.push_back(AssetBundleAsyncLoader::Get());
    AssetBundleAsyncLoader* x = AssetBundleAsyncLoader::Get();
    AssetBundleAsyncLoader* y = AssetBundleAsyncLoader::Get();
    EXPECT_EQ(y->Sequence, x->Sequence + 1);
    // The static counter holds the last number given out, not the next one.
    EXPECT_EQ(AssetBundleAsyncLoader::sequence, y->Sequence);
    int xs = x->Sequence;
    x->Dispose();
    AssetBundleAsyncLoader* reused = AssetBundleAsyncLoader::Get();
    // The pool was empty before x was disposed, so x is the one loader it can hand out. It keeps
    // its number, so numbers identify loader objects and not single uses of them.
    EXPECT_EQ(reused, x);
    EXPECT_EQ(reused->Sequence, xs);
    // This is the same object as x, so disposing it here gives x back; x must not be disposed a
    // second time.
    reused->Dispose();
    y->Dispose();
    for (auto* l : drained) l->Dispose();

    // Asset loaders have a pool of their own, so it has to be drained separately before
    // neighbouring numbers can be expected.
    std::vector<AssetAsyncLoader*> drainedAssets;
    while (AssetAsyncLoader::PoolSize() > 0) drainedAssets.push_back(AssetAsyncLoader::Get());
    AssetAsyncLoader* p = AssetAsyncLoader::Get();
    AssetAsyncLoader* q = AssetAsyncLoader::Get();
    EXPECT_EQ(q->Sequence, p->Sequence + 1);
    p->Dispose();
    q->Dispose();
    for (auto* l : drainedAssets) l->Dispose();
}

TEST_F(ManagerTest, AfterClearAssetsCacheOnlyTheAsynchronousPathReextracts) {
    Initialize();
    ASSERT_NE(mgr()->LoadAsset("C/C.txt"), nullptr);
    // This drops the cached assets but leaves the package open, which is what sets the two load
    // paths apart below.
    mgr()->ClearAssetsCache();
    log.Clear();
    EXPECT_EQ(mgr()->LoadAsset("C/C.txt"), nullptr);  // a second copy of the package is refused
    EXPECT_EQ(log.errors().size(), 1u);
    // No cleanup comes in between: the asynchronous load starts from the very state in which the
    // synchronous one has just failed.
    AssetAsyncLoader* l = mgr()->LoadAssetAsync("C/C.txt");
    ASSERT_TRUE(RunUntil([&] { return l->IsDone(); }));
    ASSERT_NE(l->asset(), nullptr);
    EXPECT_EQ(static_cast<TextAsset*>(l->asset())->text(), "text of C");
    l->Dispose();
}

TEST_F(ManagerTest, EncipheredBytePackageLoadsIntoTheCache) {
    Initialize();
    // The mark is set before the package is loaded, and the end of the case checks that the byte
    // load has not reset it.
    mgr()->SetAssetBundleResident("lua.assetbundle", true);
    EXPECT_EQ(mgr()->LoadAsset("Lua/GameMain.lua.bytes"), nullptr);  // its file is enciphered
    // Drops whatever the failed plain load logged, so the empty log at the end speaks for the byte
    // load alone.
    log.Clear();
    AssetBundleAsyncLoader* l = mgr()->LoadByteBundleAsync("lua.assetbundle");
    ASSERT_TRUE(RunUntil([&] { return l->IsDone(); }));
    EXPECT_NE(l->assetbundle(), nullptr);
    l->Dispose();
    // Once the byte load has put the deciphered package into the cache, the ordinary synchronous
    // call finds its assets like those of any other package.
    auto* main = mgr()->LoadAsset<TextAsset>("Lua/GameMain.lua.bytes");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->text(), "GameMain = {}");
    EXPECT_TRUE(mgr()->IsAssetBundleResident("lua.assetbundle"));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ManagerTest, BytePackageThatCannotBeDecipheredFinishesEmpty) {
    Initialize();
    // The key has a valid AES length of 32 bytes, so it fails against the content and not by its
    // shape. It is set after Initialize, so the setup still runs with the fixture's key.
    CryptorUtils::AES_KEY = CryptorUtils::Base64Encode(std::vector<uint8_t>(32, 7));  // the wrong key
    log.Clear();
    AssetBundleAsyncLoader* l = mgr()->LoadByteBundleAsync("lua.assetbundle");
    ASSERT_TRUE(RunUntil([&] { return l->IsDone(); }));
    // A failed byte load still finishes, so callers have to test the package for null and not just
    // wait for IsDone. The checks below show that the loaded flags read true all the same.
    EXPECT_EQ(l->assetbundle(), nullptr);
    EXPECT_TRUE(mgr()->IsAssetBundleLoaded("lua.assetbundle"));  // an empty entry
    EXPECT_TRUE(mgr()->IsAssetLoaded("Lua/GameMain.lua.bytes"));
    EXPECT_EQ(mgr()->GetAssetCache("Lua/GameMain.lua.bytes"), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("lua.assetbundle"), std::string::npos);
    l->Dispose();
}

TEST_F(ManagerTest, NamesThatLeaveTheContentFoldersAreRefused) {
    Initialize();
    log.Clear();
    // Three shapes of name are refused: one climbing out with dots, an absolute one and one with a
    // backslash. Each gives null and one error line, hence the count of 3.
    EXPECT_EQ(mgr()->RequestAssetFileAsync("../../etc/passwd", false), nullptr);
    EXPECT_EQ(mgr()->RequestAssetBundleAsync("/etc/passwd"), nullptr);
    EXPECT_EQ(mgr()->RequestAssetFileAsync("a\\b.bytes"), nullptr);
    EXPECT_EQ(log.errors().size(), 3u);
    // The loader call behaves differently from the raw requests: it still returns a loader, which
    // finishes with a null package, so code waiting on it does not hang.
    AssetBundleAsyncLoader* l = mgr()->LoadAssetBundleAsync("../outside.assetbundle");
    ASSERT_TRUE(RunUntil([&] { return l->IsDone(); }));
    EXPECT_EQ(l->assetbundle(), nullptr);
    EXPECT_EQ(mgr()->queuedRequestCount(), 0u);
    l->Dispose();
    EXPECT_EQ(mgr()->DownloadWebResourceAsync("file:///etc/passwd"), nullptr);
}

// A stored package that fails its SHA-256 check against the installed manifest is not
// used: the built-in copy when that is intact, else none; either way one error line, and the
// package waits in the repair list for the next version check.
TEST_F(ManagerTest, DamagedStoredPackageFallsBackToAnIntactBuiltInCopyAndIsListedForRepair) {
    // Each case overwrites the stored copy of package b; the flag tells whether the built-in copy
    // is left whole or damaged as well.
    struct Case {
        const char* stored;
        bool builtinIntact;
    } cases[] = {{"garbage, not a zip", true}, {"", true}, {"garbage, not a zip", false}};
    const std::string builtin = (temp / "out/builtin/AssetBundles/b.assetbundle").string();
    // The good bytes are read once, before anything is damaged, so that each pass can put the
    // built-in copy back whatever the pass before did to it.
    const auto original = engine::files::ReadBytes(builtin);
    ASSERT_TRUE(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.builtinIntact ? ", built-in intact" : ", built-in damaged"));
        ASSERT_TRUE(engine::files::WriteBytes(builtin, *original));
        if (!c.builtinIntact) {
            ASSERT_TRUE(engine::files::WriteText(builtin, "damaged too"));
        }
        ASSERT_TRUE(engine::files::WriteText((temp / "data/AssetBundles/b.assetbundle").string(), c.stored));
        // The repair list is reached through the class and not the instance, so it is emptied by
        // its own call. The cleanup and the new Initialize then start from the files just written.
        AssetBundleManager::ForgetPackagesToRepair();
        Run(mgr()->Cleanup());
        Initialize();
        log.Clear();
        auto* text = mgr()->LoadAsset<TextAsset>("B/B.txt");
        if (c.builtinIntact) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), "text of B");
        } else {
            EXPECT_EQ(text, nullptr);
        }
        // One line is expected in both outcomes: when the built-in copy is damaged too, the load
        // gives null without a further message.
        ASSERT_EQ(log.errors().size(), 1u);
        // rfind with position 0 matches at the start of the text only, so this tests for a prefix.
        EXPECT_EQ(log.errors()[0].rfind("Stored package b.assetbundle fails its SHA-256 check", 0), 0u);
        EXPECT_EQ(AssetBundleManager::PackagesToRepair(), std::vector<std::string>{"b.assetbundle"});
        // Checked once per run: the asynchronous path reuses the verdict.
        mgr()->ClearAssetsCache();
        AssetAsyncLoader* l = mgr()->LoadAssetAsync("B/B.txt");
        ASSERT_TRUE(RunUntil([&] { return l->IsDone(); }));
        // The second load must end like the first: an asset in the first two cases, null in the
        // third. The error count below stays at 1, which shows that the check did not run again.
        EXPECT_EQ(l->asset() != nullptr, c.builtinIntact);
        l->Dispose();
        EXPECT_EQ(log.errors().size(), 1u);
    }
    // The mapping package is checked the same way when Initialize reads it.
    ASSERT_TRUE(engine::files::WriteText((temp / "data/AssetBundles/assetsmap_bytes.assetbundle").string(),
                                         "damaged"));
    AssetBundleManager::ForgetPackagesToRepair();
    Run(mgr()->Cleanup());
    Initialize();
    std::string bundle, asset;
    EXPECT_TRUE(mgr()->MapAssetPath("A/A.txt", bundle, asset));
    // The stored copy of b is still damaged but is not listed. The list was emptied above and
    // nothing has read b since, so a package is listed when it is read, not when the manager
    // starts.
    EXPECT_EQ(AssetBundleManager::PackagesToRepair(),
              std::vector<std::string>{"assetsmap_bytes.assetbundle"});
}

TEST_F(ManagerTest, PlainFileRequestsPreferThePersistentCopyUnlessBuiltInOnly) {
    // The stored file says 1.0.5 and the built-in one 1.0.3, so the text that comes back tells
    // which copy was read.
    ASSERT_TRUE(engine::files::WriteText((temp / "data/AssetBundles/res_version.bytes").string(), "1.0.5"));
    std::string builtin, persistent;
    ASSERT_TRUE(Run([](AssetBundleManager* m, std::string& b, std::string& p) -> engine::Routine {
        auto* r1 = m->RequestAssetFileAsync("res_version.bytes", true);
        co_await *r1;
        b = r1->text();
        // The first request has to go before the second one starts, because two live requests for
        // one name are not allowed, as the end of this case shows.
        r1->Dispose();
        auto* r2 = m->RequestAssetFileAsync("res_version.bytes", false);
        co_await *r2;
        p = r2->text();
        r2->Dispose();
    }(mgr(), builtin, persistent)));
    EXPECT_EQ(builtin, "1.0.3");
    EXPECT_EQ(persistent, "1.0.5");
    auto* first = mgr()->RequestAssetFileAsync("app_version.bytes");
    // A second request for a name that is still pending throws instead of returning null. The
    // first request must be untouched by this and finish normally.
    EXPECT_THROW(mgr()->RequestAssetFileAsync("app_version.bytes"), std::invalid_argument);
    ASSERT_TRUE(RunUntil([&] { return first->IsDone(); }));
    EXPECT_EQ(first->text(), "1.0.1");
    EXPECT_FALSE(first->error());
    first->Dispose();
}

TEST_F(ManagerTest, CleanupForgetsEverythingAndInitializeStartsAgain) {
    Initialize();
    // The reference is taken before the cleanup to check that clearing the cache does not destroy
    // an object someone still holds.
    engine::Ref<engine::Object> kept(mgr()->LoadAsset("A/A.txt"));
    ASSERT_TRUE(Run(mgr()->Cleanup()));
    EXPECT_FALSE(mgr()->IsAssetBundleLoaded("a.assetbundle"));
    EXPECT_FALSE(mgr()->IsAssetLoaded("A/A.txt"));
    EXPECT_FALSE(mgr()->IsAssetBundleResident("shared.assetbundle"));
    // A package the manager has forgotten reads as count 0, not as an error.
    EXPECT_EQ(mgr()->GetReferenceCount("a.assetbundle"), 0);
    EXPECT_TRUE(kept);  // objects already taken stay
    Initialize();
    EXPECT_TRUE(mgr()->IsAssetBundleResident("shared.assetbundle"));
    EXPECT_NE(mgr()->LoadAsset("A/A.txt"), nullptr);
}

// Templates whose materials and textures lie in packages they depend on: "repair" ->
// "models" -> "textures", shaped like the sample's repair templates (and "models" sorts
// before "textures"), and two packages that depend on each other.
class DependencyTest : public testcontent::ContentTest {
protected:
    void WriteContent(const std::filesystem::path& src) override {
        // The extra entries begin with a comma because they continue the fixture's own list. Each
        // names a folder that becomes a package.
        testcontent::WriteSource(src, R"(, {"path": "Repair"}, {"path": "Models"}, {"path": "Textures"},
            {"path": "Left"}, {"path": "Right"})");
        auto assets = src / "Assets/AssetsPackage";
        // Builds a template with one renderer whose material is given by path. The raw string ends
        // at the first closing bracket followed by a quote, so the JSON around the path must not
        // contain that pair.
        auto renderer = [](const std::string& material) {
            return R"({"name": "Copy", "components": [{"type": "MeshRenderer", "sharedMaterials": [{"asset": ")" +
                   material + R"("}]}]})";
        };
        // For Textures/skin.png this gives {"textures": {"_MainTex": {"asset":
        // "Textures/skin.png"}}}. Such a path into another folder is what makes one package depend
        // on another.
        auto textured = [](const std::string& texture) {
            return R"({"textures": {"_MainTex": {"asset": ")" + texture + R"("}}})";
        };
        testcontent::WritePng(assets / "Textures/skin.png");
        testcontent::Write(assets / "Models/skin.mat", textured("Textures/skin.png"));
        testcontent::Write(assets / "Repair/Hand.prefab", renderer("Models/skin.mat"));
        // These three files close a circle: Left.prefab uses right.mat in package Right, and that
        // uses left.png back in package Left. Loading must neither loop nor miss the texture.
        testcontent::WritePng(assets / "Left/left.png");
        testcontent::Write(assets / "Right/right.mat", textured("Left/left.png"));
        testcontent::Write(assets / "Left/Left.prefab", renderer("Right/right.mat"));
    }
};

// Every package a package depends on is open before any asset of it is extracted, so the
// copy of a template gets its material's texture, whether or not a dependency was cached
// before; each package is read once.
TEST_F(DependencyTest, SynchronousLoadResolvesReferencesIntoPackagesItDependsOn) {
    struct Case {
        const char* what;
        const char* cachedBefore;  // an asset loaded first, or none
        const char* load;
        const char* texture;
        std::vector<std::string> packages;
    } cases[] = {
        {"nothing cached",
         nullptr,
         "Repair/Hand.prefab",
         "Textures/skin.png",
         {"repair.assetbundle", "models.assetbundle", "textures.assetbundle"}},
        {"the texture's package cached",
         "Textures/skin.png",
         "Repair/Hand.prefab",
         "Textures/skin.png",
         {"repair.assetbundle", "models.assetbundle", "textures.assetbundle"}},
        {"the material's package cached",
         "Models/skin.mat",
         "Repair/Hand.prefab",
         "Textures/skin.png",
         {"repair.assetbundle", "models.assetbundle", "textures.assetbundle"}},
        {"packages that depend on each other",
         nullptr,
         "Left/Left.prefab",
         "Left/left.png",
         {"left.assetbundle", "right.assetbundle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty manager, or packages left by the case before would hide a
        // dependency that is not opened.
        ASSERT_TRUE(Run(mgr()->Cleanup()));
        Initialize();
        log.Clear();
        if (c.cachedBefore) {
            ASSERT_NE(mgr()->LoadAsset(c.cachedBefore), nullptr);
        }
        engine::GameObject* copy = engine::InstantiateObject(mgr()->LoadAsset(c.load));
        ASSERT_NE(copy, nullptr);
        auto* renderer = copy->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->sharedMaterial());
        EXPECT_NE(renderer->sharedMaterial()->mainTexture(), nullptr);
        // Comparing addresses shows that the material uses the cached texture itself and not a
        // second decoded copy.
        EXPECT_EQ(renderer->sharedMaterial()->mainTexture(), mgr()->GetAssetCache(c.texture));
        EXPECT_EQ(log.errors(), std::vector<std::string>{});
        // The count is 1 even for a package cached beforehand. With Models/skin.mat loaded first,
        // models and textures already stand at 1, and the later load of Hand.prefab must not raise
        // them to 2.
        for (const std::string& p : c.packages) EXPECT_EQ(mgr()->GetReferenceCount(p), 1) << p;
    }
}

// The sample content as the build packs it: every template of it loads through the
// manager with the textures of its materials, each as the first load of a fresh manager.
TEST_F(ManagerTest, EverySampleTemplateLoadsWithItsTextures) {
    const std::filesystem::path builtin = testsupport::BuildDir() / "data/builtin";
    ASSERT_TRUE(engine::files::IsFile((builtin / "AssetBundles/Test").string()))
        << "the build packs the sample into " << builtin;
    // The path has to be switched before Initialize, which reads the manifest and the mapping from
    // there.
    engine::Application::SetBuiltinPath(builtin.string());
    Initialize();
    std::vector<std::string> templates;
    for (const std::string& package : mgr()->curAssetsPathMapping()->GetAllAssetBundleNames())
        for (const std::string& path : mgr()->curAssetsPathMapping()->GetAllPath(package))
            if (path.ends_with(".prefab") || path.ends_with(".glb")) templates.push_back(path);
    // Two templates known to exist guard the loop below: with an empty list it would pass without
    // testing anything.
    EXPECT_NE(std::find(templates.begin(), templates.end(), "Models/Phone/Phone.prefab"), templates.end());
    EXPECT_NE(std::find(templates.begin(), templates.end(), "Models/Phone/Phone.glb"), templates.end());
    for (const std::string& path : templates) {
        SCOPED_TRACE(path);
        // Starting afresh for each template keeps a dependency opened for an earlier one from
        // covering up a missing one. The paths were copied into the list, so they outlast the
        // mapping.
        ASSERT_TRUE(Run(mgr()->Cleanup()));
        Initialize();
        log.Clear();
        EXPECT_NE(mgr()->LoadAsset(path), nullptr);
        EXPECT_FALSE(log.Contains("is not loaded"));
    }
}

// The sample's models are glTF files imported by the packer: the templates' named parts draw
// the imported meshes (with tangents, so normal maps apply) and materials, and a model file
// loads as a template of its own with its nodes by name.
TEST_F(ManagerTest, SampleTemplatesDrawTheMeshesOfTheirGltfModels) {
    const std::filesystem::path builtin = testsupport::BuildDir() / "data/builtin";
    engine::Application::SetBuiltinPath(builtin.string());
    Initialize();
    struct Part {
        const char* templ;
        const char* child;
        const char* model;  // the .glb whose mesh the child draws
        const char* mesh;
    };
    const Part parts[] = {
        {"Models/Phone/Phone.prefab", "", "Models/Phone/Phone.glb", "PhoneBody"},
        {"Models/Phone/Phone.prefab", "Phone_back", "Models/Phone/Phone.glb", "BackCover"},
        {"Models/Phone/Phone.prefab", "Phone_back/Phone_camera", "Models/Phone/Phone.glb", "Camera"},
        {"Models/Phone/Phone.prefab", "Phone_board", "Models/Phone/Phone.glb", "Board"},
        {"Models/Phone/Phone.prefab", "Phone_screen", "Models/Phone/Phone.glb", "Screen"},
        {"Models/Phone/Phone.prefab", "Phone_battery", "Models/Phone/Phone.glb", "Battery"},
        {"Models/Phone/Phone.prefab", "Phone_battery/Swell", "Models/Phone/BatterySwollen.glb", "Swell"},
        {"Models/Phone/Phone.prefab", "Chip2", "Models/Phone/Phone.glb", "Chip"},
        {"Repair/Hand.prefab", "Palm/Back", "Repair/Hand/Hand.glb", "Hand"},
        {"Repair/UVHand.prefab", "Lamp", "Repair/LockScreen/UVLamp.glb", "UVLamp"},
        {"Repair/ChipBox.prefab", "Tray", "Repair/Tray.glb", "Tray"},
        {"Repair/SprayTool.prefab", "Body", "Repair/SprayTool/SprayCan.glb", "SprayCan"},
        {"Repair/Brush.prefab", "Head", "Repair/Clean/Brush.glb", "BrushHead"},
        {"Repair/WipeTool.prefab", "Cloth", "Repair/Clean/Cloth.glb", "Cloth"},
        {"Repair/ChargeCable.prefab", "Plug", "Repair/ChargeScreen/ChargeCable.glb", "Plug"},
        {"Repair/Scanner.prefab", "Body", "Repair/Scanner/Scanner.glb", "Scanner"},
        {"Characters/Avatar.prefab", "Body", "Characters/Avatar/Worker.glb", "Body"},
        {"Characters/Parts/Hair1.prefab", "Hair1Mesh", "Characters/Parts/Hair1.glb", "Hair1"},
        {"Characters/Parts/Shirt1.prefab", "Shirt1Mesh", "Characters/Parts/Shirt1.glb", "Shirt1"},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(std::string(p.templ) + " " + p.child);
        engine::GameObject* copy = engine::InstantiateObject(mgr()->LoadAsset(p.templ));
        ASSERT_NE(copy, nullptr);
        // An empty child name stands for the root of the template, which is then checked itself
        // instead of being searched for.
        engine::Transform* t = *p.child ? copy->transform()->Find(p.child) : copy->transform();
        ASSERT_NE(t, nullptr);
        engine::Mesh* mesh = nullptr;
        engine::Material* material = nullptr;
        if (auto* f = t->gameObject()->GetComponent<engine::MeshFilter>()) mesh = f->sharedMesh();
        if (auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>()) material = r->sharedMaterial();
        // A skinned renderer carries its mesh itself, so it replaces what the filter and the plain
        // renderer gave. The weight check passes on a null mesh, which the assertion further down
        // catches.
        if (auto* s = t->gameObject()->GetComponent<engine::SkinnedMeshRenderer>()) {
            mesh = s->sharedMesh();
            material = s->sharedMaterial();
            EXPECT_FALSE(mesh && mesh->boneWeights.empty()) << "skinned";
        }
        // This hides the array of the same name inside the loop body. For the first row the mesh
        // path becomes Models/Phone/Phone.glb.parts/Meshes/PhoneBody.skinmesh.
        const std::string parts = std::string(p.model) + ".parts/";
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh, mgr()->GetAssetCache(parts + "Meshes/" + p.mesh + ".skinmesh"));
        // Tangents are stored per vertex, so the two lists must have equal length.
        EXPECT_EQ(mesh->tangents.size(), mesh->vertices.size());
        ASSERT_NE(material, nullptr);
        engine::DestroyImmediate(copy);
    }
    // The phone's model file itself, as a modelling tool would hand it over.
    engine::GameObject* phone = engine::InstantiateObject(mgr()->LoadAsset("Models/Phone/Phone.glb"));
    ASSERT_NE(phone, nullptr);
    // Here the body is a child named Body, whereas in the phone's prefab the root draws it. Each
    // name must lead to a node with a renderer and a material.
    for (const char* name : {"Body", "Phone_back/Phone_camera", "Phone_board", "Phone_screen",
                             "Phone_battery", "Chip1", "Chip2", "Chip3"}) {
        engine::Transform* t = phone->transform()->Find(name);
        ASSERT_NE(t, nullptr) << name;
        auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(r && r->sharedMaterial()) << name;
    }
    EXPECT_NE(phone->transform()
                  ->Find("Chip1")
                  ->gameObject()
                  ->GetComponent<engine::MeshRenderer>()
                  ->sharedMaterial()
                  ->mainTexture(),
              nullptr);
    // Only error lines naming a .glb file fail the test here; printing the line shows which model
    // it was.
    for (const std::string& e : log.errors()) EXPECT_EQ(e.find(".glb"), std::string::npos) << e;
    EXPECT_FALSE(log.Contains("is not loaded"));
}

// A content server on 127.0.0.1 that records the paths it was asked for.
class ServerTest : public testcontent::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The pattern matches any path, so this one handler sees each GET request. It runs on a
        // server thread, not on the test's thread.
        http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock covers just the recording. Held through the wait below, it would block
                // other requests and the test itself.
                std::lock_guard lock(mutex);
                paths.push_back(req.path);
            }
            // A server that does not answer these (until the test ends).
            if (req.path.rfind("/content/slow", 0) == 0 ||
                req.path.find(".assetbundle") != std::string::npos) {
                // The wait lasts at most 1000 times 5 ms, about 5 seconds, and ends early once
                // release is set, so a hung request cannot hold the server for good.
                for (int i = 0; i < 1000 && !release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                res.status = 503;
                return;
            }
            if (req.path == "/content/res_version.bytes")
                res.set_content("1.2.0", "application/octet-stream");
            else
                res.status = 404;
        });
        ASSERT_TRUE(http.Start());
    }
    void TearDown() override {
        // Set before the server is stopped, so handlers still waiting return after about 5 ms
        // instead of sitting out their 5 seconds.
        release = true;
        http.Stop();
        ContentTest::TearDown();
    }
    testsupport::LocalHttpServer http;
    // Written by the test's thread and read by server threads, hence atomic.
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::vector<std::string> paths;
};

TEST_F(ServerTest, DownloadAssetFileAsyncRequestsTheBaseAddressFollowedByTheName) {
    // With no address set, the call gives null and logs a hint, and no request goes out, as the
    // recorded paths confirm at the end.
    EXPECT_EQ(mgr()->DownloadAssetFileAsync("res_version.bytes"), nullptr);
    EXPECT_EQ(log.Count("You should set download url first!!!"), 1);
    // The address ends in a slash because the name is appended as it is, with no separator added.
    Setting::SERVER_RESOURCE_ADDR = http.Url("/content/");
    auto* r = mgr()->DownloadAssetFileAsync("res_version.bytes");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->url, *Setting::SERVER_RESOURCE_ADDR + "res_version.bytes");
    EXPECT_FLOAT_EQ(r->Progress(), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return r->IsDone(); }));
    EXPECT_FALSE(r->error());
    EXPECT_EQ(r->text(), "1.2.0");
    EXPECT_FLOAT_EQ(r->Progress(), 1.0f);
    r->Dispose();
    auto* missing = mgr()->DownloadAssetFileAsync("nothing.bytes");
    ASSERT_TRUE(RunUntil([&] { return missing->IsDone(); }));
    // A 404 answer counts as done with an error, so a caller has to look at error() as well as
    // IsDone().
    ASSERT_TRUE(missing->error());
    EXPECT_EQ(log.Count(*missing->error() + " " + missing->url), 1);  // the error, a space, the address
    missing->Dispose();
    std::lock_guard lock(mutex);
    // The exact list also shows that each file was asked for once, with no repeat after the 404.
    EXPECT_EQ(paths, (std::vector<std::string>{"/content/res_version.bytes", "/content/nothing.bytes"}));
}

// A request disposed before it is done (queued or in flight) leaves the queue: its slot
// serves the next request, and its name can be asked for again.
TEST_F(ServerTest, RequestsDisposedBeforeTheyAreDoneFreeTheirSlot) {
    Setting::SERVER_RESOURCE_ADDR = http.Url("/content/");
    std::vector<framework::WebRequestHandle*> hung;
    // The names slow0 to slow3 match the prefix the server leaves hanging, so none of the four
    // finishes during the test.
    for (int i = 0; i < 4; ++i) hung.push_back(mgr()->DownloadAssetFileAsync("slow" + std::to_string(i)));
    ASSERT_TRUE(RunUntil([&] { return mgr()->inFlightRequestCount() == 3; }));
    EXPECT_EQ(mgr()->queuedRequestCount(), 1u);
    // This disposes three requests in flight and one still queued, so both ways out of the queue
    // are covered.
    for (auto* h : hung) h->Dispose();
    EXPECT_EQ(mgr()->inFlightRequestCount(), 0u);
    EXPECT_EQ(mgr()->queuedRequestCount(), 0u);
    auto* r = mgr()->DownloadAssetFileAsync("res_version.bytes");
    // Had the three hung requests kept their slots, this one would wait behind them and the loop
    // would not see it finish.
    ASSERT_TRUE(RunUntil([&] { return r->IsDone(); }));
    EXPECT_EQ(r->text(), "1.2.0");
    r->Dispose();
    auto* again = mgr()->DownloadAssetFileAsync("slow0");
    ASSERT_NE(again, nullptr);
    again->Dispose();
}

// A package load started while a plain request of the same name (the updater downloading
// that package) is in flight is a request of its own and finishes.
TEST_F(ServerTest, APackageLoadBesideADownloadOfTheSameNameFinishes) {
    Initialize();
    Setting::SERVER_RESOURCE_ADDR = http.Url("/content/");
    // The server holds back paths containing .assetbundle, so this download stays in flight while
    // the package load runs beside it.
    auto* download = mgr()->DownloadAssetFileAsync("a.assetbundle");
    ASSERT_NE(download, nullptr);
    AssetBundleAsyncLoader* loader = mgr()->LoadAssetBundleAsync("a.assetbundle");
    ASSERT_TRUE(RunUntil([&] { return loader->IsDone(); }));
    EXPECT_NE(loader->assetbundle(), nullptr);
    // The download is still pending, so the loader cannot have taken its package from it and must
    // have used the local copy.
    EXPECT_FALSE(download->IsDone());
    loader->Dispose();
    download->Dispose();
    EXPECT_EQ(mgr()->inFlightRequestCount(), 0u);
}

}  // namespace
