/*
 * Checks relative names and turns asset paths into objects, through an installed resolver or else
 * a search of the loaded packages.
 */
#include "engine/assets/AssetPaths.h"

#include "engine/assets/AssetBundle.h"

namespace engine::assets {

bool IsSafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    for (;;) {
        size_t end = name.find('/', start);
        std::string_view seg =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // "UI/Main" passes as "UI" and "Main"; "UI/" fails because its last segment is empty.
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg)
            if (c == '\\' || c == '\0') return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

namespace {
AssetResolver& Resolver() {
    static auto* r = new AssetResolver();
    return *r;
}
}  // namespace

void SetAssetResolver(AssetResolver resolver) {
    Resolver() = std::move(resolver);
}

Object* ResolveAsset(const std::string& assetPath) {
    // An empty std::function tests false, so setting an empty resolver brings back the default
    // search.
    if (Resolver()) return Resolver()(assetPath);
    return FindInLoadedBundles(assetPath);
}

Object* FindInLoadedBundles(const std::string& assetPath) {
    std::string full = std::string(kAssetsRoot) + assetPath;
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles()) {
        // The first package in load order that holds the path decides: if it cannot decode the
        // asset, the result is null and later packages are not asked.
        if (b->Contains(full)) return b->LoadAsset(full);
        if (b->Contains(assetPath)) return b->LoadAsset(assetPath);
    }
    return nullptr;
}

}  // namespace engine::assets
