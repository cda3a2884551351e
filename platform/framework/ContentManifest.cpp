/*
 * Copies the package list out of a loaded bundle so that two builds can be compared, and writes
 * the manifest package itself to disk. LoadFromAssetbundle fills m_manifest and sets m_loaded,
 * which CompareTo checks on the other manifest. manifestBytes is separate state: saving needs it
 * to be filled but does not need a load.
 */
#include "framework/ContentManifest.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPaths.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace framework {

ContentManifest::ContentManifest(std::string assetbundleName) : m_name(std::move(assetbundleName)) {
    if (m_name.empty()) engine::Debug::LogError("You should set ManifestBundleName first!");
}

bool ContentManifest::LoadFromAssetbundle(engine::AssetBundle* assetbundle) {
    if (!assetbundle) {
        engine::Debug::LogError("Manifest LoadFromAssetbundle assetbundle null!");
        return false;
    }
    auto* m = assetbundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    if (!m) {
        engine::Debug::LogError("Manifest LoadFromAssetbundle: no AssetBundleManifest in " +
                                assetbundle->bundleName());
        return false;
    }
    // Cleared only once the new asset is found, so a failed load leaves the earlier entries and
    // m_loaded as they were.
    m_manifest.Clear();
    for (auto& b : m->bundles()) m_manifest.Add(b);
    m_loaded = true;
    return true;
}

// Packages that only this manifest lists are not reported, and whether this one was loaded is not
// checked.
std::vector<std::string> ContentManifest::CompareTo(const ContentManifest& other) const {
    std::vector<std::string> out;
    if (!other.m_loaded) return out;
    for (auto& b : other.m_manifest.bundles()) {
        if (b.name.empty()) continue;
        if (!m_manifest.Contains(b.name) || m_manifest.GetAssetBundleHash(b.name) != b.hash)
            out.push_back(b.name);
    }
    return out;
}

bool ContentManifest::SaveManifestBytes() const {
    if (manifestBytes.empty()) {
        engine::Debug::LogError("Manifest " + m_name + ": no manifest bytes to save");
        return false;
    }
    // The name becomes part of the file path, so it is checked before the join.
    if (!engine::assets::IsSafeRelativePath(m_name)) {
        engine::Debug::LogError("Manifest name refused, it would leave the content folder: " + m_name);
        return false;
    }
    std::string dir = engine::files::Join(engine::Application::persistentDataPath(), "AssetBundles");
    return engine::files::WriteBytes(engine::files::Join(dir, m_name), manifestBytes);
}

}  // namespace framework
