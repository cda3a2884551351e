/*
 * Finds, loads and caches content packages, and hands out the assets inside them by path.
 * Initialize reads the installed manifest and then the path map; loads need both, since the map
 * gives an asset's package and the manifest gives that package's dependencies and hash. A
 * synchronous load opens packages at once, while an asynchronous one queues web requests that
 * Update drives frame by frame: finished requests fill the package cache, which lets package
 * loaders finish, and then asset loaders. Plain requests share the same queue but go back to their
 * caller instead of the cache. With development content, packages are built from a source folder
 * and rebuilt when its files change.
 */
#include "assets/AssetBundleManager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "assets/AssetBundleConfig.h"
#include "assets/ContentSignature.h"
#include "assets/CryptorUtils.h"
#include "core/ClientSettings.h"
#include "core/Setting.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "engine/web/WebRequest.h"

namespace client {

using engine::AssetBundle;
using engine::Debug;
using framework::WebRequestHandle;

namespace {

// Gate for names that become paths under the content folders. Callers turn false into an empty
// path or a null package, so a refused name ends like a package that cannot be loaded.
bool CheckName(const std::string& name) {
    if (engine::assets::IsSafeRelativePath(name)) return true;
    Debug::LogError("Refused the package or file name '" + name + "': it would leave the content folders");
    return false;
}

bool IsHttpUrl(const std::string& url) {
    auto starts = [&](const char* p) {
        size_t n = std::char_traits<char>::length(p);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// Whether downloads may go to the base address `base`; logs why not.
bool UsableDownloadBase(const std::string& base) {
    if (base.empty()) {
        Debug::LogError("You should set download url first!!!");
        return false;
    }
    if (!IsHttpUrl(base)) {
        Debug::LogError("Refused the download address '" + base + "': only http and https are allowed");
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& root) {
    return engine::files::Join(root, AssetBundleConfig::AssetBundlesFolderName);
}

// The list lies beside the stored package folder, as "AssetBundles.repair", not inside it, so it
// cannot be taken for a package.
std::string RepairListPath() {
    return FolderOf(engine::Application::persistentDataPath()) + ".repair";
}

// An unreadable file and an empty hash both count as no match. The hash is compared as text,
// letter case included.
bool MatchesHash(const std::string& path, const std::string& hash) {
    auto bytes = engine::files::ReadBytes(path);
    return bytes && !hash.empty() && CryptorUtils::Sha256Hex(*bytes) == hash;
}

// One key set for the whole process, built on first use. CheckStoredContent assigns new keys into
// the same object, so a reference obtained from contentKeys sees them too.
ContentSignature& Keys() {
    static ContentSignature keys;
    return keys;
}

}  // namespace

const ContentSignature& AssetBundleManager::contentKeys() {
    return Keys();
}

// Sets s_persistentTrusted, which decides whether PackageDiskPath and GetAssetFileDiskPath look at
// the stored folder at all. It stays true when the build has no keys, when there is no usable
// manifest name or when no manifest is stored. It turns false when a stored manifest exists but it
// or its signature file cannot be read, or the signature does not verify.
void AssetBundleManager::CheckStoredContent() {
    static std::string warnedFor;  // the built-in folder the unsigned warning was given for
    const std::string builtin = engine::Application::builtinPath();
    Keys() = ContentSignature::FromBuiltinFolder(builtin);
    s_persistentTrusted = true;
    if (!Keys().HasKeys()) {
        // exchange stores the current folder and returns the previous one, so the warning appears
        // again only when the built-in folder differs from the last one warned about.
        if (std::exchange(warnedFor, builtin) != builtin)
            Debug::LogWarning(std::string("Content is not signed: the built-in folder has no ") +
                              ContentSignature::KeysFileName + ", so downloaded content is not checked");
        return;
    }
    if (ManifestBundleName.empty() || !engine::assets::IsSafeRelativePath(ManifestBundleName)) return;
    const std::string path =
        engine::files::Join(FolderOf(engine::Application::persistentDataPath()), ManifestBundleName);
    if (!engine::files::IsFile(path)) return;
    auto bytes = engine::files::ReadBytes(path);
    auto sig = engine::files::ReadText(path + ContentSignature::SignatureSuffix);
    if (bytes && sig && Keys().Verify(*bytes, *sig)) return;
    s_persistentTrusted = false;
    // Reported once: a restart of the manager on the same stored files says nothing new.
    std::string what = path + "\n" + (bytes ? CryptorUtils::Sha256Hex(*bytes) : "") + "\n" + sig.value_or("");
    // The remembered text holds the path, the file's hash and the signature, so a different
    // refused manifest at the same path is reported again.
    if (std::exchange(s_refusedStored, what) != what)
        Debug::LogError("Refused the stored content: " + path +
                        " is not signed by this build's key; the built-in content runs");
}

AssetBundleManager::~AssetBundleManager() = default;

// Installs process-wide hooks: one drops disposed requests from the manager's lists, one decrypts
// byte bundles, and one resolves asset references.
void AssetBundleManager::Init() {
    WebRequestHandle::SetDisposeListener(&AssetBundleManager::ForgetRequest);
    WebRequestHandle::SetByteBundleDecoder([](WebRequestHandle::Bytes& bytes) {
        // Throws instead of handing on bytes that are still encrypted when no key can be set up.
        if (!CryptorUtils::EnsureKeys()) throw CryptorError("no AES key and IV are configured");
        CryptorUtils::DecryptInPlace(bytes, CryptorUtils::AES_KEY, CryptorUtils::AES_IV);
    });
    // Template and material references look in the asset cache first.
    engine::assets::SetAssetResolver([](const std::string& path) -> engine::Object* {
        // The hook stays registered when no manager exists, hence the test. A cache hit may decode
        // the asset on the spot, and a null result falls through to the search of the loaded
        // packages.
        if (HasInstance())
            if (engine::Object* o = Instance()->GetAssetCache(path)) return o;
        return engine::assets::FindInLoadedBundles(path);
    });
}

// Runs when a request is disposed. The maps and queues hold raw pointers, so an entry left behind
// would let Update touch a handle that is no longer in use.
void AssetBundleManager::ForgetRequest(WebRequestHandle* h) {
    if (!HasInstance()) return;
    AssetBundleManager* m = Instance();
    // Searches by pointer, not by name. Update frees a plain request's name as soon as it
    // finishes, so a second request may already use that name when the first is disposed, and its
    // entry must stay.
    auto drop = [h](auto& map) {
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->second == h) {
                map.erase(it);
                return;
            }
    };
    drop(m->webRequesting);
    drop(m->plainRequesting);
    std::erase(m->webRequesterQueue, h);
    std::erase(m->prosessingWebRequester, h);
}

// Returns the names in the order they were first noted, each once. PackageDiskPath appends without
// looking for duplicates, so they are dropped here.
std::vector<std::string> AssetBundleManager::PackagesToRepair() {
    std::vector<std::string> out;
    std::string text = engine::files::ReadText(RepairListPath()).value_or("");
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline still counts: find gives npos, and min turns that into the
        // text's length. For "a\nb" the steps are "a" from 0 to 1, then "b" from 2 to 3, and the
        // next start, 4, ends the loop.
        size_t end = std::min(text.find('\n', at), text.size());
        std::string name = text.substr(at, end - at);
        // The names come from a file on disk, so they are checked again before use. A bad one is
        // skipped without a log line.
        if (!name.empty() && engine::assets::IsSafeRelativePath(name) &&
            std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
        at = end + 1;
    }
    return out;
}

void AssetBundleManager::ForgetPackagesToRepair() {
    engine::files::DeleteFile(RepairListPath());
}

WebRequestHandle::Limits AssetBundleManager::ServerDownloadLimits() {
    WebRequestHandle::Limits l;
    // The clamp to 1 comes before the cast: a negative setting converted straight to uint64_t
    // would become an enormous limit. The default, 256 << 20, is 268435456 bytes (256 MiB).
    l.maxBytes = uint64_t(std::max(ClientSettings::GetInt("maxPackageBytes", 256 << 20), 1));
    l.connectSeconds = std::max(ClientSettings::GetInt("downloadConnectTimeoutSeconds", 10), 1);
    l.stallBytesPerSecond = std::max(ClientSettings::GetInt("downloadStallBytesPerSecond", 1024), 1);
    l.stallSeconds = std::max(ClientSettings::GetInt("downloadStallSeconds", 20), 1);
    return l;
}

// Chooses between the stored and the built-in copy of a package, and returns an empty path for a
// refused name or when neither copy matches the manifest. Only results of a hash check are
// remembered, so a package is hashed, and a failure logged and noted, once until Initialize clears
// the memory.
std::string AssetBundleManager::PackageDiskPath(const std::string& name) {
    if (!CheckName(name)) return {};
    if (auto it = m_packagePaths.find(name); it != m_packagePaths.end()) return it->second;
    const std::string stored = engine::files::Join(FolderOf(engine::Application::persistentDataPath()), name);
    const std::string builtin = engine::files::Join(FolderOf(engine::Application::builtinPath()), name);
    const std::string hash = manifest ? manifest->GetAssetBundleHash(name) : std::string();
    // Stored packages count only under a stored manifest this build's keys vouch for.
    if (!s_persistentTrusted || !engine::files::IsFile(stored)) return builtin;
    // Before the manifest is read, and for packages it gives no hash for, there is nothing to check.
    if (hash.empty()) return stored;
    std::string path = stored;
    if (!MatchesHash(stored, hash)) {
        const bool builtinOk = MatchesHash(builtin, hash);
        // An empty path is a result too: it is remembered below, and later calls return it without
        // hashing the files again.
        path = builtinOk ? builtin : std::string();
        Debug::LogError("Stored package " + name +
                        " fails its SHA-256 check against the installed manifest: " +
                        (builtinOk ? "the built-in copy is used" : "there is no intact copy") +
                        "; it is downloaded again at the next version check");
        // Adds a line by rewriting the whole list. A missing list reads as empty, so the first
        // failure creates it.
        std::string list = engine::files::ReadText(RepairListPath()).value_or("");
        engine::files::WriteText(RepairListPath(), list + name + "\n");
    }
    m_packagePaths[name] = path;
    return path;
}

void AssetBundleManager::OnDestroy() {
    s_persistentTrusted = true;  // the next manager's Initialize checks again
    s_refusedStored.clear();
    // Requests the manager owns; plain requests belong to their callers.
    auto release = [](WebRequestHandle* h) {
        if (h && !h->noCache) h->Dispose();
    };
    for (auto* h : webRequesterQueue) release(h);
    for (auto* h : prosessingWebRequester) release(h);
    webRequesterQueue.clear();
    prosessingWebRequester.clear();
    webRequesting.clear();
    plainRequesting.clear();
}

std::string AssetBundleManager::DownloadUrl() {
    return Setting::SERVER_RESOURCE_ADDR.value_or(std::string());
}

// Unlike PackageDiskPath this compares no hash: the stored file wins if it exists and
// s_persistentTrusted allows it. That suits the manifest, which has no manifest entry of its own
// to be checked against.
std::string AssetBundleManager::GetAssetFileDiskPath(const std::string& name, bool builtinOnly) {
    if (!CheckName(name)) return {};
    if (!builtinOnly && s_persistentTrusted) {
        std::string p = engine::files::Join(FolderOf(engine::Application::persistentDataPath()), name);
        if (engine::files::IsFile(p)) return p;
    }
    return engine::files::Join(FolderOf(engine::Application::builtinPath()), name);
}

std::string AssetBundleManager::GetAssetFileUrl(const std::string& name, bool builtinOnly) {
    std::string p = GetAssetFileDiskPath(name, builtinOnly);
    return p.empty() ? std::string() : engine::WebRequest::FileUrl(p);
}

// ---- set-up ----

engine::Routine AssetBundleManager::Initialize() {
    // Development content needs no request and no waiting: the source is read here and packages
    // are built from it when they are asked for.
    if (developmentContent()) {
        m_source = ReadContentSource(s_contentSource);
        if (!m_source.ok) Debug::LogError("The content source cannot be read: " + m_source.error);
        for (const std::string& w : m_source.warnings)
            Debug::LogWarning("The content source leaves out " + w);
        m_sourceStamps = SourceStamps();
        // Set even when the read failed, so that ReloadContentSource can pick up the source once
        // its files change.
        m_sourceRead = true;
        m_nextSourceLook = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        UseSourceMapping();
        co_return;
    }
    manifest = std::make_unique<framework::ContentManifest>(ManifestBundleName);
    m_packagePaths.clear();  // packages are checked again against the new manifest
    assetsPathMapping = std::make_unique<framework::AssetPathMap>();
    const std::string mapBundle =
        AssetBundleConfig::AssetBundleName(AssetBundleConfig::AssetsPathMapFileName);

    // The installed manifest: the stored one only when it passes its signature check (with
    // keys), else the built-in one. Every stored package is checked against it before it is
    // used (PackageDiskPath), so this is the one place it is accepted.
    CheckStoredContent();
    // Has to follow CheckStoredContent, because the flag set there decides which copy of the
    // manifest this URL names.
    WebRequestHandle* manifestRequest =
        ManifestBundleName.empty() ? nullptr : RequestAssetBundleAsync(ManifestBundleName);

    // The request moves only while Update runs. Update leaves a finished plain request intact for
    // its caller, so the result can be read after the wait.
    if (manifestRequest) co_await *manifestRequest;
    AssetBundle* manifestBundle = manifestRequest ? manifestRequest->assetbundle() : nullptr;
    manifest->LoadFromAssetbundle(manifestBundle);
    if (manifestBundle) manifestBundle->Unload(false);
    // Plain requests belong to whoever asked for them, so this routine disposes of its own, and
    // only after the bundle has been taken from the handle and unloaded.
    if (manifestRequest) manifestRequest->Dispose();

    // The mapping package is a package of the manifest: its stored copy is checked as any.
    const std::string mapPath = PackageDiskPath(mapBundle);
    // Queued by URL instead of through RequestAssetBundleAsync, which would take a stored copy
    // without comparing its hash. The manifest must already be loaded here, or PackageDiskPath
    // would have no hash to compare.
    WebRequestHandle* mapRequest =
        mapPath.empty() ? nullptr : QueuePlainRequest(mapBundle, engine::WebRequest::FileUrl(mapPath), true);
    if (mapRequest) co_await *mapRequest;
    AssetBundle* mapPackage = mapRequest ? mapRequest->assetbundle() : nullptr;
    if (mapPackage) {
        auto* text = mapPackage->LoadAsset<engine::TextAsset>(AssetBundleConfig::AssetsPackageRoot() +
                                                              AssetBundleConfig::AssetsPathMapFileName);
        // The text is parsed before its package is unloaded on the next line. Without it the map
        // stays empty and asset paths do not resolve.
        if (text) assetsPathMapping->Initialize(text->text());
        mapPackage->Unload(true);
    }
    if (mapRequest) mapRequest->Dispose();

    // A dependency shared by packages stays resident.
    std::set<std::string> seen;
    // insert fails the second time a dependency turns up, and that marks it. If A and B both need
    // C, A's pass records C and B's pass makes it resident; a dependency listed by one package
    // alone is not marked.
    for (const std::string& name : manifest->GetAllAssetBundleNames()) {
        if (name.empty()) continue;
        for (const std::string& dep : manifest->GetAllDependencies(name))
            if (!seen.insert(dep).second) SetAssetBundleResident(dep, true);
    }
}

// The waits follow the flow of data: requests feed package loaders, which feed asset loaders.
// Emptying the caches earlier would take packages away from loaders that still wait for them.
// Update has to keep running meanwhile, since it is what empties these lists.
engine::Routine AssetBundleManager::Cleanup() {
    while (!prosessingWebRequester.empty()) co_await engine::NextFrame{};
    while (!prosessingAssetBundleAsyncLoader.empty()) co_await engine::NextFrame{};
    while (!prosessingAssetAsyncLoader.empty()) co_await engine::NextFrame{};
    assetsCaching.clear();
    // The cache is moved aside first, so a lookup made while a package unloads does not find one
    // that is half gone. Entries of failed packages hold null and are skipped.
    auto bundles = std::move(assetbundlesCaching);
    assetbundlesCaching.clear();
    for (auto& [name, ref] : bundles)
        if (auto* b = ref.As<AssetBundle>()) b->Unload(false);
    assetbundleRefCount.clear();
    assetbundleResident.clear();
}

bool AssetBundleManager::MapAssetPath(const std::string& assetPath, std::string& assetbundleName,
                                      std::string& assetName) const {
    return assetsPathMapping && assetsPathMapping->MapAssetPath(assetPath, assetbundleName, assetName);
}

// ---- synchronous loading ----

AssetBundle* AssetBundleManager::LoadBundleFromDisk(const std::string& assetbundleName) {
    // Development packages are built in memory and never looked up on disk. The result is null for
    // a refused name or a package with no intact copy.
    if (developmentContent()) return OpenSourcePackage(assetbundleName);
    std::string path = PackageDiskPath(assetbundleName);
    if (path.empty()) return nullptr;
    return AssetBundle::LoadFromFile(path);
}

// Lists the dependencies depth first, each after its own dependencies, without the package itself.
// If A needs B and B needs C, the order is C, B. Without a manifest the list is empty.
std::vector<std::string> AssetBundleManager::DependencyLoadOrder(const std::string& assetbundleName) const {
    std::vector<std::string> order;
    if (!manifest) return order;
    // The package itself counts as seen from the start, which ends cycles: if A needs B and B
    // needs A, the result for A is just B.
    std::set<std::string> seen{assetbundleName};
    auto visit = [&](auto& self, const std::string& name) -> void {
        for (const std::string& dep : manifest->GetAllDependencies(name)) {
            // Marked before the recursion, not after it, so a cycle among the dependencies cannot
            // recurse forever.
            if (dep.empty() || !seen.insert(dep).second) continue;
            self(self, dep);
            order.push_back(dep);
        }
    };
    visit(visit, assetbundleName);
    return order;
}

engine::Object* AssetBundleManager::LoadAsset(const std::string& assetPath, const std::string&) {
    std::string bundleName, assetName;
    if (!MapAssetPath(assetPath, bundleName, assetName)) {
        Debug::LogError("No assetbundle at asset path :" + assetPath);
        return nullptr;
    }
    // Tests for the entry, not for an asset: one that failed to decode has a null entry, and null
    // is returned without opening the packages again.
    if (assetsCaching.count(assetName)) return GetAssetCache(assetName);
    if (!manifest) return nullptr;
    // Every package is open before any asset of them is extracted: a material extracted
    // from one package finds the texture of a package it depends on (even in a cycle).
    std::vector<std::string> opened;
    for (const std::string& dep : DependencyLoadOrder(bundleName)) {
        // A dependency already in the cache is left alone, and its reference count is not raised
        // by this load.
        if (IsAssetBundleLoaded(dep)) continue;
        if (AssetBundle* b = LoadBundleFromDisk(dep)) {
            AddAssetBundleCache(dep, b);
            IncreaseReferenceCount(dep);
            opened.push_back(dep);
        }
    }
    AssetBundle* b = LoadBundleFromDisk(bundleName);
    if (b) {
        AddAssetBundleCache(bundleName, b);
        IncreaseReferenceCount(bundleName);
    }
    // Assets are registered only now that the packages are open, and this happens for the
    // dependencies even if the main package failed. Registering decodes nothing; GetAssetCache
    // does that on request.
    for (const std::string& dep : opened) AddAssetbundleAssetsCache(dep);
    if (!b) return nullptr;
    AddAssetbundleAssetsCache(bundleName);
    return GetAssetCache(assetName);
}

// ---- asynchronous loading ----

AssetAsyncLoader* AssetBundleManager::LoadAssetAsync(const std::string& assetPath, const std::string&) {
    std::string bundleName, assetName;
    if (!MapAssetPath(assetPath, bundleName, assetName)) {
        Debug::LogError("No assetbundle at asset path :" + assetPath);
        return nullptr;
    }
    AssetAsyncLoader* loader = AssetAsyncLoader::Get();
    // Update advances every loader in this list, including one that is given its cached asset
    // right away; it is taken off once it reports done.
    prosessingAssetAsyncLoader.push_back(loader);
    if (IsAssetLoaded(assetName))
        loader->Init(assetName, GetAssetCache(assetName));
    else
        loader->Init(assetName, LoadAssetBundleAsync(bundleName));
    return loader;
}

AssetBundleAsyncLoader* AssetBundleManager::LoadAssetBundleAsync(const std::string& name) {
    return LoadBundleAsync(name, false);
}

AssetBundleAsyncLoader* AssetBundleManager::LoadByteBundleAsync(const std::string& name) {
    return LoadBundleAsync(name, true);
}

// Each loader holds one reference on its package and one on each dependency, besides the one each
// new request holds. If A needs C and both are new, each count reaches 2. The finished requests
// bring them to 1, and the finished loader brings A to 0. C stays at 1 until
// UnloadAssetBundleDependencies lowers it.
AssetBundleAsyncLoader* AssetBundleManager::LoadBundleAsync(const std::string& name, bool byteBundle) {
    AssetBundleAsyncLoader* loader = AssetBundleAsyncLoader::Get();
    prosessingAssetBundleAsyncLoader.push_back(loader);
    std::vector<std::string> deps;
    bool haveDeps = false;
    if (manifest) {
        haveDeps = true;
        for (const std::string& d : DependencyLoadOrder(name)) {
            CreateBundleRequest(d, byteBundle);
            IncreaseReferenceCount(d);
            deps.push_back(d);
        }
    }
    loader->Init(name, haveDeps ? &deps : nullptr);
    CreateBundleRequest(name, byteBundle);
    IncreaseReferenceCount(name);
    return loader;
}

bool AssetBundleManager::CreateAssetBundleAsync(const std::string& name) {
    return CreateBundleRequest(name, false);
}

bool AssetBundleManager::CreateByteBundleAsync(const std::string& name) {
    return CreateBundleRequest(name, true);
}

// Returns true only when a new request was queued. False covers a package already cached or on its
// way, and one settled at once, so it does not mean failure.
bool AssetBundleManager::CreateBundleRequest(const std::string& name, bool byteBundle) {
    if (IsAssetBundleLoaded(name) || webRequesting.count(name)) return false;
    if (developmentContent()) {
        AddAssetBundleCache(name, OpenSourcePackage(name));  // built from the source at once
        return false;
    }
    std::string path = PackageDiskPath(name);
    std::string url = path.empty() ? std::string() : engine::WebRequest::FileUrl(path);
    if (url.empty()) {
        // A refused name, or a package without an intact copy, fails like a package that cannot be loaded, so
        // its loaders finish.
        AddAssetBundleCache(name, nullptr);
        return false;
    }
    WebRequestHandle* h = WebRequestHandle::Get();
    // The third argument separates the two kinds of request: false here, for a load whose result
    // Update puts in the cache, and true in QueuePlainRequest, whose result stays with the caller.
    h->Init(name, url, false, !byteBundle);
    webRequesting[name] = h;
    webRequesterQueue.push_back(h);
    // This reference belongs to the request itself; Update gives it back when the request
    // finishes.
    IncreaseReferenceCount(name);
    return true;
}

// ---- plain requests ----

// Plain requests have their own names: a package load of the same name (say a package the
// updater downloads) is a request of its own.
WebRequestHandle* AssetBundleManager::QueuePlainRequest(const std::string& name, const std::string& url,
                                                        bool isAssetBundle) {
    // A name is taken until Update sees its request finish or the caller disposes of it. A second
    // request in that time throws, because the map holds one handle per name.
    if (plainRequesting.count(name))
        throw std::invalid_argument("A request for '" + name + "' is already queued or in flight");
    WebRequestHandle* h = WebRequestHandle::Get();
    h->Init(name, url, true, isAssetBundle);
    // The size and time limits come from the settings and apply to server downloads; local files
    // are read under the handle's own defaults.
    if (IsHttpUrl(url)) h->limits = ServerDownloadLimits();
    plainRequesting[name] = h;
    webRequesterQueue.push_back(h);
    return h;
}

WebRequestHandle* AssetBundleManager::RequestAssetFileAsync(const std::string& filePath,
                                                            bool streamingAssetsOnly) {
    std::string url = GetAssetFileUrl(filePath, streamingAssetsOnly);
    if (url.empty()) return nullptr;
    return QueuePlainRequest(filePath, url, false);
}

WebRequestHandle* AssetBundleManager::RequestAssetBundleAsync(const std::string& assetbundleName) {
    std::string url = GetAssetFileUrl(assetbundleName);
    if (url.empty()) return nullptr;
    return QueuePlainRequest(assetbundleName, url, true);
}

WebRequestHandle* AssetBundleManager::DownloadAssetFileAsync(const std::string& filePath) {
    std::string base = DownloadUrl();
    if (!UsableDownloadBase(base)) return nullptr;
    // The base and the path are joined without a separator, so the base has to end with "/". A
    // base ending in "/res" with "a.txt" would ask for "/resa.txt".
    return QueuePlainRequest(filePath, base + filePath, false);
}

WebRequestHandle* AssetBundleManager::DownloadAssetBundleAsync(const std::string& filePath) {
    std::string base = DownloadUrl();
    if (!UsableDownloadBase(base)) return nullptr;
    return QueuePlainRequest(filePath, base + filePath, true);
}

WebRequestHandle* AssetBundleManager::DownloadWebResourceAsync(const std::string& url) {
    if (!IsHttpUrl(url)) {
        Debug::LogError("Refused the web resource '" + url + "': only http and https are allowed");
        return nullptr;
    }
    // The URL also serves as the request's name, so asking for the same URL twice at the same time
    // throws.
    return QueuePlainRequest(url, url, false);
}

// ---- the frame ----

void AssetBundleManager::Update() {
    // Looks at the source at most once a second, because each look walks the whole folder tree.
    if (developmentContent() && std::chrono::steady_clock::now() >= m_nextSourceLook) {
        m_nextSourceLook = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        engine::Ref<AssetBundleManager> self(this);
        ReloadContentSource(false);
        if (!self) return;  // a reloaded script destroyed the manager
    }
    // 1. Web requests.
    bool stopped = false;
    // Runs backwards so that erasing entry i does not shift the entries still to be visited.
    for (int i = int(prosessingWebRequester.size()) - 1; i >= 0; --i) {
        WebRequestHandle* h = prosessingWebRequester[size_t(i)];
        h->Update();
        if (!h->IsDone()) continue;
        // Taken out before Dispose is called below: the dispose listener erases from this same
        // list, and by then it finds nothing that would shift the index.
        prosessingWebRequester.erase(prosessingWebRequester.begin() + i);
        std::string name = h->assetbundleName;
        DecreaseReferenceCount(name);
        if (h->noCache) {
            // Frees the name, so the caller may queue another request under it even before
            // disposing of this one.
            plainRequesting.erase(name);
            stopped = true;  // the caller reads it; queued requests start next frame
            engine::WebRequest::SkipNextWait();
            break;
        }
        webRequesting.erase(name);
        // Must come before Dispose, while the handle still gives the bundle. A null bundle is
        // cached as well, which marks the package as finished for the loaders waiting on it.
        AddAssetBundleCache(name, h->assetbundle());
        h->Dispose();
    }
    if (!stopped) {
        // Starts queued requests in the order they came until MAX_ASSETBUNDLE_CREATE_NUM are
        // running.
        while (int(prosessingWebRequester.size()) < MAX_ASSETBUNDLE_CREATE_NUM &&
               !webRequesterQueue.empty()) {
            WebRequestHandle* h = webRequesterQueue.front();
            webRequesterQueue.pop_front();
            h->Start();
            prosessingWebRequester.push_back(h);
        }
    }
    // 2. Package loaders.
    for (int i = int(prosessingAssetBundleAsyncLoader.size()) - 1; i >= 0; --i) {
        AssetBundleAsyncLoader* l = prosessingAssetBundleAsyncLoader[size_t(i)];
        // Runs after the requests, so a package that arrived in this frame can finish its loader
        // in the same frame, and then the asset loader in step 3.
        l->Advance();
        if (!l->IsDone()) continue;
        // Gives back the reference LoadBundleAsync took on the package; those on its dependencies
        // stay.
        DecreaseReferenceCount(l->assetbundleName());
        prosessingAssetBundleAsyncLoader.erase(prosessingAssetBundleAsyncLoader.begin() + i);
    }
    // 3. Asset loaders.
    for (int i = int(prosessingAssetAsyncLoader.size()) - 1; i >= 0; --i) {
        AssetAsyncLoader* l = prosessingAssetAsyncLoader[size_t(i)];
        l->Advance();
        if (l->IsDone()) prosessingAssetAsyncLoader.erase(prosessingAssetAsyncLoader.begin() + i);
    }
}

// ---- caches and state ----

bool AssetBundleManager::IsAssetBundleLoaded(const std::string& name) const {
    // Tests for the entry, not for a bundle: a package that failed to load counts as loaded, with
    // a null bundle, so it is not requested again while the entry stays.
    return assetbundlesCaching.count(name) != 0;
}

AssetBundle* AssetBundleManager::GetAssetBundleCache(const std::string& name) const {
    auto it = assetbundlesCaching.find(name);
    return it == assetbundlesCaching.end() ? nullptr : it->second.As<AssetBundle>();
}

bool AssetBundleManager::IsAssetLoaded(const std::string& assetName) const {
    return assetsCaching.count(assetName) != 0;
}

engine::Object* AssetBundleManager::GetAssetCache(const std::string& assetName) const {
    // Assets are decoded on first use. A pending entry holds its package; the first call loads the
    // asset from it, drops that hold and keeps the result. If the decode gives null, the entry
    // keeps null and later calls do not try again.
    auto it = assetsCaching.find(assetName);
    if (it == assetsCaching.end()) return nullptr;
    if (!it->second.pending) return it->second.asset.get();
    it->second.pending = false;  // a reference back to itself while it decodes finds none
    AssetBundle* b = it->second.bundle.As<AssetBundle>();
    it->second.bundle.Reset();
    engine::Object* asset = b ? b->LoadAsset(AssetBundleConfig::AssetsPackageRoot() + assetName) : nullptr;
    // The decode may have cached other assets; entries stay where they are.
    if (auto again = assetsCaching.find(assetName); again != assetsCaching.end() && !again->second.pending)
        again->second.asset = engine::Ref<engine::Object>(asset);
    // Returned even if the entry was removed during the decode.
    return asset;
}

// Overwrites what is there, pending or decoded, unlike AddAssetbundleAssetsCache, which keeps
// existing entries.
void AssetBundleManager::AddAssetCache(const std::string& assetName, engine::Object* asset) {
    assetsCaching[assetName] = CachedAsset{engine::Ref<engine::Object>(asset), {}, false};
}

void AssetBundleManager::AddAssetbundleAssetsCache(const std::string& assetbundleName) {
    if (!IsAssetBundleLoaded(assetbundleName)) {
        Debug::LogError("Try to add assets cache from unloaded assetbundle : " + assetbundleName);
        return;
    }
    if (!assetsPathMapping) return;
    // A failed package gives a null reference, so its assets are entered as finished with nothing
    // in them instead of pending. Entries that exist already keep their decoded asset.
    engine::Ref<engine::Object> b(GetAssetBundleCache(assetbundleName));
    for (const std::string& path : assetsPathMapping->GetAllPath(assetbundleName))
        assetsCaching.try_emplace(path, CachedAsset{{}, b, bool(b)});
}

void AssetBundleManager::ClearAssetsCache() {
    assetsCaching.clear();
}

WebRequestHandle* AssetBundleManager::GetAssetBundleAsyncCreater(const std::string& name) const {
    // When a package load and a plain request share a name, the package load is the one returned.
    if (auto it = webRequesting.find(name); it != webRequesting.end()) return it->second;
    auto it = plainRequesting.find(name);
    return it == plainRequesting.end() ? nullptr : it->second;
}

void AssetBundleManager::SetAssetBundleResident(const std::string& name, bool resident) {
    if (resident)
        assetbundleResident.insert(name);
    else
        assetbundleResident.erase(name);
}

bool AssetBundleManager::IsAssetBundleResident(const std::string& name) const {
    return assetbundleResident.count(name) != 0;
}

void AssetBundleManager::AddAssetBundleCache(const std::string& name, AssetBundle* bundle) {
    assetbundlesCaching[name] = engine::Ref<engine::Object>(bundle);
}

void AssetBundleManager::RemoveAssetBundleCache(const std::string& name) {
    assetbundlesCaching.erase(name);
}

int AssetBundleManager::GetReferenceCount(const std::string& name) const {
    auto it = assetbundleRefCount.find(name);
    return it == assetbundleRefCount.end() ? 0 : it->second;
}

int AssetBundleManager::IncreaseReferenceCount(const std::string& name) {
    // A new name starts at 0, so the first call returns 1.
    return ++assetbundleRefCount[name];
}

int AssetBundleManager::DecreaseReferenceCount(const std::string& name) {
    auto it = assetbundleRefCount.find(name);
    if (it == assetbundleRefCount.end()) return 0;
    // The count stops at 0, and an unknown name gets no entry, so surplus calls do no harm to
    // later counts.
    if (it->second > 0) --it->second;
    return it->second;
}

// ---- unloading (packages stay loaded until Cleanup) ----

bool AssetBundleManager::UnloadAssetBundle(const std::string& name, bool unloadResident, bool) {
    // Lowers the count and reports whether the package could go, but unloads nothing. A loaded
    // package that is not resident gives true when its count drops from 1 to 0, and false when it
    // drops from 2 to 1.
    int count = GetReferenceCount(name);
    if (count > 0) count = DecreaseReferenceCount(name);
    return count == 0 && IsAssetBundleLoaded(name) && (unloadResident || !IsAssetBundleResident(name));
}

void AssetBundleManager::UnloadAssetBundleDependencies(const std::string& name) {
    // Walks the same list LoadBundleAsync raised, so the counts balance as long as the manifest
    // has not changed in between.
    for (const std::string& d : DependencyLoadOrder(name)) DecreaseReferenceCount(d);
}

bool AssetBundleManager::TryUnloadAssetBundle(const std::string&, bool) {
    return false;
}

void AssetBundleManager::UnloadUnusedAssetBundles(bool, bool) {}

// ---- development content ----

void AssetBundleManager::SetContentSource(const std::string& folder) {
    // Only stores the folder; Initialize and ReloadContentSource read it.
    s_contentSource = folder;
}

// A single event for the process, so listeners stay connected when the manager is replaced.
engine::Event<const std::vector<std::string>&>& AssetBundleManager::contentSourceChanged() {
    static engine::Event<const std::vector<std::string>&> event;
    return event;
}

void AssetBundleManager::UseSourceMapping() {
    const std::string name = ManifestBundleName.empty() ? std::string("Development") : ManifestBundleName;
    // Both are replaced before the source is tested, so an unreadable source leaves an empty
    // manifest and map, not those of earlier content.
    manifest = std::make_unique<framework::ContentManifest>(name);
    assetsPathMapping = std::make_unique<framework::AssetPathMap>();
    if (!m_source.ok) return;
    if (auto bytes = PackSourceManifest(m_source, name))
        if (AssetBundle* b = AssetBundle::LoadFromMemory(std::move(*bytes), name)) {
            // The manifest is packed in memory and read back as a package, so the rest of the
            // manager uses it just like an installed one.
            manifest->LoadFromAssetbundle(b);
            b->Unload(true);
        }
    if (!m_source.pathMapText.empty()) assetsPathMapping->Initialize(m_source.pathMapText);
    std::set<std::string> seen;
    for (const std::string& n : manifest->GetAllAssetBundleNames())
        for (const std::string& dep : manifest->GetAllDependencies(n))
            if (!seen.insert(dep).second) SetAssetBundleResident(dep, true);
}

AssetBundle* AssetBundleManager::OpenSourcePackage(const std::string& name) {
    if (!CheckName(name)) return nullptr;
    std::string error;
    // error is filled only when packing was tried; for an unreadable source the message uses the
    // source's own error.
    auto bytes = m_source.ok ? PackSourcePackage(m_source, name, &error) : std::nullopt;
    if (!bytes) {
        Debug::LogError("The content source cannot give the package " + name + ": " +
                        (m_source.ok ? error : m_source.error));
        return nullptr;
    }
    return AssetBundle::LoadFromMemory(std::move(*bytes), name);
}

std::map<std::string, std::pair<int64_t, uintmax_t>> AssetBundleManager::SourceStamps() const {
    namespace fs = std::filesystem;
    std::map<std::string, std::pair<int64_t, uintmax_t>> out;
    std::error_code ec;
    // The error_code overloads keep a file that vanishes during the walk from throwing. It is left
    // out of the map, which ReloadContentSource then sees as a removed file.
    auto stamp = [&](const fs::path& p) {
        auto t = fs::last_write_time(p, ec);
        if (ec) return;
        auto size = fs::file_size(p, ec);
        if (ec) return;
        out[p.string()] = {int64_t(t.time_since_epoch().count()), size};
    };
    stamp(fs::path(s_contentSource) / "pack.json");
    const fs::path root = fs::path(s_contentSource) / "Assets" / AssetBundleConfig::AssetsFolderName;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) stamp(it->path());
    return out;
}

std::vector<std::string> AssetBundleManager::ReloadContentSource(bool everything) {
    std::vector<std::string> changed;
    if (!developmentContent() || !m_sourceRead) return changed;  // Initialize reads it first
    auto stamps = SourceStamps();
    if (!everything && stamps == m_sourceStamps) return changed;
    std::set<std::string> files;  // the files that changed, came or went
    // Two passes are needed: this one finds new files and those whose time or size differs, the
    // next one finds files that are gone.
    for (auto& [file, st] : stamps)
        if (auto it = m_sourceStamps.find(file); it == m_sourceStamps.end() || it->second != st)
            files.insert(file);
    for (auto& [file, st] : m_sourceStamps)
        if (!stamps.count(file)) files.insert(file);
    // Stored before the source is read, so a source that fails to read is reported once per change
    // and not at every look.
    m_sourceStamps = std::move(stamps);

    ContentSourceView next = ReadContentSource(s_contentSource);
    if (!next.ok) {
        Debug::LogError("The content source was not reloaded: " + next.error +
                        "; the previous content stays");
        return changed;
    }
    for (const std::string& w : next.warnings) Debug::LogWarning("The content source leaves out " + w);
    // The changed assets and the packages that held or hold them.
    std::set<std::string> packages, paths;
    // These pointers lead into m_source.assets, so they may be used only until m_source is
    // replaced below.
    std::map<std::string, const ContentSourceAsset*> before;
    for (auto& a : m_source.assets) before[a.path] = &a;
    for (auto& a : next.assets) {
        auto it = before.find(a.path);
        bool moved = it == before.end() || it->second->package != a.package;
        if (everything || moved || files.count(a.file)) {
            paths.insert(a.path);
            packages.insert(a.package);
            // An asset that moved touches two packages: the new one gains it and the old one must
            // be rebuilt without it.
            if (it != before.end()) packages.insert(it->second->package);
        }
    }
    std::set<std::string> nextPaths;
    for (auto& a : next.assets) nextPaths.insert(a.path);
    for (auto& [path, a] : before)
        if (!nextPaths.count(path)) paths.insert(path), packages.insert(a->package);
    // Loaded packages that depend on a changed one are built again too: their templates and
    // materials hold what they referenced when they were read.
    for (auto& p : next.packages)
        for (auto& dep : p.allDeps)
            if (packages.count(dep)) packages.insert(p.name);

    // Forget what the changed packages gave, under the old mapping.
    std::vector<std::string> reopen;
    for (const std::string& name : packages) {
        // Has to happen before UseSourceMapping, because the new map may no longer list the paths
        // these packages used to give.
        if (assetsPathMapping)
            for (const std::string& path : assetsPathMapping->GetAllPath(name)) assetsCaching.erase(path);
        // A package that was not loaded is not opened now; it is built from the new source when it
        // is next asked for.
        if (!IsAssetBundleLoaded(name)) continue;
        if (AssetBundle* b = GetAssetBundleCache(name)) b->Unload(false);
        RemoveAssetBundleCache(name);
        reopen.push_back(name);
    }
    m_source = std::move(next);
    UseSourceMapping();
    // Open them again, each after the packages it depends on, then fill the cache.
    std::vector<std::string> order;
    std::set<std::string> placed;
    // Only packages that were loaded before are placed, each once. If A and B are to be reopened
    // and A needs B, the order is B, A, although A comes first in the list.
    for (const std::string& name : reopen) {
        for (const std::string& dep : DependencyLoadOrder(name))
            if (std::find(reopen.begin(), reopen.end(), dep) != reopen.end() && placed.insert(dep).second)
                order.push_back(dep);
        if (placed.insert(name).second) order.push_back(name);
    }
    // A package that no longer exists in the source is not reopened, and the loaded test in the
    // next loop then skips it.
    for (const std::string& name : order)
        if (m_source.Find(name)) AddAssetBundleCache(name, OpenSourcePackage(name));
    // A loop of its own, so that every package is open before the assets of any are registered, as
    // in LoadAsset.
    for (const std::string& name : order)
        if (IsAssetBundleLoaded(name)) AddAssetbundleAssetsCache(name);

    changed.assign(paths.begin(), paths.end());
    Debug::Log("Development content reloaded: " + std::to_string(changed.size()) + " asset(s) in " +
               std::to_string(packages.size()) + " package(s)");
    // Comes last, when the new content is in place. A listener may destroy the manager, so no
    // member is touched after this call; only the local list is returned.
    contentSourceChanged().Invoke(changed);
    return changed;
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::AssetBundleManager);
