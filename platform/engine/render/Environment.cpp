/*
 * Computes a made-up studio's light and filters it into octahedral texel arrays on the CPU.
 * StudioEnvironment first averages RawStudio over the sphere and stores the inverse in g_scale;
 * the filter loops then sample StudioRadiance, which applies that scale. Each texel's direction
 * comes from OctahedralDecode, its sample directions from Hammersley points turned into the frame
 * that Basis builds, and Encode packs the result. StudioRadiance is normalised only once
 * StudioEnvironment has run.
 */
#include "engine/render/Environment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::gfx {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSpecularSize = 64, kLevels = 6, kDiffuseSize = 16;

// A cubic step from 0 at e0 to 1 at e1, flat at both ends: Smooth(0, 0.8, 0.4) has t = 0.5 and
// gives 0.5. The two edges must differ.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Vector3 RawStudio(Vector3 d) {
    const Vector3 zenith(0.62f, 0.70f, 0.85f), horizon(1.0f, 0.97f, 0.93f), floor(0.16f, 0.15f, 0.14f);
    Vector3 c = d.y >= 0 ? glm::mix(horizon, zenith, Smooth(0.0f, 0.8f, d.y))
                         : glm::mix(horizon * 0.55f, floor, Smooth(0.0f, 0.25f, -d.y));
    // Two soft boxes above the stage, front left and back right.
    const Vector3 boxes[2] = {glm::normalize(Vector3(-0.5f, 0.8f, -0.35f)),
                              glm::normalize(Vector3(0.6f, 0.7f, 0.4f))};
    const float power[2] = {6.0f, 3.5f};
    // A box is at full power within about 14 degrees of its centre (cosine 0.97) and fades to
    // nothing at about 22 degrees (cosine 0.93).
    for (int i = 0; i < 2; ++i) c += Vector3(power[i] * Smooth(0.93f, 0.97f, glm::dot(d, boxes[i])));
    return c;
}

// A low-discrepancy point set on the unit square.
Vector2 Hammersley(uint32_t i, uint32_t n) {
    // Reverses the 32 bits of i by swapping halves, bits, pairs, nibbles and bytes, then reads
    // them as a binary fraction (the factor is 2^-32). With n = 4, i = 1 gives (0.25, 0.5) and i =
    // 3 gives (0.75, 0.75).
    uint32_t b = i;
    b = (b << 16u) | (b >> 16u);
    b = ((b & 0x55555555u) << 1u) | ((b & 0xAAAAAAAAu) >> 1u);
    b = ((b & 0x33333333u) << 2u) | ((b & 0xCCCCCCCCu) >> 2u);
    b = ((b & 0x0F0F0F0Fu) << 4u) | ((b & 0xF0F0F0F0u) >> 4u);
    b = ((b & 0x00FF00FFu) << 8u) | ((b & 0xFF00FF00u) >> 8u);
    return {float(i) / float(n), float(b) * 2.3283064365386963e-10f};
}

void Basis(Vector3 n, Vector3& t, Vector3& b) {
    // Near the y axis the cross product with (0, 1, 0) would shrink towards zero and could not be
    // normalised, so the x axis takes over.
    Vector3 up = std::abs(n.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    t = glm::normalize(glm::cross(up, n));
    b = glm::cross(n, t);
}

float g_scale = 1;  // makes the mean radiance 1

Color32 Encode(Vector3 c) {
    // Radiance 1 is stored as 64 (0.25 * 255 + 0.5, truncated); from 4 upwards it clips to 255.
    Vector3 v = glm::clamp(c / EnvironmentMaps::kScale, Vector3(0), Vector3(1)) * 255.0f + 0.5f;
    return {uint8_t(v.x), uint8_t(v.y), uint8_t(v.z), 255};
}

}  // namespace

Vector3 StudioRadiance(Vector3 d) {
    return RawStudio(d) * g_scale;
}

Vector2 OctahedralEncode(Vector3 d) {
    // Projects the direction onto the octahedron |x| + |y| + |z| = 1, so d must not be zero. The
    // upper half fills the inner diamond and the lower half is folded out into the corners:
    // straight up lands at (0.5, 0.5), straight down at (1, 1).
    d /= std::abs(d.x) + std::abs(d.y) + std::abs(d.z);
    Vector2 p(d.x, d.z);
    if (d.y < 0)
        p = Vector2((1 - std::abs(d.z)) * (d.x >= 0 ? 1.0f : -1.0f),
                    (1 - std::abs(d.x)) * (d.z >= 0 ? 1.0f : -1.0f));
    return p * 0.5f + 0.5f;
}

