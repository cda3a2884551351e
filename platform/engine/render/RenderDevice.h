// The render device: what a frame renderer needs from a graphics API. Handles are small
// integers (0 = none). Textures hold RGBA8 or R8 pixels (an R8 texture samples as white
// with the value in alpha), rows from the bottom. Meshes are one vertex format with
// 32-bit indices. Programs come from the built-in shader table by shader name (and a set
// of feature bits, see Shaders.h). A render target draws into a texture with its own depth
// and stencil; a depth target (shadow maps) has a depth texture only; target 0 is the
// screen, multisampled where the device can.
// Implementations: GlesDevice (OpenGL ES 3.0) and NullDevice (records what it is asked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace engine::gfx {

struct Vertex {
    Vector3 position{0};
    Vector3 normal{0, 0, -1};
    Vector2 uv0{0};
    Color32 color{255, 255, 255, 255};
    Vector2 uv1{0}, uv2{0}, uv3{0};
    Vector4 tangent{1, 0, 0, 1};  // xyz along +u, w the bitangent's handedness
    Vector2 uvSet2{0};            // a mesh's second texture coordinate set
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const IntRect&) const = default;
};

enum class PixelFormat { RGBA8, R8 };
// Alpha: source over by its alpha; Additive: the source times its alpha added to the target.
enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { None, Back, Front };
// Stencil use of a draw, against `ref`: Test draws where the stencil equals ref; Increment
// and Decrement draw where it equals ref and step it up or down.
enum class StencilMode { Off, Test, Increment, Decrement };

struct Uniforms {
    Matrix4x4 mvp{1.0f};
    Matrix4x4 model{1.0f};
    Vector4 color{1.0f};
    Vector4 params0{0.0f};    // shader-specific (dissolve: edge colour)
    Vector4 params1{0.0f};    // shader-specific
    Vector4 params2{0.0f};    // shader-specific
    Vector4 eye{0, 0, 0, 1};  // the camera's position; w: exposure (lit programs)
    bool operator==(const Uniforms&) const = default;
};

// Up to four lights for lit programs, in world space. position.w is 0 for a directional
// light (xyz: direction the light travels) and 1 for point and spot lights; color is rgb
// times intensity with the range in w; spot is the spot direction with cos(half angle) in
// w (-2 for none). ambient scales the environment's light (rgb); w is the environment maps'
// scale (the radiance of a texel value of 1). The shadow: world to shadow-map texture coordinates and
// depth, (strength, map size in texels, normal offset, index of the shadowing light), and the
// rectangle of the map that casters cover.
struct Lights {
    static constexpr int kMax = 4;
    int count = 0;
    Vector4 position[kMax]{};
    Vector4 color[kMax]{};
    Vector4 spot[kMax]{};
    Vector4 ambient{0.25f, 0.25f, 0.25f, 1};
    Matrix4x4 shadowMatrix{1.0f};
    Vector4 shadow{0.0f};
    Vector4 shadowRect{0.0f};  // where casters are in the map (min uv, max uv): no shadow outside
    bool operator==(const Lights&) const = default;
};

// Texture slots of the lit program (u_tex0..u_tex7).
enum TextureSlot : int {
    kSlotBase = 0,
    kSlotMetallicRoughness = 1,
    kSlotNormal = 2,
    kSlotOcclusion = 3,
    kSlotEmission = 4,
    kSlotEnvSpecular = 5,
    kSlotEnvDiffuse = 6,
    kSlotShadow = 7,
    kTextureSlots = 8
};

struct DrawItem {
    uint32_t program = 0;
    uint32_t mesh = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t textures[kTextureSlots] = {};  // 0: white
    BlendMode blend = BlendMode::Opaque;
    bool depthTest = true, depthWrite = true, colorWrite = true;
    CullMode cull = CullMode::None;
    StencilMode stencil = StencilMode::Off;
    uint8_t stencilRef = 0;
    bool scissor = false;
    IntRect scissorRect;
    Uniforms uniforms;
    bool operator==(const DrawItem&) const = default;
};

struct PassDesc {
    uint32_t target = 0;  // 0: the screen
    IntRect viewport;
    bool clearColor = false, clearDepth = false;  // clearDepth clears the stencil too
    Color color;
    bool depthOffset = false;  // slope-scaled depth offset for the pass's draws (shadow casters)
    bool operator==(const PassDesc&) const = default;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual int maxTextureSize() const = 0;

    // `pixels` (may be null) is width * height texels, tightly packed.
    virtual uint32_t CreateTexture(int width, int height, PixelFormat format, const void* pixels) = 0;
    // Replaces a region; `pixels` starts at the region's first texel in rows of `rowLength` texels.
    virtual void UpdateTexture(uint32_t texture, IntRect region, const void* pixels, int rowLength) = 0;
    virtual void SetSampling(uint32_t texture, bool bilinear, bool repeat) = 0;
    virtual void DestroyTexture(uint32_t texture) = 0;

    virtual uint32_t CreateMesh() = 0;
    // Replaces the mesh's vertices and indices (`dynamic`: rewritten often, as UI batches are).
    virtual void UpdateMesh(uint32_t mesh, const Vertex* vertices, size_t vertexCount,
                            const uint32_t* indices, size_t indexCount, bool dynamic) = 0;
    virtual void DestroyMesh(uint32_t mesh) = 0;

    // The program of a shader name (see Shaders.h); 0 when it cannot be built (logged once).
    virtual uint32_t Program(std::string_view shaderName) = 0;
    // The program built with feature bits (gfx::ShaderFeature) as preprocessor definitions.
    virtual uint32_t Program(std::string_view shaderName, uint32_t features) = 0;

    // A target drawing into `colorTexture` (RGBA8, width x height) with depth and stencil.
    virtual uint32_t CreateTarget(uint32_t colorTexture, int width, int height) = 0;
    // A shadow-map target of size x size (its own depth buffer) whose texture
    // (`depthTexture`) holds the depth the caster program packs into RGBA8 (24 bits in rgb),
    // sampled nearest; 0 when the device has none.
    virtual uint32_t CreateDepthTarget(int size, uint32_t& depthTexture) = 0;
    virtual void DestroyTarget(uint32_t target) = 0;
    // Size of the screen target (an off-screen screen follows it; a window's is its own).
    virtual void SetScreenSize(int width, int height) = 0;

    virtual void BeginPass(const PassDesc& pass) = 0;
    virtual void SetLights(const Lights& lights) = 0;
    virtual void Draw(const DrawItem& item) = 0;
    // RGBA pixels of a region of a target, rows from the bottom; false when it cannot be read.
    virtual bool ReadPixels(uint32_t target, IntRect region, std::vector<Color32>& out) = 0;
    // A layer: an off-screen copy of the screen's colour and depth (resolved when
    // multisampled) at width x height; 0 when the device has none.
    virtual uint32_t CreateLayer(int /*width*/, int /*height*/) { return 0; }
    // Copies the screen (of the layer's size) into the layer now, between the draws issued
    // before and after; with `depth` its depth too. False when it cannot.
    virtual bool SaveLayer(uint32_t /*layer*/, bool /*depth*/) { return false; }
    // Draws the layer over the whole screen: its colour, and with `depth` its depth (else the
    // screen's depth is cleared); the stencil is cleared. A pass begins before the next draw.
    virtual bool DrawLayer(uint32_t /*layer*/, bool /*depth*/) { return false; }
    virtual void DestroyLayer(uint32_t /*layer*/) {}
    // Ends the frame (a window swaps its buffers).
    virtual void Present() = 0;
};

}  // namespace engine::gfx
