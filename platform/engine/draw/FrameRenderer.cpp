/*
 * Records a frame as a list of commands and then plays it on the device, so that a frame equal to
 * the last one can be skipped and an unchanged beginning can be restored from a saved layer.
 * Render collects the scene once, draws each usable camera, then overlay canvases and the GUI, and
 * flushes last. For a camera the order is fixed: collect items, render shadows, choose programs,
 * split large items, then record the draws, as each step reads what the one before left in m_ui or
 * the shadow fields. Textures and meshes are cached by address and uploaded again when their
 * version changes.
 */
#include "engine/draw/FrameRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/draw/ImageEffect.h"
#include "engine/draw/ParticleQuads.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shaders.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/StaticBatching.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

using gfx::IntRect;

// Found once by dynamic_cast when a texture is first met, so later lookups can use static_cast.
// Other has no device texture: TextureFor returns 0 for it.
enum class TextureKind : uint8_t { Texture2D, Atlas, Target, Other };

// Component roles (bits).
constexpr uint16_t kGraphic = 1, kRectMask = 2, kMask = 4, kMeshRenderer = 8, kLight = 16, kGroup = 32,
                   kSprite = 64, kParticles = 128, kSkinned = 256, kMeshFilter = 512;

// The device copy of one texture, stored under the texture's address. An address can be reused by
// a new object, so `ref` tells whether the entry still belongs to the texture at that address.
struct FrameRenderer::TextureEntry {
    Ref<Texture> ref;
    TextureKind kind = TextureKind::Other;
    uint32_t texture = 0, target = 0;
    uint64_t version = 0;
    int width = 0, height = 0;  // on the device
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
    // False until the filter and wrap mode have been set on the current device texture; a
    // recreated texture starts over.
    bool sampling = false;
    // Keeps the warning about an oversized texture to one for each entry, however often its pixels
    // change.
    bool warned = false;
};

// The device copy of a mesh, with facts taken from its vertices at upload. They go stale with the
// vertices, so all of them are renewed together when the version changes.
struct FrameRenderer::MeshEntry {
    Ref<Mesh> ref;
    uint32_t mesh = 0;
    uint32_t version = 0;
    std::vector<std::pair<uint32_t, uint32_t>> subMeshes;  // first index, count
    Bounds bounds;                                         // of the vertices uploaded, in the mesh's space
    bool tangents = false, uv2 = false;                    // the mesh has them
    // Lets ChooseVariants pick the flat program variant for the item.
    bool flat = false;                                     // every normal the same
};

// A mesh renderer with its object's first mesh filter, and what its world box was made from.
struct FrameRenderer::MeshSlot {
    MeshRenderer* renderer = nullptr;
    MeshFilter* filter = nullptr;
    Transform* transform = nullptr;
    GameObject* object = nullptr;
    const Mesh* mesh = nullptr;  // this frame's, when it has something to draw
    const MeshEntry* entry = nullptr;
    const StaticBatchPart* batched = nullptr;  // while it matches what was combined
    ObjectId meshId;
    // The versions the cached box and `batched` were computed from; RefreshMeshBoxes recomputes
    // both when one differs.
    uint32_t meshVersion = 0, transformVersion = 0;
};

struct FrameRenderer::ParticleEntry {
    Ref<ParticleSystem> ref;
    std::vector<uint32_t> meshes;  // one for each camera that draws the system in a frame
    uint64_t frame = 0;
    size_t used = 0;  // meshes used in `frame`
};

// One recorded step of a frame. Comparison looks at the member that `kind` selects, and Flush
// relies on it to find how much of a frame repeats the last one. State that affects the picture
// but is not part of a command must set m_dirty instead.
struct FrameRenderer::Command {
    enum class Kind : uint8_t { Pass, Lights, Draw } kind = Kind::Draw;
    gfx::PassDesc pass;
    gfx::DrawItem item;
    gfx::Lights lights;
    bool operator==(const Command& o) const {
        if (kind != o.kind) return false;
        switch (kind) {
            case Kind::Pass:
                return pass == o.pass;
            case Kind::Lights:
                return lights == o.lights;
            default:
                return item == o.item;
        }
    }
};

// A lit or unlit mesh draw of a camera; shadow casters keep their model matrix and bounds.
struct FrameRenderer::MeshItem {
    // From the eye to the object's origin, or to the centre of the box for batched runs and
    // skinned meshes, whose vertices do not sit around an origin of their own.
    float distance = 0;
    gfx::DrawItem item;
    int order = 0;  // the renderer's sorting order: lower first
    bool lit = false, receives = false;
    bool flat = false, casts = false;  // a flat mesh; drawn into the shadow map
    // After ChooseVariants this holds the chosen bits without the shadow bits, because
    // SplitLargeItems builds the unshadowed program from it.
    uint32_t features = 0;             // of a lit item's program
    Bounds bounds;                     // world box of a lit item
};

struct FrameRenderer::Clip {
    bool scissor = false;
    IntRect rect;
    uint8_t stencil = 0;  // masks around
    float alpha = 1;      // of the canvas groups around
};

// A run of indices in the stream drawn with one state. The material's colour and properties are
// read when the stream is flushed, which is why SameState compares the material's address and not
// its contents.
struct FrameRenderer::Batch {
    const Material* material = nullptr;
    uint32_t program = 0, tex0 = 0, tex1 = 0;
    gfx::StencilMode stencil = gfx::StencilMode::Off;
    uint8_t ref = 0;
    bool colorWrite = true;
    bool scissor = false;
    IntRect scissorRect;
    uint32_t first = 0, count = 0;

    bool SameState(const Batch& o) const {
        return material == o.material && program == o.program && tex0 == o.tex0 && tex1 == o.tex1 &&
               stencil == o.stencil && ref == o.ref && colorWrite == o.colorWrite && scissor == o.scissor &&
               (!scissor || scissorRect == o.scissorRect);
    }
};

// Scratch lists kept between frames so that their memory is reused. The vertices, indices and
// batches are refilled for each canvas, sprite pass and GUI pass and must be flushed before the
// next one starts. CollectScene fills the skinned, sprite and particle lists once a frame, and
// CollectMeshes refills the mesh lists for each camera.
struct FrameRenderer::UIStream {
    std::vector<gfx::Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;
    std::vector<SkinnedMeshRenderer*> skinned;  // of the frame
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleSystem*> particles;
    std::vector<MeshItem> opaque, transparent;
    struct Caster {
        gfx::DrawItem item;  // model in uniforms.model
        Bounds bounds;       // world space
    };
    std::vector<Caster> casters;
    // The camera's statically batched pieces, and their sub-meshes' ranges in the batches.
    struct Piece {
        uint32_t slot;
        bool inView;
    };
    std::vector<Piece> pieces;
    struct BatchRange {
        const StaticBatch* batch;
        uint32_t batchOrder;  // batches in the order the camera met them
        uint32_t mesh, first, count;
        const Material* material;
        MeshRenderer* renderer;
        uint32_t slot;
        bool view, caster, receives;
    };
    std::vector<BatchRange> ranges;
    std::vector<const StaticBatch*> batchesMet;
    // World box of the lit items in view that receive shadows; it means something only while
    // anyReceiver is true.
    Bounds receivers;
    bool anyReceiver = false;
};

