/*
 * Brings the installed game content up to the server's release and then starts the game. One
 * coroutine, begun by StartCheckUpdate, settles the local version, asks the server for its
 * version, compares manifests, downloads what changed and has the package store install it. The
 * transfers run in Update, frame by frame, while the coroutine sleeps on isDownloading; the two
 * share needDownloadList and the progress counters. When signature keys are built in, server files
 * must verify before they are used, and a refusal sets m_refused, which sends the run to StartGame
 * with the installed content. Awake and Start must have filled the settings, resVersionPath and
 * timeStamp before the check uses them.
 */
#include "update/AssetbundleUpdater.h"

#include <fmt/format.h>
#include <chrono>
#include <ctime>
#include <thread>

#include "assets/AssetBundleConfig.h"
#include "assets/AssetBundleManager.h"
#include "assets/ContentSignature.h"
#include "assets/ReleaseRecord.h"
#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "core/CustomDataStructHelper.h"
#include "core/Setting.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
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
#include "update/CannotBoot.h"
#include "update/LanguageKeys.h"
#include "update/PackageStore.h"

namespace client {

namespace {

// Used for the status lines and for most dialog texts, so the wording comes from the language
// table under the keys in LanguageKeys.
std::string Language(const char* key) {
    return LanguageTable::GetLanguage(key, true);
}

// The writable side of the content: the version text, the release record and their signatures are
// read and written under this folder.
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
    // tm_gmtoff is the zone's offset in seconds east of UTC, daylight saving included. At UTC+8 it
    // is 28800, so 28,800,000 ms are added.
    return utcMs + double(local.tm_gmtoff) * 1000.0;
}

// Gives empty text both when there is no error and when the error itself is empty, so use Failed
// to tell success from failure.
std::string ErrorText(framework::WebRequestHandle* h) {
    auto e = h->error();
    return e ? *e : std::string();
}

bool Failed(framework::WebRequestHandle* h) {
    auto e = h->error();
    // An error that is present but empty counts as success, which matches the empty text ErrorText
    // gives for it.
    return e && !e->empty();
}

// Every "{0}" in `format` replaced by `value`.
std::string FillArgument(std::string format, const std::string& value) {
    // The search goes on behind the inserted value, so a value that itself contains "{0}" is not
    // filled again and the loop ends. With "a{0}b" and "12" the match is at 1 and the next search
    // starts at 3.
    for (size_t p = format.find("{0}"); p != std::string::npos; p = format.find("{0}", p + value.size()))
        format.replace(p, 3, value);
    return format;
}

// A server text (version, address, signature) is small: a larger body fails the request.
framework::WebRequestHandle* LimitText(framework::WebRequestHandle* h,
                                       uint64_t maxBytes = AssetbundleUpdater::MAX_TEXT_BYTES) {
    // The cap is set on the request before the caller awaits it. A null request passes through, so
    // callers can test the result once.
    if (h) h->limits.maxBytes = maxBytes;
    return h;
}

// The same folder layout as PersistentPath under the built-in root. InitLocalVersion looks here
// for the signature of the built-in version text.
std::string BuiltinPath(const std::string& name) {
    return engine::files::Join(
        engine::files::Join(engine::Application::builtinPath(), AssetBundleConfig::AssetBundlesFolderName),
        name);
}

std::string TrimmedText(std::string_view s) {
    // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
    // return, without depending on the locale as isspace does. Text made up of nothing else trims
    // to empty.
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Constructor and destructor are defined here, where PackageStore.h is included, because m_store's
// unique_ptr needs the complete type to destroy it.
AssetbundleUpdater::AssetbundleUpdater() = default;
AssetbundleUpdater::~AssetbundleUpdater() = default;

std::string AssetbundleUpdater::KBSizeToString(int kbSize) {
    return BuildUtils::KBSizeToString(kbSize);
}

// The query makes a run's addresses differ from those of earlier runs, so a cache on the way does
// not answer with old content. timeStamp is set once in Start, which keeps the suffix the same for
// the whole run; DownloadStep relies on that to cut it off again.
std::string AssetbundleUpdater::Suffix(bool isInternal) const {
    return isInternal ? std::string() : fmt::format("?v{}", timeStamp);
}

void AssetbundleUpdater::Awake() {
    // With this flag on, CheckUpdateOrDownloadGame goes straight to StartGame and asks no server.
    bClientMode = ClientSettings::GetBool("bClientMode", true);
    bOnlyCheckVersion = ClientSettings::GetBool("bOnlyCheckVersion", false);
    // The label and the slider may both be missing from the scene; the code that uses them tests
    // for null first.
    if (engine::Transform* t = transform()->Find("ContentRoot/LoadingDesc"))
        statusText = t->gameObject()->GetComponent<engine::Text>();
    if (engine::Transform* t = transform()->Find("ContentRoot/SliderBar")) {
        slider = t->gameObject()->GetComponent<engine::Slider>();
        // The bar stays hidden until CheckGameUpdate has something to download.
        t->gameObject()->SetActive(false);
    }
}

// Prepares what the check reads later: the path of the stored version text and the time stamp in
// the download addresses.
void AssetbundleUpdater::Start() {
    resVersionPath = PersistentPath(BuildUtils::ResVersionFileName);
    timeStamp = LocalMillisecondsSinceEpoch();
    SetStatus(Language(LanguageKeys::EnteringGame));
}

void AssetbundleUpdater::OnDestroy() {
    // Downloads go first. This also clears isDownloading, so Update no longer enters DownloadStep,
    // which uses m_store without a null test.
    ReleaseDownloads();
    m_store.reset();  // finishes the work handed over
}

// True as well when no store was created: without packages to install, UpdateFinish writes the
// version file itself, before it moves on.
bool AssetbundleUpdater::versionFileWritten() const {
    return !m_store || m_store->idle();
}

// The names of the dropped downloads are not put back into needDownloadList, so this suits
// shutting down and not a retry.
void AssetbundleUpdater::ReleaseDownloads() {
    for (auto* h : downloadingRequest) h->Dispose();
    downloadingRequest.clear();
    isDownloading = false;
}

void AssetbundleUpdater::SetStatus(const std::string& text) {
    // Setting the text only when it differs spares the label needless work, as some callers run
    // every frame.
    if (engine::Text* t = statusText.get(); t && t->text() != text) t->SetText(text);
}

void AssetbundleUpdater::StartCheckUpdate() {
    // m_started is not reset after the first call. A second coroutine would share the lists, the
    // counters and the store with the first one.
    if (m_started) {
        engine::Debug::LogWarning(
            "AssetbundleUpdater: StartCheckUpdate was called again; the check already runs");
        return;
    }
    m_started = true;
    StartCoroutine(CheckUpdateOrDownloadGame(), "CheckUpdateOrDownloadGame");
}

// Returns once the player has answered; the callers then pause and try again. The strings are
// taken by value so that the coroutine frame owns them while it is suspended.
engine::Routine AssetbundleUpdater::ShowNetworkError(std::string reason, std::string url) {
    // A plain line for the console, beside the request's own error line.
    engine::Debug::LogWarning(
        "waiting for the network: " + (reason.empty() ? std::string("no answer") : reason) + " (" + url +
        "); press Retry");
    framework::NoticeTip* tip = framework::NoticeTip::Instance();
    tip->ShowOneButtonTip(Language(LanguageKeys::NetworkErrorTitle), Language(LanguageKeys::NetworkErrorText),
                          Language(LanguageKeys::NetworkErrorButton));
    co_await tip->WaitForResponse();
}

// The counterpart of ShowNetworkError for data that arrived but was flagged as damaged by the
// store, so the player is not told to look for a network fault.
engine::Routine AssetbundleUpdater::ShowDamagedDownload(std::string reason, std::string url) {
    engine::Debug::LogWarning("the download was damaged: " + reason + " (" + url +
                              "); it is downloaded again");
    framework::NoticeTip* tip = framework::NoticeTip::Instance();
    tip->ShowOneButtonTip(Language(LanguageKeys::DamagedDownloadTitle),
                          Language(LanguageKeys::DamagedDownloadText),
                          Language(LanguageKeys::SizePromptButton));
    co_await tip->WaitForResponse();
}

// The order of the whole check. Its routes end in StartGame, directly or through CheckGameUpdate
// and UpdateFinish, except the one that needs a new application, which quits.
engine::Routine AssetbundleUpdater::CheckUpdateOrDownloadGame() {
    co_await engine::NextFrame{};
    // InitLocalVersion is skipped on this route too, so the stored version text is neither checked
    // nor rewritten.
    if (bClientMode) {
        StartGame();
        co_return;
    }
    const bool isInternal = ChannelManager::instance()->IsInternalVersion();
    SetStatus(Language(LanguageKeys::Checking));
    co_await InitLocalVersion();
    // The server's version starts out equal to the local one. If an internal channel cannot fetch
    // it, the later comparisons see neither a newer nor an older release.
    serverResVersion = clientResVersion;
    co_await GetServerUrl(isInternal);
    // Must follow GetServerUrl, which fetches the version, and come before any manifest or package
    // is requested.
    RefuseOlderServerVersion();
    if (m_noServer || m_refused) {
        StartGame();
        co_return;
    }
    co_await CheckIfNeededDownload(isInternal);
    // Tested again because the application version text is verified in the step just done and can
    // be refused there.
    if (m_refused) {
        StartGame();
        co_return;
    }
    // New packages cannot replace the application itself, so the player confirms the message and
    // the process quits without StartGame.
    if (needDownloadGame) {
        framework::NoticeTip* tip = framework::NoticeTip::Instance();
        tip->ShowOneButtonTip("游戏下载", "需要下载新的游戏版本！", "确定");
        co_await tip->WaitForResponse();
        engine::Application::Quit(0);
        co_return;
    }
    // Both version checks have run by now; this setting leaves out the manifest comparison and the
    // package downloads.
    if (bOnlyCheckVersion) {
        StartGame();
        co_return;
    }
    co_await CheckGameUpdate(isInternal);
}

// Chooses between the version text shipped with the application and the one stored by an earlier
// update, then writes the choice back so that a stored text exists for the next run.
engine::Routine AssetbundleUpdater::InitLocalVersion() {
    auto* mgr = AssetBundleManager::Instance();
    framework::WebRequestHandle* req = mgr->RequestAssetFileAsync(BuildUtils::ResVersionFileName, true);
    std::string builtin;
    // Without a request the built-in version stays empty, and the stored one is compared with
    // empty text.
    if (req) {
        co_await *req;
        builtin = req->text();
        req->Dispose();
    }
    // Stored content that is refused does not count as installed.
    std::string persistent = AssetBundleManager::persistentContentTrusted()
                                 ? engine::files::ReadText(resVersionPath).value_or("")
                                 : "";
    // CheckStoredVersion may hand back a different version than the stored text, or none, so its
    // result replaces the text before the comparison.
    if (!persistent.empty() && AssetBundleManager::contentKeys().HasKeys())
        persistent = CheckStoredVersion(persistent, builtin);
    // CheckIsNewVersion asks whether its second argument is newer than its first. The stored
    // version wins only when it is newer than the built-in one, so an application shipped with
    // newer content is not held back by an old stored text.
    const bool stored = !persistent.empty() && BuildUtils::CheckIsNewVersion(builtin, persistent);
    clientResVersion = stored ? persistent : builtin;
    // The signature goes with the version written (none when the built-in folder has none).
    if (!stored && AssetBundleManager::contentKeys().HasKeys()) {
        // A signature left by an earlier update would not fit the built-in text, so it is replaced
        // or deleted before that text is written.
        const std::string signaturePath = resVersionPath + ContentSignature::SignatureSuffix;
        if (auto sig = engine::files::ReadText(
                BuiltinPath(std::string(BuildUtils::ResVersionFileName) + ContentSignature::SignatureSuffix)))
            engine::files::WriteText(signaturePath, *sig);
        else
            engine::files::DeleteFile(signaturePath);
    }
    engine::files::WriteText(resVersionPath, clientResVersion);
}

// Has three outcomes: the stored text when it is signed and equals the installed release's
// version, else the version from the verified release record, else empty text, upon which
// InitLocalVersion takes the built-in version.
std::string AssetbundleUpdater::CheckStoredVersion(const std::string& stored, const std::string& builtin) {
    const ContentSignature& keys = AssetBundleManager::contentKeys();
    // A missing file reads as empty text and so needs no branch of its own.
    auto read = [](const std::string& path) { return engine::files::ReadText(path).value_or(""); };
    // The installed content's signed version: the stored release record's, when it verifies
    // and names the installed manifest (the stored one, which the asset bundle manager has
    // verified, else the built-in one).
    std::string installed;
    // The chain of tests that follows checks the record's signature before parsing it, and its
    // manifest name before building a disk path from it. Matches then ties the record to the
    // manifest bytes on disk. If one link fails, installed stays empty.
    const std::string recordPath = PersistentPath(ReleaseRecord::FileName);
    const std::string recordText = read(recordPath);
    if (!recordText.empty() && keys.Verify(recordText, read(recordPath + ContentSignature::SignatureSuffix)))
        if (auto record = ReleaseRecord::Parse(recordText))
            if (record->manifest == AssetBundleManager::ManifestBundleName &&
                BuildUtils::IsSafePackageName(record->manifest))
                if (auto manifest =
                        engine::files::ReadBytes(AssetBundleManager::GetAssetFileDiskPath(record->manifest));
                    manifest && record->Matches(*manifest))
                    installed = record->resVersion;
    // The signature is checked over the text exactly as stored, line ends included; trimming is
    // for the comparison of versions.
    const bool signedText = keys.Verify(stored, read(resVersionPath + ContentSignature::SignatureSuffix));
    if (signedText && !installed.empty() && TrimmedText(stored) == installed) return stored;
    // What runs instead: the newer of the installed content's signed version and the built-in one.
    const std::string used =
        !installed.empty() && BuildUtils::CheckIsNewVersion(builtin, installed) ? installed : builtin;
    // Nothing is logged when the outcome is the version the file named anyway, for example a
    // stored text that differs from it by a trailing line break.
    if (TrimmedText(stored) != TrimmedText(used)) {
        // The text has not passed the check and could be of any length, so the log gets its first
        // 64 characters at most.
        const std::string shown = stored.size() > 64 ? stored.substr(0, 64) + "..." : stored;
        framework::Logger::LogError("Refused the stored content version: " + resVersionPath + " (" +
                                    TrimmedText(shown) + ") " +
                                    (signedText ? "is not the version of the installed release"
                                                : "is not signed by this build's key") +
                                    "; the content version " + TrimmedText(used) + " is used");
    }
    return installed;
}

// Reads the server address from the local content, then fetches the server's version text. Release
// channels repeat both steps until an answer comes; an internal channel stops after one failure
// and goes on with the version it has.
engine::Routine AssetbundleUpdater::GetServerUrl(bool isInternal) {
    auto* mgr = AssetBundleManager::Instance();
    int attempt = 0;
    while (true) {
        std::string address;
        if (framework::WebRequestHandle* req = LimitText(
                mgr->RequestAssetFileAsync(AssetBundleConfig::AssetBundleServerUrlFileName, true))) {
            co_await *req;
            if (!Failed(req)) address = req->text();
            req->Dispose();
        }
        // Stored before the first download, whose path carries no host of its own.
        Setting::SERVER_RESOURCE_ADDR = address;
        if (address.empty()) {
            framework::Logger::LogError(
                "AssetBundleServerUrl.txt is missing or empty: no content server, the game starts with the "
                "installed content");
            // Retrying would read the same missing address again, so the run ends in StartGame.
            m_noServer = true;
            co_return;
        }
        FetchResult result = FetchResult::Refused;
        co_await FetchServerText(std::string(BuildUtils::ResVersionFileName) + Suffix(isInternal),
                                 serverResVersion, result);
        // A refused request is treated like a missing server: no dialog and no retry.
        if (result == FetchResult::Refused) m_noServer = true;
        if (result == FetchResult::Arrived)
            co_await VerifyServerFile(BuildUtils::ResVersionFileName, serverResVersion, isInternal,
                                      m_versionSignature);
        // Leaves after a refusal or an arrival, and on internal channels after a failure too. An
        // arrived text may have set m_refused meanwhile, which the caller tests.
        if (result != FetchResult::Failed || isInternal) co_return;
        co_await PauseBeforeRetry(attempt);
    }
}

// One try at a server file: on failure the network-error dialog, then the "Download :"
// error line. `text` is set only when the file arrived.
engine::Routine AssetbundleUpdater::FetchServerText(std::string path, std::string& text, FetchResult& result,
                                                    uint64_t maxBytes) {
    framework::WebRequestHandle* req =
        LimitText(AssetBundleManager::Instance()->DownloadAssetFileAsync(path), maxBytes);
    // No request means the manager would not start this download. It is reported apart from a
    // failure so that callers do not repeat it.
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
    // The request is disposed of only after the dialog and the log line, since both read its error
    // and its url.
    co_await ShowNetworkError(ErrorText(req), req->url);
    framework::Logger::LogError("Download :  " + path + "\n from url : " + req->url +
                                "\n err : " + ErrorText(req));
    req->Dispose();
}

// A server file, fetched until it arrives (or the manager refuses it).
engine::Routine AssetbundleUpdater::DownloadServerText(std::string path, std::string& text, bool& arrived,
                                                       uint64_t maxBytes) {
    FetchResult result = FetchResult::Failed;
    // There is no limit on the tries. Each failure has shown its dialog inside FetchServerText
    // before the pause here.
    for (int attempt = 0;;) {
        co_await FetchServerText(path, text, result, maxBytes);
        if (result != FetchResult::Failed) break;
        co_await PauseBeforeRetry(attempt);
    }
    // False only after a refusal. In that case text still holds what the caller put in.
    arrived = result == FetchResult::Arrived;
}

engine::Routine AssetbundleUpdater::PauseBeforeRetry(int& attempt) {
    // The wait doubles with each try, 1, 2, 4, 8, 16 and then 32 seconds, cut off at
    // MAX_RETRY_DELAY_SECONDS. The inner min keeps the shift small however high attempt climbs.
    m_retryDelay = std::min(1 << std::min(attempt, 5), MAX_RETRY_DELAY_SECONDS);
    ++attempt;
    SetStatus(FillArgument(Language(LanguageKeys::RetryingStatus), std::to_string(m_retryDelay)));
    // Wall-clock time: headless frames are not paced, so game time would not pace anything.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(m_retryDelay);
    co_await engine::WaitUntil{[until] {
        // Without frame pacing this condition would be polled in a tight loop; the short sleep
        // keeps it from using a whole core.
        if (engine::Application::isHeadless()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::chrono::steady_clock::now() >= until;
    }};
    m_retryDelay = 0;
    m_shownKb = -1;  // the progress text comes back with the next step
}

// Compares the application's own version with the server's. Internal channels skip this, so they
// are not asked to install a new application.
engine::Routine AssetbundleUpdater::CheckIfNeededDownload(bool isInternal) {
    if (isInternal) co_return;
    bool arrived = false;
    co_await DownloadServerText(std::string(BuildUtils::AppVersionFileName) + Suffix(false), serverAppVersion,
                                arrived);
    if (!arrived) co_return;
    // Kept local because this text is not stored with the content, unlike the content version,
    // whose signature is kept for the install.
    std::string signature;
    co_await VerifyServerFile(BuildUtils::AppVersionFileName, serverAppVersion, false, signature);
    // Text that failed verification must not decide whether the player is sent to a new download.
    if (!m_refused)
        needDownloadGame =
            BuildUtils::CheckIsNewVersion(ChannelManager::instance()->appVersion, serverAppVersion);
}

engine::Routine AssetbundleUpdater::FetchSignature(std::string name, bool isInternal,
                                                   std::string& signature) {
    // Cleared first, so a signature from an earlier fetch cannot be paired with new bytes. It
    // stays empty when the request fails, and AcceptSigned turns that into the refusal.
    signature.clear();
    if (!AssetBundleManager::contentKeys().HasKeys()) co_return;
    // The query has to come last: file name, signature suffix, then "?v" and the time stamp.
    const std::string path = name + ContentSignature::SignatureSuffix + Suffix(isInternal);
    if (framework::WebRequestHandle* req =
            LimitText(AssetBundleManager::Instance()->DownloadAssetFileAsync(path))) {
        req->logFailure = false;  // a missing signature is reported as the refusal
        co_await *req;
        if (!Failed(req)) signature = req->text();
        req->Dispose();
    }
}

// The one place where a signature decides over server bytes. Builds without keys accept
// everything; with keys, an empty signature is refused without asking Verify.
bool AssetbundleUpdater::AcceptSigned(const std::string& name, const std::string& bytes,
                                      const std::string& signature) {
    const ContentSignature& keys = AssetBundleManager::contentKeys();
    if (!keys.HasKeys() || (!signature.empty() && keys.Verify(bytes, signature))) return true;
    m_refused = true;
    framework::Logger::LogError("Refused content update: the server's " + name +
                                (signature.empty()
                                     ? " has no signature (" + name + ContentSignature::SignatureSuffix + ")"
                                     : " is not signed by this build's key") +
                                "; the game starts with the installed content");
    return false;
}

// Gives no result of its own: a failed check shows in m_refused, which callers must test. The
// signature goes back to the caller, who may store it beside the file.
engine::Routine AssetbundleUpdater::VerifyServerFile(std::string name, std::string bytes, bool isInternal,
                                                     std::string& signature) {
    co_await FetchSignature(name, isInternal, signature);
    AcceptSigned(name, bytes, signature);
}

// A signature proves where a text comes from and not how recent it is, so a correctly signed older
// version is turned down here. Equal versions pass. The arguments run opposite to the update test
// in CheckIfNeededUpdate.
void AssetbundleUpdater::RefuseOlderServerVersion() {
    if (m_refused || m_noServer || !AssetBundleManager::contentKeys().HasKeys() ||
        !BuildUtils::CheckIsNewVersion(serverResVersion, clientResVersion))
        return;
    m_refused = true;
    framework::Logger::LogError("Refused content update: the server's content version " + serverResVersion +
                                " is older than the installed " + clientResVersion +
                                "; the game starts with the installed content");
}

// Fetches the signed record that binds a content version to one manifest. It does not retry: with
// keys present, a record that is missing, unsigned, unreadable or mismatched refuses the update.
engine::Routine AssetbundleUpdater::FetchReleaseRecord(bool isInternal) {
    // Emptied first, so m_release and m_releaseText cannot carry over from an earlier fetch.
    m_release.reset();
    m_releaseText.clear();
    if (!AssetBundleManager::contentKeys().HasKeys()) co_return;
    const std::string name = ReleaseRecord::FileName;
    if (framework::WebRequestHandle* req =
            LimitText(AssetBundleManager::Instance()->DownloadAssetFileAsync(name + Suffix(isInternal)),
                      ReleaseRecord::MaxBytes)) {
        req->logFailure = false;  // reported as the refusal
        co_await *req;
        if (!Failed(req)) m_releaseText = req->text();
        req->Dispose();
    }
    auto refuse = [this](const std::string& why) {
        m_refused = true;
        framework::Logger::LogError("Refused content update: the server's release record " + why +
                                    "; the game starts with the installed content");
    };
    if (m_releaseText.empty()) {
        refuse(std::string("(") + ReleaseRecord::FileName + ") did not arrive");
        co_return;
    }
    // This signature is kept as a member because the record is later stored on disk together with
    // it, where CheckStoredVersion verifies it at the next start.
    co_await FetchSignature(name, isInternal, m_releaseSignature);
    if (!AcceptSigned(name, m_releaseText, m_releaseSignature)) co_return;
    std::string why;
    auto record = ReleaseRecord::Parse(m_releaseText, &why);
    if (!record) {
        refuse("cannot be read (" + why + ")");
        co_return;
    }
    // The version text and the record are fetched separately, so they could come from two
    // releases. This test stops them from being mixed.
    if (!record->Names(serverResVersion, AssetBundleManager::ManifestBundleName, &why)) {
        refuse("does not match the server's content version " + TrimmedText(serverResVersion) + ": " + why);
        co_return;
    }
    // Set after all checks have passed, so a non-null m_release is verified and names the server's
    // version.
    m_release = std::make_shared<const ReleaseRecord>(std::move(*record));
}

// Returns true when hostManifest is parsed and may be compared. With keys, the order is signature,
// release record, then parsing.
bool AssetbundleUpdater::AcceptHostManifest() {
    if (!hostManifest) return false;
    // Without keys GetHostManifest has parsed the package already, so its loaded state is the
    // answer.
    if (!AssetBundleManager::contentKeys().HasKeys()) return hostManifest->IsLoaded();
    const std::string name = hostManifest->AssetbundleName();
    // The bytes are taken out and put back at the end, after everything has passed. InstallStaged
    // takes a manifest along when it has bytes, so a refused one must not keep them.
    std::vector<uint8_t> bytes = std::move(hostManifest->manifestBytes);
    hostManifest = std::make_shared<framework::ContentManifest>(name);  // nothing compared unless verified
    if (bytes.empty()) {  // it did not arrive (an internal channel gave up): nothing to vouch for the release
        // This is not a refusal: the run goes on to UpdateFinish, which sees the flag and keeps
        // the installed version. Clearing the record's text keeps the record from being stored.
        m_unverifiedRelease = true;
        m_releaseText.clear();
        return false;
    }
    // Verified before it is parsed: an unsigned manifest costs no more than its bytes.
    if (!AcceptSigned(name, std::string(bytes.begin(), bytes.end()), m_manifestSignature)) return false;
    // The manifest may be correctly signed and still belong to another release, so its bytes must
    // also match the verified record.
    if (!m_release || !m_release->Matches(bytes)) {
        m_refused = true;
        framework::Logger::LogError(
            "Refused content update: the server's " + name + " is not the manifest of release " +
            (m_release ? m_release->resVersion : std::string("?")) +
            " (its SHA-256 is not the release record's); the game starts with the installed "
            "content");
        return false;
    }
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, name);
    const bool loaded = hostManifest->LoadFromAssetbundle(bundle);
    // The bundle is needed just for reading the manifest, so it is released whether or not that
    // worked.
    if (bundle) bundle->Unload(false);
    if (!loaded) {
        m_refused = true;
        framework::Logger::LogError("Refused content update: the signed server manifest cannot be read");
        return false;
    }
    hostManifest->manifestBytes = std::move(bytes);
    return true;
}

// Fills needDownloadList from the difference between the local and the server manifest. The early
// returns leave nothing to download, and CheckGameUpdate then goes on to UpdateFinish unless
// m_refused is set.
engine::Routine AssetbundleUpdater::CheckIfNeededUpdate(bool isInternal) {
    if (needDownloadGame) co_return;
    // Stored packages that failed their check are downloaded again even when the versions are equal.
    const std::vector<std::string> repairs = AssetBundleManager::PackagesToRepair();
    // Internal channels compare manifests even when the versions are equal. Release channels need
    // a newer server version or a package to repair.
    if (!isInternal && !BuildUtils::CheckIsNewVersion(clientResVersion, serverResVersion) && repairs.empty())
        co_return;
    auto* mgr = AssetBundleManager::Instance();
    localManifest = mgr->curManifest();
    hostManifest = std::make_shared<framework::ContentManifest>(AssetBundleManager::ManifestBundleName);
    // With keys, the release record first: it names the manifest the server must serve.
    co_await FetchReleaseRecord(isInternal);
    if (m_refused) co_return;
    std::string path = hostManifest->AssetbundleName() + Suffix(isInternal);
    co_await GetHostManifest(path, isInternal);
    // Without manifest bytes there is nothing to verify, so no signature is requested.
    if (!hostManifest->manifestBytes.empty())
        co_await FetchSignature(hostManifest->AssetbundleName(), isInternal, m_manifestSignature);
    // Emptied before the manifest is judged, so a manifest that is not accepted leaves no names
    // behind.
    needDownloadList.clear();
    if (!AcceptHostManifest()) co_return;
    std::vector<std::string> changed;
    // Without a local manifest nothing can be compared, and all packages the server lists count as
    // changed.
    if (localManifest) {
        changed = localManifest->CompareTo(*hostManifest);
    } else {
        changed = hostManifest->GetAllAssetBundleNames();
    }
    // Stored packages that failed their check are fetched again; so are all stored copies
    // while no signed stored manifest vouches for them.
    const auto names = hostManifest->GetAllAssetBundleNames();
    // A name listed twice would be downloaded twice and counted twice in the total the progress is
    // measured against.
    auto addOnce = [&](const std::string& name) {
        if (std::find(changed.begin(), changed.end(), name) == changed.end()) changed.push_back(name);
    };
    // A damaged package that the server's manifest no longer lists is left out, as the new release
    // does not contain it.
    for (auto& name : repairs)
        if (std::find(names.begin(), names.end(), name) != names.end()) addOnce(name);
    if (!AssetBundleManager::persistentContentTrusted())
        for (auto& name : names)
            if (BuildUtils::IsSafePackageName(name) && engine::files::IsFile(PersistentPath(name)))
                addOnce(name);
    // Names from the manifest become file names on disk, so those IsSafePackageName rejects are
    // logged and dropped. Empty names pass here and are removed by CheckGameUpdate.
    for (auto& name : changed) {
        if (!name.empty() && !BuildUtils::IsSafePackageName(name)) {
            framework::Logger::LogError("Refused package name in the server manifest : " + name);
            continue;
        }
        needDownloadList.push_back(name);
    }
}

// The manifest is fetched once, as bytes. Without keys it is read here (a package that
// cannot be read counts as a failed download); with keys it is read only once its
// signature and the release record vouch for the bytes (AcceptHostManifest).
engine::Routine AssetbundleUpdater::GetHostManifest(std::string downloadManifestUrl, bool isInternal) {
    auto* mgr = AssetBundleManager::Instance();
    const bool keys = AssetBundleManager::contentKeys().HasKeys();
    // The pause sits in the loop's step expression, so it runs after a failed try and not before
    // the first one.
    for (int attempt = 0;; co_await PauseBeforeRetry(attempt)) {
        std::string err;
        framework::WebRequestHandle* req = mgr->DownloadAssetFileAsync(downloadManifestUrl);
        if (!req) co_return;
        req->limits.maxBytes = AssetBundleManager::ServerDownloadLimits().maxBytes;
        co_await *req;
        if (!Failed(req)) {
            std::vector<uint8_t> bytes = req->TakeBytes();
            // With keys, any non-empty body counts as arrived; whether it is a valid manifest is
            // left to AcceptHostManifest.
            bool loaded = keys && !bytes.empty();
            if (!keys) {
                engine::AssetBundle* bundle = bytes.empty() ? nullptr
                                                            : engine::AssetBundle::LoadFromMemory(
                                                                  bytes, hostManifest->AssetbundleName());
                loaded = hostManifest->LoadFromAssetbundle(bundle);
                if (bundle) bundle->Unload(false);
            }
            if (loaded) {
                // The raw bytes are kept beside the parsed manifest because the install stores
                // them as they came.
                hostManifest->manifestBytes = std::move(bytes);
                req->Dispose();
                co_return;
            }
            err = "the downloaded manifest package cannot be read";
        } else {
            err = ErrorText(req);
        }
        co_await ShowNetworkError(err, req->url);
        framework::Logger::LogError("Download host manifest :  " + downloadManifestUrl +
                                    "\n from url : " + req->url + "\n err : " + err);
        req->Dispose();
        // Internal channels give up (nothing is compared); release channels retry.
        if (isInternal) co_return;
        // The failed read may have left the manifest partly filled, so the next try starts with a
        // new one.
        hostManifest = std::make_shared<framework::ContentManifest>(AssetBundleManager::ManifestBundleName);
    }
}

// Runs the update from the comparison to the finished install. A refusal starts the game at once;
// otherwise the run ends in UpdateFinish, even with nothing to download.
engine::Routine AssetbundleUpdater::CheckGameUpdate(bool isInternal) {
    co_await CheckIfNeededUpdate(isInternal);
    if (m_refused) {
        StartGame();
        co_return;
    }
    std::erase_if(needDownloadList, [](const std::string& n) { return n.empty(); });
    if (needDownloadList.empty()) {
        co_await UpdateFinish();
        co_return;
    }
    co_await GetDownloadAssetBundlesSize();
    // Internal channels are shown the size prompt whatever ShowUpdatePrompt says about the size.
    if (ShowUpdatePrompt(downloadSize) || isInternal) {
        framework::NoticeTip* tip = framework::NoticeTip::Instance();
        tip->ShowOneButtonTip(
            Language(LanguageKeys::SizePromptTitle),
            FillArgument(Language(LanguageKeys::SizePromptText), KBSizeToString(downloadSize)),
            Language(LanguageKeys::SizePromptButton));
        co_await tip->WaitForResponse();
    }
    SetStatus(Language(LanguageKeys::Checking));
    if (engine::Slider* s = slider.get()) {
        s->SetNormalizedValue(0);
        s->gameObject()->SetActive(true);
    }
    // Counted before StartUpdate removes the packages staged earlier. Those go into
    // finishedDownloadCount instead, so a resumed update starts with the bar partly filled.
    totalDownloadCount = int(needDownloadList.size());
    finishedDownloadCount = 0;
    m_isInternal = isInternal;
    // Kept as a member because DownloadStep appends it to each package name and cuts it off again
    // when the download is done.
    m_suffix = Suffix(isInternal);
    m_shownKb = -1;
    co_await StartUpdate();
    if (engine::Slider* s = slider.get()) s->SetNormalizedValue(1);
    co_await UpdateFinish();
}

// Sums the sizes the server lists for the wanted packages, for the prompt and the progress text,
// and keeps them in m_sizes for PackageCap.
engine::Routine AssetbundleUpdater::GetDownloadAssetBundlesSize() {
    const bool isInternal = ChannelManager::instance()->IsInternalVersion();
    std::string text;
    bool arrived = false;
    // A few hundred bytes a package: the cap grows with the content.
    const uint64_t cap = MAX_TEXT_BYTES + SIZE_FILE_BYTES_PER_PACKAGE *
                                              uint64_t(hostManifest ? hostManifest->BundleCount() : 0);
    co_await DownloadServerText(std::string(BuildUtils::AssetBundlesSizeFileName) + Suffix(isInternal), text,
                                arrived, cap);
    // The update goes on without the list; PackageCap then falls back to the general limit.
    if (!arrived) co_return;
    downloadSize = 0;
    m_sizes = BuildUtils::ParseAssetBundlesSize(text);
    int64_t total = 0;
    for (auto& name : needDownloadList) {
        auto it = m_sizes.find(name);
        if (it == m_sizes.end()) {
            // A package without a size is still downloaded; it is just missing from the total
            // shown.
            framework::Logger::LogError("no assetbundle size info : " + name);
            continue;
        }
        total += it->second;
    }
    // Summed in 64 bits and clamped, because the total is kept as an int and would otherwise wrap
    // on a very large sum.
    downloadSize = int(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Limits a package to its listed size plus some slack, but not above the general limit. A listed
// 300 KB gives 307,200 bytes plus PACKAGE_SIZE_SLACK. Zero and negative sizes use the general
// limit, since a negative one would turn into a huge unsigned number.
uint64_t AssetbundleUpdater::PackageCap(const std::string& name) const {
    const uint64_t limit = AssetBundleManager::ServerDownloadLimits().maxBytes;
    auto it = m_sizes.find(name);
    if (it == m_sizes.end() || it->second <= 0) return limit;
    return std::min(limit, uint64_t(it->second) * 1024 + PACKAGE_SIZE_SLACK);
}

// Downloads in passes until needDownloadList is empty. It starts a pass by setting isDownloading
// and sleeps while Update does the work.
engine::Routine AssetbundleUpdater::StartUpdate() {
    if (!m_store) m_store = std::make_unique<PackageStore>(engine::Application::persistentDataPath());
    // Copied before staged packages are struck off below, because the install must cover those as
    // well as the ones downloaded now.
    m_installList = needDownloadList;
    // Packages an interrupted update staged whole are not downloaded again.
    std::erase_if(needDownloadList, [this](const std::string& name) {
        // The hash must be the one in the server's manifest, so a package staged for another
        // release is not reused.
        if (!hostManifest || !m_store->IsStaged(name, hostManifest->GetAssetBundleHash(name))) return false;
        ++finishedDownloadCount;
        ++m_resumed;
        return true;
    });
    if (m_resumed)
        engine::Debug::Log(fmt::format("Resuming the update: {} of {} packages are staged already", m_resumed,
                                       m_installList.size()));
    int attempt = 0;
    while (true) {
        downloadingRequest.clear();
        // Hands the list over to DownloadStep, which clears the flag when the pass has ended. If
        // all packages were staged already, the next step finds nothing to do and clears it at
        // once.
        isDownloading = true;
        // Must be cleared for each pass, because DownloadStep starts no download while it is set.
        hasError = false;
        ++m_passes;
        co_await engine::WaitWhile{[this] { return isDownloading; }};
        if (needDownloadList.empty()) break;
        // Failed packages wait for the next pass; the player hears of a package that keeps failing.
        bool tell = false;
        // All names left over are counted, including those that were just waiting behind a
        // failure. The loop runs to its end so that every count rises.
        for (auto& name : needDownloadList)
            if (++m_failedPasses[name] >= FAILED_PASSES_BEFORE_DIALOG) tell = true;
        if (tell) {
            // Counting starts afresh, so the next dialog comes after the same number of failed
            // passes and not after each one.
            m_failedPasses.clear();
            if (m_lastDamaged)
                co_await ShowDamagedDownload(m_lastFailure, m_lastFailedUrl);
            else
                co_await ShowNetworkError(m_lastFailure, m_lastFailedUrl);
        }
        co_await PauseBeforeRetry(attempt);
    }
}

void AssetbundleUpdater::Update() {
    if (isDownloading) DownloadStep();
}

// One frame of a pass. Store results and finished downloads are handled before new ones start, so
// a failure seen now stops further starts in the same frame. The test for the end of the pass
// comes after all three.
void AssetbundleUpdater::DownloadStep() {
    auto* mgr = AssetBundleManager::Instance();
    const std::string& suffix = m_suffix;
    // Turns a request path back into the package name: with the suffix "?v17", "ui?v17" becomes
    // "ui". A path without the suffix is returned unchanged.
    auto nameOf = [&](const std::string& path) {
        if (!suffix.empty() && path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return path.substr(0, path.size() - suffix.size());
        return path;
    };
    auto fail = [&](const std::string& name, const std::string& path, const std::string& url,
                    const std::string& err, bool damaged = false) {
        framework::Logger::LogError("Error when downloading file : " + path + "\n from url : " + url +
                                    "\n err : " + err);
        m_lastFailure = err;
        m_lastFailedUrl = url;
        m_lastDamaged = damaged;
        hasError = true;
        // The name goes back on the list for the next pass. hasError keeps the loop below from
        // picking it up again right away.
        needDownloadList.push_back(name);
    };
    // Packages the store has checked and staged since the last frame.
    for (auto& r : m_store->TakeResults()) {
        // m_storing counts packages handed to the store and not yet answered: Stage adds one and
        // its result takes one away. The pass cannot end before it is zero.
        --m_storing;
        if (r.error.empty())
            ++finishedDownloadCount;
        else
            fail(r.name, r.requestedPath, r.url, r.error, r.damaged);
    }
    // Runs backwards so that erasing does not skip an entry: removing index 1 of 3 moves index 2
    // down, and that one has been visited already.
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
            // The store checks and stages the bytes outside this step, and its answer arrives
            // through TakeResults in a later frame. Until then the package counts as neither
            // finished nor failed.
            m_store->Stage({.name = name,
                            .requestedPath = path,
                            .url = h->url,
                            .expectedHash = hostManifest ? hostManifest->GetAssetBundleHash(name) : "",
                            .bytes = h->TakeBytes()});
            ++m_storing;
        }
        // Comes last, as the branches above still take the url, the error and the bytes from the
        // request.
        h->Dispose();
    }
    // After a failure no new download starts; those in flight run out and the pass ends, which
    // gives StartUpdate the chance to pause.
    while (!hasError && int(downloadingRequest.size()) < MAX_DOWNLOAD_NUM && !needDownloadList.empty()) {
        std::string name = needDownloadList.back();
        needDownloadList.pop_back();
        framework::WebRequestHandle* h = nullptr;
        // An exception leaves h null and is then handled like a refused request: the name goes
        // back and the pass winds down.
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
        h->limits.maxBytes = PackageCap(name);
        downloadingRequest.push_back(h);
    }
    // Without an error the list is empty at this point. After one it holds the names for the next
    // pass, which StartUpdate reads.
    if (downloadingRequest.empty() && m_storing == 0) isDownloading = false;

    // Staged packages, plus the share of each download in flight (a package being staged
    // has arrived whole).
    float p = 1.0f;
    // With 8 packages, 3 finished, 1 being staged and 2 half downloaded, p is 0.375 + 0.125 +
    // 0.125 = 0.625. Packages weigh the same whatever their size.
    if (totalDownloadCount > 0) {
        const float total = float(totalDownloadCount);
        p = float(finishedDownloadCount) / total + float(m_storing) / total;
        for (auto* h : downloadingRequest) p += h->Progress() / total;
    }
    // The amount shown is the share p of the total size, so 0.625 of 2000 KB reads as 1250 KB. It
    // is an estimate and not a count of bytes. The text is rebuilt when the whole KB value
    // changes.
    if (const int kb = int(p * float(downloadSize)); kb != m_shownKb) {
        m_shownKb = kb;
        SetStatus(Language(LanguageKeys::DownloadProgress) + KBSizeToString(kb) + "/" +
                  KBSizeToString(downloadSize));
    }
    if (engine::Slider* s = slider.get()) s->SetNormalizedValue(p);
}

std::string AssetbundleUpdater::VersionSignature(const std::string& version) const {
    // The signature was made for the server's text. If UpdateFinish fell back to a different
    // installed version, storing it beside that text would make the next start's check fail.
    return version == serverResVersion ? m_versionSignature : std::string();
}

// Passes packages, manifest, release record and version to the store as one commit, so that they
// are installed together, and waits for the outcome.
engine::Routine AssetbundleUpdater::InstallStaged(std::string version, bool& installed) {
    PackageStore::CommitSet set{.packages = m_installList,
                                .manifestName = {},
                                .manifestBytes = {},
                                .manifestSignature = {},
                                .files = {},
                                .versionFileName = BuildUtils::ResVersionFileName,
                                .versionText = version,
                                .versionSignature = VersionSignature(version)};
    // The bytes are missing when no manifest arrived or it was not accepted; the commit then
    // carries no manifest.
    if (hostManifest && !hostManifest->manifestBytes.empty()) {
        const std::string name = hostManifest->AssetbundleName();
        if (BuildUtils::IsSafePackageName(name)) {
            set.manifestName = name;
            set.manifestBytes = hostManifest->manifestBytes;
            set.manifestSignature = m_manifestSignature;
        } else {
            framework::Logger::LogError("Refused package name of the server manifest : " + name);
        }
    }
    if (!m_releaseText.empty() && version == serverResVersion)
        set.files.push_back({ReleaseRecord::FileName, m_releaseText, m_releaseSignature});
    m_store->Commit(std::move(set));
    // The commit runs outside this coroutine, which looks at its state until it is no longer
    // Running.
    co_await engine::WaitWhile{
        [this] { return m_store->commitState() == PackageStore::CommitState::Running; }};
    // Any end state other than Done counts as a failure, and the caller then keeps the old
    // version.
    installed = m_store->commitState() == PackageStore::CommitState::Done;
    if (!installed)
        framework::Logger::LogError("The update cannot be installed (" + m_store->commitError() +
                                    "); the installed content is kept");
}

// Records the version and reloads the content. It runs after an install and also when there was
// nothing to install.
engine::Routine AssetbundleUpdater::UpdateFinish() {
    SetStatus(Language(LanguageKeys::EnteringGame));
    std::string version = serverResVersion;
    // The text came from the server and is about to be stored as the installed version, so
    // something that is not a version must not get that far.
    if (!BuildUtils::IsVersionText(version)) {
        framework::Logger::LogError(
            "The server's content version is not a version text; the installed version " + clientResVersion +
            " is kept");
        version = clientResVersion;
    }
    // With keys, a version is recorded only beside the manifest its release record names.
    if (m_unverifiedRelease) version = clientResVersion;
    bool installed = true;
    // The install list is filled in StartUpdate, so an empty one means that no package had to be
    // downloaded.
    if (!m_installList.empty()) {
        co_await InstallStaged(version, installed);
        // After a failed install the repair list stays as it is, since the damaged packages have
        // not been replaced.
        if (installed) AssetBundleManager::ForgetPackagesToRepair();
    } else {
        const std::string signature = VersionSignature(version);
        // The record belongs to the server's version and is not stored beside another one.
        if (!m_releaseText.empty() && version == serverResVersion) {
            const std::string record = PersistentPath(ReleaseRecord::FileName);
            engine::files::WriteText(record + ContentSignature::SignatureSuffix, m_releaseSignature);
            engine::files::WriteText(record, m_releaseText);
        }
        if (!signature.empty())
            engine::files::WriteText(resVersionPath + ContentSignature::SignatureSuffix, signature);
        // The version text is written last, and its result alone decides whether the new version
        // counts as installed.
        installed = engine::files::WriteText(resVersionPath, version);
    }
    if (installed) clientResVersion = version;
    auto* mgr = AssetBundleManager::Instance();
    // The asset manager is torn down and set up again so that it works from the content now on
    // disk. The script bundle must not be loaded before this is done.
    co_await mgr->Cleanup();
    co_await mgr->Initialize();
    LuaManager* lua = LuaManager::Instance();
    mgr->SetAssetBundleResident(lua->AssetbundleName, true);
    if (AssetBundleAsyncLoader* loader = mgr->LoadByteBundleAsync(lua->AssetbundleName)) {
        co_await *loader;
        loader->Dispose();
    }
    // Restarted after the script bundle has been loaded, so that the scripts run from the updated
    // content.
    lua->Restart();
    StartGame();
}

// The common end of the check, reached with new or with installed content.
void AssetbundleUpdater::StartGame() {
    SetStatus(Language(LanguageKeys::EnteringGame));
    // The version is given to the logger and the channel manager before the scripts start, so they
    // find it in place.
    framework::Logger::SetClientVersion(clientResVersion);
    ChannelManager::instance()->resVersion = clientResVersion;
    const bool started = LuaManager::Instance()->StartGame();
    CustomDataStructHelper::Instance()->Startup();
    // Set even when the start failed: it tells that the check is over, not that the game is
    // running.
    m_gameStarted = true;
    if (!started) {
        ContentCannotBoot(LuaManager::Instance()->startFailure());
        return;
    }
    // Asks for an existing dialog first, so that none is touched when the player was shown
    // nothing.
    if (framework::NoticeTip::HasInstance()) framework::NoticeTip::Instance()->DestroySelf();
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::AssetbundleUpdater);
