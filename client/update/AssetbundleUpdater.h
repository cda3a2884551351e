// The content updater on the loading screen: decides at launch whether the installed
// content can be used, whether newer content must be downloaded first, or whether the
// player needs a newer application; downloads changed packages with a progress bar,
// restarts the asset bundle manager and the Lua host, and starts the game
// (docs/boot.md describes the flow, the version files and the server layout).
#pragma once

#include <memory>
#include <string>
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

class AssetbundleUpdater : public engine::MonoBehaviour {
public:
    static inline int MAX_DOWNLOAD_NUM = 5;
    static inline int UPDATE_SIZE_LIMIT = 5 * 1024 * 1024;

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
    // The persistent version file is written (after a download it follows the packages
    // to disk a little after the game has started).
    bool versionFileWritten() const;
    // The number of download passes run so far.
    int downloadPasses() const { return m_passes; }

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
    engine::Routine ShowNetworkError();
    enum class FetchResult { Arrived, Failed, Refused };
    engine::Routine FetchServerText(std::string path, std::string& text, FetchResult& result);
    engine::Routine DownloadServerText(std::string path, std::string& text, bool& arrived);
    // When the build has public keys: fetches the server's "<name>.sig" and checks that it
    // signs `bytes`. `signature` receives the signature file; a refusal sets m_refused and
    // logs one error line. Without keys everything is accepted as before.
    engine::Routine VerifyServerFile(std::string name, std::string bytes, bool isInternal, std::string& signature);
    // The host manifest is replaced by the one read from its signed bytes, or refused.
    engine::Routine VerifyHostManifest(bool isInternal);
    // A server content version older than the installed one (a replayed older signed
    // release) is refused in builds with keys.
    void RefuseOlderServerVersion();
    void DownloadStep();
    // Checks and stores downloaded packages on a worker thread, so the frame does not wait
    // for the disk.
    class PackageStore;
    std::unique_ptr<PackageStore> m_store;
    int m_storing = 0;  // packages handed to the store and not yet stored
    void SetStatus(const std::string& text);
    void ReleaseDownloads();

    bool m_isInternal = true;  // of the running download
    std::string m_suffix;      // its cache-busting suffix
    int m_shownKb = -1;        // downloaded kilobytes in the status line
    bool m_noServer = false;   // no server address: play the installed content
    bool m_refused = false;    // the server's content is not signed (or older): play the installed content
    std::string m_manifestSignature;  // the host manifest's signature file, stored beside it
    bool m_gameStarted = false;
    bool m_started = false;
    int m_passes = 0;
};

}  // namespace client
