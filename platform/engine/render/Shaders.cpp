/*
 * Keeps the GLSL ES 3.00 text of the built-in programs and turns a material's shader name into a
 * vertex and fragment pair. The texts are compile-time literals gathered in one table, while
 * entries added at run time own their strings in a separate list that lookups search first. A name
 * found in neither place falls back by its prefix, so a lookup ends with a program whatever the
 * name. The lit and caster texts hold #ifdef blocks that do nothing until WithDefines inserts
 * definitions after the first line, which is why each program must open with its #version line.
 */
#include "engine/render/Shaders.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

namespace engine::gfx {

namespace {

// Shared by the unlit, UI, sprite and particle programs, and by registered shaders that take it
// through DefaultVertexShader. The text starts right after the opening bracket because GLSL ES
// accepts #version 300 es on the very first line and nowhere later. Each output here has an input
// of the same name and type in VX_FRAGMENT_HEAD, so change both together or the programs stop
// linking. The normal leaves this stage unnormalised, scaled by whatever u_model holds.
constexpr std::string_view kVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec2 a_uv1;
layout(location = 5) in vec2 a_uv2;
layout(location = 6) in vec2 a_uv3;
uniform mat4 u_mvp;
uniform mat4 u_model;
out vec2 v_uv0;
out vec4 v_color;
out vec2 v_uv1;
out vec2 v_uv2;
out vec2 v_uv3;
out vec3 v_worldPos;
out vec3 v_normal;
void main() {
    v_uv0 = a_uv0;
    v_color = a_color;
    v_uv1 = a_uv1;
    v_uv2 = a_uv2;
    v_uv3 = a_uv3;
    v_worldPos = (u_model * vec4(a_position, 1.0)).xyz;
    v_normal = mat3(u_model) * a_normal;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// A macro rather than a constant, so that the compiler joins it to the raw string after it as one
// literal. The backslashes make it a single source line, hence the explicit \n escapes: without
// the one after the version directive, the next statement would run into it. GLSL ES gives
// fragment floats no default precision, so the precision line must come before the first float
// input.
#define VX_FRAGMENT_HEAD                                                                                     \
    "#version 300 es\n"                                                                                      \
    "precision mediump float;\n"                                                                             \
    "in vec2 v_uv0;\nin vec4 v_color;\nin vec2 v_uv1;\nin vec2 v_uv2;\nin vec2 v_uv3;\n"                     \
    "in vec3 v_worldPos;\nin vec3 v_normal;\n"                                                               \
    "uniform vec4 u_color;\nuniform vec4 u_params0;\nuniform sampler2D u_tex0;\nuniform sampler2D u_tex1;\n" \
    "out vec4 o_color;\n"

// Texture times colour times vertex colour.
constexpr std::string_view kUnlit = VX_FRAGMENT_HEAD R"(
void main() {
    o_color = texture(u_tex0, v_uv0) * u_color * v_color;
}
)";

// The lit program's vertex stage: world position, normal, tangent, both texture sets and
// the shadow-map position (offset along the normal against acne).
constexpr std::string_view kVertexLit = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec4 a_color;
layout(location = 7) in vec4 a_tangent;
layout(location = 8) in vec2 a_uvSet2;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat4 u_shadowMatrix;
uniform vec4 u_shadow;
out vec2 v_uv0;
out vec4 v_color;
out vec3 v_worldPos;
out vec3 v_normal;
#if defined(FLAT) && !defined(VERTEX_IRRADIANCE)
#define VERTEX_IRRADIANCE 1
#endif
#ifdef VERTEX_IRRADIANCE
// The diffuse ambient light changes slowly with the normal: looked up per vertex.
uniform vec4 u_ambient;
uniform sampler2D u_tex6;
out vec3 v_irradiance;
#endif
#ifdef FLAT
// A flat surface of constant roughness: its specular ambient light changes slowly across it
// and is looked up per vertex too.
uniform vec4 u_eye;
uniform vec4 u_params0;
uniform sampler2D u_tex5;
out vec3 v_prefiltered;
out vec2 v_envWeight;
#endif
#ifdef VERTEX_IRRADIANCE
vec2 Octahedral(vec3 d) {
    d /= abs(d.x) + abs(d.y) + abs(d.z);
    vec2 p = d.xz;
    if (d.y < 0.0) p = (1.0 - abs(d.zx)) * vec2(d.x >= 0.0 ? 1.0 : -1.0, d.z >= 0.0 ? 1.0 : -1.0);
    return p * 0.5 + 0.5;
}
#endif
#ifdef NORMAL_MAP
out vec4 v_tangent;
#endif
#ifdef OCCLUSION_UV2
out vec2 v_uvSet2;
#endif
#ifdef SHADOWS
out vec3 v_shadowPos;
#endif
void main() {
    v_uv0 = a_uv0;
    v_color = a_color;
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPos = world.xyz;
    mat3 m = mat3(u_model);
    v_normal = m * a_normal;
#ifdef NORMAL_MAP
    v_tangent = vec4(m * a_tangent.xyz, a_tangent.w < 0.0 ? -1.0 : 1.0);
#endif
#ifdef OCCLUSION_UV2
    v_uvSet2 = a_uvSet2;
#endif
#ifdef SHADOWS
    vec3 n = normalize(v_normal);
    v_shadowPos = (u_shadowMatrix * vec4(world.xyz + n * u_shadow.z, 1.0)).xyz;
#endif
#ifdef FLAT
    vec3 fn = normalize(v_normal), fv = normalize(u_eye.xyz - world.xyz);
#ifdef DOUBLE_SIDED
    if (dot(fn, fv) < 0.0) fn = -fn;  // a plane shows one side to the viewer throughout
#endif
    v_normal = fn;
    float nv = max(dot(fn, fv), 1e-4), roughness = clamp(u_params0.y, 0.045, 1.0);
    vec4 rr = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
    v_envWeight = vec2(-1.04, 1.04) * (min(rr.x * rr.x, exp2(-9.28 * nv)) * rr.x + rr.y) + rr.zw;
#ifdef ENVIRONMENT
    v_prefiltered = textureLod(u_tex5, Octahedral(reflect(-fv, fn)), 0.0).rgb * u_ambient.w;
#else
    v_prefiltered = vec3(1.0);
#endif
#endif
#ifdef VERTEX_IRRADIANCE
#ifdef ENVIRONMENT
    v_irradiance = textureLod(u_tex6, Octahedral(normalize(v_normal)), 0.0).rgb * u_ambient.w;
#else
    v_irradiance = vec3(1.0);
#endif
#endif
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// Metallic-roughness shading (GGX distribution, Smith-Schlick visibility, Schlick Fresnel,
// Lambert diffuse) of up to four lights, the prefiltered environment with an analytic
// split-sum term, one shadow map; linear in, tone-mapped sRGB out.
constexpr std::string_view kStandard = R"(#version 300 es
precision highp float;
in vec2 v_uv0;
in vec4 v_color;
in vec3 v_worldPos;
in vec3 v_normal;
#ifdef NORMAL_MAP
in vec4 v_tangent;
#endif
#ifdef OCCLUSION_UV2
in vec2 v_uvSet2;
#endif
#ifdef SHADOWS
in vec3 v_shadowPos;
#endif
#if defined(FLAT) && !defined(VERTEX_IRRADIANCE)
#define VERTEX_IRRADIANCE 1
#endif
#ifdef VERTEX_IRRADIANCE
in vec3 v_irradiance;
#endif
#ifdef FLAT
in vec3 v_prefiltered;
in vec2 v_envWeight;
#endif
uniform vec4 u_color;
uniform vec4 u_params0;
uniform vec4 u_params1;
uniform vec4 u_eye;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform sampler2D u_tex2;
uniform sampler2D u_tex3;
uniform sampler2D u_tex4;
uniform sampler2D u_tex5;
uniform sampler2D u_tex6;
#ifdef SHADOWS
uniform sampler2D u_tex7;
#endif
uniform int u_lightCount;
uniform vec4 u_lightPos[4];
uniform vec4 u_lightColor[4];
uniform vec4 u_lightSpot[4];
uniform vec4 u_ambient;
uniform vec4 u_shadow;
uniform vec4 u_shadowRect;
out vec4 o_color;

const float PI = 3.14159265;

vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
// sRGB encoding from square roots (within half a level of the exact curve above 0.003).
vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return mix(c * 12.92, 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, step(0.0031308, c));
}
// The identity up to the knee, then a soft shoulder towards 1.
vec3 ToneMap(vec3 c) {
    const float k = 0.6;
    vec3 over = max(c - k, 0.0);
    return min(c, vec3(k)) + (1.0 - k) * over / (over + (1.0 - k));
}
// Direction to octahedral map coordinates (y up).
vec2 Octahedral(vec3 d) {
    d /= abs(d.x) + abs(d.y) + abs(d.z);
    vec2 p = d.xz;
    if (d.y < 0.0) p = (1.0 - abs(d.zx)) * vec2(d.x >= 0.0 ? 1.0 : -1.0, d.z >= 0.0 ? 1.0 : -1.0);
    return p * 0.5 + 0.5;
}
#ifdef SHADOWS
#ifdef SHADOW_COVERAGE
// A receiver below every caster: shadowed wherever a caster covers the map (its alpha),
// filtered bilinearly by one fetch.
float Shadow() {
    vec3 p = v_shadowPos;
    vec2 inside = step(u_shadowRect.xy, p.xy) * step(p.xy, u_shadowRect.zw);
    return 1.0 - u_shadow.x * inside.x * inside.y * texture(u_tex7, p.xy).a;
}
#else
float Shadow() {
    vec3 p = v_shadowPos;
    if (any(lessThan(p.xy, u_shadowRect.xy)) || any(greaterThan(p.xy, u_shadowRect.zw)) || p.z >= 1.0) return 1.0;
    // Percentage-closer filtering: the four nearest texels compared, weighted bilinearly.
    const vec3 unpack = vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0);
    vec2 tc = p.xy * u_shadow.y - 0.5;
    vec2 f = fract(tc);
#ifdef SHADOW_ONE_TAP
    ivec2 texel = clamp(ivec2(tc + 0.5), ivec2(0), ivec2(int(u_shadow.y) - 1));
    return 1.0 - u_shadow.x * (1.0 - step(p.z, dot(texelFetch(u_tex7, texel, 0).rgb, unpack)));
#else
    ivec2 last = ivec2(int(u_shadow.y) - 1);
    ivec2 t0 = clamp(ivec2(floor(tc)), ivec2(0), last), t1 = min(t0 + 1, last);
    float s00 = step(p.z, dot(texelFetch(u_tex7, t0, 0).rgb, unpack));
    float s10 = step(p.z, dot(texelFetch(u_tex7, ivec2(t1.x, t0.y), 0).rgb, unpack));
    float s01 = step(p.z, dot(texelFetch(u_tex7, ivec2(t0.x, t1.y), 0).rgb, unpack));
    float s11 = step(p.z, dot(texelFetch(u_tex7, t1, 0).rgb, unpack));
    float s = mix(mix(s00, s10, f.x), mix(s01, s11, f.x), f.y);
    return 1.0 - u_shadow.x * (1.0 - s);
#endif
}
#endif
#endif

void main() {
    vec4 base = u_color * v_color;
#ifdef BASE_MAP
    vec4 tex = texture(u_tex0, v_uv0);
    base *= vec4(ToLinear(tex.rgb), tex.a);
#endif
#ifdef ALPHA_MASK
    if (base.a < u_params1.w) discard;
    base.a = 1.0;
#endif
    float metallic = u_params0.x, roughness = u_params0.y;
#ifdef MR_MAP
    vec4 mr = texture(u_tex1, v_uv0);
    roughness *= mr.g;
    metallic *= mr.b;
#endif
    metallic = clamp(metallic, 0.0, 1.0);
    roughness = clamp(roughness, 0.045, 1.0);
    vec3 v = normalize(u_eye.xyz - v_worldPos);
#ifdef FLAT
    vec3 n = v_normal;
#else
    vec3 n = normalize(v_normal);
#ifdef DOUBLE_SIDED
    if (dot(n, v) < 0.0) n = -n;
#endif
#endif
#ifdef NORMAL_MAP
    vec3 tn = texture(u_tex2, v_uv0).xyz * 2.0 - 1.0;
    tn.xy *= u_params0.z;
    vec3 t = v_tangent.xyz - n * dot(n, v_tangent.xyz);
    t = dot(t, t) > 1e-12 ? normalize(t) : vec3(1.0, 0.0, 0.0);
    vec3 b = cross(n, t) * v_tangent.w;
    n = normalize(t * tn.x + b * tn.y + n * max(tn.z, 1e-3));
#endif
    float nv = max(dot(n, v), 1e-4);
    vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
    vec3 diffuse = base.rgb * (1.0 - metallic);
    float a = roughness * roughness;
    float a2 = a * a;
    float k = a * 0.5;
    float visV = nv * (1.0 - k) + k;
    vec3 color = vec3(0.0);
#ifndef LIGHTS
#define LIGHTS 0
#endif
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 l;
        float atten = 1.0;
#ifdef DIRECTIONAL_ONLY
        l = -normalize(u_lightPos[i].xyz);
#else
        if (u_lightPos[i].w == 0.0) {
            l = -normalize(u_lightPos[i].xyz);
        } else {
            vec3 d = u_lightPos[i].xyz - v_worldPos;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float r = max(u_lightColor[i].w, 1e-4);
            atten = clamp(1.0 - dist / r, 0.0, 1.0);
            atten *= atten;
            if (u_lightSpot[i].w > -1.5) {
                float c = dot(-l, normalize(u_lightSpot[i].xyz));
                atten *= smoothstep(u_lightSpot[i].w, mix(u_lightSpot[i].w, 1.0, 0.2), c);
            }
        }
#endif
        float nl = dot(n, l);
        if (nl <= 0.0 || atten <= 0.0) continue;
#ifdef SHADOWS
        if (float(i) == u_shadow.w) atten *= Shadow();
#endif
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0), lh = max(dot(l, h), 0.0);
        float dd = nh * nh * (a2 - 1.0) + 1.0;
        float D = a2 / (PI * dd * dd);
        float vis = 0.25 / ((nl * (1.0 - k) + k) * visV);
        float q = 1.0 - lh, q2 = q * q;
        vec3 F = f0 + (1.0 - f0) * (q2 * q2 * q);
        // Light intensities are such that a white Lambert surface facing the light shows it.
        color += u_lightColor[i].rgb * atten * nl * (diffuse * (1.0 - F) + PI * D * vis * F);
    }
    float ao = 1.0;
