// The desktop stand-in for the publisher SDK. Its behaviour comes from a JSON script (a
// deployment setting; docs/sdk.md gives the format): per call of each operation the result,
// its delay and its values, so that every path of a game's SDK flows can be run. Without a
// script, or with one that does not parse, every call succeeds.
//
// Results are delivered on the main thread, never inside the call that asked for them: at
// the earliest on the next frame, after the entry's delay in unscaled game time.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace publisher {

class Simulator {
public:
    // Loads the script (an empty path: the default, all succeed). A file that cannot be read
    // or parsed logs one error line and leaves the default.
    static bool LoadScript(const std::string& path);
    static void SetScript(nlohmann::json script);
    static const nlohmann::json& script();

    // The entry of the `n`-th call (0-based) of `operation`: the list's entry n, its last one
    // past the end, {} when the script has none. A single object answers every call.
    static nlohmann::json Entry(const std::string& operation, int n);
    // Counts a call of `operation` and gives its entry.
    static nlohmann::json Next(const std::string& operation);
    static int CallCount(const std::string& operation);
    // A value of the script's top level, or `def`.
    template <class T>
    static T Value(const std::string& key, T def) {
        const auto& s = script();
        auto it = s.find(key);
        if (it == s.end() || it->is_null()) return def;
        try {
            return it->get<T>();
        } catch (const nlohmann::json::exception&) {
            return def;
        }
    }
    // The entry's "delay" in seconds, else the script's "delay", else 0.
    static double DelayOf(const nlohmann::json& entry);

    // Runs `fn` on the main thread once `seconds` have passed (0: the next frame).
    static void After(double seconds, std::function<void()> fn);
    static size_t PendingCount();
    // Drops the script, the call counts and what is pending.
    static void Reset();
};

}  // namespace publisher
