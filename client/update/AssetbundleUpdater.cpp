#include "update/AssetbundleUpdater.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "assets/AssetBundleConfig.h"
#include "assets/AssetBundleManager.h"
#include "assets/CryptorUtils.h"
#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "core/CustomDataStructHelper.h"
#include "core/Setting.h"
#include "diag/LoggerHelper.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/ContentManifest.h"
#include "framework/Logger.h"
#include "framework/NoticeTip.h"
#include "framework/WebRequestHandle.h"
#include "script/LuaManager.h"
#include "ui/LanguageTable.h"
#include "update/BuildUtils.h"

namespace client {

namespace {

std::string L(const char* key) {
    return LanguageTable::GetLanguage(key, true);
}

std::string PersistentPath(const std::string& name) {
    return engine::files::Join(engine::files::Join(engine::Application::persistentDataPath(),
                                                   AssetBundleConfig::AssetBundlesFolderName),
                               name);
}

// Milliseconds from 1970-01-01 00:00 to the local clock time, with the fraction.
double LocalMillisecondsSinceEpoch() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    double utcMs = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    return utcMs + double(local.tm_gmtoff) * 1000.0;
}

std::string ErrorText(framework::WebRequestHandle* h) {
    auto e = h->error();
    return e ? *e : std::string();
}

bool Failed(framework::WebRequestHandle* h) {
    auto e = h->error();
    return e && !e->empty();
}

std::string Replace0(std::string format, const std::string& value) {
    for (size_t p = format.find("{0}"); p != std::string::npos; p = format.find("{0}", p + value.size()))
        format.replace(p, 3, value);
    return format;
}

}  // namespace

// A worker thread that checks each downloaded package against the server manifest's
// SHA-256 and writes it into place: a temporary file renamed over the old one, so a
// package file is always whole. Files are written as they come, without waiting for the
// disk; a job marked `afterSync` (the version file) first flushes every file stored
// before it (side by side, so the disk commits them together) and their folders, then is
// written durably itself. So the version on disk never names packages that a power loss
// could take back, and nobody but the store waits for the disk.
class AssetbundleUpdater::PackageStore {
public:
    struct Job {
        std::string name, requestedPath, url, expectedHash, destination;
        std::vector<uint8_t> bytes;
        bool report = true;      // a package: its result is handed back
        bool afterSync = false;  // written durably once everything before it is durable
    };
    struct Result {
        std::string name, requestedPath, url, error;  // error empty: stored
    };

    PackageStore() : m_thread([this] { Run(); }) {}
    ~PackageStore() {  // finishes the jobs handed over
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void Store(Job job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_cv.notify_one();
    }
    std::vector<Result> TakeResults() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_results, {});
    }
    // Every job handed over is done.
    bool idle() const {
        std::lock_guard lock(m_mutex);
        return m_jobs.empty() && !m_busy;
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            Result r;
            if (job.afterSync) {
                r = StoreDurably(job, m_unflushed);
                m_unflushed.clear();
            } else {
                r = StoreOne(job);
                if (r.error.empty()) m_unflushed.push_back(job.destination);
            }
            lock.lock();
            m_busy = false;
            if (job.report)
                m_results.push_back(std::move(r));
            else if (!r.error.empty())
                LoggerHelper::LogToMainThread(LOG_TYPE::LOG_ERR, r.error);
        }
    }

    static Result StoreOne(Job& job) {
        static std::atomic<unsigned> counter{0};
        Result r{job.name, job.requestedPath, job.url, {}};
        if (!job.expectedHash.empty()) {
            std::string got = CryptorUtils::Sha256Hex(job.bytes);
            if (got != job.expectedHash) {
                r.error = "SHA-256 " + got + " does not match the manifest's " + job.expectedHash;
                return r;
            }
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(job.destination).parent_path(), ec);
        std::string tmp =
            job.destination + ".part" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        for (size_t off = 0; ok && off < job.bytes.size();) {
            ssize_t n = ::write(fd, job.bytes.data() + off, job.bytes.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                off += size_t(n);
        }
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (ok && ::rename(tmp.c_str(), job.destination.c_str()) != 0) ok = false;
        if (!ok) {
            r.error =
                "the package cannot be written to " + job.destination + " (" + std::strerror(errno) + ")";
            ::unlink(tmp.c_str());
        }
        return r;
    }

    static Result StoreDurably(Job& job, const std::vector<std::string>& before) {
        Result r{job.name, job.requestedPath, job.url, {}};
        std::set<std::string> folders;
        for (auto& f : before) folders.insert(std::filesystem::path(f).parent_path().string());
        if (!FlushAll(before) || !FlushFolders(folders))
            r.error = "the stored packages cannot be flushed to disk: " + job.destination + " is not written";
        else if (!engine::files::WriteBytes(job.destination, job.bytes))
            r.error = "the file cannot be written to " + job.destination;
        return r;
    }

    // Flushes the files from a few threads at once; false when one could not be flushed.
    static bool FlushAll(const std::vector<std::string>& files) {
        std::atomic<bool> ok{true};
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t k; (k = next++) < files.size();) {
                int fd = ::open(files[k].c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || ::fdatasync(fd) != 0) ok = false;
                if (fd >= 0) ::close(fd);
            }
        };
        std::vector<std::thread> helpers;
        for (size_t i = 1; i < std::min<size_t>(files.size(), 8); ++i) helpers.emplace_back(work);
        work();
        for (auto& h : helpers) h.join();
        return ok;
    }

    static bool FlushFolders(const std::set<std::string>& folders) {
        bool ok = true;
        for (auto& d : folders) {
            int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) ok = false;
            if (fd >= 0) ::close(fd);
        }
        return ok;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    std::vector<Result> m_results;
    std::vector<std::string> m_unflushed;  // stored since the last durable job (store thread)
    bool m_busy = false;                   // a job is being stored
    bool m_stop = false;
    std::thread m_thread;
};