#ifdef OCCLUSION_MAP
#ifdef OCCLUSION_UV2
    ao = 1.0 + u_params0.w * (texture(u_tex3, v_uvSet2).r - 1.0);
#else
    ao = 1.0 + u_params0.w * (texture(u_tex3, v_uv0).r - 1.0);
#endif
#endif
#ifdef FLAT
    color += (diffuse * v_irradiance + v_prefiltered * (f0 * v_envWeight.x + v_envWeight.y)) * u_ambient.rgb * ao;
#else
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022), c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 rr = roughness * c0 + c1;
    float a004 = min(rr.x * rr.x, exp2(-9.28 * nv)) * rr.x + rr.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + rr.zw;
    vec3 specularWeight = f0 * ab.x + ab.y;
#ifdef ENVIRONMENT
    vec3 prefiltered = texture(u_tex5, Octahedral(reflect(-v, n))).rgb * u_ambient.w;
#ifdef VERTEX_IRRADIANCE
    vec3 irradiance = v_irradiance;
#else
    vec3 irradiance = texture(u_tex6, Octahedral(n)).rgb * u_ambient.w;
#endif
#else
    vec3 irradiance = vec3(1.0), prefiltered = vec3(1.0);
#endif
    color += (diffuse * irradiance + prefiltered * specularWeight) * u_ambient.rgb * ao;
