// The Android activity bridge: calls a named method of the current activity. On the desktop
// the backend writes the call to the log; tests may install their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace publisher {

class IAndroidActivity {
public:
    virtual ~IAndroidActivity() = default;
    // May throw; the caller decides what a failure means.
    virtual void Call(const std::string& methodName, const std::vector<std::string>& args) = 0;
};

// Logs "AndroidBridge: <method>(<arg>, ...)".
class LogActivity final : public IAndroidActivity {
public:
    void Call(const std::string& methodName, const std::vector<std::string>& args) override;
};

class AndroidBridge {
public:
    // The application's current activity (the log backend unless one is installed).
    static IAndroidActivity& currentActivity();
    // Installs a backend (null: back to the log backend).
    static void SetActivity(std::shared_ptr<IAndroidActivity> activity);
};

}  // namespace publisher