AssetbundleUpdater::AssetbundleUpdater() = default;
AssetbundleUpdater::~AssetbundleUpdater() = default;

std::string AssetbundleUpdater::KBSizeToString(int kbSize) {
    return BuildUtils::KBSizeToString(kbSize);
}

std::string AssetbundleUpdater::Suffix(bool isInternal) const {
    return isInternal ? std::string() : fmt::format("?v{}", timeStamp);
}

void AssetbundleUpdater::Awake() {
    bClientMode = ClientSettings::GetBool("bClientMode", true);
    bOnlyCheckVersion = ClientSettings::GetBool("bOnlyCheckVersion", false);
    if (engine::Transform* t = transform()->Find("ContentRoot/LoadingDesc"))
        statusText = t->gameObject()->GetComponent<engine::Text>();
    if (engine::Transform* t = transform()->Find("ContentRoot/SliderBar")) {
        slider = t->gameObject()->GetComponent<engine::Slider>();
        t->gameObject()->SetActive(false);
    }
}

void AssetbundleUpdater::Start() {
    resVersionPath = PersistentPath(BuildUtils::ResVersionFileName);
    timeStamp = LocalMillisecondsSinceEpoch();
    SetStatus(L("10003"));
}

void AssetbundleUpdater::OnDestroy() {
    ReleaseDownloads();
    m_store.reset();  // finishes the writes handed over
}

bool AssetbundleUpdater::versionFileWritten() const {
    return !m_store || m_store->idle();
}

void AssetbundleUpdater::ReleaseDownloads() {
    for (auto* h : downloadingRequest) h->Dispose();
    downloadingRequest.clear();
    isDownloading = false;
}

void AssetbundleUpdater::SetStatus(const std::string& text) {
    if (engine::Text* t = statusText.get(); t && t->text() != text) t->SetText(text);
}

void AssetbundleUpdater::StartCheckUpdate() {
    if (m_started) {
        engine::Debug::LogWarning(
            "AssetbundleUpdater: StartCheckUpdate was called again; the check already runs");
        return;
    }
    m_started = true;
    StartCoroutine(CheckUpdateOrDownloadGame(), "CheckUpdateOrDownloadGame");
}

engine::Routine AssetbundleUpdater::ShowNetworkError() {
    framework::NoticeTip* tip = framework::NoticeTip::Instance();
    tip->ShowOneButtonTip(L("10004"), L("10005"), L("10006"));
    co_await tip->WaitForResponse();
}

engine::Routine AssetbundleUpdater::CheckUpdateOrDownloadGame() {
    co_await engine::NextFrame{};
    if (bClientMode) {
        StartGame();
        co_return;
    }
    const bool isInternal = ChannelManager::instance()->IsInternalVersion();
    SetStatus(L("10001"));
    co_await InitLocalVersion();
    serverResVersion = clientResVersion;
    co_await GetServerUrl(isInternal);
    if (m_noServer) {
        StartGame();
        co_return;
    }
    co_await CheckIfNeededDownload(isInternal);
    if (needDownloadGame) {
        framework::NoticeTip* tip = framework::NoticeTip::Instance();
        tip->ShowOneButtonTip("游戏下载", "需要下载新的游戏版本！", "确定");
        co_await tip->WaitForResponse();
        engine::Application::Quit(0);
        co_return;
    }
    if (bOnlyCheckVersion) {
        StartGame();
        co_return;
    }
    co_await CheckGameUpdate(isInternal);
}