#endif
    vec3 emission = u_params1.rgb;
#ifdef EMISSION_MAP
    emission *= ToLinear(texture(u_tex4, v_uv0).rgb);
#endif
    color = (color + emission) * u_eye.w;
    o_color = vec4(ToSrgb(ToneMap(color)), base.a);
}
)";

// Shadow casters: depth only (masked materials cut out where the base alpha is below the cutoff).
constexpr std::string_view kCasterVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_uv0;
out float v_alpha;
void main() {
    v_uv0 = a_uv0;
    v_alpha = a_color.a;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";
// Packs depth so that Shadow() gets it back as r + g/255 + b/65025. For depth 0.5 the products are
// 0.5, 127.5 and 32512.5, whose fractions are all 0.5. Taking 0.5/255 from red and green leaves
// 127/255 in each, a whole 8-bit step, and the sum gives 0.5 again. Without that subtraction the
// part carried by the next channel would be counted twice. The cap at 0.99999 matters because
// fract(1.0) is 0, which would turn the farthest depth into the nearest.
constexpr std::string_view kCaster = R"(#version 300 es
precision highp float;
in vec2 v_uv0;
in float v_alpha;
uniform vec4 u_color;
uniform vec4 u_params1;
uniform sampler2D u_tex0;
out vec4 o_color;
void main() {
#ifdef ALPHA_MASK
    float a = u_color.a * v_alpha;
#ifdef BASE_MAP
    a *= texture(u_tex0, v_uv0).a;
#endif
    if (a < u_params1.w) discard;
#endif
    // The depth in 24 bits: rgb, most significant first (the clear's white reads as
    // farthest); alpha 1 where a caster covers the map (the clear's is 0).
    vec3 e = fract(min(gl_FragCoord.z, 0.99999) * vec3(1.0, 255.0, 65025.0));
    e -= e.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
    o_color = vec4(e, 1.0);
}
)";