namespace {

IntRect ToIntRect(Rect r) {
    int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    int x1 = int(std::lround(r.x + r.width)), y1 = int(std::lround(r.y + r.height));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Rectangles that do not meet give a zero width or height, never a negative one: {0,0,10,10} with
// {20,0,5,5} gives {20,0,0,5}.
IntRect Intersect(IntRect a, IntRect b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The viewport pixels covering world points (all of the viewport when one lies behind the eye).
template <typename Points>
IntRect ScreenRect(const Points& points, const Matrix4x4& viewProj, IntRect viewport) {
    // Starting from the opposite edges clamps one side of the result to the view. For points all
    // to the right of the view, x0 stays at 1, and only the margin at the right edge is left after
    // the cut with the viewport.
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    for (const Vector3& p : points) {
        Vector4 c = viewProj * Vector4(p, 1);
        // Dividing by a w near zero or below it would throw the point far off or mirror it to the
        // other side, and the rectangle would come out too small.
        if (c.w <= 1e-6f) return viewport;
        float x = c.x / c.w, y = c.y / c.w;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Maps -1..1 to pixels: for a viewport at 100 with size 800, 0 lands on 500.
    auto px = [&](float ndc, int at, int size) { return float(at) + (ndc * 0.5f + 0.5f) * float(size); };
    // Two pixels of margin for rasterization and sample positions.
    int ix0 = int(std::floor(px(x0, viewport.x, viewport.w))) - 2,
        iy0 = int(std::floor(px(y0, viewport.y, viewport.h))) - 2;
    int ix1 = int(std::ceil(px(x1, viewport.x, viewport.w))) + 2,
        iy1 = int(std::ceil(px(y1, viewport.y, viewport.h))) + 2;
    // Reached with no points at all, as the start values then stay inverted.
    if (ix1 <= ix0 || iy1 <= iy0) return {};
    return Intersect({ix0, iy0, ix1 - ix0, iy1 - iy0}, viewport);
}

// Bit 0 of the index picks the side in x, bit 1 in y and bit 2 in z, so corner 5 is +x, -y, +z.
std::array<Vector3, 8> Corners(const Bounds& b) {
    std::array<Vector3, 8> out;
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = b.center + b.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    return out;
}

// In 64 bits, because SplitLargeItems multiplies areas by up to 4 before comparing them.
int64_t Area(IntRect r) {
    return r.empty() ? 0 : int64_t(r.w) * r.h;
}

bool Usable(const Camera* c) {
    return c && c->isActiveAndEnabled();
}

// A camera-space canvas whose camera is missing or disabled falls back to an overlay. Render and
// RenderCamera both ask this function, so such a canvas is drawn by one of them and not by both.
bool IsOverlay(const Canvas* c) {
    return c->renderMode() == RenderMode::ScreenSpaceOverlay ||
           (c->renderMode() == RenderMode::ScreenSpaceCamera && !Usable(c->worldCamera()));
}

Color32 Tinted(Color32 c, const Color& t) {
    return {ColorChannelToByte(c.r / 255.0f * t.r), ColorChannelToByte(c.g / 255.0f * t.g),
            ColorChannelToByte(c.b / 255.0f * t.b), ColorChannelToByte(c.a / 255.0f * t.a)};
}

Vector4 ToVector(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The box around a system's quads in world space: its particles' centres, widened by the
// largest quad's reach (billboards turn, stretched ones grow with speed).
// The renderer's static batch part while its mesh and its placement against the batch's
// root are those it was combined with.
const StaticBatchPart* StillBatched(const MeshRenderer& r, const Mesh& mesh, const Matrix4x4& world) {
    const StaticBatchPart* part = r.staticBatch();
    // The version is compared too: a mesh edited after combining no longer matches its copy in the
    // batch.
    if (!part || part->mesh != mesh.id() || part->meshVersion != mesh.version()) return nullptr;
    Transform* root = part->batch->root.get();
    if (!root) return nullptr;
    // Measured against the batch's root, so moving the root with everything under it keeps the
    // pieces batched. The tolerance grows with the value: an entry of 0 may drift by 0.0001, and
    // an offset of 100 by about 0.01.
    Matrix4x4 rel = glm::inverse(root->localToWorldMatrix()) * world;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            if (std::abs(rel[c][k] - part->toRoot[c][k]) > 1e-4f * (1 + std::abs(part->toRoot[c][k])))
                return nullptr;
    return part;
}

// Takes the box of the particle centres, moves it to world space for a locally simulated system,
// and then widens it on all sides by the farthest a quad can reach. An empty system gives a
// default box, but CollectScene lists only systems that have particles.
Bounds ParticleBounds(const ParticleSystem& p) {
    const auto& ps = p.particles();
    if (ps.empty()) return {};
    Vector3 lo = ps[0].position, hi = lo;
    float size = 0, speed2 = 0;
    for (const Particle& q : ps) {
        lo = glm::min(lo, q.position), hi = glm::max(hi, q.position);
        size = std::max(size, std::abs(q.size));
        // The squared speed is enough to find the fastest particle, which leaves a single square
        // root for the end.
        speed2 = std::max(speed2, glm::dot(q.velocity, q.velocity));
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    float scale = 1;
    if (p.main.simulationSpace == ParticleSystemSimulationSpace::Local) {
        const Matrix4x4& m = p.transform()->localToWorldMatrix();
        b = TransformBounds(b, m);
        // The longest axis is used, so uneven scaling cannot make the reach too small.
        scale =
            std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
    }
    // For a stretched system with size 0.5, top speed 4, scale 1 and lengthScale 2, the reach is
    // 0.5 + 4 * 2 = 8.5.
    float reach = size;
    if (p.renderMode == ParticleSystemRenderMode::Stretch)
        reach += std::sqrt(speed2) * scale * std::abs(p.lengthScale);
    b.extents += Vector3(reach);
    return b;
}

}  // namespace

FrameRenderer::FrameRenderer(gfx::RenderDevice& device)
    : m_device(device), m_ui(std::make_unique<UIStream>()) {}

// Frees the device objects the caches own, so the device must outlive the renderer. Targets go
// before the textures they draw into.
FrameRenderer::~FrameRenderer() {
    for (auto& [k, e] : m_textures) {
        if (e.target) m_device.DestroyTarget(e.target);
        if (e.texture) m_device.DestroyTexture(e.texture);
    }
    for (auto& [k, e] : m_meshes) m_device.DestroyMesh(e.mesh);
    for (auto& [k, e] : m_particles)
        for (uint32_t id : e.meshes) m_device.DestroyMesh(id);
    if (m_shadowTarget) m_device.DestroyTarget(m_shadowTarget);
    for (uint32_t t : m_envSpecular) m_device.DestroyTexture(t);
    if (m_envDiffuse) m_device.DestroyTexture(m_envDiffuse);
    for (uint32_t id : m_uiMeshes) m_device.DestroyMesh(id);
    if (m_effectQuad) m_device.DestroyMesh(m_effectQuad);
    if (m_layer) m_device.DestroyLayer(m_layer);
}

// Drops the entries whose object is gone or whose address now belongs to another object: in both
// cases `ref` no longer gives the key. BeginFrame calls it before anything is recorded, so no
// command of the new frame can name an id freed here.
void FrameRenderer::CollectGarbage() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.ref.get() == it->first) {
            ++it;
            continue;
        }
        if (it->second.target) m_device.DestroyTarget(it->second.target);
        if (it->second.texture) m_device.DestroyTexture(it->second.texture);
        it = m_textures.erase(it);
    }
    std::erase_if(m_meshes, [this](const auto& kv) {
        if (kv.second.ref.get() == kv.first) return false;
        m_device.DestroyMesh(kv.second.mesh);
        return true;
    });
    std::erase_if(m_particles, [this](const auto& kv) {
        if (kv.second.ref.get() == kv.first) return false;
        for (uint32_t id : kv.second.meshes) m_device.DestroyMesh(id);
        return true;
    });
    std::erase_if(m_skinBounds, [](const auto& kv) { return kv.second.ref.get() != kv.first; });
}

// Gets the target by way of TextureFor, which creates it along with the texture. The result is 0
// for null, and RenderCamera then leaves the camera out.
uint32_t FrameRenderer::TargetFor(RenderTexture* rt) {
    if (!rt || !TextureFor(rt)) return 0;
    return m_textures[rt].target;
}

// Returns the device texture for `t`, creating or updating it first when the version has changed,
// or 0 when there is nothing to draw with. Whatever changes the device copy also sets m_dirty and
// lists the id, because the commands that use it may look the same as in the last frame.
uint32_t FrameRenderer::TextureFor(Texture* t) {
    if (!t) return 0;
    TextureEntry& e = m_textures[t];
    // A new entry, or an address taken over by another texture: the old device objects are freed
    // and the entry starts afresh.
    if (e.ref.get() != t) {
        if (e.target) m_device.DestroyTarget(e.target);
        if (e.texture) m_device.DestroyTexture(e.texture);
        e = {};
        e.ref = Ref<Texture>(t);
        e.kind = dynamic_cast<Texture2D*>(t)       ? TextureKind::Texture2D
                 : dynamic_cast<FontAtlas*>(t)     ? TextureKind::Atlas
                 : dynamic_cast<RenderTexture*>(t) ? TextureKind::Target
                                                   : TextureKind::Other;
    }
    // Makes a new device texture under a new id. Clearing `sampling` makes the end of TextureFor
    // set the filter and wrap mode on it.
    auto recreate = [&](int w, int h, gfx::PixelFormat f, const void* pixels) {
        if (e.target) m_device.DestroyTarget(e.target);
        if (e.texture) m_device.DestroyTexture(e.texture);
        e.target = 0;
        e.texture = m_device.CreateTexture(w, h, f, pixels);
        e.width = w, e.height = h;
        e.sampling = false;
        m_dirty = true;
        m_uploadedTextures.push_back(e.texture);
    };
    if (e.kind == TextureKind::Target) {
        auto* rt = static_cast<RenderTexture*>(t);
        // A new version means a new texture, so the target has to be made again on top of it.
        if (!e.texture || e.version != rt->version()) {
            recreate(rt->width(), rt->height(), gfx::PixelFormat::RGBA8, nullptr);
            e.target = m_device.CreateTarget(e.texture, rt->width(), rt->height());
            e.version = rt->version();
        }
    } else if (e.kind == TextureKind::Texture2D) {
        auto* t2 = static_cast<Texture2D*>(t);
        int max = m_device.maxTextureSize();
        int w = t2->width(), h = t2->height();
        if (w <= 0 || h <= 0) return 0;
        bool tooLarge = w > max || h > max;
        if (!e.texture || e.version != t2->version()) {
            Texture::Region r;
            // TakeChanged stands first so that it is called whatever the other conditions say. A
            // texture that was or is now scaled, or that changed size, cannot take a partial
            // update.
            bool all = t2->TakeChanged(r) || !e.texture || tooLarge || e.width != w || e.height != h;
            if (tooLarge) {
                // Scaled down to fit (nearest texel), keeping the aspect.
                float f = float(max) / float(std::max(w, h));
                // With a limit of 4096, a texture of 8192x2048 is halved to 4096x1024. The lower
                // bound of 1 keeps very thin textures from vanishing.
                int sw = std::max(1, int(float(w) * f)), sh = std::max(1, int(float(h) * f));
                if (!e.warned) {
                    e.warned = true;
                    Debug::LogWarning("Texture '" + t2->name() + "' (" + std::to_string(w) + "x" +
                                      std::to_string(h) + ") is larger than the device allows (" +
                                      std::to_string(max) + "); drawn at " + std::to_string(sw) + "x" +
                                      std::to_string(sh));
                }
                std::vector<Color32> scaled(size_t(sw) * size_t(sh));
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x)
                        scaled[size_t(y) * sw + x] = t2->GetPixel32(x * w / sw, y * h / sh);
                recreate(sw, sh, gfx::PixelFormat::RGBA8, scaled.data());
            } else if (all) {
                recreate(w, h, gfx::PixelFormat::RGBA8, t2->GetPixels32().data());
            } else {
                // The changed region is cut to the texture before it is used as an offset into the
                // pixels.
                r.x = std::clamp(r.x, 0, w), r.y = std::clamp(r.y, 0, h);
                r.w = std::min(r.w, w - r.x), r.h = std::min(r.h, h - r.y);
                if (r.w > 0 && r.h > 0)
                    m_device.UpdateTexture(e.texture, {r.x, r.y, r.w, r.h},
                                           t2->GetPixels32().data() + size_t(r.y) * size_t(w) + size_t(r.x),
                                           w);
            }
            e.version = t2->version();
            m_dirty = true;
            m_uploadedTextures.push_back(e.texture);
        }
    } else if (e.kind == TextureKind::Atlas) {
        auto* atlas = static_cast<FontAtlas*>(t);
        // The atlas keeps its top row first; the device wants the bottom row first.
        int w = atlas->width(), h = atlas->height();
        if (!e.texture || e.version != atlas->version()) {
            Texture::Region r;
            bool all = atlas->TakeChanged(r) || !e.texture;
            if (all) r = {0, 0, w, h};
            r.x = std::clamp(r.x, 0, w), r.y = std::clamp(r.y, 0, h);
            r.w = std::min(r.w, w - r.x), r.h = std::min(r.h, h - r.y);
            // Copies the region with its rows reversed. For rows 10 to 29 of an atlas 256 high,
            // the first row written is 29, and the region starts at 256 - 10 - 20 = 226 on the
            // device.
            std::vector<uint8_t> rows(size_t(std::max(r.w, 0)) * size_t(std::max(r.h, 0)));
            const auto& px = atlas->pixels();
            for (int y = 0; y < r.h; ++y)
                std::copy_n(px.begin() + ptrdiff_t(size_t(r.y + r.h - 1 - y) * size_t(w) + size_t(r.x)), r.w,
                            rows.begin() + ptrdiff_t(size_t(y) * size_t(r.w)));
            if (all)
                recreate(w, h, gfx::PixelFormat::R8, rows.data());
            else if (r.w > 0 && r.h > 0)
                m_device.UpdateTexture(e.texture, {r.x, h - r.y - r.h, r.w, r.h}, rows.data(), r.w);
            e.version = atlas->version();
            m_dirty = true;
            m_uploadedTextures.push_back(e.texture);
        }
    } else {
        return 0;
    }
    // Checked on every call, because the filter and wrap mode can change without a new version.
    // They are not part of a draw command, so the change has to mark the frame dirty.
    if (!e.sampling || e.filter != t->filterMode || e.wrap != t->wrapMode) {
        e.sampling = true;
        e.filter = t->filterMode, e.wrap = t->wrapMode;
        m_device.SetSampling(e.texture, e.filter != FilterMode::Point, e.wrap == TextureWrapMode::Repeat);
        m_dirty = true;
        m_uploadedTextures.push_back(e.texture);
    }
    return e.texture;
}

// Tells by bits which of the renderer's component kinds a component is. The dynamic_casts run once
// for each concrete class and the answer is kept by its type_info. A class may have several bits,
// so the order in which callers test them matters.
uint16_t FrameRenderer::RoleOf(const Component* c) {
    const std::type_info* type = &typeid(*c);
    if (type == m_lastType) return m_lastRole;  // runs of one class are common
    auto it = m_roles.find(type);
    if (it != m_roles.end()) m_lastType = type, m_lastRole = it->second;
    if (it != m_roles.end()) return it->second;
    uint16_t role =
        (dynamic_cast<const Graphic*>(c) ? kGraphic : 0) |
        (dynamic_cast<const SkinnedMeshRenderer*>(c) ? kSkinned : 0) |
        (dynamic_cast<const RectMask2D*>(c) ? kRectMask : 0) | (dynamic_cast<const Mask*>(c) ? kMask : 0) |
        (dynamic_cast<const MeshRenderer*>(c) ? kMeshRenderer : 0) |
        (dynamic_cast<const Light*>(c) ? kLight : 0) | (dynamic_cast<const CanvasGroup*>(c) ? kGroup : 0) |
        (dynamic_cast<const SpriteRenderer*>(c) ? kSprite : 0) |
        (dynamic_cast<const ParticleSystem*>(c) ? kParticles : 0) |
        (dynamic_cast<const MeshFilter*>(c) ? kMeshFilter : 0);
    m_roles.emplace(type, role);
    return role;
}

// Returns the up-to-date device copy of a mesh, or null for a missing mesh or one without
// vertices. An upload converts all attributes into one vertex format and joins the sub-meshes into
// one index list.
const FrameRenderer::MeshEntry* FrameRenderer::MeshFor(const Mesh* mesh) {
    if (!mesh || mesh->vertices.empty()) return nullptr;
    MeshEntry& e = m_meshes[mesh];
    if (e.ref.get() != mesh) {
        if (e.mesh) m_device.DestroyMesh(e.mesh);
        e = {};
        e.ref = Ref<Mesh>(const_cast<Mesh*>(mesh));
    }
    if (e.mesh && e.version == mesh->version()) return &e;
    if (!e.mesh) e.mesh = m_device.CreateMesh();
    e.version = mesh->version();
    m_dirty = true;
    m_uploadedMeshes.push_back(e.mesh);
    size_t n = mesh->vertices.size();
    std::vector<gfx::Vertex> v(n);
    Vector3 lo = mesh->vertices[0], hi = lo;
    for (const Vector3& p : mesh->vertices) lo = glm::min(lo, p), hi = glm::max(hi, p);
    e.bounds.SetMinMax(lo, hi);
    // An attribute counts only when it has exactly one value for each vertex; otherwise the vertex
    // keeps its default, or the fixed normal below.
    bool hasN = mesh->normals.size() == n, hasUV = mesh->uv.size() == n, hasC = mesh->colors.size() == n;
    e.tangents = mesh->tangents.size() == n;
    e.uv2 = mesh->uv2.size() == n;
    // Compared with the first normal, which therefore must not have zero length. The limit of
    // 0.9999 allows a turn of about 0.8 degrees.
    e.flat = hasN && glm::length(mesh->normals[0]) > 0;
    for (size_t i = 1; i < n && e.flat; ++i)
        e.flat = glm::dot(glm::normalize(mesh->normals[i]), glm::normalize(mesh->normals[0])) > 0.9999f;
    for (size_t i = 0; i < n; ++i) {
        v[i].position = mesh->vertices[i];
        v[i].normal = hasN ? mesh->normals[i] : Vector3(0, 0, -1);
        if (hasUV) v[i].uv0 = mesh->uv[i];
        if (hasC) v[i].color = ToColor32(mesh->colors[i]);
        if (e.tangents) v[i].tangent = mesh->tangents[i];
        if (e.uv2) v[i].uvSet2 = mesh->uv2[i];
    }
    std::vector<uint32_t> idx;
    e.subMeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& tris = mesh->GetTriangles(s);
        uint32_t first = uint32_t(idx.size());
        // Indices outside the vertex list are left out, so the device never reads past the
        // vertices.
        for (int i : tris)
            if (i >= 0 && size_t(i) < n) idx.push_back(uint32_t(i));
        // Cuts the sub-mesh to whole triangles: 11 indices become 9.
        idx.resize(first + (idx.size() - first) / 3 * 3);
        // Added even when empty, so a sub-mesh keeps the number by which its material is found.
        e.subMeshes.emplace_back(first, uint32_t(idx.size()) - first);
    }
    m_device.UpdateMesh(e.mesh, v.data(), v.size(), idx.data(), idx.size(), false);
    return &e;
}