engine::Routine AssetbundleUpdater::InitLocalVersion() {
    auto* mgr = AssetBundleManager::Instance();
    framework::WebRequestHandle* req = mgr->RequestAssetFileAsync(BuildUtils::ResVersionFileName, true);
    std::string builtin;
    if (req) {
        co_await *req;
        builtin = req->text();
        req->Dispose();
    }
    std::string persistent = engine::files::ReadText(resVersionPath).value_or("");
    clientResVersion =
        !persistent.empty() && BuildUtils::CheckIsNewVersion(builtin, persistent) ? persistent : builtin;
    engine::files::WriteText(resVersionPath, clientResVersion);
}

engine::Routine AssetbundleUpdater::GetServerUrl(bool isInternal) {
    auto* mgr = AssetBundleManager::Instance();
    while (true) {
        std::string address;
        if (framework::WebRequestHandle* req =
                mgr->RequestAssetFileAsync(AssetBundleConfig::AssetBundleServerUrlFileName, true)) {
            co_await *req;
            if (!Failed(req)) address = req->text();
            req->Dispose();
        }
        Setting::SERVER_RESOURCE_ADDR = address;
        if (address.empty()) {
            framework::Logger::LogError(
                "AssetBundleServerUrl.txt is missing or empty: no content server, the game starts with the "
                "installed content");
            m_noServer = true;
            co_return;
        }
        FetchResult result = FetchResult::Refused;
        co_await FetchServerText(std::string(BuildUtils::ResVersionFileName) + Suffix(isInternal), serverResVersion,
                                 result);
        if (result == FetchResult::Refused) m_noServer = true;
        if (result != FetchResult::Failed || isInternal) co_return;
    }
}

// One try at a server file: on failure the network-error dialog, then the "Download :"
// error line. `text` is set only when the file arrived.
engine::Routine AssetbundleUpdater::FetchServerText(std::string path, std::string& text, FetchResult& result) {
    framework::WebRequestHandle* req = AssetBundleManager::Instance()->DownloadAssetFileAsync(path);
    if (!req) {
        result = FetchResult::Refused;
        co_return;
    }
    co_await *req;
    if (!Failed(req)) {
        text = req->text();
        result = FetchResult::Arrived;
        req->Dispose();
        co_return;
    }
    result = FetchResult::Failed;
    co_await ShowNetworkError();
    framework::Logger::LogError("Download :  " + path + "\n from url : " + req->url + "\n err : " + ErrorText(req));
    req->Dispose();
}

// A server file, fetched until it arrives (or the manager refuses it).
engine::Routine AssetbundleUpdater::DownloadServerText(std::string path, std::string& text, bool& arrived) {
    FetchResult result = FetchResult::Failed;
    while (result == FetchResult::Failed) co_await FetchServerText(path, text, result);
    arrived = result == FetchResult::Arrived;
}

engine::Routine AssetbundleUpdater::CheckIfNeededDownload(bool isInternal) {
    if (isInternal) co_return;
    bool arrived = false;
    co_await DownloadServerText(std::string(BuildUtils::AppVersionFileName) + Suffix(false), serverAppVersion,
                                arrived);
    if (arrived)
        needDownloadGame = BuildUtils::CheckIsNewVersion(ChannelManager::instance()->appVersion, serverAppVersion);
}

engine::Routine AssetbundleUpdater::CheckIfNeededUpdate(bool isInternal) {
    if (needDownloadGame) co_return;
    if (!isInternal && !BuildUtils::CheckIsNewVersion(clientResVersion, serverResVersion)) co_return;
    auto* mgr = AssetBundleManager::Instance();
    localManifest = mgr->curManifest();
    hostManifest = std::make_shared<framework::ContentManifest>(AssetBundleManager::ManifestBundleName);
    std::string path = hostManifest->AssetbundleName() + Suffix(isInternal);
    co_await GetHostManifest(path, isInternal);
    needDownloadList.clear();
    if (!hostManifest->IsLoaded()) co_return;
    std::vector<std::string> changed;
    if (localManifest) {
        changed = localManifest->CompareTo(*hostManifest);
    } else {
        changed = hostManifest->GetAllAssetBundleNames();
    }
    for (auto& name : changed) {
        if (!name.empty() && !BuildUtils::IsSafePackageName(name)) {
            framework::Logger::LogError("Refused package name in the server manifest : " + name);
            continue;
        }
        needDownloadList.push_back(name);
    }
}

