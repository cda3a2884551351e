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
// Lit ("Standard") materials shade physically (Shaders.h) with the scene's lights, the
// prefiltered studio environment scaled by `ambientLight` (engine/render/Environment.h)
// and the shadow of the first directional light that casts one: before a camera that sees
// lit meshes draws, its opaque shadow casters are drawn into a shadow map fitted to what
// the camera sees of the receivers. Opaque meshes draw front to back, after them the
// transparent ones back to front.
//
// A frame is recorded first and issued at the end of Render: when it equals the frame
// before (passes, lights, draws) and nothing was uploaded for it, nothing is issued and
// stats().skipped is set (the screen still shows that frame; a window skips its swap).
// The stage is cached as a layer: the leading cameras whose commands equal the frame before's,
// with nothing uploaded for them, and after which the screen's depth is cleared again or not
// tested (later cameras clear it, overlays and the GUI test none), are kept once two frames
// in a row draw them alike: the screen after them is copied into an off-screen texture of
// its size (resolved when multisampled). While they stay alike that texture is drawn into
// the screen and only the commands after them are issued (stats().fromLayer: the UI camera
// and overlays over a still stage). Any change of those cameras' commands, an upload for
// them, a new screen size, RenderSingleCamera and Invalidate drop the layer; a new device
// means a new renderer, so a lost device takes its layer with it.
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
    // Draws the frame again as Render does, always, and leaves what the next Render compares
    // against as it was (benchmarks that time two looks of one frame).
    void RenderForComparison();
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
        int shadowCasters = 0;
        bool skipped = false;    // the frame equalled the one before and was not drawn again
        bool fromLayer = false;  // the stage was copied from the cached layer, not drawn
    };
    const Stats& stats() const { return m_stats; }

    // Device handles for engine objects (uploaded or refreshed first); 0 for none.
    uint32_t TextureFor(Texture* texture);
    uint32_t TargetFor(RenderTexture* texture);
    gfx::RenderDevice& device() { return m_device; }

    // Scales the environment's light (its mean radiance is 1).
    Color ambientLight{0.25f, 0.25f, 0.25f, 1};
    float exposure = 1.0f;
    int shadowMapSize = 1024;
    // Unchanged frames are not drawn again (off for measuring draws).
    bool skipUnchangedFrames = true;
    // The next frame is drawn even when unchanged (a window shown again after being hidden).
    void Invalidate() { m_lastValid = m_layerValid = false; }
    // The unchanged stage under changing overlays is copied from a cached layer (off for measuring).
    bool cacheSceneLayer = true;
    // Cheaper programs where they show the same: flat meshes light their ambient per vertex,
    // receivers below every caster read the shadow map's coverage, a receiver runs shadow code
    // only where other casters' shadows can fall. Off: the full programs (benchmarks compare).
    bool cheapVariants = true;
    // Particle quads drawn in one frame at the most (over all cameras); the rest are skipped.
    int maxParticleQuads = 200000;