// Walks all objects once and sorts their drawable components into lists, which are reused until
// the registry or hierarchy version changes. The lists hold plain pointers, so they depend on one
// of those versions changing when a listed component goes away.
void FrameRenderer::GatherScene() {
    m_registryVersion = RenderRegistry::version();
    m_hierarchyVersion = Transform::hierarchyVersion();
    m_meshSlots.clear();
    m_sceneSkinned.clear();
    m_sceneSprites.clear();
    m_sceneParticles.clear();
    m_sceneLights.clear();
    ForEachGameObject(
        [&](GameObject* go) {
            MeshFilter* filter = nullptr;
            const size_t firstSlot = m_meshSlots.size();
            for (auto& c : go->components()) {
                uint16_t role = RoleOf(c.get());
                // A filter may come after its renderer among the components, so the slots get
                // theirs once the loop is done. With several filters, the first one counts.
                if (role & kMeshFilter) {
                    if (!filter) filter = static_cast<MeshFilter*>(c.get());
                    continue;
                }
                if (!(role & (kMeshRenderer | kLight | kSprite | kParticles | kSkinned))) continue;
                if (role & kSkinned) {
                    auto* r = static_cast<SkinnedMeshRenderer*>(c.get());
                    if (r->enabled()) m_sceneSkinned.push_back(r);
                } else if (role & kParticles) {
                    auto* p = static_cast<ParticleSystem*>(c.get());
                    if (p->isActiveAndEnabled()) m_sceneParticles.push_back(p);
                } else if (role & kSprite) {
                    auto* r = static_cast<SpriteRenderer*>(c.get());
                    if (r->enabled()) m_sceneSprites.push_back(r);
                } else if (role & kMeshRenderer) {
                    auto* r = static_cast<MeshRenderer*>(c.get());
                    if (r->enabled()) {
                        MeshSlot& s = m_meshSlots.emplace_back();
                        s.renderer = r;
                        s.transform = go->transform();
                        s.object = go;
                    }
                } else if (auto* light = static_cast<Light*>(c.get()); light->enabled()) {
                    m_sceneLights.push_back(light);
                }
            }
            // RefreshMeshBoxes uses the filter without a check, so a slot without one must not
            // stay.
            if (!filter) m_meshSlots.resize(firstSlot);  // nothing to draw
            for (size_t i = firstSlot; i < m_meshSlots.size(); ++i) m_meshSlots[i].filter = filter;
            return true;
        },
        false);
    // These two arrays run parallel to m_meshSlots and share its index, which lets the culling
    // loop read them without touching the slots.
    m_meshBoxes.assign(m_meshSlots.size(), Bounds());
    m_meshLayers.assign(m_meshSlots.size(), 0);
}

void FrameRenderer::RefreshMeshBoxes() {
    for (size_t i = 0; i < m_meshSlots.size(); ++i) {
        MeshSlot& s = m_meshSlots[i];
        const Mesh* mesh = s.filter->sharedMesh();
        if (!mesh || mesh->vertices.empty()) {
            s.mesh = nullptr;
            s.entry = nullptr;
            // No camera mask matches an empty layer word, so the slot is passed over and its null
            // mesh is never used.
            m_meshLayers[i] = 0;
            continue;
        }
        // A missing entry covers both the first frame and a mesh that was empty until now.
        if (!s.entry || mesh->id() != s.meshId || mesh->version() != s.meshVersion ||
            s.transform->version() != s.transformVersion) {
            s.entry = MeshFor(mesh);
            s.meshId = mesh->id();
            s.meshVersion = mesh->version();
            s.transformVersion = s.transform->version();
            const Matrix4x4& world = s.transform->localToWorldMatrix();
            m_meshBoxes[i] = TransformBounds(s.entry->bounds, world);
            s.batched = StillBatched(*s.renderer, *mesh, world);
        }
        s.mesh = mesh;
        // Kept as a bit, so culling needs one AND with the camera's mask; & 31 keeps the shift in
        // range. Set on each refresh, since a change of layer is not seen by the versions above.
        m_meshLayers[i] = 1u << (s.object->layer() & 31);
    }
}

// Builds the frame's lists and lights. The gathered lists can be older than this frame, so the
// enabled state, the sprite and the particle count are checked again here.
void FrameRenderer::CollectScene() {
    if (m_registryVersion != RenderRegistry::version() || m_hierarchyVersion != Transform::hierarchyVersion())
        GatherScene();
    m_ui->skinned.clear();
    m_ui->sprites.clear();
    m_ui->particles.clear();
    for (SkinnedMeshRenderer* r : m_sceneSkinned)
        if (r->enabled()) m_ui->skinned.push_back(r);
    for (SpriteRenderer* r : m_sceneSprites)
        if (r->enabled() && r->sprite()) m_ui->sprites.push_back(r);
    for (ParticleSystem* p : m_sceneParticles)
        if (p->isActiveAndEnabled() && p->particleCount() > 0) m_ui->particles.push_back(p);
    RefreshMeshBoxes();
    gfx::Lights l;
    l.ambient = ToVector(ambientLight);
    for (Light* light : m_sceneLights) {
        // Lights beyond the device's limit are dropped in list order.
        if (!light->enabled() || l.count >= gfx::Lights::kMax) continue;
        Transform* t = light->transform();
        int i = l.count++;
        // The first directional light that casts shadows gets the shadow map. BeginFrame has to
        // reset m_shadowLight to -1 beforehand, or last frame's index would block the choice.
        if (m_shadowLight < 0 && light->type == LightType::Directional &&
            light->shadows != LightShadows::None && light->shadowStrength > 0) {
            m_shadowLight = i;
            m_shadowStrength = std::min(light->shadowStrength, 1.0f);
        }
        Color col = light->color;
        l.color[i] = Vector4(col.r * light->intensity, col.g * light->intensity, col.b * light->intensity,
                             light->range);
        // The w component tells the kinds apart: 0 marks a direction, 1 a position. The sorting
        // below and SplitLargeItems depend on it.
        if (light->type == LightType::Directional)
            l.position[i] = Vector4(t->forward(), 0);
        else
            l.position[i] = Vector4(t->position(), 1);
        // A spot light of 60 degrees stores cos 30 = 0.866 as its limit; -2 lies below any cosine,
        // so it cannot be taken for a cone.
        l.spot[i] = light->type == LightType::Spot
                        ? Vector4(t->forward(), std::cos(glm::radians(light->spotAngle * 0.5f)))
                        : Vector4(0, 0, 1, -2);
    }
    // Directional lights first: pixels out of reach of every point and spot light loop over
    // those alone.
    gfx::Lights sorted = l;
    sorted.count = 0;
    int shadowLight = -1;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < l.count; ++i) {
            // The first pass takes the directional lights and the second the rest, each in their
            // old order. For a point, a directional and another point light, the old index 1
            // becomes 0, and the shadow light's index has to follow.
            if ((l.position[i].w == 0) != (pass == 0)) continue;
            int j = sorted.count++;
            sorted.position[j] = l.position[i], sorted.color[j] = l.color[i], sorted.spot[j] = l.spot[i];
            if (i == m_shadowLight) shadowLight = j;
        }
    m_shadowLight = shadowLight;
    m_lights = sorted;
    m_directionalLights = 0;
    while (m_directionalLights < l.count && sorted.position[m_directionalLights].w == 0)
        ++m_directionalLights;
    // Lit programs are built for the number of lights and whether all are directional.
    bool directional = m_directionalLights == l.count;
    // These bits go into the features of each lit item, so a change in the number of lights
    // selects other programs.
    m_lightFeatures = (uint32_t(l.count) << gfx::kFeatureLightCountShift) |
                      (directional ? uint32_t(gfx::kFeatureDirectionalOnly) : 0u);
}

void FrameRenderer::EnsureEnvironment() {
    if (m_envTried) return;
    // Set before the work, so a device that fails to create the textures is not asked again each
    // time a lit item is collected.
    m_envTried = true;
    const gfx::EnvironmentMaps& env = gfx::StudioEnvironment();
    for (size_t i = 0; i < env.specular.size(); ++i) {
        // Each level is a texture of its own at half the size of the one before, down to 1.
        int size = std::max(1, env.specularSize >> i);
        m_envSpecular.push_back(
            m_device.CreateTexture(size, size, gfx::PixelFormat::RGBA8, env.specular[i].data()));
    }
    m_envDiffuse =
        m_device.CreateTexture(env.diffuseSize, env.diffuseSize, gfx::PixelFormat::RGBA8, env.diffuse.data());
    bool ok = m_envDiffuse != 0;
    for (uint32_t t : m_envSpecular) ok = ok && t != 0;
    // One failed texture turns the whole environment off: with 0 levels, CollectMeshes neither
    // sets the feature nor binds the maps.
    m_envLevels = ok ? int(m_envSpecular.size()) : 0;
}

// Like Issue and SetFrameLights, this only records; the device sees nothing until Flush. Draws
// belong to the pass recorded last before them.
void FrameRenderer::Pass(const gfx::PassDesc& pass) {
    Command& c = m_commands.emplace_back();
    c.kind = Command::Kind::Pass;
    c.pass = pass;
    ++m_stats.passes;
}

// The statistics count what is recorded, so a skipped frame still reports its draws.
void FrameRenderer::Issue(const gfx::DrawItem& item) {
    Command& c = m_commands.emplace_back();
    c.kind = Command::Kind::Draw;
    c.item = item;
    ++m_stats.draws;
}

void FrameRenderer::SetFrameLights(const gfx::Lights& lights) {
    Command& c = m_commands.emplace_back();
    c.kind = Command::Kind::Lights;
    c.lights = lights;
}

// Plays the recorded commands, or as few of them as it can: none when the whole frame equals the
// last one, or only those after the saved layer when its beginning does. Callers pass false for
// maySkip when the result must not serve as the next frame's reference.
void FrameRenderer::Flush(bool maySkip) {
    int w = Screen::width(), h = Screen::height();
    bool same = maySkip && skipUnchangedFrames && m_lastValid && !m_dirty && w == m_lastWidth &&
                h == m_lastHeight && m_commands == m_lastCommands;
    // The last commands stay as they are for the next comparison. The upload lists need no
    // clearing, since whatever adds to them also sets m_dirty.
    if (same) {
        m_stats.skipped = true;
        m_commands.clear();
        return;
    }
    // A comparison draws everything and leaves both the layer and its validity alone.
    if (m_comparing) maySkip = false;
    // The layer is used where it holds the screen after a run of leading commands equal to the
    // frame before's, none of them using what was uploaded for this frame; a layer is kept
    // at the end of the longest such run.
    size_t use = 0, keep = 0;
    if (maySkip && cacheSceneLayer && !m_layerRefused && m_lastValid && w == m_lastWidth &&
        h == m_lastHeight && m_commands.size() > 1) {
        // Stops one short of the end, so at least one command is left to draw after the cut.
        size_t n = std::min(m_commands.size() - 1, m_lastCommands.size()), equal = 0;
        while (equal < n && m_commands[equal] == m_lastCommands[equal] && !UsesUpload(m_commands[equal]))
            ++equal;
        keep = LayerCut(equal);
        // The saved layer serves only if its cut lies within the equal run and is still a place
        // where this frame may be cut.
        if (m_layerValid && m_layerCut <= equal && w == m_layerWidth && h == m_layerHeight &&
            LayerCut(m_layerCut) == m_layerCut)
            use = m_layerCut;
    }
    size_t from = 0;
    // If the layer cannot be drawn, `from` stays 0 and the frame is played in full.
    if (use && m_device.DrawLayer(m_layer, m_layerDepth)) {
        // The pass and lights the commands after the cut draw in, as recorded before it.
        for (size_t i = use; i-- > 0;)
            if (m_commands[i].kind == Command::Kind::Lights) {
                m_device.SetLights(m_commands[i].lights);
                break;
            }
        for (size_t i = use; i-- > 0;)
            if (m_commands[i].kind == Command::Kind::Pass) {
                gfx::PassDesc pass = m_commands[i].pass;
                // Clearing again would wipe the picture that has just been restored.
                pass.clearColor = pass.clearDepth = false;
                m_device.BeginPass(pass);
                break;
            }
        from = use;
        m_stats.fromLayer = true;
    }
    bool held = m_stats.fromLayer;  // the layer holds the screen after the commands before m_layerCut
    for (size_t i = from; i < m_commands.size(); ++i) {
        // Saves the screen just before command `keep` is played, unless the restored layer was cut
        // at the same place and holds the same picture.
        if (keep && i == keep && !(held && keep == m_layerCut)) {
            m_layerCut = keep;
            held = SaveLayer(w, h);
        }
        const Command& c = m_commands[i];
        switch (c.kind) {
            case Command::Kind::Pass:
                m_device.BeginPass(c.pass);
                break;
            case Command::Kind::Lights:
                m_device.SetLights(c.lights);
                break;
            default:
                m_device.Draw(c.item);
                break;
        }
    }
    // A frame that neither used nor saved the layer leaves it behind the commands now remembered,
    // so it is no longer valid.
    if (!m_comparing) m_layerValid = held;
    m_lastValid = maySkip;
    m_lastWidth = w, m_lastHeight = h;
    // The swap makes this frame the reference and hands its predecessor's storage to the next one.
    std::swap(m_commands, m_lastCommands);
    m_commands.clear();
    m_uploadedMeshes.clear();
    m_uploadedTextures.clear();
}

