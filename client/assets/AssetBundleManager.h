// The one place through which the client reads content: content packages, the assets
// inside them and plain files, with the manifest's dependencies, caches of every package
// and asset loaded, reference counts, resident marks, and one queue of web requests with
// at most MAX_ASSETBUNDLE_CREATE_NUM in flight.
//
// Packages are looked up in "AssetBundles" of the writable folder first, then of the
// built-in folder. Package and file names that would leave those folders are refused
// with one error line. Main thread only.
//
// With a content source set (development content, `vornix --content-source DIR`), packages
// are built in memory from the source files instead, through the packer's own mapping of
// files to packages and asset paths; no stored or downloaded package is read. Once a second
// of real time the manager looks at the files' times and sizes: the packages whose files
// changed are built again (the loaded ones at once, the others when next loaded), and
// contentSourceChanged() tells the changed asset paths.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/AssetAsyncLoader.h"
#include "assets/AssetBundleAsyncLoader.h"
#include "assets/ContentBuilder.h"
#include "core/MonoSingleton.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/AssetPathMap.h"
#include "framework/ContentManifest.h"
#include "framework/WebRequestHandle.h"

namespace engine {
class AssetBundle;
}

namespace client {

class ContentSignature;
using ResourcesMapItem = framework::ResourcesMapItem;

class AssetBundleManager : public MonoSingleton<AssetBundleManager> {
public:
    // The operations scripts call as they are; the ones with a routine, optional arguments
    // or several results are bound beside them (bindings/AssetsBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        using A = AssetBundleManager;
        m.Field("MAX_ASSETBUNDLE_CREATE_NUM", &A::MAX_ASSETBUNDLE_CREATE_NUM)
            .Doc("Most web requests in flight at once.")
            .Property("curManifest", &A::curManifest)
            .Doc("The content manifest read by Initialize (nil before).")
            .Method("LoadAssetBundleAsync", &A::LoadAssetBundleAsync)
            .Method("LoadByteBundleAsync", &A::LoadByteBundleAsync)
            .Method("RequestAssetBundleAsync", &A::RequestAssetBundleAsync)
            .Method("DownloadAssetFileAsync", &A::DownloadAssetFileAsync)
            .Method("DownloadAssetBundleAsync", &A::DownloadAssetBundleAsync)
            .Method("DownloadWebResourceAsync", &A::DownloadWebResourceAsync)
            .Method("IsAssetBundleLoaded", &A::IsAssetBundleLoaded)
            .Method("GetAssetBundleCache", &A::GetAssetBundleCache)
            .Method("IsAssetLoaded", &A::IsAssetLoaded)
            .Method("GetAssetCache", &A::GetAssetCache)
            .Method("AddAssetCache", &A::AddAssetCache)
            .Doc("Stores or replaces the cached asset of a path.")
            .Method("AddAssetbundleAssetsCache", &A::AddAssetbundleAssetsCache)
            .Doc("Caches every mapped asset of a loaded package.")
            .Method("ClearAssetsCache", &A::ClearAssetsCache)
            .Method("GetAssetBundleAsyncCreater", &A::GetAssetBundleAsyncCreater)
            .Doc("The queued or in-flight request of a package, or nil.")
            .Method("SetAssetBundleResident", &A::SetAssetBundleResident)
            .Method("IsAssetBundleResident", &A::IsAssetBundleResident)
            .Method("GetReferenceCount", &A::GetReferenceCount)
            .Method("UnloadAssetBundleDependencies", &A::UnloadAssetBundleDependencies)
            .Doc("Lowers the count of each dependency of a package (nothing is released).")
            .Property("queuedRequestCount", &A::queuedRequestCount)
            .Property("inFlightRequestCount", &A::inFlightRequestCount)
            .StaticProperty("Instance", [] { return Instance(); })
            .StaticField("ManifestBundleName", &A::ManifestBundleName)
            .StaticProperty("DownloadUrl", &A::DownloadUrl)
            .Method("LoadAsset",
                    [](A& a, const std::string& path, std::optional<std::string> type) {
                        return a.LoadAsset(path, type.value_or(""));
                    })
            .Method("LoadAssetAsync",
                    [](A& a, const std::string& path, std::optional<std::string> type) {
                        return a.LoadAssetAsync(path, type.value_or(""));
                    })
            .Method("RequestAssetFileAsync",
                    [](A& a, const std::string& path, std::optional<bool> builtinOnly) {
                        return a.RequestAssetFileAsync(path, builtinOnly.value_or(true));
                    })
            .Method("TryUnloadAssetBundle",
                    [](A& a, const std::string& name, std::optional<bool> all) {
                        return a.TryUnloadAssetBundle(name, all.value_or(false));
                    })
            .Method("UnloadUnusedAssetBundles",
                    [](A& a, std::optional<bool> resident, std::optional<bool> all) {
                        a.UnloadUnusedAssetBundles(resident.value_or(false), all.value_or(false));
                    })
            .Static("GetAssetFileDiskPath",
                    [](const std::string& name, std::optional<bool> builtinOnly) {
                        return GetAssetFileDiskPath(name, builtinOnly.value_or(false));
                    })
            .Static("GetAssetFileUrl", [](const std::string& name, std::optional<bool> builtinOnly) {
                return GetAssetFileUrl(name, builtinOnly.value_or(false));
            });
    }

