/*
 * Builds a package name in one pass over the path below the root; the suffix is added after dots
 * are replaced, so its own dot survives, but before lower-casing.
 */
#include "assets/AssetBundleConfig.h"

#include <cctype>

namespace client {

std::string AssetBundleConfig::AssetBundleName(const std::string& projectPath) {
    std::string p = projectPath;
    const std::string root = AssetsPackageRoot();
    if (p.rfind(root, 0) == 0) p = p.substr(root.size());
    std::string out;
    out.reserve(p.size() + AssetBundleSuffix.size());
    for (char c : p) {
        if (c == ' ') continue;
        out += c == '.' ? '_' : c;
    }
    out += AssetBundleSuffix;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace client
