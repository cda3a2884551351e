#include "util/NameUtils.h"

#include <random>
#include <stdexcept>

#include "assets/AssetBundleManager.h"
#include "engine/assets/TextAsset.h"

namespace client {

namespace {

std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

size_t Pick(size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(Rng());
}

}  // namespace

void NameUtils::SetSeed(uint32_t seed) {
    Rng().seed(seed);
}

void NameUtils::loadConfig() {
    nameCfg = nlohmann::json();
    auto* text = AssetBundleManager::Instance()->LoadAsset<engine::TextAsset>(nameTablePath);
    if (!text) return;
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // below.
    nlohmann::json j = nlohmann::json::parse(text->textView(), nullptr, false);
    if (j.is_object()) nameCfg = std::move(j);
}

std::string NameUtils::KeyOf(NamePartType type, int gender) {
    bool male = gender == 1;
    switch (type) {
        case NamePartType::Single:
            return male ? "male_single" : "female_single";
        case NamePartType::Double:
            return male ? "male_double" : "female_double";
        case NamePartType::Symbol:
            return "symbols";
        default:
            return {};
    }
}

std::string NameUtils::RandomName(int gender) {
    if (nameCfg.empty()) loadConfig();
    const auto& pattern = NameRule[Pick(NameRule.size())];
    std::string name;
    for (NamePartType type : pattern) {
        std::string key = KeyOf(type, gender);
        auto it = nameCfg.is_object() ? nameCfg.find(key) : nameCfg.end();
        if (it == nameCfg.end() || !it->is_array() || it->empty())
            throw std::runtime_error("RandomName: the name table " + nameTablePath +
                                     " has no entries under '" + key + "'");
        const nlohmann::json& part = (*it)[Pick(it->size())];
        if (!part.is_string())
            throw std::runtime_error("RandomName: the name table " + nameTablePath +
                                     " holds a non-text entry under '" + key + "'");
        name += part.get<std::string>();
    }
    return name;
}

}  // namespace client
