// The built-in shader table: GLSL ES 3.00 programs by the shader name a material carries.
//
// Every program sees the same inputs: attributes a_position (0), a_normal (1), a_uv0 (2),
// a_color (3, normalised bytes), a_uv1..a_uv3 (4..6), a_tangent (7), a_uvSet2 (8, a mesh's
// second texture coordinates); uniforms u_mvp, u_model, u_color, u_params0..u_params2,
// u_eye, samplers u_tex0 (main texture) .. u_tex7; lit programs also u_lightCount,
// u_lightPos[4], u_lightColor[4], u_lightSpot[4], u_ambient, u_shadowMatrix, u_shadow.
//
// "Standard" is the physically based lit program (metallic-roughness, glTF's model): base
// colour (u_color, linear, times the sRGB u_tex0 times the vertex colour, linear), metallic and roughness
// (u_params0.xy, times u_tex1's blue and green), a tangent-space normal map (u_tex2, scaled
// by u_params0.z), occlusion (u_tex3's red, strength u_params0.w, on uv0 or the second set),
// emission (u_params1.rgb, linear, times the sRGB u_tex4), the alpha cutoff u_params1.w; up to four
// lights plus the prefiltered environment (u_tex5 specular, the map of the material's
// roughness, u_tex6 diffuse, both octahedral maps of radiance / u_ambient.w) scaled by
// u_ambient.rgb, one directional
// light's shadow map (u_tex7, depth packed in rgb, 2x2 percentage-closer filtered; alpha
// the casters' coverage). It lights in linear space
// and writes its output once: exposure (u_eye.w), a tone curve that is the identity up to 0.6 and rolls off
// above, sRGB encoding. Every other built-in program writes its colours unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace engine::gfx {

struct ShaderSource {
    std::string_view name;
    std::string_view vertex;
    std::string_view fragment;
};

// The entry for a name: an exact match, else by family ("UI/..." draws as "UI/Default",
// "Unlit/..." as "Unlit/Texture", "Sprites/..." as "Sprites/Default", "Particles/..." as
// "Particles/Alpha", anything else as the lit "Standard"). "Particles/Additive" is drawn
// with additive blending, every other particle material with alpha blending.
const ShaderSource& FindShader(std::string_view name);

// Program variants: each bit becomes a "#define NAME 1" of the lit program.
enum ShaderFeature : uint32_t {
    kFeatureBaseMap = 1u << 0,               // BASE_MAP
    kFeatureMetallicRoughnessMap = 1u << 1,  // MR_MAP
    kFeatureNormalMap = 1u << 2,             // NORMAL_MAP
    kFeatureOcclusionMap = 1u << 3,          // OCCLUSION_MAP
    kFeatureOcclusionUv2 = 1u << 4,          // OCCLUSION_UV2: the occlusion map on the second set
    kFeatureEmissionMap = 1u << 5,           // EMISSION_MAP
    kFeatureAlphaMask = 1u << 6,             // ALPHA_MASK
    kFeatureDoubleSided = 1u << 7,           // DOUBLE_SIDED
    kFeatureShadows = 1u << 8,               // SHADOWS
    kFeatureEnvironment = 1u << 9,           // ENVIRONMENT
    kFeatureDirectionalOnly = 1u << 10,      // DIRECTIONAL_ONLY: every light is directional
    // Bits 11..13: the number of lights (LIGHTS, 0..4) a lit program loops over.
    kFeatureLightCountShift = 11,
    kFeatureLightCountMask = 7u << 11,
    // FLAT: a flat mesh of constant roughness and metalness (no metallic-roughness or normal
    // map): its normal and its ambient light are computed per vertex.
    kFeatureFlat = 1u << 14,
    // SHADOW_COVERAGE: with SHADOWS, a receiver that lies below every caster: shadowed where
    // the map is covered, one bilinear fetch in place of the depth comparisons.
    kFeatureShadowCoverage = 1u << 15,
    // VERTEX_IRRADIANCE: the diffuse ambient light looked up per vertex (no normal map, one
    // side: it follows the mesh's normals, which change slowly across a triangle).
    kFeatureVertexIrradiance = 1u << 16,
    // SHADOW_ONE_TAP: with SHADOWS, the nearest texel's depth compared alone (a map texel is
    // about a screen pixel: the edge stays crisp, not stepped).
    kFeatureShadowOneTap = 1u << 17,
};
// The definitions of a feature set, one line each ("" for none). Inline: the render module
// builds programs with them and links no engine code.
inline std::string FeatureDefines(uint32_t features) {
    static constexpr std::pair<uint32_t, const char*> kNames[] = {
        {kFeatureBaseMap, "BASE_MAP"},
        {kFeatureMetallicRoughnessMap, "MR_MAP"},
        {kFeatureNormalMap, "NORMAL_MAP"},
        {kFeatureOcclusionMap, "OCCLUSION_MAP"},
        {kFeatureOcclusionUv2, "OCCLUSION_UV2"},
        {kFeatureEmissionMap, "EMISSION_MAP"},
        {kFeatureAlphaMask, "ALPHA_MASK"},
        {kFeatureDoubleSided, "DOUBLE_SIDED"},
        {kFeatureShadows, "SHADOWS"},
        {kFeatureEnvironment, "ENVIRONMENT"},
        {kFeatureDirectionalOnly, "DIRECTIONAL_ONLY"},
        {kFeatureFlat, "FLAT"},
        {kFeatureShadowCoverage, "SHADOW_COVERAGE"},
        {kFeatureVertexIrradiance, "VERTEX_IRRADIANCE"},
        {kFeatureShadowOneTap, "SHADOW_ONE_TAP"},
    };
    std::string out;
    for (auto& [bit, name] : kNames)
        if (features & bit) out += std::string("#define ") + name + " 1\n";
    if (features & kFeatureLightCountMask)
        out += "#define LIGHTS " +
               std::to_string((features & kFeatureLightCountMask) >> kFeatureLightCountShift) + "\n";
    return out;
}

// The source with the definitions inserted after its first line (the #version line).
inline std::string WithDefines(std::string_view source, uint32_t features) {
    std::string defines = FeatureDefines(features);
    size_t eol = source.find('\n');
    if (defines.empty() || eol == std::string_view::npos) return std::string(source);
    std::string out(source.substr(0, eol + 1));
    out += defines;
    out += source.substr(eol + 1);
    return out;
}

// Every built-in entry (for tests and tools).
std::span<const ShaderSource> AllShaders();
// Adds (or replaces) an entry, found before the built-in ones: for kits that bring their
// own shaders. Devices build a program the first time its name is asked for.
void RegisterShader(std::string name, std::string vertex, std::string fragment);
// The shared vertex shader (for registered entries).
std::string_view DefaultVertexShader();

}  // namespace engine::gfx
