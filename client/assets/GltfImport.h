// glTF 2.0 import for the content build: a ".gltf" or ".glb" file becomes an object template
// at its own asset path plus the meshes, materials, textures and clips it uses, each an asset
// in the folder "<asset path>.parts" ("Models/Lamp.glb.parts/Meshes/Body.skinmesh",
// ".../Materials/Metal.mat",
// ".../Textures/Albedo.png", ".../Animations/Swing.anim"). docs/content.md describes what is
// imported and how glTF's right-handed space is turned into the engine's left-handed one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace client {

struct GltfAsset {
    std::string path;  // asset path (below Assets/AssetsPackage/)
    std::string type;  // "Prefab", "SkinnedMesh", "Material", "Texture2D", "AnimationClip"
    std::vector<uint8_t> bytes;
};

struct GltfImportResult {
    bool ok = false;
    std::string error;               // "<field>: <what is wrong>" when !ok
    std::vector<GltfAsset> assets;   // the template first
    std::vector<std::string> files;  // files beside the model that it read (buffers, images)
};

// True for the file names the importer takes (".gltf", ".glb", any case).
bool IsGltfPath(const std::string& path);

// Imports `file` as the asset `assetPath`. Never throws.
GltfImportResult ImportGltf(const std::string& file, const std::string& assetPath);

}  // namespace client
