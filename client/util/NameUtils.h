// Random character names from the name table "Configs/name.json": a JSON object whose keys
// "male_single", "female_single", "male_double", "female_double" and "symbols" hold the
// name parts. A name follows one of the patterns of NameRule, picked at random.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace client {

enum class NamePartType : int32_t { None = 0, Single = 1, Double = 2, Symbol = 3 };
inline constexpr std::pair<const char*, NamePartType> kNamePartTypeNames[] = {
    {"None", NamePartType::None},
    {"Single", NamePartType::Single},
    {"Double", NamePartType::Double},
    {"Symbol", NamePartType::Symbol},
};

class NameUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("loadConfig", &NameUtils::loadConfig)
            .Static("RandomName", &NameUtils::RandomName)
            .Static("SetSeed", &NameUtils::SetSeed);
    }

    static inline const std::vector<std::vector<NamePartType>> NameRule = {
        {NamePartType::Single, NamePartType::Double},
        {NamePartType::Double, NamePartType::Double},
        {NamePartType::Single, NamePartType::Symbol, NamePartType::Double},
    };
    static inline const std::string nameTablePath = "Configs/name.json";
    static inline nlohmann::json nameCfg;  // empty until loaded

    // Loads the table synchronously through the asset bundle manager; it stays empty when
    // the asset is missing or is not a JSON object.
    static void loadConfig();
    // A random name; `gender` 1 is male, any other value female. Raises std::runtime_error
    // when the table lacks a key or a key has no entries.
    static std::string RandomName(int gender);

    // The key of a part type for a gender.
    static std::string KeyOf(NamePartType type, int gender);
    // Fixes the random sequence (tests, replays).
    static void SetSeed(uint32_t seed);
};

}  // namespace client