// A draw can equal last frame's and still look different, because it names its mesh and textures
// by id and their contents may have been replaced. Id 0 means an unused slot and is ignored.
bool FrameRenderer::UsesUpload(const Command& c) const {
    if (c.kind != Command::Kind::Draw) return false;
    auto has = [](const std::vector<uint32_t>& v, uint32_t id) {
        return id && std::find(v.begin(), v.end(), id) != v.end();
    };
    if (has(m_uploadedMeshes, c.item.mesh)) return true;
    for (uint32_t t : c.item.textures)
        if (has(m_uploadedTextures, t)) return true;
    return false;
}

// Returns how many leading commands, at most `limit`, a layer can stand for, or 0 for none.
// Suppose a frame has a shadow pass, a caster, the lights, a clearing screen pass, two lit draws,
// a UI pass and a UI draw: a limit of 6 gives 6, the place right after the second lit draw.
size_t FrameRenderer::LayerCut(size_t limit) const {
    // The screen starts with a full clear; the cut follows it inside a pass on the screen, no
    // draw before it leaves the stencil stepped, and no pass after it draws off-screen
    // (targets keep what they hold).
    size_t n = m_commands.size(), cut = 0;
    int stencil = 0, litDraws = 0;
    bool cleared = false, onScreen = false;
    size_t lastOffscreen = 0;
    // Looks through the whole list and not just up to the limit, since an off-screen pass after
    // the cut counts as well.
    for (size_t i = 0; i < n; ++i)
        if (m_commands[i].kind == Command::Kind::Pass && m_commands[i].pass.target != 0)
            lastOffscreen = i + 1;
    for (size_t i = 0; i < n && i < limit; ++i) {
        const Command& c = m_commands[i];
        if (c.kind == Command::Kind::Pass && c.pass.target == 0) {
            // The first pass on the screen has to cover and clear all of it; otherwise the picture
            // would depend on what an earlier frame left there.
            if (!cleared && (!c.pass.clearColor || !c.pass.clearDepth ||
                             !(c.pass.viewport == gfx::IntRect{0, 0, Screen::width(), Screen::height()})))
                return 0;
            cleared = onScreen = true;
            if (c.pass.clearDepth) stencil = 0;
        } else if (c.kind == Command::Kind::Pass) {
            onScreen = false;
        } else if (c.kind == Command::Kind::Draw) {
            // Follows how many masks are open. A layer brings back colour and perhaps depth, but
            // no stencil, so a cut inside a mask would lose it.
            stencil += c.item.stencil == gfx::StencilMode::Increment   ? 1
                       : c.item.stencil == gfx::StencilMode::Decrement ? -1
                                                                       : 0;
            // Draws with an environment map bound are taken as the lit ones.
            litDraws += c.item.textures[gfx::kSlotEnvSpecular] != 0;
        }
        // Worth a copy: lit draws before it.
        if (cleared && onScreen && stencil == 0 && i + 1 >= lastOffscreen && litDraws > 0) cut = i + 1;
    }
    return cut;
}

bool FrameRenderer::SaveLayer(int w, int h) {
    if (m_layerRefused) return false;
    // The layer has to match the screen, so a change of size replaces it.
    if (!m_layer || m_layerWidth != w || m_layerHeight != h) {
        if (m_layer) m_device.DestroyLayer(m_layer);
        m_layer = m_device.CreateLayer(w, h);
        m_layerWidth = w, m_layerHeight = h;
    }
    // Depth is kept when a draw after the cut tests it before a pass clears it.
    m_layerDepth = false;
    // Looks ahead from the cut: the first draw that tests depth needs it saved, while a pass that
    // clears depth first makes saving it pointless.
    for (size_t i = m_layerCut; i < m_commands.size(); ++i) {
        const Command& c = m_commands[i];
        if (c.kind == Command::Kind::Pass && c.pass.clearDepth) break;
        if (c.kind == Command::Kind::Draw && c.item.depthTest) {
            m_layerDepth = true;
            break;
        }
    }
    if (m_layer && m_device.SaveLayer(m_layer, m_layerDepth)) return true;
    // A device that cannot keep its screen draws every frame in full.
    m_layerRefused = true;
    if (m_layer) m_device.DestroyLayer(m_layer);
    m_layer = 0;
    m_layerWidth = m_layerHeight = 0;
    return false;
}

// Built on first use and shared by all image effects. The corners are already in clip space, (1,
// 0) becoming (1, -1), so the draws need no matrix.
uint32_t FrameRenderer::ViewportQuad() {
    if (!m_effectQuad) {
        gfx::Vertex v[4];
        const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = Vector3(corners[i] * 2.0f - Vector2(1), 0);
            v[i].uv0 = corners[i];
        }
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        m_effectQuad = m_device.CreateMesh();
        m_device.UpdateMesh(m_effectQuad, v, 4, idx, 6, false);
    }
    return m_effectQuad;
}

// Resets what belongs to one frame and collects the scene. The resets come before CollectScene,
// which reads m_shadowLight, and the collection of garbage comes before the caches are filled
// again.
void FrameRenderer::BeginFrame() {
    m_stats = {};
    m_commands.clear();
    m_dirty = false;
    ++m_frame;
    m_shadowLight = -1;
    m_uiMeshUsed = 0;
    m_lastMaterial = nullptr;
    // One budget for all cameras of the frame; a negative setting counts as none.
    m_particleQuadsLeft = std::max(maxParticleQuads, 0);
    m_skinnedFrame.clear();
    CollectGarbage();
    m_device.SetScreenSize(Screen::width(), Screen::height());
    CollectScene();
}

// Draws all usable cameras in their order, then the overlays by sorting order, then the GUI on
// top. Nothing is shown until the Flush at the end.
void FrameRenderer::Render() {
    BeginFrame();
    int W = Screen::width(), H = Screen::height();
    std::vector<Camera*> cameras;
    bool screenCleared = false;  // a camera clears the screen's colour (and so its depth)
    for (Camera* cam : Camera::CamerasInRenderOrder()) {
        if (!Usable(cam)) continue;
        cameras.push_back(cam);
        CameraClearFlags f = cam->clearFlags();
        // A camera that draws into a texture does not clear the screen, whatever its flags say.
        screenCleared |=
            !cam->targetTexture() && (f == CameraClearFlags::Skybox || f == CameraClearFlags::SolidColor);
    }
    if (!screenCleared) {  // nothing clears the screen: black
        gfx::PassDesc pass;
        pass.viewport = {0, 0, W, H};
        pass.clearColor = pass.clearDepth = true;
        pass.color = Color(0, 0, 0, 1);
        Pass(pass);
    }
    for (Camera* cam : cameras) RenderCamera(cam);

    std::vector<Canvas*> overlays;
    for (Canvas* c : Canvas::allCanvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && IsOverlay(c)) overlays.push_back(c);
    // A stable sort, so canvases with the same order keep their place in the list from frame to
    // frame.
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    if (!overlays.empty()) {
        // No clear: overlays test no depth, and masks leave the stencil as they found it.
        gfx::PassDesc pass;
        pass.viewport = {0, 0, W, H};
        Pass(pass);
        // World units of an overlay are screen pixels with the origin at the bottom left.
        Matrix4x4 ortho = glm::ortho(0.0f, float(W), 0.0f, float(H), -100000.0f, 100000.0f);
        for (Canvas* c : overlays) DrawCanvas(c, ortho, pass.viewport, false);
    }
    DrawGUI(W, H);
    Flush(true);
}

// Draws the frame in full, with no skipping and no layer, and then puts the reference state back.
// The commands are copied beforehand because Flush replaces them with its own; the next ordinary
// frame then compares with the same reference as if this call had not happened.
void FrameRenderer::RenderForComparison() {
    std::vector<Command> last = m_lastCommands;
    bool valid = m_lastValid, skip = skipUnchangedFrames;
    int w = m_lastWidth, h = m_lastHeight;
    skipUnchangedFrames = false;
    m_comparing = true;
    Render();
    m_comparing = false;
    skipUnchangedFrames = skip;
    m_lastCommands = std::move(last);
    m_lastValid = valid, m_lastWidth = w, m_lastHeight = h;
}

void FrameRenderer::DrawGUI(int W, int H) {
    UIStream& s = *m_ui;
    s.vertices.clear();
    s.indices.clear();
    s.batches.clear();
    Material* mat = Graphic::defaultGraphicMaterial();
    for (const GUIDrawCommand& cmd : GUI::drawList()) {
        if (cmd.kind != GUIDrawCommand::Kind::Label || cmd.vertices.size() < 4 || !cmd.font) continue;
        // Written as a negated test, so a size that is not a number is left out as well.
        if (!(cmd.clip.width > 0 && cmd.clip.height > 0)) continue;
        Batch b;
        b.material = mat;
        b.program = m_device.Program(mat->shader());
        b.tex0 = TextureFor(cmd.font->atlas());
        // All labels use the same material, so if one has no program, none has.
        if (!b.program) return;
        // GUI rectangles have their origin at the top-left corner; the device's at the bottom-left.
        b.scissor = true;
        // On a screen 600 high, a clip at y 10 with height 30 becomes a scissor at 600 - 10 - 30 =
        // 560.
        b.scissorRect = ToIntRect(
            Rect(cmd.clip.x, float(H) - cmd.clip.y - cmd.clip.height, cmd.clip.width, cmd.clip.height));
        uint32_t base = uint32_t(s.vertices.size());
        for (const UIVertex& v : cmd.vertices) {
            gfx::Vertex out;
            out.position = v.position;
            out.normal = v.normal;
            out.uv0 = v.uv0;
            out.color = v.color;
            s.vertices.push_back(out);
        }
        b.first = uint32_t(s.indices.size());
        // Four vertices make a quad of two triangles; one to three vertices left at the end are
        // ignored.
        for (uint32_t q = 0; q + 3 < uint32_t(cmd.vertices.size()); q += 4)
            for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) s.indices.push_back(base + q + i);
        b.count = uint32_t(s.indices.size()) - b.first;
        s.batches.push_back(b);
    }
    if (s.batches.empty()) return;
    gfx::PassDesc pass;
    pass.viewport = {0, 0, W, H};
    Pass(pass);
    // Bottom and top are swapped in the projection, so the vertices can stay in top-left
    // coordinates.
    FlushStream(glm::ortho(0.0f, float(W), float(H), 0.0f, -1.0f, 1.0f), false);
}

void FrameRenderer::RenderSingleCamera(Camera* camera) {
    if (!camera) return;
    BeginFrame();
    RenderCamera(camera);
    Flush(false);  // the screen or target no longer holds the last frame
}

