// The manifest asset "AssetBundleManifest" of the manifest package: every package of a
// content build with its hash (SHA-256 of the package file, lower-case hex), its direct
// dependencies and all of its dependencies (transitive, the package itself excluded).
//
// Stored as JSON: {"format": 1, "bundles": [{"name": "...", "hash": "...",
//   "dependencies": [...], "allDependencies": [...]}, ...]} in build order.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AssetBundleManifest final : public Object {
public:
    struct BundleInfo {
        std::string name, hash;
        std::vector<std::string> dependencies, allDependencies;
    };

    AssetBundleManifest() : Object("AssetBundleManifest") {}
    // None with `error` set when the text is not a manifest.
    static std::optional<AssetBundleManifest> Parse(std::string_view json, std::string* error = nullptr);
    std::string ToJson() const;

    void Add(BundleInfo info);
    void Clear() {
        m_bundles.clear();
        m_index.clear();
    }
    std::vector<std::string> GetAllAssetBundles() const;
    // Empty for an unknown package.
    std::string GetAssetBundleHash(const std::string& name) const;
    std::vector<std::string> GetDirectDependencies(const std::string& name) const;
    std::vector<std::string> GetAllDependencies(const std::string& name) const;
    bool Contains(const std::string& name) const { return m_index.count(name) != 0; }
    const std::vector<BundleInfo>& bundles() const { return m_bundles; }

private:
    std::vector<BundleInfo> m_bundles;
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace engine
