// The engine log: plain lines, warnings, errors and exceptions, printed to the console
// and raised as the log-message event.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType t);

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogError(std::string_view message, std::string_view stackTrace);
    static void LogException(std::string_view message, std::string_view stackTrace = {});
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Raised on the main thread for every line: (text, stack trace, type).
    static Event<const std::string&, const std::string&, LogType>& logMessageReceived();

    // Console printing: lines of this type or more severe are printed (Log prints all).
    static void SetConsoleLevel(LogType leastSevere);
    static void SetConsoleEnabled(bool enabled);

    // The thread that runs the frame; lines from other threads are printed but raise no event.
    static void SetMainThread();
    static bool IsMainThread();
};

}  // namespace engine