// Records one camera: its shadow pass if it needs one, then its own pass with meshes, sprites,
// canvases and image effects in that order. The steps share m_ui, so cameras must be recorded one
// after the other.
void FrameRenderer::RenderCamera(Camera* cam) {
    uint32_t target = 0;
    if (Texture* t = cam->targetTexture()) {
        auto* rt = dynamic_cast<RenderTexture*>(t);
        target = TargetFor(rt);
        // A camera whose target cannot be made is left out, rather than drawn onto the screen.
        if (!target) return;
    }
    gfx::PassDesc pass;
    pass.target = target;
    pass.viewport = ToIntRect(cam->pixelRect());
    CameraClearFlags f = cam->clearFlags();
    pass.clearColor = f == CameraClearFlags::Skybox || f == CameraClearFlags::SolidColor;
    pass.clearDepth = f != CameraClearFlags::Nothing;
    pass.color = cam->backgroundColor();
    if (target == 0) pass.color.a = 1;  // the screen is opaque
    Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    CollectMeshes(cam, viewProj);
    // A copy, because the shadow matrix and rectangle fitted to this camera must not reach the
    // next one.
    gfx::Lights lights = m_lights;
    lights.ambient.w = gfx::EnvironmentMaps::kScale;
    bool shadows = RenderShadows(cam, viewProj, lights);
    // Recorded after the shadow pass, whose draws do not need the lights, and before the camera's
    // own pass.
    if (!m_ui->opaque.empty() || !m_ui->transparent.empty()) SetFrameLights(lights);
    // Needs the shadow direction and lowest caster that RenderShadows has just stored.
    // SplitLargeItems in turn needs the features chosen here.
    ChooseVariants(shadows);
    SplitLargeItems(pass.viewport, viewProj, shadows);
    Pass(pass);
    // Read by DrawSprites, which DrawMeshes calls, so it has to be set first.
    m_spriteDepthTest = !pass.clearDepth || !m_ui->opaque.empty();
    DrawMeshes(cam, viewProj);

    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::allCanvases()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas() || IsOverlay(c)) continue;
        // A camera-space canvas belongs to its own camera; other canvases are seen by all cameras
        // whose mask has their layer.
        bool seen = c->renderMode() == RenderMode::ScreenSpaceCamera
                        ? c->worldCamera() == cam
                        : ((cam->cullingMask() >> (c->gameObject()->layer() & 31)) & 1) != 0;
        if (seen) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    // With its depth cleared and no opaque mesh drawn, the depth buffer holds nothing to test against.
    bool depthTest = !pass.clearDepth || !m_ui->opaque.empty();
    for (Canvas* c : canvases) DrawCanvas(c, viewProj, pass.viewport, depthTest);
    DrawImageEffects(cam, pass.viewport);
}

ImageEffect::~ImageEffect() = default;

void FrameRenderer::DrawImageEffects(Camera* cam, IntRect viewport) {
    for (auto& c : cam->gameObject()->components()) {
        auto* effect = dynamic_cast<ImageEffect*>(c.get());
        Material* mat = effect && effect->isActiveAndEnabled() && !effect->showsNothing()
                            ? effect->effectMaterial()
                            : nullptr;
        // An empty viewport also stops here, so the division by its height below cannot be by
        // zero.
        if (!mat || viewport.empty()) continue;
        gfx::DrawItem d;
        d.program = m_device.Program(mat->shader());
        if (!d.program) continue;
        d.mesh = ViewportQuad();
        d.indexCount = 6;
        d.textures[0] = TextureFor(mat->mainTexture());
        d.blend = gfx::BlendMode::Alpha;
        d.depthTest = d.depthWrite = false;
        d.uniforms.color = ToVector(mat->color());
        d.uniforms.params0 = Vector4(mat->GetFloat("_Radius"), float(viewport.w) / float(viewport.h), 0, 0);
        Issue(d);
    }
}

// Tests against m_planes, which CollectMeshes sets for the current camera. Each failed test counts
// as culled, so an object missed by two cameras counts twice.
bool FrameRenderer::InView(const Bounds& b) {
    if (TestPlanesAABB(m_planes, b)) return true;
    ++m_stats.culled;
    return false;
}

// Finds a box that holds the skinned mesh without skinning it. The mesh's own box is cached by
// version, then taken through the renderer's matrix and each skin matrix. The renderer must have a
// mesh, which CollectMeshes checks first.
Bounds FrameRenderer::SkinnedBounds(SkinnedMeshRenderer& r) {
    const Mesh* mesh = r.sharedMesh();
    SkinBoundsEntry& e = m_skinBounds[mesh];
    if (e.ref.get() != mesh || e.version != mesh->version()) {
        e.ref = Ref<Mesh>(const_cast<Mesh*>(mesh));
        e.version = mesh->version();
        e.bounds = Bounds(Vector3(0), Vector3(0));
        if (!mesh->vertices.empty()) {
            Vector3 lo = mesh->vertices[0], hi = lo;
            for (const Vector3& p : mesh->vertices) lo = glm::min(lo, p), hi = glm::max(hi, p);
            e.bounds.SetMinMax(lo, hi);
        }
    }
    // Each skinned vertex is a weighted mean of the vertex through its bones' matrices (or
    // the renderer's own placement): inside the box around the mesh's box through each.
    Bounds out = TransformBounds(e.bounds, r.transform()->localToWorldMatrix());
    r.SkinMatrices(m_skinMatrices);
    for (const Matrix4x4& m : m_skinMatrices) out.Encapsulate(TransformBounds(e.bounds, m));
    return out;
}

namespace {

float FloatOr(const Material& m, const char* name, float fallback) {
    auto it = m.floats().find(name);
    return it == m.floats().end() ? fallback : it->second;
}

Color ColorOr(const Material& m, const char* name, Color fallback) {
    auto it = m.colors().find(name);
    return it == m.colors().end() ? fallback : it->second;
}

// Drawn with the transparent items (sorted by distance).
bool Blends(const Material& m) {
    // CollectMeshes uses the same rule for `blend`, and the two must agree: a batched run is drawn
    // with its head's settings, so no blending piece may get into one.
    return m.renderQueue >= 2500 || int(FloatOr(m, "_AlphaMode", 0)) == 2;
}

bool IsLit(const std::string& shader) {
    // Compares the shaders the names lead to, not the names, so any name that FindShader resolves
    // to the Standard shader counts as lit.
    return &gfx::FindShader(shader) == &gfx::FindShader("Standard");
}

// World-space box of a box transformed by `m`.
Bounds Transformed(const Bounds& b, const Matrix4x4& m) {
    // The centre moves as a point, and each axis adds its absolute size to the extents. A box of
    // extents 1 turned by 45 degrees around z gets 0.707 + 0.707 = 1.414 in x and y.
    Vector3 c(m * Vector4(b.center, 1));
    glm::mat3 a(m);
    Vector3 e(0);
    for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * b.extents[i];
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}

}  // namespace

// Fills the camera's lists: opaque and transparent items, shadow casters and the box of the
// receivers. Ordinary meshes go straight through `draw`; pieces of static batches are held back
// and joined into longer runs; skinned meshes and particles follow. Nothing is recorded here,
// because programs and draw order are settled later.
void FrameRenderer::CollectMeshes(Camera* cam, const Matrix4x4& viewProj) {
    UIStream& s = *m_ui;
    s.opaque.clear();
    s.transparent.clear();
    s.casters.clear();
    s.pieces.clear();
    s.anyReceiver = false;
    Vector3 eye = cam->transform()->position();
    Vector4 eyeUniform(eye, exposure);
    m_planes = cam->frustumPlanes();
    // Out of view, a renderer may still cast a shadow into it.
    const bool shadowLight = m_shadowLight >= 0 && shadowMapSize > 0;
    // One index range of a device mesh in one material: an item of the camera when `view`, a
    // shadow caster when `caster` (and the material is opaque).
    auto drawRange = [&](Renderer* r, const MeshEntry* me, uint32_t first, uint32_t count,
                         const Material* mat, const Matrix4x4& model, Vector3 at, const Bounds& world,
                         bool view, bool caster) {
        MeshItem it;
        gfx::DrawItem& d = it.item;
        d.mesh = me->mesh;
        d.firstIndex = first;
        d.indexCount = count;
        d.uniforms.mvp = viewProj * model;
        d.uniforms.model = model;
        d.uniforms.color = ToVector(mat->color());
        it.distance = glm::length(at - eye);
        it.order = r->sortingOrder;
        int alphaMode = int(FloatOr(*mat, "_AlphaMode", 0));
        bool blend = mat->renderQueue >= 2500 || alphaMode == 2;
        it.lit = IsLit(mat->shader());
        if (it.lit) {
            // Done at the first lit item, so a scene without any never creates the environment
            // textures.
            EnsureEnvironment();
            uint32_t f = (m_envLevels ? uint32_t(gfx::kFeatureEnvironment) : 0u) | m_lightFeatures;
            // Binds a map and sets its feature bit together, and neither when the texture is
            // missing or has no device copy; the program then never expects a map that is not
            // bound.
            auto map = [&](const char* name, int slot, uint32_t bit) {
                Texture* t = mat->GetTexture(name);
                uint32_t id = t ? TextureFor(t) : 0;
                if (!id) return false;
                d.textures[slot] = id;
                f |= bit;
                return true;
            };
            map("_MainTex", gfx::kSlotBase, gfx::kFeatureBaseMap);
            map("_MetallicRoughnessMap", gfx::kSlotMetallicRoughness, gfx::kFeatureMetallicRoughnessMap);
            // A normal map needs tangents to be turned into world space, so a mesh without them is
            // drawn without the map.
            if (me->tangents) map("_BumpMap", gfx::kSlotNormal, gfx::kFeatureNormalMap);
            if (map("_OcclusionMap", gfx::kSlotOcclusion, gfx::kFeatureOcclusionMap) && me->uv2)
                f |= gfx::kFeatureOcclusionUv2;
            map("_EmissionMap", gfx::kSlotEmission, gfx::kFeatureEmissionMap);
            // An item that blends does not also cut out by alpha.
            if (alphaMode == 1 && !blend) f |= gfx::kFeatureAlphaMask;
            if (FloatOr(*mat, "_DoubleSided", 0) != 0) f |= gfx::kFeatureDoubleSided;
            float roughness = FloatOr(*mat, "_Roughness", 0.6f);
            if (m_envLevels) {
                // The level of the material's roughness (a roughness map varies around it).
                int level = int(std::lround(std::clamp(roughness, 0.0f, 1.0f) * float(m_envLevels - 1)));
                d.textures[gfx::kSlotEnvSpecular] = m_envSpecular[size_t(level)];
                d.textures[gfx::kSlotEnvDiffuse] = m_envDiffuse;
            }
            // Colour factors are linear, as glTF's.
            Color e = ColorOr(*mat, "_EmissionColor", Color(0, 0, 0, 1));
            d.uniforms.params0 =
                Vector4(FloatOr(*mat, "_Metallic", 0), roughness, FloatOr(*mat, "_BumpScale", 1),
                        FloatOr(*mat, "_OcclusionStrength", 1));
            d.uniforms.params1 = Vector4(e.r, e.g, e.b, FloatOr(*mat, "_Cutoff", 0.5f));
            d.uniforms.eye = eyeUniform;
            it.features = f;
            it.receives = r->receiveShadows;
            // Maps for roughness or normals vary across the surface, so an item with one does not
            // count as flat even if its mesh is.
            it.flat = me->flat && !(f & (gfx::kFeatureMetallicRoughnessMap | gfx::kFeatureNormalMap));
            it.casts = r->shadowCastingMode != ShadowCastingMode::Off && !blend;
            it.bounds = world;
            d.program = m_device.Program("Standard", f);
        } else {
            d.program = m_device.Program(mat->shader());
            d.textures[0] = TextureFor(mat->mainTexture());
        }
        if (!d.program) return;
        // Blended materials cast no shadow. A caster is kept even when the item itself is out of
        // view.
        if (caster && !blend) {
            UIStream::Caster c;
            c.item = d;
            c.item.textures[0] = d.textures[0];
            c.item.uniforms.params1.w = FloatOr(*mat, "_Cutoff", 0.5f);
            // Casters without an alpha mask share one program with no features; a masked one keeps
            // its base map so that its holes show in the shadow.
            uint32_t masked = gfx::kFeatureAlphaMask | gfx::kFeatureBaseMap;
            c.item.program = m_device.Program(
                "Hidden/ShadowCaster", (it.features & gfx::kFeatureAlphaMask) ? it.features & masked : 0u);
            c.bounds = world;
            if (c.item.program) s.casters.push_back(c);
        }
        if (!view) return;
        // Only items in view widen the receivers' box, since RenderShadows fits the map to it.
        if (it.lit && it.receives) {
            if (!s.anyReceiver)
                s.receivers = world;
            else
                s.receivers.Encapsulate(world);
            s.anyReceiver = true;
        }
        if (blend) {
            d.blend = gfx::BlendMode::Alpha;
            d.depthWrite = false;
            s.transparent.push_back(it);
        } else {
            s.opaque.push_back(it);
        }
    };
    auto draw = [&](Renderer* r, const MeshEntry* me, const Matrix4x4& model, Vector3 at, const Bounds& local,
                    bool inView) {
        if (!me) return;
        const size_t materials = r->sharedMaterialCount();
        if (materials == 0) return;
        bool casts = r->shadowCastingMode != ShadowCastingMode::Off;
        bool shadowOnly = r->shadowCastingMode == ShadowCastingMode::ShadowsOnly;
        const Bounds world = Transformed(local, model);
        for (size_t sub = 0; sub < me->subMeshes.size(); ++sub) {
            // Sub-meshes beyond the list of materials use the last one: with 3 sub-meshes and 2
            // materials, the third takes the second material.
            Material* mat = r->sharedMaterialAt(std::min(sub, materials - 1));
            if (!mat || me->subMeshes[sub].second == 0) continue;
            drawRange(r, me, me->subMeshes[sub].first, me->subMeshes[sub].second, mat, model, at, world,
                      inView && !shadowOnly, casts);
        }
    };
    const uint32_t mask = uint32_t(cam->cullingMask());
    auto seen = [mask](const Component* c) { return ((mask >> (c->gameObject()->layer() & 31)) & 1) != 0; };
    // A flat pass over the slots' cached boxes.
    for (size_t i = 0; i < m_meshSlots.size(); ++i) {
        if (!(mask & m_meshLayers[i])) continue;
        bool inView = InView(m_meshBoxes[i]);
        const MeshSlot& slot = m_meshSlots[i];
        MeshRenderer* r = slot.renderer;
        // Out of view, a mesh is still worth keeping when it can cast into the shadow map.
        if (!inView && !(shadowLight && r->shadowCastingMode != ShadowCastingMode::Off)) continue;
        if (!r->isActiveAndEnabled()) continue;
        if (slot.batched) {
            s.pieces.push_back({uint32_t(i), inView});
            continue;
        }
        const Matrix4x4& model = slot.transform->localToWorldMatrix();
        draw(r, slot.entry, model, Vector3(model[3]), slot.mesh->bounds(), inView);
    }
    // Statically batched pieces: their sub-meshes' ranges in the combined meshes, in order;
    // ranges that follow each other with the same settings are one item (one for the camera,
    // one for the shadow map). A piece whose materials changed since combining, or that
    // blends, draws on its own.
    s.ranges.clear();
    std::vector<const StaticBatch*>& met = s.batchesMet;
    met.clear();
    for (auto [i, inView] : s.pieces) {
        const MeshSlot& slot = m_meshSlots[i];
        MeshRenderer* r = slot.renderer;
        const StaticBatchPart& part = *slot.batched;
        const size_t materials = r->sharedMaterialCount();
        // The piece can use the combined mesh only while the root exists and its materials are the
        // ones it was combined with. Otherwise it is drawn from its own mesh.
        bool same = materials > 0 && part.batch->root.get();
        for (size_t k = 0; same && k < part.subMeshes.size(); ++k) {
            const Material* mat = r->sharedMaterialAt(std::min(k, materials - 1));
            same = mat == part.subMeshes[k].material && !Blends(*mat);
        }
        if (!same) {
            const Matrix4x4& model = slot.transform->localToWorldMatrix();
            draw(r, slot.entry, model, Vector3(model[3]), slot.mesh->bounds(), inView);
            continue;
        }
        const bool view = inView && r->shadowCastingMode != ShadowCastingMode::ShadowsOnly;
        const bool caster = r->shadowCastingMode != ShadowCastingMode::Off;
        const StaticBatch* batch = part.batch.get();
        uint32_t order = uint32_t(std::find(met.begin(), met.end(), batch) - met.begin());
        if (order == met.size()) met.push_back(batch);
        for (const StaticBatchPart::Range& range : part.subMeshes)
            if (range.count)
                s.ranges.push_back({batch, order, range.mesh, range.first, range.count, range.material, r, i,
                                    view, caster, r->receiveShadows});
    }
    // Brings ranges that touch in the index list next to each other, which the joining below
    // depends on.
    std::sort(s.ranges.begin(), s.ranges.end(),
              [](const UIStream::BatchRange& a, const UIStream::BatchRange& b) {
                  if (a.batchOrder != b.batchOrder) return a.batchOrder < b.batchOrder;
                  return a.mesh != b.mesh ? a.mesh < b.mesh : a.first < b.first;
              });
    // View and shadow runs are joined separately, because a piece out of view may still cast and
    // so lengthen only the shadow run.
    for (const bool forView : {true, false}) {
        for (size_t a = 0; a < s.ranges.size();) {
            const UIStream::BatchRange& head = s.ranges[a];
            if (!(forView ? head.view : head.caster)) {
                ++a;
                continue;
            }
            uint32_t end = head.first + head.count;
            Bounds world = m_meshBoxes[head.slot];
            size_t b = a + 1;
            for (; b < s.ranges.size(); ++b) {
                const UIStream::BatchRange& next = s.ranges[b];
                // A run goes on only while the next range starts where the last ended. Ranges 0 to
                // 300 and 300 to 450 become one draw of 450 indices; one starting at 600 begins a
                // new draw.
                if (next.batch != head.batch || next.mesh != head.mesh || next.first != end ||
                    !(forView ? next.view && next.receives == head.receives && next.caster == head.caster
                              : next.caster))
                    break;
                end += next.count;
                world.Encapsulate(m_meshBoxes[next.slot]);
            }
            // The head's renderer stands for the run: its pieces share their shadow settings.
            const Mesh* combined = head.batch->meshes[head.mesh].get();
            if (const MeshEntry* me = MeshFor(combined)) {
                const Matrix4x4& model = head.batch->root->localToWorldMatrix();
                // The root's matrix places the whole run. With `caster` set only for the shadow
                // turn, a run is not added to the casters twice.
                drawRange(head.renderer, me, head.first, end - head.first, head.material, model, world.center,
                          world, forView, !forView);
            }
            a = b;
        }
    }
    // Skinned meshes are skinned into world space once a frame (the first camera that sees
    // them); the test before skinning uses the box the bones can carry the mesh to.
    for (SkinnedMeshRenderer* r : s.skinned) {
        if (!seen(r) || !r->sharedMesh()) continue;
        bool inView = InView(SkinnedBounds(*r));
        if (!inView && !(shadowLight && r->shadowCastingMode != ShadowCastingMode::Off)) continue;
        // insert reports true for the first camera that gets here in a frame, so later cameras
        // reuse the skinned vertices. BeginFrame empties the set.
        if (m_skinnedFrame.insert(r).second) r->UpdateSkin();
        draw(r, MeshFor(&r->skinnedMesh()), Matrix4x4(1.0f), r->skinnedMesh().bounds().center,
             r->skinnedMesh().bounds(), inView);
    }
    CollectParticles(cam, viewProj);
}