engine::Routine AssetbundleUpdater::GetHostManifest(std::string downloadManifestUrl, bool isInternal) {
    auto* mgr = AssetBundleManager::Instance();
    while (true) {
        std::string err;
        framework::WebRequestHandle* req = mgr->DownloadAssetBundleAsync(downloadManifestUrl);
        if (!req) co_return;
        co_await *req;
        if (!Failed(req)) {
            engine::AssetBundle* bundle = req->assetbundle();
            bool loaded = hostManifest->LoadFromAssetbundle(bundle);
            if (bundle) bundle->Unload(false);
            if (loaded) {
                req->Dispose();
                framework::WebRequestHandle* raw = mgr->DownloadAssetFileAsync(downloadManifestUrl);
                if (!raw) co_return;
                co_await *raw;
                if (!Failed(raw)) {
                    hostManifest->manifestBytes = raw->bytes();
                    raw->Dispose();
                    co_return;
                }
                req = raw;
                err = ErrorText(raw);
            } else {
                err = "the downloaded manifest package cannot be read";
            }
        } else {
            err = ErrorText(req);
        }
        co_await ShowNetworkError();
        framework::Logger::LogError("Download host manifest :  " + downloadManifestUrl +
                                    "\n from url : " + req->url + "\n err : " + err);
        req->Dispose();
        // Internal channels give up (a manifest that was read but whose bytes did not
        // arrive is still compared; it is just not stored); release channels retry.
        if (isInternal) co_return;
        hostManifest = std::make_shared<framework::ContentManifest>(AssetBundleManager::ManifestBundleName);
    }
}

engine::Routine AssetbundleUpdater::CheckGameUpdate(bool isInternal) {
    co_await CheckIfNeededUpdate(isInternal);
    std::erase_if(needDownloadList, [](const std::string& n) { return n.empty(); });
    if (needDownloadList.empty()) {
        co_await UpdateFinish();
        co_return;
    }
    co_await GetDownloadAssetBundlesSize();
    if (ShowUpdatePrompt(downloadSize) || isInternal) {
        framework::NoticeTip* tip = framework::NoticeTip::Instance();
        tip->ShowOneButtonTip(L("10007"), Replace0(L("10008"), KBSizeToString(downloadSize)), L("10009"));
        co_await tip->WaitForResponse();
    }
    SetStatus(L("10001"));
    if (engine::Slider* s = slider.get()) {
        s->SetNormalizedValue(0);
        s->gameObject()->SetActive(true);
    }
    totalDownloadCount = int(needDownloadList.size());
    finishedDownloadCount = 0;
    m_isInternal = isInternal;
    m_suffix = Suffix(isInternal);
    m_shownKb = -1;
    co_await StartUpdate();
    if (engine::Slider* s = slider.get()) s->SetNormalizedValue(1);
    co_await UpdateFinish();
}

