// The content manifest: the package list of a content build with each package's hash
// and dependencies, read from the manifest package's asset "AssetBundleManifest".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AssetBundleManifest.h"

namespace engine {
class AssetBundle;
}

namespace framework {

class ContentManifest {
public:
    template <class M>
    static void Describe(M& m) {
        using C = ContentManifest;
        m.Property("AssetbundleName", &C::AssetbundleName)
            .Doc("The manifest package's name.")
            .Property("IsLoaded", &C::IsLoaded)
            .Method("GetAllAssetBundleNames", &C::GetAllAssetBundleNames)
            .Method("GetAssetBundleHash", &C::GetAssetBundleHash)
            .Method("GetAllDependencies", &C::GetAllDependencies)
            .Method("GetDirectDependencies", &C::GetDirectDependencies)
            .Method("Contains", &C::Contains);
    }

    // `assetbundleName` names the manifest package; an empty name logs
    // "You should set ManifestBundleName first!".
    explicit ContentManifest(std::string assetbundleName);

    const std::string& AssetbundleName() const { return m_name; }
    // Reads the manifest asset of the package; a null package logs
    // "Manifest LoadFromAssetbundle assetbundle null!". False when nothing was read.
    bool LoadFromAssetbundle(engine::AssetBundle* assetbundle);
    bool IsLoaded() const { return m_loaded; }

    std::vector<std::string> GetAllAssetBundleNames() const { return m_manifest.GetAllAssetBundles(); }
    std::string GetAssetBundleHash(const std::string& name) const {
        return m_manifest.GetAssetBundleHash(name);
    }
    std::vector<std::string> GetAllDependencies(const std::string& name) const {
        return m_manifest.GetAllDependencies(name);
    }
    std::vector<std::string> GetDirectDependencies(const std::string& name) const {
        return m_manifest.GetDirectDependencies(name);
    }
    bool Contains(const std::string& name) const { return m_manifest.Contains(name); }
    size_t BundleCount() const { return m_manifest.bundles().size(); }

    // The names of the packages that `other` lists and this manifest lacks or lists with
    // another hash, in `other`'s order (empty when `other` was not loaded).
    std::vector<std::string> CompareTo(const ContentManifest& other) const;

    // The raw bytes of the manifest package (filled by the updater from the server).
    std::vector<uint8_t> manifestBytes;
    // Writes manifestBytes to "AssetBundles/<AssetbundleName>" of the writable folder;
    // false (one error line) when there are none or the name is unsafe.
    bool SaveManifestBytes() const;

private:
    std::string m_name;
    engine::AssetBundleManifest m_manifest;
    bool m_loaded = false;
};

}  // namespace framework
