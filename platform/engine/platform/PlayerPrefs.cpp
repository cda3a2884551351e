/*
 * Keeps typed preferences in one in-memory store that is filled from a JSON file on first use.
 * Reads and changes go through Load first, and changes only mark the store dirty; a hook at the
 * end of the frame then calls Save, which writes the whole map again. Reload empties the store, so
 * the next access starts over from the file.
 */
#include "engine/platform/PlayerPrefs.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <variant>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    bool loaded = false;
    bool dirty = false;
    bool hooked = false;
    std::string path;
    std::map<std::string, Value> values;
};
// The store is never deleted, so code that runs during program exit can still reach it.
Store& PrefsStore() {
    static Store* s = new Store();
    return *s;
}

void Load() {
    Store& s = PrefsStore();
    if (s.loaded) return;
    // Set before the file is read, so a missing or corrupt file leaves an empty store and is not
    // tried again on the next access.
    s.loaded = true;
    s.values.clear();
    s.path = PlayerPrefs::FilePath();
    // Reload leaves this flag alone; clearing it would add both hooks again with the next load.
    if (!s.hooked) {
        s.hooked = true;
        PlayerLoop::AddHook(LoopPhase::EndOfFrame, 1000, [] {
            if (PrefsStore().dirty) PlayerPrefs::Save();
        });
        PlayerLoop::onReset().Add([] { PlayerPrefs::Reload(); });
    }
    auto text = files::ReadText(s.path);
    if (!text) return;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*text);
        if (!j.is_object()) throw std::runtime_error("not an object");
    } catch (const std::exception& e) {
        std::string error;
        auto aside = files::SetAside(s.path, false, error);
        Debug::LogError("Preferences file " + s.path + " is corrupt (" + e.what() + "); " +
                        (aside ? "moved to " + *aside : "it could not be moved aside (" + error + ")") +
                        " and starting with empty preferences.");
        return;
    }
    // Entries are read one by one: a bad one is dropped without taking the others along.
    std::string bad;
    for (auto& [k, v] : j.items()) {
        // Indexing with "t" inserts a null when the member is absent, which then fails the
        // is_string test below. "v" is looked up only after a contains check.
        const nlohmann::json* t = v.is_object() ? &v["t"] : nullptr;
        const nlohmann::json* x = v.is_object() && v.contains("v") ? &v["v"] : nullptr;
        bool ok = t && x && t->is_string();
        // The range test comes before the conversion to int: an "i" entry holding 3000000000 is
        // reported as bad instead of being narrowed.
        if (ok && *t == "i" && x->is_number_integer() && *x >= INT32_MIN && *x <= INT32_MAX)
            s.values[k] = x->get<int>();
        else if (ok && *t == "f" && x->is_number())
            s.values[k] = x->get<float>();
        else if (ok && *t == "s" && x->is_string())
            s.values[k] = x->get<std::string>();
        else
            bad += (bad.empty() ? "'" : ", '") + k + "'";
    }
    if (bad.empty()) return;
    std::string error;
    // Copied, not renamed as a corrupt file is, because the original stays in use until the next
    // save replaces it.
    auto aside = files::SetAside(s.path, true, error);
    s.dirty = true;  // the file is rewritten without them at the end of the frame
    Debug::LogError(
        "Preferences file " + s.path + " has bad entries, dropped: " + bad +
        (aside ? " (the file is kept as " + *aside + ")." : " (no copy could be kept: " + error + ")."));
}

// A value stored under another type counts as absent: after SetInt, GetFloat on the same key
// returns the default, with no conversion.
template <class T>
T Get(const std::string& key, T def) {
    Load();
    auto it = PrefsStore().values.find(key);
    if (it == PrefsStore().values.end()) return def;
    if (auto* p = std::get_if<T>(&it->second)) return *p;
    return def;
}

void Set(const std::string& key, Value v) {
    // Loading must come first, since a later load would clear the map and lose the new value.
    Load();
    PrefsStore().values[key] = std::move(v);
    PrefsStore().dirty = true;
}

}  // namespace

std::string PlayerPrefs::FilePath() {
    return files::Join(Application::persistentDataPath(), "prefs.json");
}

int PlayerPrefs::GetInt(const std::string& key, int d) {
    return Get<int>(key, d);
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
    return Get<float>(key, d);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    return Get<std::string>(key, d);
}
void PlayerPrefs::SetInt(const std::string& key, int v) {
    Set(key, v);
}
void PlayerPrefs::SetFloat(const std::string& key, float v) {
    Set(key, v);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v) {
    Set(key, v);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    Load();
    return PrefsStore().values.count(key) != 0;
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Load();
    // Deleting an unknown key leaves the store clean and causes no write.
    if (PrefsStore().values.erase(key)) PrefsStore().dirty = true;
}
void PlayerPrefs::DeleteAll() {
    Load();
    PrefsStore().values.clear();
    PrefsStore().dirty = true;
}

bool PlayerPrefs::Save() {
    // Without this, a save before the first access would replace the existing file with an empty
    // object.
    Load();
    Store& s = PrefsStore();
    nlohmann::json j = nlohmann::json::object();
    // The type tag lets Load restore the same alternative: an int 3 under "lives" becomes "lives":
    // {"t": "i", "v": 3}.
    for (auto& [k, v] : s.values) {
        if (auto* i = std::get_if<int>(&v))
            j[k] = {{"t", "i"}, {"v", *i}};
        else if (auto* f = std::get_if<float>(&v))
            j[k] = {{"t", "f"}, {"v", *f}};
        else
            j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
    }
    // The replace handler substitutes invalid UTF-8 in strings, where the default one would throw.
    // When the write fails the store stays dirty, so the end-of-frame hook tries again.
    if (!files::WriteText(s.path, j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace)))
        return false;
    s.dirty = false;
    return true;
}

// Changes not yet saved are discarded. The path is worked out again by the next Load.
void PlayerPrefs::Reload() {
    Store& s = PrefsStore();
    s.loaded = false;
    s.dirty = false;
    s.values.clear();
}

}  // namespace engine
