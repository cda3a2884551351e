// The asset path mapping: which package holds each asset path. Built from the text
// "AssetsMap.bytes" ("package,assetPath" per line; see Initialize).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace framework {

// One entry of the mapping.
struct ResourcesMapItem {
    std::string assetbundleName;
    std::string assetName;
};

class AssetPathMap {
public:
    // Reads the mapping text: "\r\n" becomes "\n", lines are split at "\n", empty lines
    // are skipped, fields are split at ","; the first is the package, the second the path.
    // A line with fewer than two fields logs "splitArr length < 2 : <line>" and is
    // skipped; an empty text logs "ResourceNameMap empty!!". A path listed twice keeps
    // its first entry (one error line).
    void Initialize(const std::string& content);

    // False when the path is not mapped.
    bool MapAssetPath(const std::string& assetPath, std::string& assetbundleName,
                      std::string& assetName) const;
    const ResourcesMapItem* Find(const std::string& assetPath) const;
    // The asset paths of a package, in file order (empty for an unknown package).
    const std::vector<std::string>& GetAllPath(const std::string& assetbundleName) const;
    std::vector<std::string> GetAllAssetBundleNames() const;
    size_t Count() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }

private:
    std::unordered_map<std::string, ResourcesMapItem> m_items;
    std::unordered_map<std::string, std::vector<std::string>> m_byBundle;
    std::vector<std::string> m_bundleOrder;
};

}  // namespace framework
