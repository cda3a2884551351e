/*
 * Filters log lines by level on their way to the engine log, and collects error lines that a
 * background thread posts. CheckReportError moves the collected lines into a worker thread, and
 * that thread puts them back if the post fails. The busy flag allows one post at a time. All of
 * this shares one ReportState, whose lock guards the lines, the version and the refused address,
 * but not the worker.
 */
#include "framework/Logger.h"

#include <deque>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/web/WebRequest.h"

namespace framework {
namespace {

struct ReportState {
    std::mutex lock;
    std::deque<std::string> lines;
    std::string clientVersion;
    std::thread worker;
    // Set before the worker starts and cleared as its last step, so false means that the thread
    // can be joined almost at once.
    std::atomic<bool> busy{false};
    std::string rejectedUrl;  // last address refused, logged once
};

// Never destroyed: a post may still be finishing while the program exits.
ReportState& ErrorReports() {
    static auto* r = new ReportState();
    return *r;
}

// The caller must hold the lock.
void Trim(std::deque<std::string>& lines) {
    while (lines.size() > Logger::MAX_REPORT_LINES) lines.pop_front();
}

// Runs on the report thread; logs nothing (its lines would not reach the engine's event).
int Post(const std::string& url, const std::string& body, const std::string& version) {
    return int(engine::WebRequest::BlockingPost(
        url, body, {"Content-Type: text/plain; charset=utf-8", "X-Client-Version: " + version}));
}

bool IsHttpUrl(const std::string& url) {
    // Searching backwards from position 0 tests only the start of the text; the match is
    // case-sensitive.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

namespace {
// A count rather than a flag, so that a line logged while another is being written does not end
// the outer one's mark.
thread_local int t_logging = 0;
void Write(LogLevel level, engine::LogType type, std::string_view msg, std::string_view stack) {
    // With the level at Warning (1), Error (2) passes and Log (0) is dropped; None (3) drops all
    // three.
    if (Logger::level() > level) return;
    ++t_logging;
    try {
        engine::Debug::Write(type, msg, stack);
    } catch (...) {
        // Without this, an exception would leave IsLogging true on this thread for good.
        --t_logging;
        throw;
    }
    --t_logging;
}
}  // namespace

bool Logger::IsLogging() {
    return t_logging > 0;
}
void Logger::Log(std::string_view msg) {
    Write(LogLevel::Log, engine::LogType::Log, msg, {});
}
void Logger::LogWarning(std::string_view msg) {
    Write(LogLevel::Warning, engine::LogType::Warning, msg, {});
}
void Logger::LogError(std::string_view msg) {
    Write(LogLevel::Error, engine::LogType::Error, msg, {});
}
void Logger::LogError(std::string_view msg, std::string_view stackTrace) {
    Write(LogLevel::Error, engine::LogType::Error, msg, stackTrace);
}

std::string Logger::clientVersion() {
    std::lock_guard l(ErrorReports().lock);
    return ErrorReports().clientVersion;
}
void Logger::SetClientVersion(std::string v) {
    std::lock_guard l(ErrorReports().lock);
    ErrorReports().clientVersion = std::move(v);
}

void Logger::AddReportError(std::string line) {
    std::lock_guard l(ErrorReports().lock);
    ErrorReports().lines.push_back(std::move(line));
    Trim(ErrorReports().lines);
}

size_t Logger::pendingReportCount() {
    std::lock_guard l(ErrorReports().lock);
    return ErrorReports().lines.size();
}

void Logger::ClearReports() {
    std::lock_guard l(ErrorReports().lock);
    ErrorReports().lines.clear();
    ErrorReports().rejectedUrl.clear();
}

void Logger::CheckReportError(const std::optional<std::string>& url) {
    ReportState& r = ErrorReports();
    if (!url || url->empty() || r.busy.load()) return;
    if (!IsHttpUrl(*url)) {
        bool first;
        {
            // The lock ends before LogError, because the mutex is not recursive and a log handler
            // that adds a report line would block on it.
            std::lock_guard l(r.lock);
            first = r.rejectedUrl != *url;
            r.rejectedUrl = *url;
        }
        if (first) LogError("Error reports need an http or https address, not: " + *url);
        return;
    }
    std::vector<std::string> taken;
    std::string version;
    {
        std::lock_guard l(r.lock);
        if (r.lines.empty()) return;
        taken.assign(r.lines.begin(), r.lines.end());
        r.lines.clear();
        version = r.clientVersion;
    }
    std::string body;
    for (size_t i = 0; i < taken.size(); ++i) {
        if (i) body += " | \n";
        body += taken[i];
    }
    // Assigning to a std::thread that is still joinable terminates the program, so even a finished
    // worker must be joined.
    if (r.worker.joinable()) r.worker.join();  // finished: busy was false
    // Set before the thread exists; set afterwards, it could overwrite the false of a quick post
    // and stop all later reports.
    r.busy = true;
    r.worker = std::thread([url = *url, body = std::move(body), version = std::move(version),
                            taken = std::move(taken)]() mutable {
        int status = Post(url, body, version);
        ReportState& st = ErrorReports();
        if (status < 200 || status >= 300) {
            std::lock_guard l(st.lock);
            // These lines are older than those added during the post, so they go to the front,
            // where Trim cuts first: 200 returned plus 100 new ones lose the 44 oldest.
            st.lines.insert(st.lines.begin(), taken.begin(), taken.end());
            Trim(st.lines);
        }
        s_lastStatus = status;
        st.busy = false;
    });
}

// Joins without taking the lock, since a failing post needs it to put its lines back.
int Logger::WaitForReport() {
    ReportState& r = ErrorReports();
    if (r.worker.joinable()) r.worker.join();
    return s_lastStatus;
}

}  // namespace framework
