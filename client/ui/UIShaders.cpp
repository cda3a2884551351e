/*
 * Holds the fragment shaders of the screen fade and the guide mask and registers each with the
 * engine's default vertex shader. Both read their settings from the packed vectors u_params0 and
 * u_params1.
 */
#include "ui/UIShaders.h"

#include "engine/render/Shaders.h"

namespace client {

namespace {

// A literal that the compiler joins to each shader body. It has to open with the version
// directive, which GLSL ES accepts only at the very start.
#define VX_UI_FRAGMENT_HEAD                                                     \
    "#version 300 es\n"                                                         \
    "precision highp float;\n"                                                  \
    "in vec2 v_uv0;\nin vec4 v_color;\nin vec2 v_uv1;\n"                        \
    "uniform vec4 u_color;\nuniform vec4 u_params0;\nuniform vec4 u_params1;\n" \
    "uniform sampler2D u_tex0;\n"                                               \
    "out vec4 o_color;\n"

// u_params0 = (radius, viewport aspect); distances in units of half the longer side, so the
// circle stays round on any aspect.
constexpr const char* kBlackScreen = VX_UI_FRAGMENT_HEAD R"(
void main() {
    float aspect = max(u_params0.y, 1e-4);
    vec2 p = (v_uv0 - 0.5) * 2.0 * vec2(aspect, 1.0) / max(aspect, 1.0);
    float r = u_params0.x;
    float black = smoothstep(r - 0.05, r + 0.05, length(p));
    o_color = vec4(0.0, 0.0, 0.0, black);
}
)";

// With radius 100 and edge width 10 the circle is fully clear up to 90 and fades to the full image
// at 100; the 0.001 floor keeps the two smoothstep edges apart, since equal ones are undefined.
// Rectangle corners may come in any order, and a rectangle of zero width cuts no hole.
constexpr const char* kGuideMask = VX_UI_FRAGMENT_HEAD R"(
void main() {
    vec4 c = texture(u_tex0, v_uv0) * u_color * v_color;
    float hole;
    if (u_params1.x < 0.5) {
        float edge = max(u_params0.w, 0.001);
        hole = 1.0 - smoothstep(u_params0.z - edge, u_params0.z, length(v_uv1 - u_params0.xy));
    } else {
        vec2 lo = min(u_params0.xy, u_params0.zw), hi = max(u_params0.xy, u_params0.zw);
        hole = all(greaterThanEqual(v_uv1, lo)) && all(lessThanEqual(v_uv1, hi)) && hi.x > lo.x ? 1.0 : 0.0;
    }
    o_color = vec4(c.rgb, c.a * (1.0 - hole));
}
)";

#undef VX_UI_FRAGMENT_HEAD

}  // namespace

// The lambda initialises a function-local static, so it runs on the first call only.
void RegisterUIShaders() {
    static const bool registered = [] {
        using namespace engine::gfx;
        RegisterShader(kFadeShader, std::string(DefaultVertexShader()), kBlackScreen);
        RegisterShader(kGuideMaskShader, std::string(DefaultVertexShader()), kGuideMask);
        return true;
    }();
    (void)registered;
}

}  // namespace client
