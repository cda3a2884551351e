// Persistent preferences: int, float and string values by key, kept in
// "<writable folder>/prefs.json". Changes are saved at the end of the frame they were
// made in (and by Save()), with an atomic replace. A file that is not a JSON object is
// reported once, renamed aside (numbered copies, files::SetAside), and the preferences start
// empty; bad entries in a good file are dropped and reported once, the others kept (a copy
// of the file is kept aside).
#pragma once

#include <optional>
#include <string>

namespace engine {

class PlayerPrefs {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("GetInt",
                 [](const std::string& k, std::optional<int> d) { return GetInt(k, d.value_or(0)); })
            .Static("GetFloat", [](const std::string& k,
                                   std::optional<float> d) { return GetFloat(k, d.value_or(0.0f)); })
            .Static("GetString", [](const std::string& k,
                                    std::optional<std::string> d) { return GetString(k, d.value_or("")); })
            .Static("SetInt", [](const std::string& k, int v) { SetInt(k, v); })
            .Static("SetFloat", [](const std::string& k, float v) { SetFloat(k, v); })
            .Static("SetString", [](const std::string& k, const std::string& v) { SetString(k, v); })
            .Static("HasKey", [](const std::string& k) { return HasKey(k); })
            .Static("DeleteKey", [](const std::string& k) { DeleteKey(k); })
            .Static("DeleteAll", [] { DeleteAll(); })
            .Static("Save", [] { Save(); });
    }

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // False (with one error line) when the file cannot be written.
    static bool Save();

    // The file in use; loaded on first access from Application::persistentDataPath().
    static std::string FilePath();
    // Forgets the loaded values so the next access reads the file again (tests, folder change).
    static void Reload();
};

}  // namespace engine
