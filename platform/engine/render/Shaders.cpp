/*
 * Holds the built-in GLSL ES shaders and finds the source for a shader name, falling back to a
 * related one when the name is unknown. RegisterShader adds or replaces entries at run time in a
 * separate list, which FindShader searches before the built-in table. Sources are handed out as
 * string views, so the text behind them must stay in place.
 */
#include "engine/render/Shaders.h"

#include <algorithm>
#include <deque>

namespace engine::gfx {

namespace {

// Used by all built-in entries. The text starts right after the opening bracket because GLSL ES
// wants the #version line first.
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

// A macro, because only string literals can be joined to the shader bodies at compile time. Its
// inputs must match the outputs of kVertex in name and type, or the programs will not link.
#define VX_FRAGMENT_HEAD                                                                                 \
    "#version 300 es\n"                                                                                  \
    "precision mediump float;\n"                                                                         \
    "in vec2 v_uv0;\nin vec4 v_color;\nin vec2 v_uv1;\nin vec2 v_uv2;\nin vec2 v_uv3;\n"                 \
    "in vec3 v_worldPos;\nin vec3 v_normal;\n"                                                           \
    "uniform vec4 u_color;\nuniform vec4 u_params0;\nuniform sampler2D u_tex0;\nuniform sampler2D u_tex1;\n" \
    "out vec4 o_color;\n"

// Texture times colour times vertex colour.
constexpr std::string_view kUnlit = VX_FRAGMENT_HEAD R"(
void main() {
    o_color = texture(u_tex0, v_uv0) * u_color * v_color;
}
)";

// Lambert diffuse from up to four directional, point and spot lights plus ambient.
constexpr std::string_view kLit = VX_FRAGMENT_HEAD R"(
uniform int u_lightCount;
uniform vec4 u_lightPos[4];
uniform vec4 u_lightColor[4];
uniform vec4 u_lightSpot[4];
uniform vec4 u_ambient;
void main() {
    vec4 albedo = texture(u_tex0, v_uv0) * u_color * v_color;
    vec3 n = normalize(v_normal);
    vec3 light = u_ambient.rgb;
    for (int i = 0; i < 4; ++i) {
        if (i >= u_lightCount) break;
        vec3 l;
        float atten = 1.0;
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
        light += u_lightColor[i].rgb * max(dot(n, l), 0.0) * atten;
    }
    o_color = vec4(albedo.rgb * light, albedo.a);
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

// FindShader picks its fallbacks by position in this table, so reordering or inserting entries
// means changing the numbers there. In the lit shader, a point light with range 10 at distance 5
// is scaled by (1 - 0.5) squared, or 0.25. In the dissolve, the cut runs from minus the edge width
// at factor 0, where everything is kept, to 1 at factor 1, where nothing is.
constexpr ShaderSource kTable[] = {
    {"Standard", kVertex, kLit},
    {"Unlit/Texture", kVertex, kUnlit},
    {"UI/Default", kVertex, kUnlit},
    {"UI/Dissolve", kVertex, kDissolve},
    {"Sprites/Default", kVertex, kUnlit},
    {"Particles/Alpha", kVertex, kUnlit},
    {"Particles/Additive", kVertex, kUnlit},
};

// The views in source point into the strings of the same object, so a Registered must not be moved
// or copied once source is set.
struct Registered {
    std::string name, vertex, fragment;
    ShaderSource source;
};
// A deque keeps its elements in place when it grows at the end, which the views and the references
// returned by FindShader depend on. Created on first use and never deleted, it can be used during
// the start-up and shutdown of other static objects.
std::deque<Registered>& Extra() {
    static auto* d = new std::deque<Registered>();
    return *d;
}

}  // namespace

void RegisterShader(std::string name, std::string vertex, std::string fragment) {
    auto& extra = Extra();
    auto it = std::find_if(extra.begin(), extra.end(), [&](const Registered& r) { return r.name == name; });
    // A name registered before is overwritten in place, so references to its entry stay valid and
    // show the new source.
    Registered& r = it != extra.end() ? *it : extra.emplace_back();
    r.name = std::move(name), r.vertex = std::move(vertex), r.fragment = std::move(fragment);
    // Must follow the assignments, which may give the strings new storage; views copied from
    // source earlier are then stale.
    r.source = {r.name, r.vertex, r.fragment};
}

std::string_view DefaultVertexShader() { return kVertex; }

// Tries registered names, then exact built-in names, then the family prefix, and last "Standard",
// so it always returns an entry. A registered shader can thus replace a built-in one of the same
// name.
const ShaderSource& FindShader(std::string_view name) {
    for (const Registered& r : Extra())
        if (r.name == name) return r.source;
    for (const ShaderSource& s : kTable)
        if (s.name == name) return s;
    // For a name shorter than the prefix, substr returns just the whole name, which cannot match:
    // "UI" is not in the "UI/" family.
    auto family = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    // For example, "UI/Glow" gets "UI/Default" unless it was registered.
    if (family("UI/")) return kTable[2];
    if (family("Unlit/")) return kTable[1];
    if (family("Sprites/")) return kTable[4];
    if (family("Particles/")) return kTable[5];
    return kTable[0];
}

// Covers the built-in table only; registered shaders are reached through FindShader.
std::span<const ShaderSource> AllShaders() { return kTable; }

}  // namespace engine::gfx