    ~AssetBundleManager() override;

    // Most web requests in flight at once.
    int MAX_ASSETBUNDLE_CREATE_NUM = 3;
    // Name of the manifest package (the built-in package name), set by the launch sequence.
    static inline std::string ManifestBundleName;

    // Builds the manifest and the asset path mapping from their packages (persistent copy
    // first) and marks shared dependencies resident.
    engine::Routine Initialize();
    // Waits until nothing is in flight, then forgets all cached assets, packages,
    // reference counts and resident marks (the objects already taken stay alive).
    engine::Routine Cleanup();

    framework::ContentManifest* curManifest() const { return manifest.get(); }
    framework::AssetPathMap* curAssetsPathMapping() const { return assetsPathMapping.get(); }
    // The content server's base address (Setting::SERVER_RESOURCE_ADDR), empty when unset.
    static std::string DownloadUrl();

    bool MapAssetPath(const std::string& assetPath, std::string& assetbundleName,
                      std::string& assetName) const;

    // Synchronous load; `assetType` is not used. None when the path is not mapped or its
    // package cannot be read. The package and every package it depends on are opened
    // before any of their assets is extracted, so references between them resolve.
    engine::Object* LoadAsset(const std::string& assetPath, const std::string& assetType = {});
    template <class T>
    T* LoadAsset(const std::string& assetPath) {
        return dynamic_cast<T*>(LoadAsset(assetPath));
    }

    // Asynchronous loads; the caller disposes the loader once it is done.
    AssetAsyncLoader* LoadAssetAsync(const std::string& assetPath, const std::string& assetType = {});
    AssetBundleAsyncLoader* LoadAssetBundleAsync(const std::string& assetbundleName);
    AssetBundleAsyncLoader* LoadByteBundleAsync(const std::string& assetbundleName);

    // Plain requests: the caller waits for the handle, reads it and disposes it. A plain
    // request for a name that is still queued or in flight throws std::invalid_argument.
    framework::WebRequestHandle* RequestAssetFileAsync(const std::string& filePath,
                                                       bool streamingAssetsOnly = true);
    framework::WebRequestHandle* RequestAssetBundleAsync(const std::string& assetbundleName);
    framework::WebRequestHandle* DownloadAssetFileAsync(const std::string& filePath);
    framework::WebRequestHandle* DownloadAssetBundleAsync(const std::string& filePath);
    framework::WebRequestHandle* DownloadWebResourceAsync(const std::string& url);

    // Cache and state queries.
    bool IsAssetBundleLoaded(const std::string& assetbundleName) const;
    engine::AssetBundle* GetAssetBundleCache(const std::string& assetbundleName) const;
    bool IsAssetLoaded(const std::string& assetName) const;
    engine::Object* GetAssetCache(const std::string& assetName) const;
    void AddAssetCache(const std::string& assetName, engine::Object* asset);
    void AddAssetbundleAssetsCache(const std::string& assetbundleName);
    void ClearAssetsCache();
    framework::WebRequestHandle* GetAssetBundleAsyncCreater(const std::string& assetbundleName) const;
    void SetAssetBundleResident(const std::string& assetbundleName, bool resident);
    bool IsAssetBundleResident(const std::string& assetbundleName) const;

    // Unloading: in this client packages stay loaded until Cleanup.
    void UnloadAssetBundleDependencies(const std::string& assetbundleName);
    bool TryUnloadAssetBundle(const std::string& assetbundleName, bool unloadAllLoadedObjects = false);
    void UnloadUnusedAssetBundles(bool unloadResident = false, bool unloadAllLoadedObjects = false);

    // Helpers of the manager (public for the loaders, scripts and tests).
    void AddAssetBundleCache(const std::string& assetbundleName, engine::AssetBundle* bundle);
    void RemoveAssetBundleCache(const std::string& assetbundleName);
    int GetReferenceCount(const std::string& assetbundleName) const;
    int IncreaseReferenceCount(const std::string& assetbundleName);
    int DecreaseReferenceCount(const std::string& assetbundleName);
    bool CreateAssetBundleAsync(const std::string& assetbundleName);
    bool CreateByteBundleAsync(const std::string& assetbundleName);
    bool UnloadAssetBundle(const std::string& assetbundleName, bool unloadResident,
                           bool unloadAllLoadedObjects);

    // Stored packages that failed their check and wait to be downloaded again (kept in the
    // writable folder across runs until an update installs them).
    static std::vector<std::string> PackagesToRepair();
    static void ForgetPackagesToRepair();
    // Limits of server downloads (deployment settings "downloadConnectTimeoutSeconds" 10,
    // "downloadStallBytesPerSecond" 1024 and "downloadStallSeconds" 20, "maxPackageBytes"
    // 256 MiB).
    static framework::WebRequestHandle::Limits ServerDownloadLimits();