// Fits the shadow map to the receivers this camera sees, records the pass that draws the casters,
// and writes the lookup data into `lights`. It returns false when no shadow can show, and then the
// -1 in shadow.w says that no light has a map.
bool FrameRenderer::RenderShadows(Camera* cam, const Matrix4x4& viewProj, gfx::Lights& lights) {
    UIStream& s = *m_ui;
    lights.shadow = Vector4(0, 0, 0, -1);
    if (m_shadowLight < 0 || s.casters.empty() || !s.anyReceiver || shadowMapSize <= 0) return false;
    if (!m_shadowTarget || m_shadowTargetSize != shadowMapSize) {
        if (m_shadowTarget) m_device.DestroyTarget(m_shadowTarget);
        m_shadowTarget = m_device.CreateDepthTarget(shadowMapSize, m_shadowTexture);
        m_shadowTargetSize = shadowMapSize;
        m_dirty = true;
    }
    if (!m_shadowTarget) return false;
    // What the camera sees of the receivers: their box cut by the box of the camera's frustum
    // (its far plane no farther than the receivers).
    Vector3 eye = cam->transform()->position();
    float reach = 0;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = s.receivers.center +
                         s.receivers.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        // The farthest receiver corner; nothing beyond this distance can need a shadow.
        reach = std::max(reach, glm::length(corner - eye));
    }
    Matrix4x4 inv = glm::inverse(viewProj);
    Bounds frustum;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        float x = i & 1 ? 1.0f : -1.0f, y = i & 2 ? 1.0f : -1.0f;
        Vector4 n = inv * Vector4(x, y, -1, 1), f = inv * Vector4(x, y, 1, 1);
        Vector3 pn = Vector3(n) / n.w, pf = Vector3(f) / f.w;
        Vector3 ray = pf - pn;
        float len = glm::length(ray);
        // Shortens each edge of the frustum to the receivers' distance. An edge 1000 long with a
        // reach of 50 is cut to a twentieth, so a far plane set far away does not spread the map
        // thin.
        if (len > reach && len > 0) pf = pn + ray * (reach / len);
        for (Vector3 p : {pn, pf}) {
            if (first)
                frustum = Bounds(p, Vector3(0)), first = false;
            else
                frustum.Encapsulate(p);
        }
    }
    Vector3 lo = glm::max(frustum.min(), s.receivers.min()), hi = glm::min(frustum.max(), s.receivers.max());
    // The two boxes do not meet, so the camera sees no receiver.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    Vector3 dir = glm::normalize(Vector3(m_lights.position[m_shadowLight]));
    Vector3 center = (lo + hi) * 0.5f;
    // The up vector must not be parallel to the view direction, so a light shining almost straight
    // up or down uses x instead.
    Vector3 up = std::abs(dir.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    Matrix4x4 view = glm::lookAt(center - dir, center, up);
    Vector3 lsMin(1e30f), lsMax(-1e30f);
    for (int i = 0; i < 8; ++i) {
        Vector3 c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        Vector3 p(view * Vector4(c, 1));
        lsMin = glm::min(lsMin, p), lsMax = glm::max(lsMax, p);
    }
    // Depth: every caster between the light and the receivers counts; their footprint is
    // where receivers look the map up.
    float zMax = lsMax.z;
    Vector2 footMin(1e30f), footMax(-1e30f);
    for (const auto& c : s.casters) {
        Bounds b = Transformed(c.bounds, view);
        // Beside the receivers as the light sees them, so its shadow cannot fall on them.
        if (b.max().x < lsMin.x || b.min().x > lsMax.x || b.max().y < lsMin.y || b.min().y > lsMax.y)
            continue;
        zMax = std::max(zMax, b.max().z);
        footMin = glm::min(footMin, Vector2(b.min())), footMax = glm::max(footMax, Vector2(b.max()));
    }
    if (footMin.x > footMax.x) return false;  // nothing casts onto what the camera sees
    // For a map 50 units wide this adds 1.001 on each side. The small constant keeps the
    // projection valid when the receivers shrink to a point.
    float pad = 0.02f * std::max(lsMax.x - lsMin.x, lsMax.y - lsMin.y) + 1e-3f;
    // The light looks down -z in view space: near = -zMax, far = -lsMin.z.
    Matrix4x4 proj =
        glm::ortho(lsMin.x - pad, lsMax.x + pad, lsMin.y - pad, lsMax.y + pad, -zMax - pad, -lsMin.z + pad);
    Matrix4x4 lightViewProj = proj * view;
    gfx::PassDesc pass;
    pass.target = m_shadowTarget;
    pass.viewport = {0, 0, shadowMapSize, shadowMapSize};
    pass.clearColor = pass.clearDepth = true;
    pass.color = Color(1, 1, 1, 0);  // the farthest depth, no coverage
    pass.depthOffset = true;
    Pass(pass);
    for (const auto& c : s.casters) {
        gfx::DrawItem d = c.item;
        // The item was collected with the camera's matrix, which is replaced by the light's; the
        // model matrix was kept for this.
        d.uniforms.mvp = lightViewProj * d.uniforms.model;
        d.cull = gfx::CullMode::None;
        Issue(d);
        ++m_stats.shadowCasters;
    }
    // Moves -1..1 to 0..1, the range of texture coordinates and stored depth.
    const Matrix4x4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
    lights.shadowMatrix = bias * lightViewProj;
    // The size of one shadow texel in world units: about 0.025 for 52 units on a map of 2048.
    float worldTexel = (lsMax.x - lsMin.x + 2 * pad) / float(shadowMapSize);
    lights.shadow = Vector4(m_shadowStrength, float(shadowMapSize), 1.5f * worldTexel, float(m_shadowLight));
    Vector2 extent(lsMax.x - lsMin.x + 2 * pad, lsMax.y - lsMin.y + 2 * pad),
        origin(lsMin.x - pad, lsMin.y - pad);
    Vector2 margin(3.0f / float(shadowMapSize));
    // The part of the map that casters can cover, in 0..1, widened by three texels on each side.
    lights.shadowRect = Vector4((footMin - origin) / extent - margin, (footMax - origin) / extent + margin);
    m_shadowFromAbove = dir.y < -0.05f;
    m_castersLow = 1e30f;
    for (const auto& c : s.casters) m_castersLow = std::min(m_castersLow, c.bounds.min().y);
    m_shadowDir = dir;
    m_shadowMargin = 6 * worldTexel;  // a few texels, for the filter and the offset along the normal
    return true;
}

