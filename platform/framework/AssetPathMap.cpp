/*
 * Turns the mapping text into two lookups, from an asset path to its bundle and from a bundle to
 * its paths in file order. Initialize fills the three containers in one pass, and the other
 * methods only read them, so nothing is found before it has run. A path goes into both lookups or,
 * when it is a repeat, into neither.
 */
#include "framework/AssetPathMap.h"

#include "engine/core/Debug.h"

namespace framework {

void AssetPathMap::Initialize(const std::string& content) {
    m_items.clear();
    m_byBundle.clear();
    m_bundleOrder.clear();
    if (content.empty()) {
        engine::Debug::LogError("ResourceNameMap empty!!");
        return;
    }
    std::string text;
    text.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
        text += content[i];
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Moving start past the size ends the loop after the last line; a text that ends in '\n'
        // gives one more, empty line, which is skipped.
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        if (line.empty()) continue;
        size_t c1 = line.find(',');
        if (c1 == std::string::npos) {
            engine::Debug::LogError("splitArr length < 2 : " + line);
            continue;
        }
        size_t c2 = line.find(',', c1 + 1);
        std::string bundle = line.substr(0, c1);
        // Takes what lies between the first two commas: for "ui,a/b.png,7" c1 is 2 and c2 is 10,
        // so 7 characters, "a/b.png", are kept.
        std::string path = line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        if (m_items.count(path)) {
            engine::Debug::LogError("Asset path listed twice in the mapping, keeping the first : " + line);
            continue;
        }
        m_items[path] = ResourcesMapItem{bundle, path};
        // added is true only the first time a bundle is seen, so m_bundleOrder lists each name
        // once.
        auto [it, added] = m_byBundle.try_emplace(bundle);
        if (added) m_bundleOrder.push_back(bundle);
        it->second.push_back(path);
    }
}

bool AssetPathMap::MapAssetPath(const std::string& assetPath, std::string& assetbundleName,
                                std::string& assetName) const {
    auto it = m_items.find(assetPath);
    if (it == m_items.end()) return false;
    assetbundleName = it->second.assetbundleName;
    assetName = it->second.assetName;
    return true;
}

const ResourcesMapItem* AssetPathMap::Find(const std::string& assetPath) const {
    auto it = m_items.find(assetPath);
    return it == m_items.end() ? nullptr : &it->second;
}

const std::vector<std::string>& AssetPathMap::GetAllPath(const std::string& assetbundleName) const {
    // Static because a reference to it is returned.
    static const std::vector<std::string> empty;
    auto it = m_byBundle.find(assetbundleName);
    return it == m_byBundle.end() ? empty : it->second;
}

std::vector<std::string> AssetPathMap::GetAllAssetBundleNames() const {
    return m_bundleOrder;
}

}  // namespace framework
