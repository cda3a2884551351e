// Asset loader: done once its asset is available (at once when it was cached).
#pragma once

#include <deque>
#include <string>

#include "assets/AssetBundleAsyncLoader.h"
#include "assets/ResourceAsyncOperation.h"

namespace client {

class AssetAsyncLoader final : public BaseAssetAsyncLoader {
public:
    static AssetAsyncLoader* Get();
    static void Recycle(AssetAsyncLoader* creater);
    static inline int sequence = 0;
    static size_t PoolSize() { return pool().size(); }

    int Sequence = 0;
    std::string AssetName;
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
    AssetAsyncLoader() = default;
    static std::deque<AssetAsyncLoader*>& pool();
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
