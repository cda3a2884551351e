// Asset loader: done once its asset is available (at once when it was cached).
#pragma once

#include <string>

#include "assets/AssetBundleAsyncLoader.h"
#include "assets/ResourceAsyncOperation.h"
#include "engine/core/HandlePool.h"

namespace client {

class AssetAsyncLoader final : public BaseAssetAsyncLoader {
public:
    static AssetAsyncLoader* Get();
    static void Recycle(AssetAsyncLoader* creater) { Pool::Shared().Recycle(creater); }
    static inline int sequence = 0;  // loaders ever created
    static size_t PoolSize() { return Pool::Shared().freeCount(); }

    int Sequence = 0;
    std::string AssetName;

    template <class M>
    static void Describe(M& m) {
        m.ReadOnlyField("Sequence", &AssetAsyncLoader::Sequence)
            .ReadOnlyField("AssetName", &AssetAsyncLoader::AssetName);
    }
    AssetBundleAsyncLoader* assetbundleLoader = nullptr;
    bool isOver = false;

    // The asset is at hand: done at once.
    void Init(const std::string& assetName, engine::Object* asset);
    // Waits for the package loader.
    void Init(const std::string& assetName, AssetBundleAsyncLoader* loader);
    bool IsDone() override { return isOver; }
    float Progress() override;
    void Advance() override;
    void Dispose() override;

private:
    using Pool = engine::HandlePool<AssetAsyncLoader>;
    template <class>
    friend class engine::HandlePool;
    AssetAsyncLoader() = default;
    bool m_inPool = false;
};

// Loaders of the editor's simulation mode: done at once with a given asset or package.
// The client never creates them.
class EditorAssetAsyncLoader final : public BaseAssetAsyncLoader {
public:
    explicit EditorAssetAsyncLoader(engine::Object* obj) { m_asset = obj; }
    bool IsDone() override { return true; }
    float Progress() override { return 1.0f; }
    void Advance() override {}
};

class EditorAssetBundleAsyncLoader final : public BaseAssetBundleAsyncLoader {
public:
    EditorAssetBundleAsyncLoader(std::string name, engine::AssetBundle* bundle);
    bool IsDone() override { return true; }
    float Progress() override { return 1.0f; }
    void Advance() override {}
};

}  // namespace client
