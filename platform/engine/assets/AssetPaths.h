// Asset paths and package names as they reach file paths, and the asset resolver that
// object templates and materials use for their references to other assets.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Object;
}

namespace engine::assets {

// The folder prefix of every packaged asset ("Assets/AssetsPackage/").
inline constexpr const char* kAssetsRoot = "Assets/AssetsPackage/";

// True for a relative name that stays inside the folder it is joined to: not empty, no
// leading '/', no backslash, no NUL, no "." or ".." segment, no empty segment.
bool IsSafeRelativePath(std::string_view name);

// Finds the asset at an asset path ("Textures/phone.png", without the assets root).
// The default looks through the packages that are loaded; the asset bundle manager
// installs one that looks in its cache first. Returns null when nothing is found.
using AssetResolver = std::function<Object*(const std::string& assetPath)>;
void SetAssetResolver(AssetResolver resolver);
Object* ResolveAsset(const std::string& assetPath);
// The default resolver: the asset "Assets/AssetsPackage/<path>" (or <path> itself) of a
// loaded package.
Object* FindInLoadedBundles(const std::string& assetPath);

}  // namespace engine::assets
