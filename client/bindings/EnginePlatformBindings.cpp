// Persistent preferences.
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/platform/PlayerPrefs.h"
#include "lua/Class.h"

namespace client::bindings {

using engine::PlayerPrefs;

void RegisterEnginePlatform(lua_State* L) {
    lua::Class<PlayerPrefs>(L, "Engine", "PlayerPrefs")
        .Static("GetInt", [](const std::string& k,
                             std::optional<int> d) { return PlayerPrefs::GetInt(k, d.value_or(0)); })
        .Static("GetFloat", [](const std::string& k,
                               std::optional<float> d) { return PlayerPrefs::GetFloat(k, d.value_or(0.0f)); })
        .Static("GetString",
                [](const std::string& k, std::optional<std::string> d) {
                    return PlayerPrefs::GetString(k, d.value_or(""));
                })
        .Static("SetInt", [](const std::string& k, int v) { PlayerPrefs::SetInt(k, v); })
        .Static("SetFloat", [](const std::string& k, float v) { PlayerPrefs::SetFloat(k, v); })
        .Static("SetString", [](const std::string& k, const std::string& v) { PlayerPrefs::SetString(k, v); })
        .Static("HasKey", [](const std::string& k) { return PlayerPrefs::HasKey(k); })
        .Static("DeleteKey", [](const std::string& k) { PlayerPrefs::DeleteKey(k); })
        .Static("DeleteAll", [] { PlayerPrefs::DeleteAll(); })
        .Static("Save", [] { PlayerPrefs::Save(); });
}

}  // namespace client::bindings
