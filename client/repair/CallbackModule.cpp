/*
 * Builds the one error line used for a missing part and loads object templates by asset path,
 * turning away assets of other kinds.
 */
#include "repair/CallbackModule.h"

#include <fmt/format.h>

#include "assets/AssetBundleManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Debug.h"

namespace client {

using namespace engine;

void LogMissingPart(std::string_view who, std::string_view operation, std::string_view what, std::string_view name) {
    Debug::LogError(fmt::format("{}.{}: missing {} '{}'", who, operation, what, name));
}

Object* LoadTemplate(const std::string& path) {
    Object* t = AssetBundleManager::Instance()->LoadAsset(path);
    // A null load fails both casts, so a missing asset and one of the wrong type both end as null.
    return dynamic_cast<Prefab*>(t) || dynamic_cast<GameObject*>(t) ? t : nullptr;
}

void CallbackModule::LogMissing(std::string_view operation, std::string_view what, std::string_view name) const {
    LogMissingPart(m_moduleName, operation, what, name);
}

}  // namespace client