// The UI dissolve: uv1.x factor, uv1.y edge width, uv2.x softness, uv3 position in the
// graphic; u_tex1 the transition texture (its alpha), u_params0 the edge colour.
constexpr std::string_view kDissolve = VX_FRAGMENT_HEAD R"(
void main() {
    vec4 c = texture(u_tex0, v_uv0) * u_color * v_color;
    float t = texture(u_tex1, v_uv3).a;
    float w = v_uv1.y;
    float s = max(v_uv2.x * w, 0.001);
    float cut = v_uv1.x * (1.0 + w) - w;
    float keep = smoothstep(cut, cut + s, t);
    float edge = w > 0.0 ? 1.0 - smoothstep(cut + w - s, cut + w, t) : 0.0;
    c.rgb = mix(c.rgb, u_params0.rgb, edge * u_params0.a);
    o_color = vec4(c.rgb, c.a * keep);
}
)";

#undef VX_FRAGMENT_HEAD

// FindShader picks its fallbacks by position: 0 for Standard, 1 for Unlit/Texture, 2 for
// UI/Default, 4 for Sprites/Default and 5 for Particles/Alpha. Add new entries at the end, or
// change those indices too. Several names share one pair of texts, such as the two particle
// entries: they differ in blending, which is not part of the source.
constexpr ShaderSource kTable[] = {
    {"Standard", kVertexLit, kStandard},     {"Unlit/Texture", kVertex, kUnlit},
    {"UI/Default", kVertex, kUnlit},         {"UI/Dissolve", kVertex, kDissolve},
    {"Sprites/Default", kVertex, kUnlit},    {"Particles/Alpha", kVertex, kUnlit},
    {"Particles/Additive", kVertex, kUnlit}, {"Hidden/ShadowCaster", kCasterVertex, kCaster},
};

