/*
 * Checks downloaded packages, collects them in a staging folder and installs them as one set that
 * survives a kill at any step. One worker thread runs the posted work in order, so a commit starts
 * after the packages handed over before it. Callers poll for results and the commit state, which
 * m_mutex guards. A commit stages the manifest and version beside the packages, flushes them, puts
 * a journal in place and only then moves files. While the journal exists the install can be
 * repeated: FinishInterruptedCommit reads it at the next boot and goes through the same MoveAll
 * and FinishJournal.
 */
#include "update/PackageStore.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "assets/AssetBundleConfig.h"
#include "assets/ContentSignature.h"
#include "assets/CryptorUtils.h"
#include "engine/assets/AssetPaths.h"
#include "engine/core/Debug.h"
#include "engine/platform/FileUtil.h"

namespace client {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalHeader = "vornix-install-journal 1";

// Crash tests set VORNIX_CRASH_POINT to "stage:N" (killed once N packages are staged),
// "commit:N" (once N files are moved), "commit:end" (every file moved, journal kept) or
// "commit:done" (the install complete, before the game restarts).
void ReadCrashPoint(int& stageAt, int& commitAt) {
    const char* v = std::getenv("VORNIX_CRASH_POINT");
    if (!v) return;
    std::string s(v);
    auto number = [&](size_t from) { return std::atoi(s.c_str() + from); };
    // The exact names must be tested before the "commit:" prefix, because atoi would read "end" as
    // 0, and 0 means a kill right after the journal is in place. The negative values can never
    // equal a count of moved files.
    if (s.rfind("stage:", 0) == 0)
        stageAt = number(6);
    else if (s == "commit:end")
        commitAt = -2;
    else if (s == "commit:done")
        commitAt = -3;
    else if (s.rfind("commit:", 0) == 0)
        commitAt = number(7);
}

// SIGKILL cannot be caught, so no destructor or exit handler tidies up, just as in a real kill.
[[noreturn]] void CrashNow() {
    std::raise(SIGKILL);
    std::abort();
}

std::string Under(const std::string& folder, const std::string& name) {
    return engine::files::Join(folder, name);
}

// Flushes the files from several threads at once: the disk commits concurrent flushes
// together, so the more run side by side the fewer commits (a flush mostly waits).
constexpr size_t kFlushThreads = 24;
bool FlushFiles(const std::vector<std::string>& files) {
    std::atomic<bool> ok{true};
    std::atomic<size_t> next{0};
    // Each thread claims the next index from the shared counter until none is left. A failed flush
    // is remembered but does not stop the others.
    auto work = [&] {
        for (size_t k; (k = next++) < files.size();)
            if (!engine::files::Flush(files[k])) ok = false;
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works too: three files need two helpers, and an empty
    // list or a single file needs none.
    for (size_t i = 1; i < std::min<size_t>(files.size(), kFlushThreads); ++i) helpers.emplace_back(work);
    work();
    for (auto& h : helpers) h.join();
    return ok;
}

}  // namespace

PackageStore::PackageStore(std::string dataDir) : m_dataDir(std::move(dataDir)) {
    ReadCrashPoint(m_stageCrashAt, m_commitCrashAt);
    // Started last, since the worker reads the crash points set above.
    m_thread = std::thread([this] { Run(); });
}

PackageStore::~PackageStore() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Run leaves its loop only once the queue is empty, so the join waits for work already posted,
    // a commit included.
    m_cv.notify_all();
    m_thread.join();
}

std::string PackageStore::InstalledFolder(const std::string& dataDir) {
    return engine::files::Join(dataDir, AssetBundleConfig::AssetBundlesFolderName);
}
// Lies beside the installed folder in the same data folder, so that installing a file is a rename
// and not a copy.
std::string PackageStore::StagingFolder(const std::string& dataDir) {
    return InstalledFolder(dataDir) + ".staging";
}
std::string PackageStore::JournalPath(const std::string& dataDir) {
    return InstalledFolder(dataDir) + ".journal";
}

