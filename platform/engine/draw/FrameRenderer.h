// The frame renderer: draws what the engine holds through a render device, in the engine's
// order. Cameras by depth, each clearing as its clear flags say, into the screen or its
// target texture: opaque meshes, then transparent ones by their renderer's sorting order and
// back to front within one order (lit by the scene's
// lights; particle systems are in the transparent pass, each one item at its transform's
// distance), sprites by sorting order, then the screen-space-camera and world-space
// canvases it sees. Then the overlay canvases by sorting order over the whole screen. When
// no camera clears the screen's colour, the frame starts by clearing it to black.
//
// UI: each canvas is one vertex stream per frame (vertices in world space, colours times
// the tint and canvas-group alpha); consecutive graphics with the same material, texture
// and clip share a draw. RectMask2D clips by scissor (nested masks intersect), Mask by
// stencil (the mask graphic increments, its content tests, the graphic decrements after).
//
// Skinned meshes are skinned on the CPU (SkinnedMeshRenderer::UpdateSkin) once a frame they
// are drawn, into world space, and drawn like mesh renderers.
//
// Particles: each system a camera sees becomes quads (engine/draw/ParticleQuads.h) in one
// dynamic device mesh of its own, coloured by the particle times the material's colour,
// textured by the material's main texture (a soft round one when it has none), blended as
// the material's shader says; at most `maxParticleQuads` quads a frame.
//
// Device resources follow engine objects: textures by version (only the changed region
// when the texture knows it; larger than the device allows: scaled down, one warning),
// meshes by version, render textures as targets; those of destroyed objects are freed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Frustum.h"
#include "engine/render/RenderDevice.h"

namespace engine {

class Camera;
class Canvas;
class Component;
class Material;
class Mesh;
class RenderTexture;
class Texture;

class FrameRenderer {
public:
    explicit FrameRenderer(gfx::RenderDevice& device);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Draws the whole frame into the screen target (Screen::width x Screen::height).
    // Canvas meshes should be up to date (Canvas::ForceUpdateCanvases).
    void Render();
    // Draws one camera (enabled or not) into its target texture or the screen, as in Render.
    void RenderSingleCamera(Camera* camera);

    struct Stats {
        int passes = 0;
        int draws = 0;
        int uiBatches = 0;
        int uiVertices = 0;
        int particleSystems = 0;  // particle draws
        int particleQuads = 0;
        int culled = 0;  // renderers and systems a camera's frustum left out
    };
    const Stats& stats() const { return m_stats; }

    // Device handles for engine objects (uploaded or refreshed first); 0 for none.
    uint32_t TextureFor(Texture* texture);
    uint32_t TargetFor(RenderTexture* texture);
    gfx::RenderDevice& device() { return m_device; }

    Color ambientLight{0.25f, 0.25f, 0.25f, 1};
    // Particle quads drawn in one frame at the most (over all cameras); the rest are skipped.
    int maxParticleQuads = 200000;

private:
    struct TextureEntry;
    struct MeshEntry;
    struct Batch;
    struct UIStream;
    struct Clip;
    struct ParticleEntry;

    // Resets the frame's counters and collects what the frame draws.
    void BeginFrame();
    void CollectGarbage();
    void CollectScene();  // the frame's mesh renderers, and its lights into the device
    void RenderCamera(Camera* cam);
    void DrawMeshes(Camera* cam, const Matrix4x4& viewProj);
    void DrawSprites(Camera* cam, const Matrix4x4& viewProj);
    // The camera's particle systems as transparent items.
    void CollectParticles(Camera* cam, const Matrix4x4& viewProj);
    // Uploads the frame stream (UI or sprites) and issues its batches.
    void FlushStream(const Matrix4x4& viewProj, bool depthTest);
    // The enabled ImageEffect components on the camera's object, over its viewport.
    void DrawImageEffects(Camera* cam, gfx::IntRect viewport);
    void DrawCanvas(Canvas* canvas, const Matrix4x4& viewProj, gfx::IntRect viewport, bool depthTest);
    // The immediate-mode GUI's labels of its last pass, over everything.
    void DrawGUI(int width, int height);
    void WalkCanvas(class Transform* t, const Clip& clip, const Matrix4x4& viewProj, gfx::IntRect viewport);
    void EmitGraphic(class Graphic* g, const Clip& clip, gfx::StencilMode stencil, uint8_t ref, bool colorWrite);
    const MeshEntry* MeshFor(const Mesh* mesh);
    // Whether a world box meets the current camera's frustum (counts the culled).
    bool InView(const Bounds& b);
    // A world box that holds a skinned mesh in its bones' current pose, before skinning.
    Bounds SkinnedBounds(class SkinnedMeshRenderer& r);
    // What a component is to the renderer (Role bits), found once per concrete class.
    uint16_t RoleOf(const class Component* c);

    gfx::RenderDevice& m_device;
    std::map<const Object*, TextureEntry> m_textures;
    std::map<const Object*, MeshEntry> m_meshes;
    std::map<const Object*, ParticleEntry> m_particles;
    std::vector<gfx::Vertex> m_particleVertices;  // scratch, reused
    std::vector<uint32_t> m_quadIndices;
    int m_particleQuadsLeft = 0;
    std::unique_ptr<UIStream> m_ui;
    uint32_t m_effectQuad = 0;  // the viewport quad of image effects
    std::vector<uint32_t> m_uiMeshes;  // device meshes of the frame's canvases, reused
    size_t m_uiMeshUsed = 0;
    std::unordered_map<const std::type_info*, uint16_t> m_roles;
    const std::type_info* m_lastType = nullptr;  // of the last RoleOf
    uint16_t m_lastRole = 0;
    struct SkinBoundsEntry {
        Ref<Mesh> ref;
        uint32_t version = 0;
        Bounds bounds;  // of the shared mesh, in its own space
    };
    std::unordered_map<const Object*, SkinBoundsEntry> m_skinBounds;
    std::vector<Matrix4x4> m_skinMatrices;  // scratch
    FrustumPlanes m_planes{};  // of the camera being drawn
    std::unordered_set<const void*> m_skinnedFrame;  // skinned meshes skinned this frame
    const Material* m_lastMaterial = nullptr;  // this frame's
    std::string m_lastShader;
    uint32_t m_lastProgram = 0;
    Stats m_stats;
};

}  // namespace engine