// Returns the part of the screen where other casters can shadow this receiver, or an empty
// rectangle if there is none. It uses the direction and margin stored by RenderShadows, so it is
// valid only after that returned true for this camera.
IntRect FrameRenderer::ShadowRegion(const MeshItem& receiver, const Matrix4x4& viewProj, IntRect viewport) {
    if (m_shadowDir.y > -0.05f) return viewport;  // light along the floor: shadows reach anywhere
    // Each other caster's box swept along the light through the receiver's heights, on screen. A
    // receiver's own shadow is left out (it falls only on its faces turned from the light, which
    // the light does not reach anyway), as are casters wholly below it.
    // Without the cheaper variants: every caster through all receivers' heights.
    const float m = m_shadowMargin;
    const Bounds& heights = cheapVariants ? receiver.bounds : m_ui->receivers;
    const float yLo = heights.min().y - m, yHi = heights.max().y + m;
    const gfx::DrawItem& self = receiver.item;
    IntRect out;
    for (const auto& c : m_ui->casters) {
        bool own = c.item.mesh == self.mesh && c.item.uniforms.model == self.uniforms.model;
        if (cheapVariants && (own || c.bounds.max().y + m <= yLo)) continue;
        std::array<Vector3, 16> prism;
        Vector3 lo = c.bounds.min() - Vector3(m), hi = c.bounds.max() + Vector3(m);
        for (int i = 0; i < 8; ++i) {
            Vector3 p(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            // Slides a corner down the light until it reaches the top of the receiver, and below
            // until it reaches the bottom. With the corner at 5, the receiver from 0 to 1 and a
            // light direction of -0.5 in y, it moves 8 and 10 units. A corner already below that
            // height gives a negative distance and stays put.
            prism[size_t(i)] = p + m_shadowDir * std::max((yHi - p.y) / m_shadowDir.y, 0.0f);
            prism[size_t(i) + 8] = p + m_shadowDir * std::max((yLo - p.y) / m_shadowDir.y, 0.0f);
        }
        IntRect r = ScreenRect(prism, viewProj, viewport);
        if (r.empty()) continue;
        if (out.empty()) {
            out = r;
        } else {
            int x0 = std::min(r.x, out.x), y0 = std::min(r.y, out.y);
            int x1 = std::max(r.x + r.w, out.x + out.w), y1 = std::max(r.y + r.h, out.y + out.h);
            out = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    return out;
}

// Replaces the program of lit items by a variant that fits the frame: cheaper lighting where the
// item allows it, and a shadow lookup where it receives shadows. Unlit items keep the program from
// CollectMeshes.
void FrameRenderer::ChooseVariants(bool shadows) {
    for (auto* list : {&m_ui->opaque, &m_ui->transparent})
        for (MeshItem& it : *list) {
            if (!it.lit) continue;
            uint32_t f = it.features;
            if (cheapVariants) {
                if (it.flat)
                    f |= gfx::kFeatureFlat;
                else if (!(f & (gfx::kFeatureNormalMap | gfx::kFeatureDoubleSided)))
                    f |= gfx::kFeatureVertexIrradiance;
            }
            // Nothing to add, so the program chosen by CollectMeshes stays.
            if (f == it.features && !(shadows && it.receives)) continue;
            uint32_t with = f;
            if (shadows && it.receives) {
                with |= gfx::kFeatureShadows;
                // Below every caster, whatever covers the map lies between it and the light.
                if (cheapVariants && !it.casts && m_shadowFromAbove && it.bounds.max().y <= m_castersLow)
                    with |= gfx::kFeatureShadowCoverage;
                else if (cheapVariants)
                    with |= gfx::kFeatureShadowOneTap;
            }
            // The device keeps one program per variant.
            uint32_t program = m_device.Program("Standard", with);
            // Without the variant, the item keeps its first program and gets no shadow texture.
            if (!program) continue;
            // Stored without the shadow bits in `with`, so SplitLargeItems can build the
            // unshadowed program from it.
            it.features = f;
            it.item.program = program;
            if (with & gfx::kFeatureShadows) it.item.textures[gfx::kSlotShadow] = m_shadowTexture;
        }
}

// Draws the parts of large opaque items that no shadow and no local light can reach with a cheaper
// program, using scissors to divide the item. The costly area is the screen box of the local
// lights joined with the item's shadow region. Transparent items are left whole.
void FrameRenderer::SplitLargeItems(IntRect viewport, const Matrix4x4& viewProj, bool shadows) {
    // Where point and spot lights reach: the boxes of their ranges on screen.
    IntRect reach;
    // Grows `to` to hold `r`. Empty rectangles are skipped, as one at the origin would otherwise
    // pull the box down to the corner.
    auto add = [](IntRect& to, IntRect r) {
        if (r.empty()) return;
        if (to.empty()) {
            to = r;
            return;
        }
        int x0 = std::min(r.x, to.x), y0 = std::min(r.y, to.y);
        int x1 = std::max(r.x + r.w, to.x + to.w), y1 = std::max(r.y + r.h, to.y + to.h);
        to = {x0, y0, x1 - x0, y1 - y0};
    };
    // The directional lights come first in the sorted list, so the loop starts at the first local
    // light; color.w is its range.
    for (int i = m_directionalLights; i < m_lights.count; ++i) {
        Bounds range(Vector3(m_lights.position[i]), Vector3(2 * m_lights.color[i].w));
        add(reach, ScreenRect(Corners(range), viewProj, viewport));
    }
    const uint32_t cheapLights = (uint32_t(m_directionalLights) << gfx::kFeatureLightCountShift) |
                                 uint32_t(gfx::kFeatureDirectionalOnly);
    std::vector<MeshItem>& opaque = m_ui->opaque;
    // Fixed before the loop, so strips added at the end are not split again.
    size_t count = opaque.size();
    for (size_t i = 0; i < count; ++i) {
        bool shadowed = shadows && opaque[i].receives;
        // With no shadow and no local light, the item already has the cheap program.
        if (!opaque[i].lit || (!shadowed && m_directionalLights == m_lights.count)) continue;
        IntRect costly = reach;
        if (shadowed) add(costly, ShadowRegion(opaque[i], viewProj, viewport));
        // An item partly behind the eye gets the whole viewport here, so its pieces still cover
        // all of it.
        IntRect r = ScreenRect(Corners(opaque[i].bounds), viewProj, viewport);
        IntRect f = Intersect(r, costly);
        // Worth it when a good part of the item lies where no shadow and no local light can fall.
        if (Area(r) == 0 || (cheapVariants ? Area(f) * 4 > Area(r) * 3 : Area(f) * 2 > Area(r))) continue;
        // A copy, because adding strips below may move the list in memory.
        MeshItem plain = opaque[i];
        plain.item.program = m_device.Program(
            "Standard",
            (plain.features & ~uint32_t(gfx::kFeatureLightCountMask | gfx::kFeatureDirectionalOnly)) |
                cheapLights);
        plain.item.textures[gfx::kSlotShadow] = 0;
        if (!plain.item.program) continue;
        plain.item.scissor = true;
        // Nothing costly touches the item, so it is drawn once, in full, with the cheap program.
        if (f.empty()) {
            plain.item.scissor = false;
            opaque[i] = plain;
            continue;
        }
        // The item keeps its costly program inside `f`, and four strips cover the rest without
        // overlap. For an item {0,0,100,100} with f {20,30,40,50}, they are {0,80,100,20},
        // {0,0,100,30}, {0,30,20,50} and {60,30,40,50}, which together with f make 10000 pixels.
        opaque[i].item.scissor = true;
        opaque[i].item.scissorRect = f;
        // The rest of the item's rectangle: the strips above and below, left and right.
        const IntRect strips[4] = {
            {r.x, f.y + f.h, r.w, r.y + r.h - (f.y + f.h)},
            {r.x, r.y, r.w, f.y - r.y},
            {r.x, f.y, f.x - r.x, f.h},
            {f.x + f.w, f.y, r.x + r.w - (f.x + f.w), f.h},
        };
        for (const IntRect& strip : strips) {
            if (strip.empty()) continue;
            plain.item.scissorRect = strip;
            opaque.push_back(plain);
        }
    }
}

void FrameRenderer::DrawMeshes(Camera* cam, const Matrix4x4& viewProj) {
    UIStream& s = *m_ui;
    // Opaque front to back (the depth test rejects what lies behind), transparent back to front.
    std::stable_sort(s.opaque.begin(), s.opaque.end(),
                     [](const MeshItem& a, const MeshItem& b) { return a.distance < b.distance; });
    for (const MeshItem& it : s.opaque) Issue(it.item);
    // The sorting order wins over distance. Particle systems are in this list too and keep the
    // default order 0.
    std::stable_sort(s.transparent.begin(), s.transparent.end(), [](const MeshItem& a, const MeshItem& b) {
        return a.order != b.order ? a.order < b.order : a.distance > b.distance;
    });
    for (const MeshItem& it : s.transparent) Issue(it.item);
    DrawSprites(cam, viewProj);
}

// Writes each visible system's quads into a device mesh and adds it to the transparent items, to
// be sorted there as a whole by the distance of its origin. The quads are already in world space,
// so the camera's matrix is all they need.
void FrameRenderer::CollectParticles(Camera* cam, const Matrix4x4& viewProj) {
    if (m_ui->particles.empty()) return;
    Transform* ct = cam->transform();
    ParticleView view{ct->position(), ct->right(), ct->up(), ct->forward()};
    for (ParticleSystem* p : m_ui->particles) {
        // The budget is shared by the cameras of a frame: once it is used up, the remaining
        // systems are not drawn.
        if (m_particleQuadsLeft <= 0) break;
        GameObject* go = p->gameObject();
        if (!((cam->cullingMask() >> (go->layer() & 31)) & 1)) continue;
        if (!InView(ParticleBounds(*p))) continue;
        Material* mat = p->material ? p->material.get() : DefaultParticleMaterial();
        gfx::DrawItem d;
        d.program = m_device.Program(mat->shader());
        if (!d.program) continue;
        // The system that meets the end of the budget is drawn with as many quads as are left.
        size_t want = std::min(size_t(p->particleCount()), size_t(m_particleQuadsLeft));
        if (m_particleVertices.size() < want * 4) m_particleVertices.resize(want * 4);
        size_t quads = WriteParticleQuads(*p, view, want, m_particleVertices.data());
        if (!quads) continue;
        GrowQuadIndices(m_quadIndices, quads);
        // As with textures, an entry found under a reused address is emptied first.
        ParticleEntry& e = m_particles[p];
        if (e.ref.get() != p) {
            for (uint32_t id : e.meshes) m_device.DestroyMesh(id);
            e = {};
            e.ref = Ref<ParticleSystem>(p);
        }
        if (e.frame != m_frame) e.frame = m_frame, e.used = 0;
        // Draws are issued at the end of the frame: a second camera gets a mesh of its own.
        if (e.used == e.meshes.size()) e.meshes.push_back(m_device.CreateMesh());
        uint32_t mesh = e.meshes[e.used++];
        m_device.UpdateMesh(mesh, m_particleVertices.data(), quads * 4, m_quadIndices.data(), quads * 6,
                            true);
        // The quads are uploaded anew each time, so a frame with visible particles is never
        // skipped.
        m_dirty = true;
        m_uploadedMeshes.push_back(mesh);
        m_particleQuadsLeft -= int(quads);
        m_stats.particleQuads += int(quads);
        ++m_stats.particleSystems;
        d.mesh = mesh;
        d.indexCount = uint32_t(quads * 6);
        Texture* tex = mat->mainTexture();
        d.textures[0] = TextureFor(tex ? tex : DefaultParticleTexture());
        d.blend = ParticleBlend(*mat);
        d.depthWrite = false;
        d.uniforms.mvp = viewProj;
        d.uniforms.color = ToVector(mat->color());
        MeshItem it;
        it.distance = glm::length(go->transform()->position() - view.eye);
        it.item = d;
        m_ui->transparent.push_back(it);
    }
}

// Draws the sprites after all meshes in the camera's pass, sorted by sorting order and then from
// back to front. They share the stream buffers with the canvases, so this has to flush before the
// first canvas starts.
void FrameRenderer::DrawSprites(Camera* cam, const Matrix4x4& viewProj) {
    struct Item {
        SpriteRenderer* r;
        float distance;
    };
    std::vector<Item> items;
    Vector3 eye = cam->transform()->position();
    for (SpriteRenderer* r : m_ui->sprites)
        if (((cam->cullingMask() >> (r->gameObject()->layer() & 31)) & 1) && InView(r->bounds()))
            items.push_back({r, glm::length(r->transform()->position() - eye)});
    if (items.empty()) return;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.r->sortingOrder != b.r->sortingOrder ? a.r->sortingOrder < b.r->sortingOrder
                                                      : a.distance > b.distance;
    });
    UIStream& s = *m_ui;
    s.vertices.clear();
    s.indices.clear();
    s.batches.clear();
    for (const Item& it : items) {
        SpriteRenderer* r = it.r;
        Sprite* sp = r->sprite();
        Material* mat = r->sharedMaterial() ? r->sharedMaterial() : SpriteRenderer::defaultMaterial();
        Batch b;
        b.material = mat;
        b.program = m_device.Program(mat->shader());
        // Checked before anything is appended, so a sprite left out makes no gap in the indices
        // and its neighbours can still be joined.
        if (!b.program) continue;
        b.tex0 = TextureFor(sp->texture());
        Rect q = r->localRect();
        Vector4 uv = sp->uv();
        // Swapping the texture edges mirrors the picture and leaves the quad where it is.
        if (r->flipX) std::swap(uv.x, uv.z);
        if (r->flipY) std::swap(uv.y, uv.w);
        const Matrix4x4& m = r->transform()->localToWorldMatrix();
        uint32_t base = uint32_t(s.vertices.size());
        Color32 col = ToColor32(r->color);
        const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (Vector2 c : corners) {
            gfx::Vertex v;
            v.position = Vector3(m * Vector4(q.x + c.x * q.width, q.y + c.y * q.height, 0, 1));
            v.uv0 = Vector2(c.x ? uv.z : uv.x, c.y ? uv.w : uv.y);
            v.color = col;
            s.vertices.push_back(v);
        }
        uint32_t first = uint32_t(s.indices.size());
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(base + i);
        // Sprites next to each other in the order share a draw when their state is equal; the six
        // new indices follow directly on the batch's last.
        if (!s.batches.empty() && s.batches.back().SameState(b)) {
            s.batches.back().count += 6;
            continue;
        }
        b.first = first;
        b.count = 6;
        s.batches.push_back(b);
    }
    FlushStream(viewProj, m_spriteDepthTest);
}

void FrameRenderer::DrawCanvas(Canvas* canvas, const Matrix4x4& viewProj, IntRect viewport, bool depthTest) {
    UIStream& s = *m_ui;
    s.vertices.clear();
    s.indices.clear();
    s.batches.clear();
    Clip top;
    // The walk starts at the canvas itself, so the alpha of groups above it has to be brought in
    // here.
    top.alpha = CanvasGroup::GetAlpha(canvas->transform()->parent());
    WalkCanvas(canvas->transform(), top, viewProj, viewport);
    m_stats.uiBatches += int(s.batches.size());
    m_stats.uiVertices += int(s.vertices.size());
    FlushStream(viewProj, depthTest);
}

// Uploads the stream built last and records a draw for each batch. The commands are played after
// the whole frame is recorded, so each stream of a frame needs its own mesh; the meshes are used
// in the same order every frame.
void FrameRenderer::FlushStream(const Matrix4x4& viewProj, bool depthTest) {
    UIStream& s = *m_ui;
    if (s.batches.empty()) return;
    if (m_uiMeshUsed == m_uiMeshes.size()) {
        m_uiMeshes.push_back(m_device.CreateMesh());
        m_uiLastVertices.emplace_back();
        m_uiLastIndices.emplace_back();
    }
    size_t slot = m_uiMeshUsed++;
    uint32_t mesh = m_uiMeshes[slot];
    // A stream equal to what its mesh holds is not uploaded again.
    auto& lastV = m_uiLastVertices[slot];
    auto& lastI = m_uiLastIndices[slot];
    // The sizes are compared first, so the byte comparison never reads past the shorter copy. An
    // unchanged canvas then costs no upload and leaves the frame clean enough to skip.
    bool same = lastV.size() == s.vertices.size() && lastI.size() == s.indices.size() &&
                std::memcmp(lastV.data(), s.vertices.data(), s.vertices.size() * sizeof(gfx::Vertex)) == 0 &&
                std::memcmp(lastI.data(), s.indices.data(), s.indices.size() * sizeof(uint32_t)) == 0;
    if (!same) {
        m_device.UpdateMesh(mesh, s.vertices.data(), s.vertices.size(), s.indices.data(), s.indices.size(),
                            true);
        lastV.assign(s.vertices.begin(), s.vertices.end());
        lastI.assign(s.indices.begin(), s.indices.end());
        m_dirty = true;
        m_uploadedMeshes.push_back(mesh);
    }
    for (const Batch& b : s.batches) {
        gfx::DrawItem d;
        d.program = b.program;
        d.mesh = mesh;
        d.firstIndex = b.first;
        d.indexCount = b.count;
        d.textures[0] = b.tex0;
        d.textures[1] = b.tex1;
        d.blend = gfx::BlendMode::Alpha;
        d.depthTest = depthTest;
        d.depthWrite = false;
        d.colorWrite = b.colorWrite;
        d.stencil = b.stencil;
        d.stencilRef = b.ref;
        d.scissor = b.scissor;
        d.scissorRect = b.scissorRect;
        d.uniforms.mvp = viewProj;
        d.uniforms.color = ToVector(b.material->color());
        if (b.material->HasProperty("_DissolveColor"))
            d.uniforms.params0 = ToVector(b.material->GetColor("_DissolveColor"));
        // Comes second on purpose to note: params0 is shared, so a material with both properties
        // ends up with _Origin in it.
        if (b.material->HasProperty("_Origin")) {  // a hole: its shape and kind
            d.uniforms.params0 = b.material->GetVector("_Origin");
            d.uniforms.params1 = Vector4(b.material->GetFloat("_MaskType"), 0, 0, 0);
        }
        Issue(d);
    }
}

// Walks the objects of a canvas from parent to child, which is also the drawing order. The clip
// rectangle, mask depth and group alpha are passed down by value, so siblings do not affect each
// other. An inactive object ends the walk for everything below it.
void FrameRenderer::WalkCanvas(Transform* t, const Clip& clip, const Matrix4x4& viewProj, IntRect viewport) {
    GameObject* go = t->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    Graphic* g = nullptr;
    RectMask2D* rectMask = nullptr;
    Mask* mask = nullptr;
    float groups = 1;
    bool ignoreParents = false;
    for (auto& c : go->components()) {
        Component* p = c.get();
        uint16_t role = RoleOf(p);
        if (role & kGroup) {
            auto* cg = static_cast<CanvasGroup*>(p);
            if (cg->isActiveAndEnabled()) groups *= cg->alpha(), ignoreParents |= cg->ignoreParentGroups();
        }
        // Only the first graphic, rectangle mask and mask of an object count, whereas all of its
        // canvas groups do.
        if (!g && (role & kGraphic)) g = static_cast<Graphic*>(p);
        if (!rectMask && (role & kRectMask)) rectMask = static_cast<RectMask2D*>(p);
        if (!mask && (role & kMask)) mask = static_cast<Mask*>(p);
    }
    if (g && !g->enabled()) g = nullptr;
    Clip inner = clip;
    // A parent alpha of 0.5 and a group of 0.8 give 0.4; a group that ignores its parents gives
    // 0.8.
    inner.alpha = ignoreParents ? groups : clip.alpha * groups;  // as CanvasGroup::GetAlpha
    if (rectMask && rectMask->enabled()) {
        Rect r = rectMask->clipRect();
        const Matrix4x4& m = t->localToWorldMatrix();
        // The scissor is the upright box around the four projected corners, so a turned mask clips
        // to its outer box.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vector2 corner : {Vector2(r.x, r.y), Vector2(r.x + r.width, r.y), Vector2(r.x, r.y + r.height),
                               Vector2(r.x + r.width, r.y + r.height)}) {
            Vector4 p = viewProj * (m * Vector4(corner, 0, 1));
            // Corners behind the eye are left out. If none remains, the rectangle is empty and
            // nothing below is drawn.
            if (p.w <= 1e-6f) continue;
            float px = float(viewport.x) + (p.x / p.w * 0.5f + 0.5f) * float(viewport.w);
            float py = float(viewport.y) + (p.y / p.w * 0.5f + 0.5f) * float(viewport.h);
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
        IntRect px = x1 >= x0 ? IntRect{int(std::lround(x0)), int(std::lround(y0)),
                                        int(std::lround(x1)) - int(std::lround(x0)),
                                        int(std::lround(y1)) - int(std::lround(y0))}
                              : IntRect{};
        // A nested mask can only narrow the area it was given.
        inner.rect = clip.scissor ? Intersect(clip.rect, px) : px;
        inner.scissor = true;
    }
    // A mask needs a graphic for its shape. The depth is held in a byte, so at 255 a further mask
    // is drawn as a plain graphic.
    bool masking = mask && mask->enabled() && g && clip.stencil < 255;
    if (masking) {
        EmitGraphic(g, inner, gfx::StencilMode::Increment, clip.stencil, mask->showMaskGraphic);
        // The mask's own graphic raises the stencil by one and its children test for the new
        // value: inside two nested masks they test for 2.
        inner.stencil = uint8_t(clip.stencil + 1);
    } else if (g) {
        EmitGraphic(g, inner, inner.stencil ? gfx::StencilMode::Test : gfx::StencilMode::Off, inner.stencil,
                    true);
    }
    for (Transform* child : t->children()) WalkCanvas(child, inner, viewProj, viewport);
    // Draws the same shape again without colour to take the step back, so later siblings find the
    // stencil as it was. It must come after the children and use the same clip as the first draw.
    if (masking) EmitGraphic(g, inner, gfx::StencilMode::Decrement, inner.stencil, false);
}