engine::Routine AssetbundleUpdater::GetDownloadAssetBundlesSize() {
    const bool isInternal = ChannelManager::instance()->IsInternalVersion();
    std::string text;
    bool arrived = false;
    co_await DownloadServerText(std::string(BuildUtils::AssetBundlesSizeFileName) + Suffix(isInternal), text,
                                arrived);
    if (!arrived) co_return;
    downloadSize = 0;
    auto sizes = BuildUtils::ParseAssetBundlesSize(text);
    int64_t total = 0;
    for (auto& name : needDownloadList) {
        auto it = sizes.find(name);
        if (it == sizes.end()) {
            framework::Logger::LogError("no assetbundle size info : " + name);
            continue;
        }
        total += it->second;
    }
    downloadSize = int(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

engine::Routine AssetbundleUpdater::StartUpdate() {
    do {
        downloadingRequest.clear();
        isDownloading = true;
        hasError = false;
        ++m_passes;
        co_await engine::WaitWhile{[this] { return isDownloading; }};
    } while (!needDownloadList.empty());
    // Every package is stored: the new manifest goes with them (the store writes the
    // version file only once all of it is on disk, see UpdateFinish).
    if (!m_store) m_store = std::make_unique<PackageStore>();
    if (hostManifest && !hostManifest->manifestBytes.empty()) {
        const std::string name = hostManifest->AssetbundleName();
        if (BuildUtils::IsSafePackageName(name))
            m_store->Store({name, name, {}, {}, PersistentPath(name), hostManifest->manifestBytes, false});
        else
            framework::Logger::LogError("Refused package name of the server manifest : " + name);
    }
    co_await engine::WaitUntil{[this] { return m_store->idle(); }};
}

void AssetbundleUpdater::Update() {
    if (isDownloading) DownloadStep();
}

void AssetbundleUpdater::DownloadStep() {
    auto* mgr = AssetBundleManager::Instance();
    const std::string& suffix = m_suffix;
    auto nameOf = [&](const std::string& path) {
        if (!suffix.empty() && path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return path.substr(0, path.size() - suffix.size());
        return path;
    };
    auto fail = [&](const std::string& name, const std::string& path, const std::string& url,
                    const std::string& err) {
        framework::Logger::LogError("Error when downloading file : " + path + "\n from url : " + url +
                                    "\n err : " + err);
        hasError = true;
        needDownloadList.push_back(name);
    };
    // Packages the store has checked and written since the last frame.
    if (m_store) {
        for (auto& r : m_store->TakeResults()) {
            --m_storing;
            if (r.error.empty())
                ++finishedDownloadCount;
            else
                fail(r.name, r.requestedPath, r.url, r.error);
        }
    }
    for (size_t i = downloadingRequest.size(); i-- > 0;) {
        framework::WebRequestHandle* h = downloadingRequest[i];
        if (!h->IsDone()) continue;
        const std::string path = h->assetbundleName;
        const std::string name = nameOf(path);
        downloadingRequest.erase(downloadingRequest.begin() + std::ptrdiff_t(i));
        if (Failed(h)) {
            fail(name, path, h->url, ErrorText(h));
        } else if (!BuildUtils::IsSafePackageName(name)) {
            fail(name, path, h->url, "refused package name");
        } else {
            if (!m_store) m_store = std::make_unique<PackageStore>();
            PackageStore::Job job{name,
                                  path,
                                  h->url,
                                  hostManifest ? hostManifest->GetAssetBundleHash(name) : "",
                                  PersistentPath(name),
                                  h->TakeBytes()};
            m_store->Store(std::move(job));
            ++m_storing;
        }
        h->Dispose();
    }
    while (!hasError && int(downloadingRequest.size()) < MAX_DOWNLOAD_NUM && !needDownloadList.empty()) {
        std::string name = needDownloadList.back();
        needDownloadList.pop_back();
        framework::WebRequestHandle* h = nullptr;
        try {
            h = mgr->DownloadAssetFileAsync(name + suffix);
        } catch (const std::exception& e) {
            framework::Logger::LogError("Error when downloading file : " + name + suffix +
                                        "\n err : " + e.what());
        }
        if (!h) {
            hasError = true;
            needDownloadList.push_back(name);
            break;
        }
        downloadingRequest.push_back(h);
    }
    if (downloadingRequest.empty() && m_storing == 0) isDownloading = false;

    // Stored packages, plus the share of each download in flight (a package being stored
    // has arrived whole).
    float p = 1.0f;
    if (totalDownloadCount > 0) {
        const float total = float(totalDownloadCount);
        p = float(finishedDownloadCount) / total + float(m_storing) / total;
        for (auto* h : downloadingRequest) p += h->Progress() / total;
    }
    if (const int kb = int(p * float(downloadSize)); kb != m_shownKb) {
        m_shownKb = kb;
        SetStatus(L("10002") + KBSizeToString(kb) + "/" + KBSizeToString(downloadSize));
    }
    if (engine::Slider* s = slider.get()) s->SetNormalizedValue(p);
}

engine::Routine AssetbundleUpdater::UpdateFinish() {
    SetStatus(L("10003"));
    if (m_store) {
        // After a download the store writes the version once the packages are durable.
        m_store->Store({BuildUtils::ResVersionFileName, {}, {}, {}, resVersionPath,
                        std::vector<uint8_t>(serverResVersion.begin(), serverResVersion.end()), false, true});
    } else {
        engine::files::WriteText(resVersionPath, serverResVersion);
    }
    clientResVersion = serverResVersion;
    auto* mgr = AssetBundleManager::Instance();
    co_await mgr->Cleanup();
    co_await mgr->Initialize();
    LuaManager* lua = LuaManager::Instance();
    mgr->SetAssetBundleResident(lua->AssetbundleName, true);
    if (AssetBundleAsyncLoader* loader = mgr->LoadByteBundleAsync(lua->AssetbundleName)) {
        co_await *loader;
        loader->Dispose();
    }
    lua->Restart();
    StartGame();
}

void AssetbundleUpdater::StartGame() {
    SetStatus(L("10003"));
    framework::Logger::SetClientVersion(clientResVersion);
    ChannelManager::instance()->resVersion = clientResVersion;
    LuaManager::Instance()->StartGame();
    CustomDataStructHelper::Instance()->Startup();
    if (framework::NoticeTip::HasInstance()) framework::NoticeTip::Instance()->DestroySelf();
    m_gameStarted = true;
}

}  // namespace client