void PackageStore::Post(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_cv.notify_one();
}

void PackageStore::Run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_cv.wait(lock, [this] { return m_stop || !m_work.empty(); });
        if (m_work.empty()) return;  // stopping
        auto work = std::move(m_work.front());
        m_work.pop_front();
        // Set under the same lock that takes the work off the queue, so idle() cannot see an empty
        // queue while the work has yet to run.
        m_busy = true;
        // The work runs unlocked: it takes m_mutex itself to publish its outcome, and Post and the
        // polling calls must not wait for the disk.
        lock.unlock();
        work();
        lock.lock();
        m_busy = false;
    }
}

void PackageStore::Stage(Job job) {
    Post([this, job = std::move(job)]() mutable {
        Result r = StageOne(job);
        std::lock_guard lock(m_mutex);
        m_results.push_back(std::move(r));
    });
}

std::vector<PackageStore::Result> PackageStore::TakeResults() {
    std::lock_guard lock(m_mutex);
    // Hands each result out once. A result is stored before the worker stops being busy, so after
    // idle() returns true the results of earlier jobs are here.
    return std::exchange(m_results, {});
}

bool PackageStore::idle() const {
    std::lock_guard lock(m_mutex);
    return m_work.empty() && !m_busy;
}

PackageStore::CommitState PackageStore::commitState() const {
    std::lock_guard lock(m_mutex);
    return m_commit;
}

std::string PackageStore::commitError() const {
    std::lock_guard lock(m_mutex);
    return m_commitError;
}

PackageStore::Result PackageStore::StageOne(Job& job) {
    Result r{job.name, job.requestedPath, job.url, {}, false};
    if (job.expectedHash.empty()) {
        r.error = "the server manifest gives no SHA-256 for the package";
        return r;
    }
    if (!engine::assets::IsSafeRelativePath(job.name)) {
        r.error = "refused package name";
        return r;
    }
    // The bytes are checked in memory before anything is written, so a package that fails its
    // check never reaches the staging folder.
    std::string got = CryptorUtils::Sha256Hex(job.bytes);
    if (got != job.expectedHash) {
        r.error = "SHA-256 " + got + " does not match the manifest's " + job.expectedHash;
        // Set only for a hash mismatch, which lets the caller tell damaged content from a refused
        // name or a failed write.
        r.damaged = true;
        return r;
    }
    // Not flushed here (a flush per file as it comes makes the disk commit each alone and
    // holds up the next): the commit flushes every staged file at once.
    r.error = engine::files::SafeWrite(Under(StagingFolder(m_dataDir), job.name), job.bytes.data(),
                                       job.bytes.size(),
                                       /*flush=*/false);
    if (r.error.empty() && ++m_staged == m_stageCrashAt) CrashNow();
    return r;
}

// Hashes the whole file again instead of trusting that it exists: staged files are not flushed as
// they come, so a crash can leave one incomplete. Reading and hashing happen on the caller's
// thread.
bool PackageStore::IsStaged(const std::string& name, const std::string& expectedHash) const {
    if (expectedHash.empty() || !engine::assets::IsSafeRelativePath(name)) return false;
    const std::string path = Under(StagingFolder(m_dataDir), name);
    if (!engine::files::IsFile(path)) return false;
    auto bytes = engine::files::ReadBytes(path);
    return bytes && CryptorUtils::Sha256Hex(*bytes) == expectedHash;
}