// Owns the text of a registered shader, with source holding views into the three strings beside
// it. A copied or moved element would keep views into the old one, and short strings usually live
// inside the object itself, so an element has to stay where it was built.
struct Registered {
    std::string name, vertex, fragment;
    ShaderSource source;
};
// Created on the first call, so a static initialiser in another source file can register a shader
// before this file's own statics would be ready. It is never deleted, which keeps references
// handed out by FindShader usable during shutdown.
std::deque<Registered>& Extra() {
    static auto* d = new std::deque<Registered>();
    return *d;
}

}  // namespace

// Keeps one entry per name: a second call with the same name overwrites the first in place.
// References to that entry then show the new source, but string views copied out of it earlier
// point at replaced text and must be fetched again.
void RegisterShader(std::string name, std::string vertex, std::string fragment) {
    auto& extra = Extra();
    auto it = std::find_if(extra.begin(), extra.end(), [&](const Registered& r) { return r.name == name; });
    // Appending to a deque leaves references to its existing elements valid. A vector could move
    // them as it grows and break the views inside each source.
    Registered& r = it != extra.end() ? *it : extra.emplace_back();
    r.name = std::move(name), r.vertex = std::move(vertex), r.fragment = std::move(fragment);
    // Must follow the three assignments, because a move assignment can give a string another
    // buffer and views taken before it would point at the old one.
    r.source = {r.name, r.vertex, r.fragment};
}

