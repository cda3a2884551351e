// The built-in shader table: GLSL ES 3.00 programs by the shader name a material carries.
//
// Every program sees the same inputs: attributes a_position (0), a_normal (1), a_uv0 (2),
// a_color (3, normalised bytes), a_uv1..a_uv3 (4..6); uniforms u_mvp, u_model, u_color,
// u_params0, samplers u_tex0 (main texture) and u_tex1 (second texture); lit programs
// also u_lightCount, u_lightPos[4], u_lightColor[4], u_lightSpot[4], u_ambient.
#pragma once

#include <span>
#include <string>
#include <string_view>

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
// Every built-in entry (for tests and tools).
std::span<const ShaderSource> AllShaders();
// Adds (or replaces) an entry, found before the built-in ones: for kits that bring their
// own shaders. Devices build a program the first time its name is asked for.
void RegisterShader(std::string name, std::string vertex, std::string fragment);
// The shared vertex shader (for registered entries).
std::string_view DefaultVertexShader();

}  // namespace engine::gfx
