// The ambient light of lit materials: a small procedural studio (a bright sky dome, a
// horizon, a dark floor and two soft boxes for reflections), prefiltered once per process
// into octahedral maps (y up): one specular map per roughness level (level i at roughness
// i / (levels - 1), GGX-weighted, halving in size), and the diffuse map, the cosine-weighted
// irradiance over pi. The studio's mean radiance is 1; the renderer scales it by its ambient
// colour. The maps are stored as RGBA8 of radiance / kScale (plain bilinear fetches are the
// fast path of software rasterizers).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace engine::gfx {

struct EnvironmentMaps {
    static constexpr float kScale = 4;  // radiance of texel value 1
    int specularSize = 0;               // level 0 is specularSize x specularSize, level i is that >> i
    std::vector<std::vector<Color32>> specular;  // by roughness level
    int diffuseSize = 0;
    std::vector<Color32> diffuse;
};

// The studio's radiance towards direction `d` (normalised), mean 1 over the sphere.
Vector3 StudioRadiance(Vector3 d);
// Octahedral map coordinates in [0, 1] of a direction, and back (the shader's mapping).
Vector2 OctahedralEncode(Vector3 d);
Vector3 OctahedralDecode(Vector2 uv);
// The prefiltered maps, made on the first call.
const EnvironmentMaps& StudioEnvironment();

}  // namespace engine::gfx
