/*
 * Feeds the framework logger from two sources: the engine's log event and a queue shared between
 * threads. Init attaches the event handler and starts the report coroutine, except in the editor,
 * where only the queue is served. Update moves queued entries into a list of its own under the
 * lock and logs them after releasing it.
 */
#include "diag/LoggerHelper.h"

#include "core/Setting.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "framework/Logger.h"

namespace client {
namespace {
bool InEditor() {
    auto p = engine::Application::platform();
    return p == engine::RuntimePlatform::LinuxEditor || p == engine::RuntimePlatform::OSXEditor ||
           p == engine::RuntimePlatform::WindowsEditor;
}
}  // namespace

std::mutex& LoggerHelper::logLock() {
    // Never deleted, so threads still running at exit can lock it; the queue below is kept the
    // same way.
    static auto* m = new std::mutex();
    return *m;
}

std::vector<log_info>& LoggerHelper::logList() {
    static auto* l = [] {
        auto* v = new std::vector<log_info>();
        v->reserve(100);
        return v;
    }();
    return *l;
}

void LoggerHelper::LogToMainThread(LOG_TYPE type, std::string msg) {
    std::lock_guard lock(logLock());
    logList().push_back({type, std::move(msg)});
}

size_t LoggerHelper::queuedCount() {
    std::lock_guard lock(logLock());
    return logList().size();
}

void LoggerHelper::Init() {
    tmpLogList.reserve(100);
    if (InEditor()) return;
    m_logHandler = engine::Debug::logMessageReceived().Add(
        [this](const std::string& text, const std::string& stack, engine::LogType type) {
            OnLogMessage(text, stack, type);
        });
    StartCoroutine(ReportLoop(), "LoggerHelper.CheckReport");
}

engine::Routine LoggerHelper::ReportLoop() {
    for (;;) {
        // The wait comes first, so the first check runs about a second after Init.
        co_await engine::Seconds{1.0f};
        CheckReport();
    }
}

void LoggerHelper::CheckReport() {
    // The address is read anew on each tick, so one set by the scripts after start-up is picked
    // up.
    framework::Logger::CheckReportError(Setting::REPORT_ERROR_URL);
}

void LoggerHelper::OnLogMessage(const std::string& text, const std::string& stack, engine::LogType type) {
    // Our own line coming back, or a line that went through the logger already.
    if (m_inHandler || framework::Logger::IsLogging()) return;
    if (type != engine::LogType::Error && type != engine::LogType::Assert &&
        type != engine::LogType::Exception)
        return;
    // Logging may raise the engine's log event again; the flag makes that nested call return at
    // the top instead of recursing.
    m_inHandler = true;
    framework::Logger::LogError(text + " \n" + stack);
    m_inHandler = false;
}

void LoggerHelper::Update() {
    {
        std::lock_guard lock(logLock());
        auto& q = logList();
        // Holding the lock just for the move keeps other threads from waiting on the logger, and
        // lets code called while logging queue a new line without deadlocking on this
        // non-recursive mutex.
        tmpLogList.insert(tmpLogList.end(), std::make_move_iterator(q.begin()),
                          std::make_move_iterator(q.end()));
        // Moving leaves emptied elements behind, so the queue still has to be cleared.
        q.clear();
    }
    for (auto& e : tmpLogList)
        if (e.type == LOG_TYPE::LOG_ERR) framework::Logger::LogError(e.msg);
    tmpLogList.clear();
}

void LoggerHelper::Dispose() {
    {
        std::lock_guard lock(logLock());
        logList().clear();
    }
    tmpLogList.clear();
    // The check keeps a second component from releasing an instance that is not itself.
    if (mInstance.get() == this) mInstance.Reset();
}

void LoggerHelper::OnDestroy() {
    // The handler captures this, so it must be removed before the component is gone.
    if (m_logHandler) engine::Debug::logMessageReceived().Remove(m_logHandler);
    m_logHandler = 0;
    if (mInstance.get() == this) mInstance.Reset();
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::LoggerHelper);
