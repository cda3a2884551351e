// The content package format, and the writer the packer uses.
//
// A package is a zip archive (deflate or stored entries). Every asset is an entry named by
// its asset path. One extra entry, "__index.json", is the index:
//
//   {"format": 1, "name": "ui/prefabs.assetbundle",
//    "assets": [{"path": "Assets/AssetsPackage/UI/Prefabs/UILoading.prefab", "type": "Prefab"}, ...]}
//
// The writer makes byte-identical archives for the same input: entries sorted by path,
// fixed time stamps and attributes, fixed compression level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::package {

inline constexpr const char* kIndexEntry = "__index.json";
inline constexpr int kFormatVersion = 1;

// The asset type the packer gives a file, from its extension:
// .prefab Prefab (and .gltf, .glb: the packer imports them as templates); .png Texture2D; .sprite Sprite;
// .mat Material; .obj Mesh; .wav .ogg AudioClip; .anim AnimationClip; .controller AnimatorController;
// .particles ParticleSystemAsset; .skeleton SkeletonData; .skinmesh SkinnedMesh;
// .anicurve AniCurve (a client type);
// everything else TextAsset.
std::string AssetTypeForPath(const std::string& path);

class PackageWriter {
public:
    explicit PackageWriter(std::string bundleName) : m_name(std::move(bundleName)) {}
    // Adds an asset; `compress` false stores it (already compressed data such as PNG).
    void Add(std::string assetPath, std::string type, std::vector<uint8_t> bytes, bool compress = true);
    // The archive's bytes; none (with `error` set) when libzip fails.
    std::optional<std::vector<uint8_t>> Build(std::string* error = nullptr) const;

private:
    struct Entry {
        std::string path, type;
        std::vector<uint8_t> bytes;
        bool compress;
    };
    std::string m_name;
    std::vector<Entry> m_entries;
};

}  // namespace engine::package
