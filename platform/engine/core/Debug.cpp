/*
 * Sends log lines to the console and, on the main thread, to the listeners of the log event. The
 * Log calls all end in Write, which filters the console output by severity but raises the event
 * whatever the console settings are. Until SetMainThread is called, the main thread is the one
 * that initialised this file's globals.
 */
#include "engine/core/Debug.h"

#include <cstdio>
#include <mutex>
#include <thread>

namespace engine {
namespace {
std::mutex g_printMutex;
std::thread::id g_mainThread = std::this_thread::get_id();
bool g_consoleEnabled = true;
LogType g_consoleLevel = LogType::Log;

// Ranks the types, since the enum's values are not in order of severity (Log is 3, Exception is
// 4). Lower is more severe: at console level Warning (1) an Exception (0) is printed and a Log (2)
// is not.
int Severity(LogType t) {
    switch (t) {
        case LogType::Error:
        case LogType::Exception:
        case LogType::Assert:
            return 0;
        case LogType::Warning:
            return 1;
        case LogType::Log:
            return 2;
    }
    return 2;
}
}  // namespace

const char* LogTypeName(LogType t) {
    switch (t) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

Event<const std::string&, const std::string&, LogType>& Debug::logMessageReceived() {
    // Never freed, so the event can still be used while static objects are destroyed at exit.
    static auto* e = new Event<const std::string&, const std::string&, LogType>();
    return *e;
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (g_consoleEnabled && Severity(type) <= Severity(g_consoleLevel)) {
        std::lock_guard lock(g_printMutex);
        FILE* out = Severity(type) == 2 ? stdout : stderr;
        const char* prefix = type == LogType::Log ? "" : Severity(type) == 1 ? "[warning] " : "[error] ";
        // A string_view need not end in a zero, hence the explicit length.
        std::fprintf(out, "%s%.*s\n", prefix, int(message.size()), message.data());
        if (!stackTrace.empty()) std::fprintf(out, "%.*s\n", int(stackTrace.size()), stackTrace.data());
        std::fflush(out);
    }
    // The print lock is released by now, so a listener may itself log without locking the mutex
    // twice.
    if (IsMainThread()) {
        std::string m(message), s(stackTrace);
        logMessageReceived().Invoke(m, s, type);
    }
}

void Debug::Log(std::string_view message) {
    Write(LogType::Log, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(LogType::Error, message);
}
void Debug::LogError(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Error, message, stackTrace);
}
void Debug::LogException(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Exception, message, stackTrace);
}

void Debug::SetConsoleLevel(LogType leastSevere) {
    g_consoleLevel = leastSevere;
}
void Debug::SetConsoleEnabled(bool enabled) {
    g_consoleEnabled = enabled;
}
void Debug::SetMainThread() {
    g_mainThread = std::this_thread::get_id();
}
bool Debug::IsMainThread() {
    return std::this_thread::get_id() == g_mainThread;
}

}  // namespace engine
