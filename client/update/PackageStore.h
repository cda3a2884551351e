// Installs downloaded content as one set. Packages are checked against the server
// manifest's SHA-256 and written into a staging folder of the writable folder on a worker
// thread (the frame never waits for the disk). Once every changed package is staged, the
// commit stages the manifest and the version file too (with their signatures), flushes
// them all at once, writes a journal that lists every move, moves the files into
// "AssetBundles" (the commit is done: the new set is in place), then flushes the moves and
// deletes the journal. A boot that finds a journal finishes its moves first
// (FinishInterruptedCommit), so a kill at any moment leaves either the complete old
// content or the complete new content.
//
// Staged files stay until a commit: an interrupted update resumes with what is staged.
//
//   <data>/AssetBundles/            the installed content
//   <data>/AssetBundles.staging/    staged files, by package name
//   <data>/AssetBundles.journal     the moves of a commit in progress
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace client {

class PackageStore {
public:
    using Bytes = std::vector<uint8_t>;

    struct Job {
        std::string name;           // package name (a safe relative path)
        std::string requestedPath;  // as requested (with the cache-busting suffix), for messages
        std::string url;
        std::string expectedHash;  // SHA-256 (hex) from the server manifest; empty fails
        Bytes bytes;
    };
    struct Result {
        std::string name, requestedPath, url;
        std::string error;     // empty: staged
        bool damaged = false;  // the bytes do not match the manifest's SHA-256
    };
    // What a commit installs besides the staged packages. A signature ("<file>.sig", empty:
    // none) is installed with its file, so the set on disk is never without it.
    struct CommitSet {
        std::vector<std::string> packages;  // staged package names
        std::string manifestName;           // empty: no new manifest
        Bytes manifestBytes;
        std::string manifestSignature;
        // Further signed files (the release record), installed before the version file.
        struct SignedFile {
            std::string name, text, signature;
        };
        std::vector<SignedFile> files;
        std::string versionFileName;
        std::string versionText;
        std::string versionSignature;
    };
    enum class CommitState { None, Running, Done, Failed };

    explicit PackageStore(std::string dataDir);
    ~PackageStore();  // finishes the work handed over
    PackageStore(const PackageStore&) = delete;
    PackageStore& operator=(const PackageStore&) = delete;

    static std::string InstalledFolder(const std::string& dataDir);
    static std::string StagingFolder(const std::string& dataDir);
    static std::string JournalPath(const std::string& dataDir);

    // Checks and stages a package on the worker thread; its result comes from TakeResults.
    void Stage(Job job);
    std::vector<Result> TakeResults();
    // Whether `name` is staged whole: its bytes have the SHA-256 `expectedHash`.
    bool IsStaged(const std::string& name, const std::string& expectedHash) const;
    // Installs the set on the worker thread, after the packages staged before it. The
    // state is Done once the set is in place; the store is idle once the moves are on disk
    // and the journal is gone.
    void Commit(CommitSet set);
    CommitState commitState() const;
    std::string commitError() const;
    // Every piece of work handed over is done.
    bool idle() const;

    // At boot: finishes the moves of a commit that was interrupted (a journal is there) and
    // removes the staging folder. Returns false, after one error line, when a move fails.
    static bool FinishInterruptedCommit(const std::string& dataDir);

private:
    void Run();
    void Post(std::function<void()> work);
    Result StageOne(Job& job);
    std::string CommitAll(const CommitSet& set, std::vector<std::string>& names);
    // The moves of a journal (those not made yet), then (FinishJournal) their flush and the
    // journal's removal.
    static std::string MoveAll(const std::string& dataDir, const std::vector<std::string>& names,
                               int crashAfter);
    static std::string FinishJournal(const std::string& dataDir, const std::vector<std::string>& names,
                                     int crashAfter);

    std::string m_dataDir;
    int m_stageCrashAt = -1;   // fault injection for crash tests (VORNIX_CRASH_POINT)
    int m_commitCrashAt = -1;  // -2: after every move, before the journal is deleted; -3: after the install
    int m_staged = 0;          // packages staged by this store (worker thread)

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_work;
    std::vector<Result> m_results;
    CommitState m_commit = CommitState::None;
    std::string m_commitError;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;  // last: started once the state above exists
};

}  // namespace client
