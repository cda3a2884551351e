/*
 * Holds the package list of a content build and converts it to and from JSON. Parse checks the
 * text and fills a manifest through Add; ToJson writes the entries back out. The list keeps its
 * order while a name-to-position map serves the lookups, so both must change together, as they do
 * in Add and Clear. Looking up an unknown name gives an empty result, not an error.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <nlohmann/json.hpp>

namespace engine {

std::optional<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AssetBundleManifest> {
        if (error) *error = why;
        return std::nullopt;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!j.is_object() || !j.contains("bundles") || !j["bundles"].is_array()) return fail("no bundle list");
    AssetBundleManifest m;
    // Appends while it checks, so out may be half filled when this returns false; the callers then
    // drop the whole manifest.
    auto strings = [](const nlohmann::json& a, std::vector<std::string>& out) {
        if (!a.is_array()) return false;
        for (auto& s : a) {
            if (!s.is_string()) return false;
            out.push_back(s.get<std::string>());
        }
        return true;
    };
    for (auto& b : j["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            return fail("a bundle without a name");
        BundleInfo info;
        info.name = b["name"].get<std::string>();
        // A missing or non-string hash stays empty, while a dependency list that is present but
        // malformed fails the parse. {"bundles": [{"name": "ui"}]} gives one package with an empty
        // hash and empty lists.
        if (b.contains("hash") && b["hash"].is_string()) info.hash = b["hash"].get<std::string>();
        if (b.contains("dependencies") && !strings(b["dependencies"], info.dependencies))
            return fail("bad dependency list of " + info.name);
        if (b.contains("allDependencies") && !strings(b["allDependencies"], info.allDependencies))
            return fail("bad dependency list of " + info.name);
        // Add would silently replace the earlier entry, so a duplicate has to be caught before it.
        if (m.Contains(info.name)) return fail("the package " + info.name + " is listed twice");
        m.Add(std::move(info));
    }
    return m;
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::ordered_json j;
    j["format"] = 1;
    j["bundles"] = nlohmann::ordered_json::array();
    for (auto& b : m_bundles)
        j["bundles"].push_back({{"name", b.name},
                                {"hash", b.hash},
                                {"dependencies", b.dependencies},
                                {"allDependencies", b.allDependencies}});
    return j.dump(1);
}

void AssetBundleManifest::Add(BundleInfo info) {
    auto it = m_index.find(info.name);
    if (it != m_index.end()) {
        // Replaced in place, so the entry keeps its position in the list and m_index stays right.
        m_bundles[it->second] = std::move(info);
        return;
    }
    // The size before push_back is the new entry's position, and the name has to be read before
    // info is moved from.
    m_index[info.name] = m_bundles.size();
    m_bundles.push_back(std::move(info));
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(m_bundles.size());
    for (auto& b : m_bundles) out.push_back(b.name);
    return out;
}

std::string AssetBundleManifest::GetAssetBundleHash(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? std::string() : m_bundles[it->second].hash;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? std::vector<std::string>{} : m_bundles[it->second].dependencies;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? std::vector<std::string>{} : m_bundles[it->second].allDependencies;
}

}  // namespace engine
