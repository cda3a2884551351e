// The content updater on the loading screen: decides at launch whether the installed
// content can be used, whether newer content must be downloaded first, or whether the
// player needs a newer application; downloads changed packages with a progress bar,
// restarts the asset bundle manager and the Lua host, and starts the game
// (docs/boot.md describes the flow, the version files and the server layout).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/core/Routine.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace framework {
class ContentManifest;
class WebRequestHandle;
}  // namespace framework

namespace client {

class PackageStore;
struct ReleaseRecord;

class AssetbundleUpdater : public engine::MonoBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        using U = AssetbundleUpdater;
        m.StaticField("MAX_DOWNLOAD_NUM", &U::MAX_DOWNLOAD_NUM)
            .StaticField("UPDATE_SIZE_LIMIT", &U::UPDATE_SIZE_LIMIT)
            .ReadOnlyField("clientResVersion", &U::clientResVersion)
            .ReadOnlyField("serverResVersion", &U::serverResVersion)
            .ReadOnlyField("serverAppVersion", &U::serverAppVersion)
            .ReadOnlyField("bClientMode", &U::bClientMode)
            .ReadOnlyField("bOnlyCheckVersion", &U::bOnlyCheckVersion)
            .ReadOnlyField("needDownloadGame", &U::needDownloadGame)
            .ReadOnlyField("isDownloading", &U::isDownloading)
            .ReadOnlyField("downloadSize", &U::downloadSize)
            .ReadOnlyField("totalDownloadCount", &U::totalDownloadCount)
            .ReadOnlyField("finishedDownloadCount", &U::finishedDownloadCount)
            .Property("gameStarted", &U::gameStarted)
            .Static("KBSizeToString", [](int kb) { return KBSizeToString(kb); });
    }

    static inline int MAX_DOWNLOAD_NUM = 5;
    // In kilobytes, the unit of the size file: 5 MiB.
    static inline int UPDATE_SIZE_LIMIT = 5 * 1024;
    // Most bytes of a version text, the server address, a signature and the release record.
    static constexpr uint64_t MAX_TEXT_BYTES = 64 * 1024;
    // The size file's cap grows with the content: this much per package of the server
    // manifest on top of MAX_TEXT_BYTES.
    static constexpr uint64_t SIZE_FILE_BYTES_PER_PACKAGE = 512;
    // Slack over the size a package has in the size file (which rounds up to kilobytes).
    static constexpr uint64_t PACKAGE_SIZE_SLACK = 64 * 1024;
    // Pause before a download pass is retried: 1 s, doubling up to 30 s. After this many
    // failed passes of the same package the network-error dialog is shown.
    static constexpr int MAX_RETRY_DELAY_SECONDS = 30;
    static constexpr int FAILED_PASSES_BEFORE_DIALOG = 3;

    std::string resVersionPath;
    std::string clientResVersion = "1.0.0";
    std::string serverResVersion = "1.0.0";
    std::string serverAppVersion = "1.0.0";
    // Build settings: "bClientMode" (true as shipped) and "bOnlyCheckVersion" (false) of
    // the client settings, read when the component is created.
    bool bClientMode = true;
    bool bOnlyCheckVersion = false;
    bool needDownloadGame = false;
    double timeStamp = 0;
    bool isDownloading = false;
    bool hasError = false;
    framework::ContentManifest* localManifest = nullptr;  // the asset bundle manager's
    std::shared_ptr<framework::ContentManifest> hostManifest;
    std::vector<std::string> needDownloadList;
    std::vector<framework::WebRequestHandle*> downloadingRequest;
    int downloadSize = 0;
    int totalDownloadCount = 0;
    int finishedDownloadCount = 0;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Slider> slider;

    // Starts the check (once, after the loading screen and the notice-tip dialog exist).
    void StartCheckUpdate();
    static std::string KBSizeToString(int kbSize);
    static bool ShowUpdatePrompt(int downloadSize) { return downloadSize >= UPDATE_SIZE_LIMIT; }

    // The cache-busting suffix of server paths: "?v<timeStamp>" in release channels.
    std::string Suffix(bool isInternal) const;
    // StartGame has run (the Lua game has been started).
    bool gameStarted() const { return m_gameStarted; }
    // The persistent version file is written (after a download, with the installed set).
    bool versionFileWritten() const;
    // The number of download passes run so far.
    int downloadPasses() const { return m_passes; }
    // Packages found staged whole by an earlier, interrupted update (not downloaded again).
    int resumedPackages() const { return m_resumed; }
    // The pause before the next download pass, in seconds (0 while none is waited for).
    int retryDelaySeconds() const { return m_retryDelay; }

    AssetbundleUpdater();
    AssetbundleUpdater(const AssetbundleUpdater&) = delete;
    ~AssetbundleUpdater() override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine CheckUpdateOrDownloadGame();
    engine::Routine InitLocalVersion();
    engine::Routine GetServerUrl(bool isInternal);
    engine::Routine CheckIfNeededDownload(bool isInternal);
    engine::Routine CheckIfNeededUpdate(bool isInternal);
    engine::Routine GetHostManifest(std::string downloadManifestUrl, bool isInternal);
    engine::Routine CheckGameUpdate(bool isInternal);
    engine::Routine GetDownloadAssetBundlesSize();
    engine::Routine StartUpdate();
    engine::Routine UpdateFinish();
    void StartGame();
    // The network-error dialog ("10004", "10005", button "10006"), waited for.
    engine::Routine ShowNetworkError(std::string reason, std::string url);
    // The damaged-download dialog ("10013", "10014", button "10009"): a package that keeps
    // failing its SHA-256 check; it is downloaded again after the press.
    engine::Routine ShowDamagedDownload(std::string reason, std::string url);
    enum class FetchResult { Arrived, Failed, Refused };
    engine::Routine FetchServerText(std::string path, std::string& text, FetchResult& result,
                                    uint64_t maxBytes = MAX_TEXT_BYTES);
    engine::Routine DownloadServerText(std::string path, std::string& text, bool& arrived,
                                       uint64_t maxBytes = MAX_TEXT_BYTES);
    // The growing pause before a failed request or download pass is tried again.
    engine::Routine PauseBeforeRetry(int& attempt);
    // When the build has public keys, the server's "<name>.sig" (empty when it does not
    // arrive); without keys nothing is fetched.
    engine::Routine FetchSignature(std::string name, bool isInternal, std::string& signature);
    // Whether `signature` signs `bytes` with a key of the build (true without keys); a
    // refusal sets m_refused and logs one error line.
    bool AcceptSigned(const std::string& name, const std::string& bytes, const std::string& signature);
    // A server version file, fetched as `bytes`, checked against its signature, which
    // `signature` receives.
    engine::Routine VerifyServerFile(std::string name, std::string bytes, bool isInternal,
                                     std::string& signature);
    // With keys: the server's signed release record, which must name the server's content
    // version and manifest package (m_release); a refusal sets m_refused.
    engine::Routine FetchReleaseRecord(bool isInternal);
    // The stored content version counts with keys only when its signature verifies and the
    // stored release record binds it to the stored manifest; else one line, and the
    // installed content's signed version (or none) is returned.
    std::string CheckStoredVersion(const std::string& stored, const std::string& builtin);
    // A server content version older than the installed one (a replayed older signed
    // release) is refused in builds with keys.
    void RefuseOlderServerVersion();
    void DownloadStep();
    // The most bytes a package download may bring.
    uint64_t PackageCap(const std::string& name) const;
    // The one place a fetched server manifest is accepted before anything is compared
    // with it or downloaded by it: with keys, only when m_manifestSignature signs its
    // bytes, and then the manifest is read again from those bytes.
    bool AcceptHostManifest();
    // Installs the staged set (packages, manifest, version) and waits for it; false when
    // the installed content stays as it was.
    engine::Routine InstallStaged(std::string version, bool& installed);
    // The signature installed with the version text `version`: the server's, when that is
    // the server's version (empty without keys).
    std::string VersionSignature(const std::string& version) const;
    // Checks and stages downloaded packages on a worker thread (the frame does not wait
    // for the disk), then installs them as one set.
    std::unique_ptr<PackageStore> m_store;
    int m_storing = 0;                             // packages handed to the store and not yet staged
    std::vector<std::string> m_installList;        // every package of this update
    std::unordered_map<std::string, int> m_sizes;  // of the size file, kilobytes
    std::map<std::string, int> m_failedPasses;     // per package, since the last dialog
    std::string m_lastFailure, m_lastFailedUrl;    // the latest failed package: why, and from where
    bool m_lastDamaged = false;                    // it arrived but failed its SHA-256 check
    void SetStatus(const std::string& text);
    void ReleaseDownloads();

    bool m_isInternal = true;  // of the running download
    std::string m_suffix;      // its cache-busting suffix
    int m_shownKb = -1;        // downloaded kilobytes in the status line
    bool m_noServer = false;   // no server address: play the installed content
    bool m_refused = false;    // the server's content is not signed (or older): play the installed content
    std::string m_manifestSignature;  // the host manifest's signature file, installed beside it
    std::string m_versionSignature;   // the server content version's, installed beside the version file
    std::shared_ptr<const ReleaseRecord> m_release;  // the server's verified release record
    std::string m_releaseText, m_releaseSignature;   // installed with the version file
    bool m_unverifiedRelease =
        false;  // with keys, the server manifest did not arrive: its version is not recorded
    bool m_gameStarted = false;
    bool m_started = false;
    int m_passes = 0;
    int m_resumed = 0;
    int m_retryDelay = 0;
};

}  // namespace client