void PackageStore::Commit(CommitSet set) {
    {
        std::lock_guard lock(m_mutex);
        // Set before the work is posted, so a caller that polls at once does not see the state of
        // an earlier commit.
        m_commit = CommitState::Running;
        m_commitError.clear();
    }
    Post([this, set = std::move(set)] {
        std::vector<std::string> names;
        std::string error = CommitAll(set, names);
        {
            std::lock_guard lock(m_mutex);
            // Done is published before FinishJournal runs: the new files are already in place, and
            // the caller need not wait for the last flush.
            m_commit = error.empty() ? CommitState::Done : CommitState::Failed;
            m_commitError = error;
        }
        if (!error.empty()) return;
        // The set is in place; a kill from here on leaves the journal to the next boot.
        if (std::string e = FinishJournal(m_dataDir, names, m_commitCrashAt); !e.empty())
            engine::Debug::LogError("The content install is in place but not yet on disk (" + e +
                                    "); the next boot finishes it");
        if (m_commitCrashAt == -3) CrashNow();
    });
}

// Returns an empty text on success, else the reason. `names` receives the install order. Package p
// with a signed manifest m and a signed version v gives p, m's signature, m, v's signature, v. The
// journal and MoveAll both follow that order.
std::string PackageStore::CommitAll(const CommitSet& set, std::vector<std::string>& names) {
    const std::string staging = StagingFolder(m_dataDir);
    names = set.packages;
    auto stage = [&](const std::string& name, const void* data, size_t size) {
        names.push_back(name);
        return engine::files::SafeWrite(Under(staging, name), data, size, false);
    };
    // A file's signature is staged and moved before it: a file is never installed unsigned.
    auto stageSigned = [&](const std::string& name, const void* data, size_t size,
                           const std::string& signature) {
        if (!signature.empty())
            if (auto e = stage(name + ContentSignature::SignatureSuffix, signature.data(), signature.size());
                !e.empty())
                return e;
        return stage(name, data, size);
    };
    if (!set.manifestName.empty())
        if (auto e = stageSigned(set.manifestName, set.manifestBytes.data(), set.manifestBytes.size(),
                                 set.manifestSignature);
            !e.empty())
            return e;
    for (auto& f : set.files)
        if (auto e = stageSigned(f.name, f.text.data(), f.text.size(), f.signature); !e.empty()) return e;
    // Last: the version names complete content.
    if (auto e = stageSigned(set.versionFileName, set.versionText.data(), set.versionText.size(),
                             set.versionSignature);
        !e.empty())
        return e;

    // Everything staged reaches the disk before the journal says to move it: the staged
    // files, their folders and the journal's own bytes together, then the journal is
    // renamed into place.
    std::vector<std::string> files;
    for (auto& n : names) files.push_back(Under(staging, n));
    std::string journal = std::string(kJournalHeader) + "\n";
    for (auto& n : names) journal += n + "\n";
    const std::string journalPart = JournalPath(m_dataDir) + ".part";
    if (auto e = engine::files::SafeWrite(journalPart, journal.data(), journal.size(), false); !e.empty())
        return e;
    std::vector<std::string> toFlush = files;
    // Folders are flushed as well, because a file's name is an entry in its folder: a package
    // "ui/a" adds the "ui" folder under staging.
    std::set<std::string> folders{staging};
    for (auto& f : files) folders.insert(fs::path(f).parent_path().string());
    toFlush.insert(toFlush.end(), folders.begin(), folders.end());
    toFlush.push_back(journalPart);
    if (!FlushFiles(toFlush)) return "the staged files cannot be flushed to disk in " + staging;
    std::error_code ec;
    fs::rename(journalPart, JournalPath(m_dataDir), ec);
    if (ec) return "cannot write the journal " + JournalPath(m_dataDir) + ": " + ec.message();
    // Makes the journal's rename durable before the first file moves; otherwise a power cut could
    // leave a half-moved set with nothing that says how to finish it.
    if (!engine::files::Flush(m_dataDir)) return "the journal cannot be flushed to disk in " + m_dataDir;
    if (m_commitCrashAt == 0) CrashNow();
    return MoveAll(m_dataDir, names, m_commitCrashAt);
}

