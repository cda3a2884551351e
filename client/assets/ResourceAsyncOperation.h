// The waitable loaders of the asset bundle manager. A routine waits for one with
// `co_await *loader` (or `co_await loader`); the manager advances every loader once per
// frame; the caller reads the result and disposes the loader exactly once, after which
// it may be handed to someone else at once.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"

namespace engine {
class AssetBundle;
}

namespace client {

class ResourceAsyncOperation : public engine::IWaitable {
public:
    ~ResourceAsyncOperation() override = default;
    // The waiting protocol: go on waiting while not done.
    bool keepWaiting() override { return !IsDone(); }
    // Current value of the waiting protocol: always none.
    void* Current() const { return nullptr; }
    void Reset() {}

    virtual void Advance() = 0;
    virtual bool IsDone() = 0;
    virtual float Progress() = 0;
    virtual void Dispose() {}

    bool isDone() { return IsDone(); }
    float progress() { return Progress(); }

    template <class M>
    static void Describe(M& m) {
        m.Property("isDone", &ResourceAsyncOperation::isDone)
            .Property("progress", &ResourceAsyncOperation::progress)
            .Method("IsDone", &ResourceAsyncOperation::IsDone)
            .Method("Progress", &ResourceAsyncOperation::Progress)
            .Method("Dispose", &ResourceAsyncOperation::Dispose);
    }
};

class BaseAssetBundleAsyncLoader : public ResourceAsyncOperation {
public:
    const std::string& assetbundleName() const { return m_assetbundleName; }
    engine::AssetBundle* assetbundle() const;
    void Dispose() override;

    template <class M>
    static void Describe(M& m) {
        m.Property("assetbundleName", &BaseAssetBundleAsyncLoader::assetbundleName)
            .Property("assetbundle", &BaseAssetBundleAsyncLoader::assetbundle);
    }

protected:
    std::string m_assetbundleName;
    engine::Ref<engine::Object> m_assetbundle;
};

class BaseAssetAsyncLoader : public ResourceAsyncOperation {
public:
    engine::Object* asset() const { return m_asset.get(); }

    template <class M>
    static void Describe(M& m) {
        m.Property("asset", [](const BaseAssetAsyncLoader& l) { return l.asset(); });
    }
    template <class T>
    T* asset() const {
        return m_asset.As<T>();
    }
    void Dispose() override;

protected:
    engine::Ref<engine::Object> m_asset;
};

}  // namespace client
