/*
 * Routes activity calls to one replaceable, process-wide backend, which starts as the logging one.
 */
#include "publisher/AndroidBridge.h"

#include "engine/core/Debug.h"

namespace publisher {
namespace {
std::shared_ptr<IAndroidActivity>& Current() {
    static auto* a = new std::shared_ptr<IAndroidActivity>(std::make_shared<LogActivity>());
    return *a;
}
}  // namespace

void LogActivity::Call(const std::string& methodName, const std::vector<std::string>& args) {
    std::string line = "AndroidBridge: " + methodName + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i];
    engine::Debug::Log(line + ")");
}

IAndroidActivity& AndroidBridge::currentActivity() {
    return *Current();
}

void AndroidBridge::SetActivity(std::shared_ptr<IAndroidActivity> activity) {
    // The old backend is destroyed here if nothing else owns it, so a reference from
    // currentActivity() must not be kept across this call.
    Current() = activity ? std::move(activity) : std::make_shared<LogActivity>();
}

}  // namespace publisher
