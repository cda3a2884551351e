// Content packages. A package is a zip archive that holds its assets under their asset
// paths ("Assets/AssetsPackage/UI/Prefabs/UILoading.prefab") plus a small index entry
// (PackageFormat.h) that names the package and gives every asset's type.
//
// A package loads from a file or from memory; its assets are decoded on first request
// and belong to the package until it is unloaded. Only one package of a given name can
// be loaded at a time: a second load of the same name is refused with an error line.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

struct zip;
struct zip_source;

namespace engine {

using Bytes = std::vector<uint8_t>;

class AssetBundle final : public Object {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("bundleName", &AssetBundle::bundleName)
            .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
            .Method("Contains", &AssetBundle::Contains)
            .Method("LoadAsset", [](AssetBundle& b, const std::string& name) { return b.LoadAsset(name); });
    }

    // Opens the package file at `path`, kept open: its entries are read from the file when
    // they are asked for. None (after one error line) when the file is missing, is no valid
    // package, or a package of the same name is already loaded.
    static AssetBundle* LoadFromFile(const std::string& path);
    // Opens a package held in memory; `label` names it in error lines.
    static AssetBundle* LoadFromMemory(Bytes bytes, const std::string& label = "<memory>");
    static AssetBundle* LoadFromMemory(std::shared_ptr<const Bytes> bytes,
                                       const std::string& label = "<memory>");

    // The package's name, as its index gives it ("lua.assetbundle").
    const std::string& bundleName() const { return m_bundleName; }
    // Asset paths in index order.
    const std::vector<std::string>& GetAllAssetNames() const { return m_names; }
    bool Contains(const std::string& assetName) const { return Locate(assetName) >= 0; }
    // The type the index gives an asset ("TextAsset", "Prefab", ...), empty when absent.
    std::string GetAssetType(const std::string& assetName) const;

    // The asset with this path (exact, else case-insensitive), decoded on first request.
    // None when the package does not hold it or it cannot be decoded (one error line).
    Object* LoadAsset(const std::string& assetName);
    template <class T>
    T* LoadAsset(const std::string& assetName) {
        return dynamic_cast<T*>(LoadAsset(assetName));
    }
    std::vector<Object*> LoadAllAssets();
    // Raw bytes of an entry, without decoding (tools, tests).
    std::optional<Bytes> ReadEntry(const std::string& assetName) const;

    // Closes the package. With `unloadAllLoadedObjects` the assets taken from it are
    // destroyed; without, they stay alive (until UnloadOrphanedAssets or a world reset).
    // The package object itself is deleted: drop every pointer to it.
    void Unload(bool unloadAllLoadedObjects);

    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    static AssetBundle* FindLoaded(const std::string& bundleName);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    // Destroys the assets left alive by Unload(false).
    static void UnloadOrphanedAssets();

    ~AssetBundle() override;
    void DestroyObjectImmediate() override { Unload(true); }

private:
    AssetBundle();
    // `bytes` null: the package is the file named `label`.
    static AssetBundle* Open(std::shared_ptr<const Bytes> bytes, const std::string& label);
    int Locate(const std::string& assetName) const;

    std::string m_bundleName;
    std::string m_label;
    std::shared_ptr<const Bytes> m_bytes;
    zip_source* m_source = nullptr;
    struct zip* m_zip = nullptr;
    std::vector<std::string> m_names;                // asset paths, index order
    std::vector<std::string> m_types;                // per asset
    std::vector<int64_t> m_zipIndex;                 // per asset: entry index in the archive
    std::vector<Ref<Object>> m_loaded;               // per asset: decoded object
    std::unordered_map<std::string, int> m_byName;   // exact path -> asset
    std::unordered_map<std::string, int> m_byLower;  // lower-cased path -> asset
};

// Turns the bytes of a package entry into an asset object. Decoders are registered by
// type name; the engine registers "TextAsset", "Prefab", "Texture2D", "Sprite",
// "Material", "Mesh", "AudioClip" and "AssetBundleManifest", and other parts add theirs.
struct AssetDecodeContext {
    const std::string& assetPath;  // path inside the package
    const std::string& bundleLabel;
    AssetBundle* bundle;  // null for built-in resources
};
using AssetDecoder = std::function<std::unique_ptr<Object>(Bytes&& bytes, const AssetDecodeContext& ctx)>;

class AssetDecoders {
public:
    static void Register(const std::string& type, AssetDecoder decoder);
    static const AssetDecoder* Find(const std::string& type);
};

}  // namespace engine