Vector3 OctahedralDecode(Vector2 uv) {
    Vector2 p = uv * 2.0f - 1.0f;
    // A negative y means the point lies outside the diamond and is folded back: uv (1, 1) gives y
    // = -1 with x and z 0, straight down.
    Vector3 d(p.x, 1 - std::abs(p.x) - std::abs(p.y), p.y);
    if (d.y < 0)
        d = Vector3((1 - std::abs(p.y)) * (p.x >= 0 ? 1.0f : -1.0f), d.y,
                    (1 - std::abs(p.x)) * (p.y >= 0 ? 1.0f : -1.0f));
    return glm::normalize(d);
}

const EnvironmentMaps& StudioEnvironment() {
    static const EnvironmentMaps maps = [] {
        // The mean radiance over the sphere (uniform directions), to scale it to 1.
        constexpr uint32_t kMean = 4096;
        Vector3 sum(0);
        for (uint32_t i = 0; i < kMean; ++i) {
            Vector2 u = Hammersley(i, kMean);
            // Equal steps in height cover equal areas of a sphere, so y is spread evenly over -1
            // to 1; the max keeps rounding from feeding sqrt a negative number.
            float y = 1 - 2 * u.x, r = std::sqrt(std::max(0.0f, 1 - y * y)), ph = 2 * kPi * u.y;
            sum += RawStudio({r * std::cos(ph), y, r * std::sin(ph)});
        }
        float mean = (sum.x + sum.y + sum.z) / (3.0f * kMean);
        // Must be set before the loops below, which read it through StudioRadiance. One factor for
        // all channels keeps the studio's tint.
        g_scale = mean > 0 ? 1 / mean : 1;

        EnvironmentMaps m;
        m.specularSize = kSpecularSize;
        for (int level = 0; level < kLevels; ++level) {
            int size = std::max(1, kSpecularSize >> level);
            float roughness = float(level) / float(kLevels - 1);
            float a = std::max(roughness * roughness, 1e-3f);
            // At level 0 the half vectors hug the normal (a = 0.001), so few samples do; rougher
            // levels spread wider.
            uint32_t samples = level == 0 ? 16 : 96;
            std::vector<Color32> px(size_t(size) * size_t(size));
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    Vector3 n =
                        OctahedralDecode({(float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)});
                    Vector3 t, b;
                    Basis(n, t, b);
                    Vector3 acc(0);
                    float weight = 0;
                    for (uint32_t i = 0; i < samples; ++i) {
                        // GGX half vectors around n (view = normal), reflected into light directions.
                        Vector2 u = Hammersley(i, samples);
                        // Inverts the GGX distribution: u.x = 0 gives the normal itself, and at a
                        // = 1 u.x = 0.75 gives a cosine of 0.5.
                        float cosT = std::sqrt((1 - u.x) / (1 + (a * a - 1) * u.x)),
                              sinT = std::sqrt(1 - cosT * cosT);
                        float ph = 2 * kPi * u.y;
                        Vector3 h = t * (sinT * std::cos(ph)) + b * (sinT * std::sin(ph)) + n * cosT;
                        Vector3 l = 2 * glm::dot(n, h) * h - n;
                        float nl = glm::dot(n, l);
                        if (nl <= 0) continue;
                        acc += StudioRadiance(l) * nl;
                        weight += nl;
                    }
                    // Dividing by the summed cosines instead of the sample count leaves a constant
                    // radiance unchanged at any roughness.
                    Vector3 c = weight > 0 ? acc / weight : StudioRadiance(n);
                    px[size_t(y) * size_t(size) + size_t(x)] = Encode(c);
                }
            m.specular.push_back(std::move(px));
        }
        m.diffuseSize = kDiffuseSize;
        m.diffuse.resize(size_t(kDiffuseSize) * kDiffuseSize);
        constexpr uint32_t kCosine = 256;
        for (int y = 0; y < kDiffuseSize; ++y)
            for (int x = 0; x < kDiffuseSize; ++x) {
                Vector3 n =
                    OctahedralDecode({(float(x) + 0.5f) / kDiffuseSize, (float(y) + 0.5f) / kDiffuseSize});
                Vector3 t, b;
                Basis(n, t, b);
                Vector3 acc(0);
                for (uint32_t i = 0; i < kCosine; ++i) {  // cosine-weighted: the mean is E / pi
                    Vector2 u = Hammersley(i, kCosine);
                    // Points spread evenly over the unit disc and lifted onto the hemisphere are
                    // cosine-distributed, so no weight is needed in the sum.
                    float r = std::sqrt(u.x), ph = 2 * kPi * u.y;
                    Vector3 l = t * (r * std::cos(ph)) + b * (r * std::sin(ph)) +
                                n * std::sqrt(std::max(0.0f, 1 - u.x));
                    acc += StudioRadiance(l);
                }
                m.diffuse[size_t(y) * kDiffuseSize + size_t(x)] = Encode(acc / float(kCosine));
            }
        return m;
    }();
    return maps;
}

}  // namespace engine::gfx
