#include "repair/CallbackModule.h"

#include <fmt/format.h>

#include "engine/core/Debug.h"

namespace client {

using namespace engine;

void LogMissingPart(std::string_view who, std::string_view operation, std::string_view what, std::string_view name) {
    Debug::LogError(fmt::format("{}.{}: missing {} '{}'", who, operation, what, name));
}

void CallbackModule::LogMissing(std::string_view operation, std::string_view what, std::string_view name) const {
    LogMissingPart(m_moduleName, operation, what, name);
}

}  // namespace client
