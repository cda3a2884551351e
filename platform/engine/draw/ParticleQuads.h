// The quads of a particle system as a camera sees them, in world space: billboards face the
// camera (the view plane, turned by each particle's rotation), stretched billboards lie
// along the particle's velocity, `size` wide and `size + speed * lengthScale` long, turned
// about that axis towards the camera. Each quad is centred on its particle, coloured by the
// particle's colour, uv (0, 0) to (1, 1). Local simulation space is placed by the system's
// transform (positions and velocities; sizes are world units).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace engine {

class Material;
class ParticleSystem;
class Texture2D;

struct ParticleView {
    Vector3 eye{0}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
};

// Writes four vertices a particle for at most `maxQuads` particles to `out` (room for
// 4 * maxQuads); returns how many quads it wrote.
size_t WriteParticleQuads(const ParticleSystem& system, const ParticleView& view, size_t maxQuads,
                          gfx::Vertex* out);

// Makes `indices` hold at least `quads` quads (0 1 2, 0 2 3 from 4 * quad); it only grows.
void GrowQuadIndices(std::vector<uint32_t>& indices, size_t quads);

// How a particle material blends: additive for "Particles/Additive", else alpha.
gfx::BlendMode ParticleBlend(const Material& material);

// The soft round texture of particle materials without a main texture: white, opaque in
// the middle (within 0.3 of the radius), fading to nothing at the edge.
Texture2D* DefaultParticleTexture();
// The material of a particle system that has none: "Particles/Alpha", white.
Material* DefaultParticleMaterial();

}  // namespace engine
