// Re-logs the engine's errors, assertions and exceptions through the framework logger with
// their stack traces, ticks the logger's error reporting once a second, and drains a queue
// through which any thread hands log lines to the main thread (once per frame, in Update).
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/Debug.h"

namespace client {

enum class LOG_TYPE { LOG = 0, LOG_ERR = 1 };
inline constexpr std::pair<const char*, LOG_TYPE> kLOG_TYPENames[] = {
    {"LOG", LOG_TYPE::LOG},
    {"LOG_ERR", LOG_TYPE::LOG_ERR},
};

struct log_info {
    LOG_TYPE type;
    std::string msg;
};

class LoggerHelper : public MonoSingleton<LoggerHelper> {
public:
    // Startup is bound beside (on the class and on the instance).
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("Instance", [] { return Instance(); })
            .Static("LogToMainThread",
                    [](LOG_TYPE type, std::string msg) { LogToMainThread(type, std::move(msg)); })
            .Method("Dispose", &LoggerHelper::Dispose)
            .Method("CheckReport", &LoggerHelper::CheckReport);
    }

    // Any thread. The entry reaches the logger on the next frame of a running LoggerHelper:
    // LOG_ERR at the error level, LOG entries are dropped.
    static void LogToMainThread(LOG_TYPE type, std::string msg);

    // Empties both lists (the queue under its lock) and releases the singleton.
    void Dispose() override;

    // The report tick (also called every second by the helper itself).
    void CheckReport();

    static size_t queuedCount();

protected:
    void Init() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ReportLoop();
    void OnLogMessage(const std::string& text, const std::string& stack, engine::LogType type);

    std::vector<log_info> tmpLogList;
    int m_logHandler = 0;
    bool m_inHandler = false;

    // The cross-thread queue, shared by every thread (created with room for 100 entries).
    static std::mutex& logLock();
    static std::vector<log_info>& logList();
};

}  // namespace client