private:
    struct TextureEntry;
    struct MeshEntry;
    struct Batch;
    struct UIStream;
    struct Clip;
    struct ParticleEntry;
    struct Command;
    struct MeshItem;
    struct MeshSlot;

    // Resets the frame's counters and collects what the frame draws.
    void BeginFrame();
    void CollectGarbage();
    void CollectScene();  // the frame's mesh renderers, and its lights into the device
    // The drawable components and lights in hierarchy order: walked again only when the
    // registry (engine/render/RenderRegistry.h) or the hierarchy changed.
    void GatherScene();
    // Each mesh slot's world box, computed again only when its transform or mesh changed.
    void RefreshMeshBoxes();
    void RenderCamera(Camera* cam);
    // The camera's meshes and particle systems as opaque, transparent and shadow-casting items.
    void CollectMeshes(Camera* cam, const Matrix4x4& viewProj);
    // The shadow map of the camera's casters (when any and a light casts); fills the shadow of `lights`.
    bool RenderShadows(Camera* cam, const Matrix4x4& viewProj, gfx::Lights& lights);
    // Large opaque lit items reaching far beyond where shadows and point or spot lights can
    // fall draw their full program inside that rectangle only, and around it the one
    // without shadow code that loops over the directional lights alone.
    void SplitLargeItems(gfx::IntRect viewport, const Matrix4x4& viewProj, bool shadows);
    // The cheaper programs lit items can take: flat meshes light their ambient per vertex;
    // shadowed receivers below every caster read the map's coverage.
    void ChooseVariants(bool shadows);
    // Where on screen other casters' shadows can fall on a receiver (viewport pixels).
    gfx::IntRect ShadowRegion(const MeshItem& receiver, const Matrix4x4& viewProj, gfx::IntRect viewport);
    void DrawMeshes(Camera* cam, const Matrix4x4& viewProj);
    // Recorded commands, issued by Flush.
    void Pass(const gfx::PassDesc& pass);
    void Issue(const gfx::DrawItem& item);
    void SetFrameLights(const gfx::Lights& lights);
    void Flush(bool maySkip);
    // The last place at or before `limit` in the recorded commands where the screen can be
    // kept as the layer (0: none).
    size_t LayerCut(size_t limit) const;
    // Whether a recorded draw uses a mesh or texture uploaded for this frame.
    bool UsesUpload(const Command& c) const;
    // Copies the screen into the layer (created at the screen's size) at m_layerCut, with its
    // depth when the commands after it test depth; false when it cannot.
    bool SaveLayer(int width, int height);
    // The full-viewport quad (clip space, uv0 from the lower left) of image effects and the layer.
    uint32_t ViewportQuad();
    void EnsureEnvironment();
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
    void EmitGraphic(class Graphic* g, const Clip& clip, gfx::StencilMode stencil, uint8_t ref,
                     bool colorWrite);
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
    uint32_t m_effectQuad = 0;         // the viewport quad of image effects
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
    // What GatherScene found, kept from frame to frame.
    std::vector<MeshSlot> m_meshSlots;
    std::vector<Bounds> m_meshBoxes;     // world boxes, by slot
    std::vector<uint32_t> m_meshLayers;  // the slot's layer bit; 0 when it has nothing to draw
    std::vector<class SkinnedMeshRenderer*> m_sceneSkinned;
    std::vector<class SpriteRenderer*> m_sceneSprites;
    std::vector<class ParticleSystem*> m_sceneParticles;
    std::vector<class Light*> m_sceneLights;
    uint64_t m_registryVersion = 0, m_hierarchyVersion = 0;
    std::vector<Matrix4x4> m_skinMatrices;           // scratch
    FrustumPlanes m_planes{};                        // of the camera being drawn
    std::unordered_set<const void*> m_skinnedFrame;  // skinned meshes skinned this frame
    const Material* m_lastMaterial = nullptr;        // this frame's
    std::string m_lastShader;
    uint32_t m_lastProgram = 0;
    Stats m_stats;
    std::vector<Command> m_commands, m_lastCommands;
    bool m_lastValid = false, m_dirty = false;
    std::vector<uint32_t> m_uploadedMeshes, m_uploadedTextures;  // this frame's
    size_t m_layerCut = 0;  // the commands the layer holds the screen after
    uint32_t m_layer = 0;
    bool m_layerDepth = false;  // the layer holds depth too
    bool m_comparing = false;   // RenderForComparison: the layer is left alone
    int m_layerWidth = 0, m_layerHeight = 0;
    bool m_layerValid = false;    // the layer holds the screen after m_lastCommands before m_layerCut
    bool m_layerRefused = false;  // the device cannot copy its screen
    int m_lastWidth = 0, m_lastHeight = 0;
    std::vector<std::vector<gfx::Vertex>> m_uiLastVertices;  // what each UI mesh holds
    std::vector<std::vector<uint32_t>> m_uiLastIndices;
    uint64_t m_frame = 0;
    gfx::Lights m_lights;    // the scene's, without a shadow
    int m_shadowLight = -1;  // index in m_lights
    uint32_t m_lightFeatures = 0;
    int m_directionalLights = 0;    // the first lights of m_lights
    bool m_spriteDepthTest = true;  // the camera's sprites: false when nothing wrote depth
    float m_shadowStrength = 1;
    uint32_t m_shadowTarget = 0, m_shadowTexture = 0;
    bool m_shadowFromAbove = false;  // the shadow's light points down
    float m_castersLow = 0;          // the lowest point of the shadow casters (world y)
    Vector3 m_shadowDir{0, -1, 0};   // the shadow's light direction
    float m_shadowMargin = 0;        // world units around casters their shadow may reach
    int m_shadowTargetSize = 0;
    std::vector<uint32_t> m_envSpecular;  // by roughness level
    uint32_t m_envDiffuse = 0;
    int m_envLevels = 0;
    bool m_envTried = false;
};

}  // namespace engine