// Can be run again over the same names, which is what makes the journal enough to recover from. It
// is given the data folder, so the boot can use it without a store or its thread.
std::string PackageStore::MoveAll(const std::string& dataDir, const std::vector<std::string>& names,
                                  int crashAfter) {
    const std::string staging = StagingFolder(dataDir), installed = InstalledFolder(dataDir);
    std::set<std::string> made;  // folders that exist
    int count = 0;
    for (auto& n : names) {
        const std::string from = Under(staging, n), to = Under(installed, n);
        std::error_code ec;
        // Creates each target folder once. An error here is overwritten by the rename below, which
        // fails in turn if the folder is missing.
        if (const std::string folder = fs::path(to).parent_path().string(); made.insert(folder).second)
            fs::create_directories(folder, ec);
        fs::rename(from, to, ec);
        // A file already moved by an interrupted run is not there.
        if (std::error_code gone;
            ec && (ec != std::errc::no_such_file_or_directory || fs::exists(from, gone)))
            return "cannot move " + from + " to " + to + ": " + ec.message();
        // Names already moved by an earlier run count too. Negative values of crashAfter never
        // match.
        if (++count == crashAfter) CrashNow();
    }
    return {};
}

// The order matters: the moves are flushed first, then the journal is deleted, then the staging
// folder. Deleting the journal earlier could lose renames that were not yet on disk, with no
// record left to repeat them.
std::string PackageStore::FinishJournal(const std::string& dataDir, const std::vector<std::string>& names,
                                        int crashAfter) {
    const std::string staging = StagingFolder(dataDir), installed = InstalledFolder(dataDir);
    std::set<std::string> folders{installed};
    for (auto& n : names) folders.insert(fs::path(Under(installed, n)).parent_path().string());
    if (!FlushFiles({folders.begin(), folders.end()}))
        return "the installed files cannot be flushed to disk in " + installed;
    if (crashAfter == -2) CrashNow();
    std::error_code ec;
    fs::remove(JournalPath(dataDir), ec);
    if (ec) return "cannot delete the journal " + JournalPath(dataDir) + ": " + ec.message();
    engine::files::Flush(dataDir);
    // Comes after the journal is gone, since a journal still in place may need the staged files.
    // The outcome is not checked, as the install is already complete.
    fs::remove_all(staging, ec);
    return {};
}

// Returns true when nothing is left to finish. For a journal of five names and a kill after two
// moves, MoveAll finds the first two gone from staging, skips them and moves the other three.
bool PackageStore::FinishInterruptedCommit(const std::string& dataDir) {
    const std::string path = JournalPath(dataDir);
    std::error_code ec;
    fs::remove(path + ".part", ec);  // a journal that was never complete
    if (!engine::files::IsFile(path)) return true;
    auto text = engine::files::ReadText(path);
    std::vector<std::string> names;
    // A journal that cannot be read becomes an empty text and fails the header check.
    std::istringstream in(text.value_or(""));
    std::string line;
    bool headerOk = std::getline(in, line) && line == kJournalHeader;
    while (headerOk && std::getline(in, line)) {
        if (line.empty()) continue;
        // The names come from a file on disk and become paths to move, so they are checked again
        // here.
        if (!engine::assets::IsSafeRelativePath(line)) {
            engine::Debug::LogError("Install journal " + path +
                                    ": refused a name that would leave the content folder");
            continue;
        }
        names.push_back(line);
    }
    if (!headerOk) {
        // The journal is written whole (renamed into place), so this is not ours: ignore it.
        engine::Debug::LogError("Install journal " + path + " is not readable; it is removed");
        engine::files::DeleteFile(path);
        return true;
    }
    engine::Debug::Log("Finishing the content install that was interrupted (" + std::to_string(names.size()) +
                       " files)");
    // -1 matches no crash point, so recovery itself is not interrupted by the crash tests.
    std::string e = MoveAll(dataDir, names, -1);
    if (e.empty()) e = FinishJournal(dataDir, names, -1);
    if (!e.empty()) {
        engine::Debug::LogError("The interrupted content install cannot be finished: " + e);
        // The journal is still in place, so the next boot can try again.
        return false;
    }
    return true;
}

}  // namespace client
