// The framework logger: log levels over the engine log, the client version that goes with
// error reports, and the error-report collection that CheckReportError posts to a web
// address. Logging happens on the calling thread (the engine log raises its event only on
// the main thread); the report collection may be filled from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

enum class LogLevel { Log = 0, Warning = 1, Error = 2, None = 3 };

class Logger {
public:
    // Lines below this level are dropped (default: everything is logged).
    static void SetLevel(LogLevel level) { s_level = level; }
    static LogLevel level() { return s_level; }

    static void Log(std::string_view msg);
    static void LogWarning(std::string_view msg);
    static void LogError(std::string_view msg);
    static void LogError(std::string_view msg, std::string_view stackTrace);
    // True on this thread while the logger writes a line to the engine log: lines that went
    // through the logger already are not re-issued by the log capture (LoggerHelper).
    static bool IsLogging();

    // The content version sent with every error report (the updater sets it).
    static std::string clientVersion();
    static void SetClientVersion(std::string v);

    // Adds one line to the error-report collection (at most MAX_REPORT_LINES are kept; the
    // oldest go first). The client's own code adds none; scripts may.
    static constexpr size_t MAX_REPORT_LINES = 256;
    static void AddReportError(std::string line);
    static size_t pendingReportCount();
    // Drops the collected lines (and forgets which refused address was logged).
    static void ClearReports();

    // The report tick. With an http(s) address and collected lines, and no post still under
    // way, takes the lines and posts them in the background: one POST whose body is the lines
    // joined with " | \n" (text/plain; UTF-8), with the header "X-Client-Version". Lines of a
    // post that fails go back into the collection for the next tick. Without an address
    // nothing is sent and the lines stay.
    static void CheckReportError(const std::optional<std::string>& url);

    // Waits for a post under way (tests, shutdown). Returns the HTTP status of the last post
    // that finished (0 when none has, -1 when it failed before an answer).
    static int WaitForReport();
    static int lastReportStatus() { return s_lastStatus; }

private:
    static inline std::atomic<LogLevel> s_level{LogLevel::Log};
    static inline std::atomic<int> s_lastStatus{0};
};

}  // namespace framework