// The view covers a literal and stays valid for the whole run. The text has no #ifdef blocks, so
// feature definitions change nothing in it. A fragment shader paired with it may read v_uv0 to
// v_uv3, v_color, v_worldPos and v_normal, declared with the same types.
std::string_view DefaultVertexShader() {
    return kVertex;
}

// Tries registered names, then built-in names, then prefixes. With nothing registered, "UI/Glow"
// matches no table entry but starts with "UI/", so it gets UI/Default, while "Glow" or an empty
// name gets Standard. Comparison is case-sensitive: "ui/Default" also ends at Standard. The result
// refers to static or never-deleted storage, so callers may hold on to the reference.
const ShaderSource& FindShader(std::string_view name) {
    // Coming first lets a registered entry stand in for a built-in one, for that exact name alone:
    // after registering "UI/Default", the name "UI/Glow" still falls back to the built-in
    // UI/Default.
    for (const Registered& r : Extra())
        if (r.name == name) return r.source;
    // Exact names go before prefixes, otherwise "UI/Dissolve" would draw as UI/Default and
    // "Particles/Additive" as Particles/Alpha.
    for (const ShaderSource& s : kTable)
        if (s.name == name) return s;
    // substr stops at the end of a shorter name, so "UI" is compared as "UI" with "UI/" and simply
    // fails to match.
    auto family = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    if (family("UI/")) return kTable[2];
    if (family("Unlit/")) return kTable[1];
    if (family("Sprites/")) return kTable[4];
    if (family("Particles/")) return kTable[5];
    // "Hidden/" is not a family: a misspelt "Hidden/ShadowCaster" comes out as the lit program.
    return kTable[0];
}

// Covers the built-in table in its own order. Registered entries are not in the span, even where
// one overrides a built-in name.
std::span<const ShaderSource> AllShaders() {
    return kTable;
}

}  // namespace engine::gfx