// Adds a graphic's mesh to the stream, with its vertices moved to world space and tinted. It joins
// the last batch where the state allows; otherwise it starts a new one.
void FrameRenderer::EmitGraphic(Graphic* g, const Clip& clip, gfx::StencilMode stencil, uint8_t ref,
                                bool colorWrite) {
    // A mask's first and last draws come with the same clip, so both are left out together and the
    // stencil stays balanced.
    if (clip.scissor && clip.rect.empty()) return;
    Color tint = g->tint();  // renderColor(), with the group alpha of the walk
    tint.a *= clip.alpha;
    bool writesStencil = stencil == gfx::StencilMode::Increment || stencil == gfx::StencilMode::Decrement;
    // An invisible mask still has to write its shape to the stencil, so only ordinary graphics are
    // left out.
    if (!writesStencil && !(tint.a * g->color().a > 0)) return;  // fully transparent
    const UIMesh& mesh = g->mesh();
    if (mesh.indices.empty()) return;
    Material* mat = g->material();
    if (!mat) return;
    Batch b;
    b.material = mat;
    // The shader name is compared as well, since a material can change its shader between two
    // graphics.
    if (mat != m_lastMaterial || mat->shader() != m_lastShader) {  // consecutive graphics share materials
        m_lastMaterial = mat;
        m_lastShader = mat->shader();
        m_lastProgram = m_device.Program(m_lastShader);
    }
    b.program = m_lastProgram;
    if (!b.program) return;
    b.tex0 = TextureFor(g->mainTexture());
    if (Texture* tr = mat->GetTexture("_TransitionTex")) b.tex1 = TextureFor(tr);
    b.stencil = stencil;
    b.ref = ref;
    b.colorWrite = colorWrite;
    b.scissor = clip.scissor;
    b.scissorRect = clip.rect;

    UIStream& s = *m_ui;
    uint32_t base = uint32_t(s.vertices.size());
    const Matrix4x4& m = g->transform()->localToWorldMatrix();
    bool white = tint == Color::white();
    s.vertices.resize(base + mesh.vertices.size());
    // Taken after the resize, which may have moved the buffer.
    gfx::Vertex* out = s.vertices.data() + base;
    for (const UIVertex& v : mesh.vertices) {
        out->position = Vector3(m * Vector4(v.position, 1));
        out->normal = v.normal;
        out->uv0 = v.uv0;
        // A white tint changes nothing, so the conversion for each channel is spared.
        out->color = white ? v.color : Tinted(v.color, tint);
        out->uv1 = v.uv1;
        out->uv2 = v.uv2;
        out->uv3 = v.uv3;
        ++out;
    }
    uint32_t first = uint32_t(s.indices.size());
    s.indices.resize(first + mesh.indices.size());
    uint32_t* idx = s.indices.data() + first;
    // The graphic's indices count from its own first vertex and are shifted to where its vertices
    // start in the stream.
    for (uint32_t i : mesh.indices) *idx++ = base + i;
    if (!s.batches.empty()) {
        // Only the last batch is tried: joining an earlier one would draw this graphic beneath
        // those in between.
        Batch& last = s.batches.back();
        if (last.SameState(b) && last.first + last.count == first) {
            last.count += uint32_t(mesh.indices.size());
            return;
        }
    }
    b.first = first;
    b.count = uint32_t(mesh.indices.size());
    s.batches.push_back(b);
}

}  // namespace engine
