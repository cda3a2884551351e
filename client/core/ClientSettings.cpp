/*
 * Keeps one process-wide JSON object and answers typed lookups from it. The getters, Set and Has
 * go through EnsureLoaded first, so the file is read on first use unless Load ran earlier. A key
 * that is absent, or holds another JSON type, gives the caller's default.
 */
#include "core/ClientSettings.h"

#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace client {

nlohmann::json& ClientSettings::Data() {
    static auto* j = new nlohmann::json(nlohmann::json::object());
    return *j;
}

std::string ClientSettings::DefaultPath() {
    if (const char* env = std::getenv("VORNIX_SETTINGS"); env && *env) return env;
    return engine::files::Join(engine::Application::builtinPath(), "settings.json");
}

void ClientSettings::Load(const std::string& path) {
    // Set before reading, so a missing or corrupt file is not tried again on each lookup.
    s_loaded = true;
    auto text = engine::files::ReadText(path);
    if (!text) return;
    try {
        // Parsed into a local first: text that fails to parse leaves Data() untouched.
        auto j = nlohmann::json::parse(*text);
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        for (auto& [k, v] : j.items())
            Data()[k] = v;  // values set before loading (command line) are kept below
    } catch (const std::exception& e) {
        engine::Debug::LogError("Settings file " + path + " is not valid JSON (" + e.what() +
                                "); using defaults.");
    }
}

void ClientSettings::EnsureLoaded() {
    if (!s_loaded) Load(DefaultPath());
}

std::string ClientSettings::GetString(const std::string& key, const std::string& def) {
    EnsureLoaded();
    auto it = Data().find(key);
    return it != Data().end() && it->is_string() ? it->get<std::string>() : def;
}

bool ClientSettings::GetBool(const std::string& key, bool def) {
    EnsureLoaded();
    auto it = Data().find(key);
    return it != Data().end() && it->is_boolean() ? it->get<bool>() : def;
}

int ClientSettings::GetInt(const std::string& key, int def) {
    EnsureLoaded();
    auto it = Data().find(key);
    // A value written as 3.0 is a float in JSON terms and gives def here; GetDouble takes both 3
    // and 3.0.
    return it != Data().end() && it->is_number_integer() ? it->get<int>() : def;
}

double ClientSettings::GetDouble(const std::string& key, double def) {
    EnsureLoaded();
    auto it = Data().find(key);
    return it != Data().end() && it->is_number() ? it->get<double>() : def;
}

void ClientSettings::Set(const std::string& key, nlohmann::json value) {
    // Loading comes first because a later lazy load would overwrite this key with the file's
    // value.
    EnsureLoaded();
    Data()[key] = std::move(value);
}

bool ClientSettings::Has(const std::string& key) {
    EnsureLoaded();
    return Data().contains(key);
}

void ClientSettings::Clear() {
    Data() = nlohmann::json::object();
    // The next lookup reads the default file again.
    s_loaded = false;
}

}  // namespace client
