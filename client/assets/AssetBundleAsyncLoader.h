// Package loader: done once a package and all its dependencies are loaded.
#pragma once

#include <string>
#include <vector>

#include "assets/ResourceAsyncOperation.h"
#include "engine/core/HandlePool.h"

namespace client {

class AssetBundleAsyncLoader final : public BaseAssetBundleAsyncLoader {
public:
    // The oldest pooled loader, or a new one (numbered by the class-wide count).
    static AssetBundleAsyncLoader* Get();
    static void Recycle(AssetBundleAsyncLoader* loader) { Pool::Shared().Recycle(loader); }
    static inline int sequence = 0;  // loaders ever created
    static size_t PoolSize() { return Pool::Shared().freeCount(); }

    int Sequence = 0;

    template <class M>
    static void Describe(M& m) {
        m.ReadOnlyField("Sequence", &AssetBundleAsyncLoader::Sequence);
    }
    std::vector<std::string> waitingList;
    int waitingCount = 0;
    bool isOver = false;

    void Init(const std::string& name, const std::vector<std::string>* dependances);
    bool IsDone() override { return isOver; }
    // 1 when done; before, the share of packages present, counting the progress of the
    // requests still in flight.
    float Progress() override;
    void Advance() override;
    void Dispose() override;

private:
    using Pool = engine::HandlePool<AssetBundleAsyncLoader>;
    template <class>
    friend class engine::HandlePool;
    AssetBundleAsyncLoader() = default;
    bool m_inPool = false;
};

}  // namespace client
