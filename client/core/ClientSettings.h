// Deployment settings of the client: a JSON object read from "settings.json" in the
// built-in folder (or the file named by --settings / VORNIX_SETTINGS). Values given on
// the command line override the file.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace client {

class ClientSettings {
public:
    // Deployment settings the scripts read (ad placement ids and the like); read only.
    template <class M>
    static void Describe(M& m) {
        m.Static("GetString", [](std::string key, std::optional<std::string> def) {
            return GetString(key, def.value_or(""));
        });
    }

    // Loads the settings file; a missing file gives empty settings, a corrupt one logs
    // one error line and gives empty settings.
    static void Load(const std::string& path);
    // Loads "settings.json" of the built-in folder unless a file was loaded already.
    static void EnsureLoaded();
    static std::string DefaultPath();

    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool GetBool(const std::string& key, bool def = false);
    static int GetInt(const std::string& key, int def = 0);
    static double GetDouble(const std::string& key, double def = 0);
    static void Set(const std::string& key, nlohmann::json value);
    static bool Has(const std::string& key);
    static void Clear();

private:
    static nlohmann::json& Data();
    static inline bool s_loaded = false;
};

}  // namespace client
