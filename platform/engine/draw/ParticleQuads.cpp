/*
 * Turns particles into world-space quads in a vertex buffer supplied by the caller, and provides
 * the matching index pattern, blend mode and fallback texture and material. WriteParticleQuads
 * puts four corners per particle in the order GrowQuadIndices assumes, so the two have to change
 * together. The indices depend only on the quad count, so one list can serve different systems and
 * be kept between frames.
 */
#include "engine/draw/ParticleQuads.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Shaders.h"
#include "engine/ui/UIVertex.h"

namespace engine {

namespace {

// As ToColor32 (clamped, rounded), without a library call a channel.
inline uint8_t Channel(float v) {
    // Every comparison with NaN is false, so NaN takes the last branch and becomes 0.
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN too
    return uint8_t(v * 255.0f + 0.5f);
}

}  // namespace

size_t WriteParticleQuads(const ParticleSystem& system, const ParticleView& view, size_t maxQuads,
                          gfx::Vertex* out) {
    const std::vector<Particle>& particles = system.particles();
    const size_t n = std::min(particles.size(), maxQuads);
    const Transform* t = system.transform();
    // Without a transform, positions are taken as world positions even in local space.
    const bool local = system.main.simulationSpace == ParticleSystemSimulationSpace::Local && t;
    const Matrix4x4 m = local ? t->localToWorldMatrix() : Matrix4x4(1.0f);
    // Drops the translation: velocities are directions and must turn and scale with the object but
    // not shift.
    const glm::mat3 m3(m);
    const bool stretch = system.renderMode == ParticleSystemRenderMode::Stretch;
    const float lengthScale = system.lengthScale;
    const Vector3 normal = -view.forward;
    static constexpr Vector2 kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        const Vector3 c = local ? Vector3(m * Vector4(p.position, 1)) : p.position;
        const float h = p.size * 0.5f;
        Vector3 ax, ay;  // half extents across and along the quad
        bool billboard = true;
        if (stretch) {
            const Vector3 v = local ? m3 * p.velocity : p.velocity;
            const float speed = glm::length(v);
            // Perpendicular to both the motion and the line to the eye, which turns the quad about
            // its velocity towards the camera.
            const Vector3 side = glm::cross(v, view.eye - c);
            const float sideLength = glm::length(side);
            // sideLength / speed is the eye's distance from the particle's line of motion. A
            // particle at rest, or one moving straight along the line of sight, has no usable side
            // axis and falls back to a billboard, which also avoids dividing by zero.
            if (speed > 1e-6f && sideLength > 1e-6f * speed) {
                ax = side * (h / sideLength);
                // Half the stretched length: size 0.2, speed 3 and lengthScale 0.5 give (0.2 +
                // 1.5) * 0.5 = 0.85 each way from the centre.
                ay = v * ((p.size + speed * lengthScale) * 0.5f / speed);
                billboard = false;
            }
        }
        if (billboard) {
            // Unrotated particles skip the sine and cosine. The angle is in degrees and turns
            // `right` towards `up`: at 90, ax is up * h and ay is -right * h.
            if (p.rotation != 0) {
                const float r = glm::radians(p.rotation), cs = std::cos(r) * h, sn = std::sin(r) * h;
                ax = view.right * cs + view.up * sn;
                ay = view.up * cs - view.right * sn;
            } else {
                ax = view.right * h;
                ay = view.up * h;
            }
        }
        const Color32 col{Channel(p.color.r), Channel(p.color.g), Channel(p.color.b), Channel(p.color.a)};
        // Goes round the quad from the lower left, in step with kUV.
        const Vector3 corners[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
        gfx::Vertex* q = out + i * 4;
        for (int k = 0; k < 4; ++k) {
            q[k].position = corners[k];
            q[k].normal = normal;
            q[k].uv0 = kUV[k];
            q[k].color = col;
            q[k].uv1 = q[k].uv2 = q[k].uv3 = Vector2(0);
        }
    }
    return n;
}

void GrowQuadIndices(std::vector<uint32_t>& indices, size_t quads) {
    size_t have = indices.size() / 6;
    if (have >= quads) return;
    indices.resize(quads * 6);
    // Existing quads keep their indices and only the new tail is filled; quad 2, for example, gets
    // 8 9 10, 8 10 11.
    for (size_t q = have; q < quads; ++q) {
        const uint32_t b = uint32_t(q * 4);
        uint32_t* i = indices.data() + q * 6;
        i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b, i[4] = b + 2, i[5] = b + 3;
    }
}

gfx::BlendMode ParticleBlend(const Material& material) {
    return gfx::FindShader(material.shader()).name == "Particles/Additive" ? gfx::BlendMode::Additive
                                                                           : gfx::BlendMode::Alpha;
}

Texture2D* DefaultParticleTexture() {
    static Texture2D* tex = [] {
        constexpr int kSize = 64;
        auto* t = new Texture2D(kSize, kSize, "Default-Particle");
        std::vector<Color32> px(size_t(kSize) * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Maps pixel centres to -1..1, so x = 0 gives -0.984 and x = 63 gives 0.984, which
                // keeps the disc symmetric.
                const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float f = std::clamp((r - 0.3f) / 0.7f, 0.0f, 1.0f);
                // A smoothstep fade: r = 0.65 gives f = 0.5 and alpha 0.5. In the corners r
                // exceeds 1, f is clamped to 1 and alpha is 0.
                const float a = 1 - f * f * (3 - 2 * f);
                px[size_t(y) * kSize + size_t(x)] = {255, 255, 255, ColorChannelToByte(a)};
            }
        t->SetPixels32(std::move(px));
        t->wrapMode = TextureWrapMode::Clamp;
        t->Apply();
        return t;
    }();
    return tex;
}

Material* DefaultParticleMaterial() {
    static auto* m = new Material("Particles/Alpha");
    return m;
}

}  // namespace engine
