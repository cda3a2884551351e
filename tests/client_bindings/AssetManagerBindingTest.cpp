// The asset manager's cache, request and manifest operations called from Lua, on content
// packed by our builder.
#include <gtest/gtest.h>

#include "client_assets/ContentFixture.h"
#include "support/LuaFixture.h"

namespace {

class AssetManagerBindingTest : public luatest::LuaTestOn<testcontent::ContentTest> {};

// The steps share one manager, so their order matters: the text must be loaded before it is
// aliased, and clearing the cache is what makes the later refill from a loaded bundle visible.
TEST_F(AssetManagerBindingTest, ManifestCachesRequestsAndCountsFromLua) {
    Initialize();
    // m and request are globals because locals end with the chunk, while Eval and the second Run
    // need them. Loading UI/One.prefab raises the count of shared.assetbundle to 1; the first
    // unload lowers it to 0 and the second leaves it there, with the bundle still loaded.
    Run(R"(
        m = Game.AssetBundleManager.Instance
        local man = m.curManifest
        assert(man.IsLoaded and man.AssetbundleName == "Test", tostring(man.AssetbundleName))
        assert(man:Contains("ui.assetbundle") and not man:Contains("none.assetbundle"))
        local deps = man:GetAllDependencies("ui.assetbundle")
        assert(#deps == 1 and deps[1] == "shared.assetbundle", table.concat(deps, ","))
        assert(#man:GetAssetBundleHash("a.assetbundle") > 0)

        -- AddAssetCache stores under any path; AddAssetbundleAssetsCache refills a package's assets.
        local text = m:LoadAsset("A/A.txt")
        m:AddAssetCache("Other/alias.txt", text)
        assert(m:GetAssetCache("Other/alias.txt").text == "text of A")
        m:ClearAssetsCache()
        assert(not m:IsAssetLoaded("A/second.txt"))
        m:AddAssetbundleAssetsCache("a.assetbundle")
        assert(m:IsAssetLoaded("A/second.txt") and m:IsAssetLoaded("A/A.txt"))
        m:AddAssetbundleAssetsCache("b.assetbundle")

        -- UnloadAssetBundleDependencies lowers the dependencies' counts, never below zero.
        m:LoadAsset("UI/One.prefab")
        assert(m:GetReferenceCount("shared.assetbundle") == 1)
        m:UnloadAssetBundleDependencies("ui.assetbundle")
        m:UnloadAssetBundleDependencies("ui.assetbundle")
        assert(m:GetReferenceCount("shared.assetbundle") == 0)
        assert(m:IsAssetBundleLoaded("shared.assetbundle"))

        assert(m:GetAssetBundleAsyncCreater("c.assetbundle") == nil)
        request = m:RequestAssetBundleAsync("c.assetbundle")
        assert(m:GetAssetBundleAsyncCreater("c.assetbundle") ~= nil)
    )");
    // b.assetbundle was not loaded, so adding its assets logs this line once instead of raising a
    // Lua error.
    EXPECT_EQ(log.Count("Try to add assets cache from unloaded assetbundle : b.assetbundle"), 1);
    // The request finishes asynchronously, so the Lua flag is read again on each pass.
    ASSERT_TRUE(RunUntil([&] { return Eval<bool>("request.isDone"); }));
    // After Dispose, the lookup that found the creater earlier must return nil.
    Run(R"(
        assert(not request.hasError, request.error)
        request:Dispose()
        assert(m:GetAssetBundleAsyncCreater("c.assetbundle") == nil)
    )");
}

}  // namespace
