/*
 * Tracks package and asset loads that finish over several frames. Advance on a package loader
 * checks its outstanding packages against the AssetBundleManager and, once none is left, has the
 * manager fill its asset cache; an asset loader waits for such a package loader, then takes its
 * asset from that cache. Loaders obtained through Get are pooled, so Init has to set them up for
 * each use, and Dispose clears them and gives them back.
 */
#include "assets/AssetAsyncLoader.h"
#include "assets/AssetBundleAsyncLoader.h"
#include "assets/AssetBundleManager.h"
#include "engine/assets/AssetBundle.h"

namespace client {

engine::AssetBundle* BaseAssetBundleAsyncLoader::assetbundle() const {
    return m_assetbundle.As<engine::AssetBundle>();
}

void BaseAssetBundleAsyncLoader::Dispose() {
    m_assetbundleName.clear();
    m_assetbundle.Reset();
}

void BaseAssetAsyncLoader::Dispose() {
    m_asset.Reset();
}

// ---- package loaders ----

AssetBundleAsyncLoader* AssetBundleAsyncLoader::Get() {
    return Pool::Shared().Get([] { return new AssetBundleAsyncLoader(); });
}

void AssetBundleAsyncLoader::Init(const std::string& name, const std::vector<std::string>* dependances) {
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    m_assetbundleName = name;
    isOver = false;
    waitingList.clear();
    // Fetched now for a package that is already loaded, since its name never enters waitingList
    // and Advance would not fetch it.
    m_assetbundle = engine::Ref<engine::Object>(mgr->GetAssetBundleCache(name));
    if (!mgr->IsAssetBundleLoaded(name)) waitingList.push_back(name);
    if (dependances)
        for (const std::string& d : *dependances)
            if (!mgr->IsAssetBundleLoaded(d)) waitingList.push_back(d);
    // Stays fixed as the divisor for Progress while the list shrinks. Even at 0 the loader is not
    // over: the next Advance still has to cache the package's assets.
    waitingCount = int(waitingList.size());
}

void AssetBundleAsyncLoader::Advance() {
    if (isOver) return;
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    // Runs backwards so that erasing entry i shifts only entries already checked.
    for (int i = int(waitingList.size()) - 1; i >= 0; --i) {
        const std::string name = waitingList[size_t(i)];
        if (!mgr->IsAssetBundleLoaded(name)) continue;
        if (name == m_assetbundleName)
            m_assetbundle = engine::Ref<engine::Object>(mgr->GetAssetBundleCache(name));
        waitingList.erase(waitingList.begin() + i);
    }
    if (waitingList.empty()) {
        isOver = true;
        mgr->AddAssetbundleAssetsCache(m_assetbundleName);
    }
}

float AssetBundleAsyncLoader::Progress() {
    if (isOver) return 1.0f;
    if (waitingCount <= 0) return 0.0f;
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    // Packages that have left the list count 1 each, those still loading their own fraction: with
    // 4 at the start, 2 left and one of these at 0.5, the result is (2 + 0.5) / 4 = 0.625.
    float present = float(waitingCount - int(waitingList.size()));
    for (const std::string& name : waitingList)
        if (auto* h = mgr->GetAssetBundleAsyncCreater(name)) present += h->Progress();
    // Never 1 before done: the package's assets are still to be extracted.
    return std::min(present / float(waitingCount), 0.99f);
}

void AssetBundleAsyncLoader::Dispose() {
    waitingList.clear();
    waitingCount = 0;
    BaseAssetBundleAsyncLoader::Dispose();
    // Must come last, because the pool may hand this object out again.
    Recycle(this);
}

// ---- asset loaders ----

AssetAsyncLoader* AssetAsyncLoader::Get() {
    return Pool::Shared().Get([] { return new AssetAsyncLoader(); });
}

// For an asset already at hand: the loader is over from the start and Advance does nothing.
void AssetAsyncLoader::Init(const std::string& assetName, engine::Object* asset) {
    AssetName = assetName;
    m_asset = engine::Ref<engine::Object>(asset);
    assetbundleLoader = nullptr;
    isOver = true;
}

void AssetAsyncLoader::Init(const std::string& assetName, AssetBundleAsyncLoader* loader) {
    AssetName = assetName;
    m_asset.Reset();
    assetbundleLoader = loader;
    isOver = false;
}

void AssetAsyncLoader::Advance() {
    if (isOver) return;
    if (assetbundleLoader && !assetbundleLoader->IsDone()) return;
    isOver = true;
    // Read only once the package loader is done, as finishing is what makes it fill the cache.
    m_asset = engine::Ref<engine::Object>(AssetBundleManager::Instance()->GetAssetCache(AssetName));
    // The package loader given to Init is disposed here, so its creator must not dispose it too.
    if (assetbundleLoader) assetbundleLoader->Dispose();
    assetbundleLoader = nullptr;
}

float AssetAsyncLoader::Progress() {
    if (isOver) return 1.0f;
    return assetbundleLoader ? assetbundleLoader->Progress() : 0.0f;
}

void AssetAsyncLoader::Dispose() {
    AssetName.clear();
    BaseAssetAsyncLoader::Dispose();
    isOver = true;
    Recycle(this);
}

EditorAssetBundleAsyncLoader::EditorAssetBundleAsyncLoader(std::string name, engine::AssetBundle* bundle) {
    m_assetbundleName = std::move(name);
    m_assetbundle = engine::Ref<engine::Object>(bundle);
}

}  // namespace client
