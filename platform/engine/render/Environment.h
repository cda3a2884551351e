// The ambient light of lit materials: a small procedural studio (a bright sky dome, a
// horizon, a dark floor and two soft boxes for reflections), prefiltered once per process
// into octahedral maps (y up): the specular map's mip levels hold the light reflected by
// growing roughness (level i at roughness i / (levels - 1), GGX-weighted), the diffuse map
// the cosine-weighted irradiance over pi. The studio's mean radiance is 1; the renderer
// scales it by its ambient colour.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine::gfx {

struct EnvironmentMaps {
    int specularSize = 0;  // level 0 is specularSize x specularSize
    std::vector<std::vector<Vector4>> specular;  // by mip level
    int diffuseSize = 0;
    std::vector<Vector4> diffuse;
};

// The studio's radiance towards direction `d` (normalised), mean 1 over the sphere.
Vector3 StudioRadiance(Vector3 d);
// Octahedral map coordinates in [0, 1] of a direction, and back (the shader's mapping).
Vector2 OctahedralEncode(Vector3 d);
Vector3 OctahedralDecode(Vector2 uv);
// The prefiltered maps, made on the first call.
const EnvironmentMaps& StudioEnvironment();

}  // namespace engine::gfx