    // The public keys of the built-in folder ("content_keys.pub"), read by Initialize.
    static const ContentSignature& contentKeys();
    // Whether packages of the writable folder may be preferred: false when the build has
    // keys and the stored manifest is not signed by one of them (Initialize checks it
    // before it reads the manifest; the refusal is one error line).
    static bool persistentContentTrusted() { return s_persistentTrusted; }

    // Where a package or file is read from: the persistent copy when it exists (and the
    // stored content is trusted), else the built-in one (or only the built-in one).
    // Empty for a refused name.
    static std::string GetAssetFileDiskPath(const std::string& name, bool builtinOnly = false);
    static std::string GetAssetFileUrl(const std::string& name, bool builtinOnly = false);

    // Development content: the source folder (empty: packed content, the default). Set
    // before the manager initialises; an empty folder turns it off.
    static void SetContentSource(const std::string& folder);
    static const std::string& contentSource() { return s_contentSource; }
    static bool developmentContent() { return !s_contentSource.empty(); }
    // Reads the content source again now: with `everything`, every loaded package is built
    // again, else those whose files changed since the last look. Returns the asset paths
    // that changed (all of them with `everything`), after telling the listeners. A source
    // the packer would refuse leaves the previous content in place (one error line).
    std::vector<std::string> ReloadContentSource(bool everything);
    // Called with the changed asset paths after their packages were built again.
    static engine::Event<const std::vector<std::string>&>& contentSourceChanged();

    // What is queued and in flight (diagnostics, tests).
    size_t queuedRequestCount() const { return webRequesterQueue.size(); }
    size_t inFlightRequestCount() const { return prosessingWebRequester.size(); }
    size_t bundleLoaderCount() const { return prosessingAssetBundleAsyncLoader.size(); }
    size_t assetLoaderCount() const { return prosessingAssetAsyncLoader.size(); }
    const std::vector<framework::WebRequestHandle*>& inFlightRequests() const {
        return prosessingWebRequester;
    }

protected:
    void Init() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The packages a package depends on, each after the packages it depends on itself:
    // the manifest's dependency lists walked from the package, each package once (safe
    // with cycles), the package itself left out. Empty without a manifest.
    std::vector<std::string> DependencyLoadOrder(const std::string& assetbundleName) const;
    AssetBundleAsyncLoader* LoadBundleAsync(const std::string& assetbundleName, bool byteBundle);
    bool CreateBundleRequest(const std::string& assetbundleName, bool byteBundle);
    framework::WebRequestHandle* QueuePlainRequest(const std::string& name, const std::string& url,
                                                   bool isAssetBundle);
    engine::AssetBundle* LoadBundleFromDisk(const std::string& assetbundleName);
    // The file a package loads from: the stored copy once it has matched the installed
    // manifest's SHA-256 (checked when first opened in a run), else the built-in copy
    // (which must match too when the stored one failed). Empty when there is none; the
    // built-in copy while the stored content is not trusted.
    std::string PackageDiskPath(const std::string& assetbundleName);
    static void ForgetRequest(framework::WebRequestHandle* handle);
    // Reads the built-in keys and checks the stored manifest's signature with them.
    static void CheckStoredContent();
    static inline bool s_persistentTrusted = true;
    static inline std::string s_contentSource;
    // Development content: the view of the source and the files' stamps at the last look.
    engine::AssetBundle* OpenSourcePackage(const std::string& assetbundleName);
    // The manifest and the asset path mapping of the source view; resident shared packages.
    void UseSourceMapping();
    std::map<std::string, std::pair<int64_t, uintmax_t>> SourceStamps() const;
    ContentSourceView m_source;
    bool m_sourceRead = false;
    std::map<std::string, std::pair<int64_t, uintmax_t>> m_sourceStamps;
    std::chrono::steady_clock::time_point m_nextSourceLook{};
    static inline std::string s_refusedStored;  // the stored manifest refused by this manager

    std::unique_ptr<framework::ContentManifest> manifest;
    std::unique_ptr<framework::AssetPathMap> assetsPathMapping;
    std::set<std::string> assetbundleResident;
    std::unordered_map<std::string, engine::Ref<engine::Object>> assetbundlesCaching;
    std::unordered_map<std::string, int> assetbundleRefCount;
    // A cached asset is decoded from its package on first request: a package's paths are
    // cached when it loads, its assets when something asks for them.
    struct CachedAsset {
        engine::Ref<engine::Object> asset;
        engine::Ref<engine::Object> bundle;  // the package still to decode it from (pending)
        bool pending = false;
    };
    mutable std::unordered_map<std::string, CachedAsset> assetsCaching;
    std::unordered_map<std::string, framework::WebRequestHandle*> webRequesting;    // package requests
    std::unordered_map<std::string, framework::WebRequestHandle*> plainRequesting;  // plain requests
    std::unordered_map<std::string, std::string> m_packagePaths;  // checked package files of this run
    std::deque<framework::WebRequestHandle*> webRequesterQueue;
    std::vector<framework::WebRequestHandle*> prosessingWebRequester;
    std::vector<AssetBundleAsyncLoader*> prosessingAssetBundleAsyncLoader;
    std::vector<AssetAsyncLoader*> prosessingAssetAsyncLoader;
};

}  // namespace client
