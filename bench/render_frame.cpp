// Rendering at 720 x 1280, off-screen (Mesa's software rasterizer without a GPU):
// - a frame of the UI stress case (2,000 glyph and image quads in 40 batches over a
//   full-screen panel) plus one lit mesh of 20,000 triangles, through the engine, and the
//   same draws issued directly through GL in the same context (the ratio of the two is
//   the renderer's overhead);
// - the CPU side of the UI part of that frame (batching, vertex upload; no GPU wait);
// - the CPU side of drawing 100 particle systems of 1,000 particles each (quads built and
//   uploaded, one mesh a system; the draws not issued);
// - the same frame when nothing changed: not drawn again;
// - a screenshot: read-back plus fast PNG encoding.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/draw/Graphics.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// Times whole frames of fixed scenes through the engine's frame renderer. For the comparison with
// plain GL, a FrameRenderer draws into a CaptureDevice, which passes the calls to a real device
// and records passes, lights, draws and mesh data. DirectGL then builds its own GL objects from
// that record and replays it. With recording off, the same wrapper drops the draws, which leaves
// the renderer's CPU work and its uploads to be timed. The benchmarks ask Graphics::renderer() or
// RenderNow() first, and skip themselves when there is no off-screen rendering.
constexpr int kW = 720, kH = 1280;

// A UV sphere of rings x segments quads: 2 * 100 * 100 = 20,000 triangles.
std::unique_ptr<Mesh> Sphere(int rings, int segments) {
    auto m = std::make_unique<Mesh>("Sphere");
    // Both loops include their upper bound, so there are (rings + 1) * (segments + 1) vertices,
    // 101 * 101 = 10,201 for the scene's ball. The last column lies on the first but carries u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            // th runs from pole to pole (0 to pi) and ph once around the axis (0 to 2 pi).
            float th = float(M_PI) * float(r) / float(rings),
                  ph = 2 * float(M_PI) * float(s) / float(segments);
            Vector3 p(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            // The radius is 1, so the position is already a unit vector and serves as the normal
            // too. Another radius would need the two separated.
            m->vertices.push_back(p);
            m->normals.push_back(p);
            m->uv.push_back({float(s) / float(segments), float(r) / float(rings)});
        }
    std::vector<int> tris;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a is a quad's corner on ring r and b the one below it, a full row of segments + 1
            // vertices later. With 100 segments, r = 1 and s = 2 give a = 103 and b = 204. In the
            // first and last ring one triangle of each quad shrinks to almost no area at the pole,
            // but it still counts towards the total.
            int a = r * (segments + 1) + s, b = a + segments + 1;
            for (int i : {a, b, a + 1, a + 1, b, b + 1}) tris.push_back(i);
        }
    m->SetTriangles(tris);
    return m;
}

// Forwards to a real device and keeps what the frame asked for, for the direct-GL replay;
// or (capture off) forwards everything but the draws: uploads without GPU work.
class CaptureDevice final : public gfx::RenderDevice {
public:
    // Keeps only a reference, so the wrapped device must outlive this object. The benchmarks
    // declare the device first, then the capture, then the renderer that uses it, and destruction
    // runs in reverse.
    explicit CaptureDevice(gfx::RenderDevice& d, bool capture = true) : inner(d), capturing(capture) {}
    // The data is copied because UpdateMesh gets bare pointers, while the replay reads the
    // vertices and indices after the frame is over.
    struct MeshData {
        std::vector<gfx::Vertex> vertices;
        std::vector<uint32_t> indices;
        bool dynamic = false;
    };
    // One recorded call. Only the member that matches kind is filled in, the other two stay at
    // their defaults. The order in the vector matters: a pass or a set of lights applies to the
    // draws that follow it.
    struct Command {
        enum class Kind { Pass, Lights, Draw } kind;
        gfx::PassDesc pass;
        gfx::Lights lights;
        gfx::DrawItem draw;
    };
    int maxTextureSize() const override { return inner.maxTextureSize(); }
    uint32_t CreateTexture(int w, int h, gfx::PixelFormat f, const void* p) override {
        return inner.CreateTexture(w, h, f, p);
    }
    void UpdateTexture(uint32_t t, gfx::IntRect r, const void* p, int l) override {
        inner.UpdateTexture(t, r, p, l);
    }
    void SetSampling(uint32_t t, bool b, bool r) override { inner.SetSampling(t, b, r); }
    void DestroyTexture(uint32_t t) override { inner.DestroyTexture(t); }
    uint32_t CreateMesh() override { return inner.CreateMesh(); }
    void UpdateMesh(uint32_t mesh, const gfx::Vertex* v, size_t nv, const uint32_t* i, size_t ni,
                    bool dynamic) override {
        // Each upload replaces the mesh's whole entry, so the map holds the latest contents per id
        // and not a history of uploads.
        if (capturing)
            meshes[mesh] = {std::vector<gfx::Vertex>(v, v + nv), std::vector<uint32_t>(i, i + ni), dynamic};
        inner.UpdateMesh(mesh, v, nv, i, ni, dynamic);
    }
    void DestroyMesh(uint32_t m) override { inner.DestroyMesh(m); }
    uint32_t Program(std::string_view n) override { return inner.Program(n); }
    uint32_t Program(std::string_view n, uint32_t f) override { return inner.Program(n, f); }
    uint32_t CreateTarget(uint32_t c, int w, int h) override { return inner.CreateTarget(c, w, h); }
    uint32_t CreateDepthTarget(int size, uint32_t& depthTexture) override {
        // The texture id is an output of the inner call, so it can be recorded only afterwards.
        // This happens with capturing off as well. The replay needs the pair to attach the same
        // texture to a framebuffer of its own.
        uint32_t t = inner.CreateDepthTarget(size, depthTexture);
        depthTargets[t] = {depthTexture, size};
        return t;
    }
    void DestroyTarget(uint32_t t) override { inner.DestroyTarget(t); }
    void SetScreenSize(int w, int h) override { inner.SetScreenSize(w, h); }
    void BeginPass(const gfx::PassDesc& p) override {
        if (capturing) commands.push_back({Command::Kind::Pass, p, {}, {}});
        inner.BeginPass(p);
    }
    void SetLights(const gfx::Lights& l) override {
        if (capturing) commands.push_back({Command::Kind::Lights, {}, l, {}});
        inner.SetLights(l);
    }
    void Draw(const gfx::DrawItem& d) override {
        // The draw is the one call that is dropped when capturing is off. Passes with their
        // clears, lights, texture and mesh updates still reach the real device.
        if (!capturing) return;
        // The replay hands the program and texture ids in these items straight to GL, so the inner
        // device's ids have to be GL names of the context in which the replay runs.
        commands.push_back({Command::Kind::Draw, {}, {}, d});
        inner.Draw(d);
    }
    bool ReadPixels(uint32_t t, gfx::IntRect r, std::vector<Color32>& o) override {
        return inner.ReadPixels(t, r, o);
    }
    void Present() override { inner.Present(); }

    gfx::RenderDevice& inner;
    bool capturing;
    std::map<uint32_t, MeshData> meshes;
    std::map<uint32_t, std::pair<uint32_t, int>> depthTargets;  // target: depth texture, size
    std::vector<Command> commands;
};

// Owns the mesh, material and textures that the scene's objects refer to by raw pointer. The
// destructor's body resets the world before the members are destroyed, so no object is left
// pointing at a freed mesh or texture. Creating a scene also resets the world, so two of them
// can't exist side by side.
struct StressScene {
    explicit StressScene(bool withMesh) {
        PlayerLoop::ResetWorld();
        Screen::SetResolution(kW, kH);
        GameObject* camGo = GameObject::Create("Camera");
        camGo->transform()->SetPosition({0, 0, -4});
        auto* cam = camGo->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        GameObject::Create("Sun")->AddComponent<Light>();
        sphere = Sphere(100, 100);
        GameObject* ball = GameObject::Create("Ball");
        ball->AddComponent<MeshFilter>()->SetSharedMesh(sphere.get());
        ball->AddComponent<MeshRenderer>()->SetSharedMaterial(&lit);
        // The ball exists in both variants and is only switched off, which leaves the UI as the
        // difference that the CPU benchmark wants.
        ball->SetActive(withMesh);

        texA = std::make_unique<Texture2D>(32, 32, "A");
        texA->Fill({200, 80, 80, 255});
        texA->Apply();
        texB = std::make_unique<Texture2D>(32, 32, "B");
        texB->Fill({80, 200, 80, 255});
        texB->Apply();
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        // Creates a child with the given size and anchored position and returns it, so that the
        // caller can add the graphic that fills the rectangle.
        auto rect = [&](const char* name, Transform* parent, Vector2 size, Vector2 pos) {
            GameObject* go = GameObject::Create(name, parent);
            auto* rt = go->AddComponent<RectTransform>();
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(pos);
            return go;
        };
        rect("Panel", canvas->transform(), {float(kW), float(kH)}, {0, 0})
            ->AddComponent<Image>()
            ->SetColor(Color(1, 1, 1, 0.3f));
        for (int g = 0; g < 40; ++g) {
            // Rows are 30 units apart, from -600 for g = 0 to 570 for g = 39, which fits the 1280
            // high screen around its centre. Image and text rows alternate, so neighbouring rows
            // use different textures; that is what keeps the 40 groups from merging into a few
            // batches.
            float y = -600 + float(g) * 30;
            if (g % 2 == 0) {  // 50 image quads on one texture
                // Image rows take turns between the two textures: g = 0 uses texA, g = 2 texB, g =
                // 4 texA again.
                Texture2D* t = (g / 2) % 2 ? texB.get() : texA.get();
                for (int i = 0; i < 50; ++i)
                    rect("Icon", canvas->transform(), {12, 24}, {-350 + float(i) * 14, y})
                        ->AddComponent<Image>()
                        ->SetSprite(t->defaultSprite());
            } else {  // 50 glyph quads
                auto* text =
                    rect("Label", canvas->transform(), {float(kW), 30}, {0, y})->AddComponent<Text>();
                text->SetFontSize(18);
                text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
                // Exactly 50 letters and no space, so that 20 text rows give 1,000 glyph quads
                // beside the 1,000 of the 20 image rows. A change of length changes the quad count
                // the benchmark is meant to have.
                text->SetText("REPAIRTHEPHONESCREENWITHAGLASSFILMANDPRESSBUBBLESX");
            }
        }
        // The benchmarks on this scene render without stepping PlayerLoop, so the canvas has to be
        // brought up to date here.
        Canvas::ForceUpdateCanvases();
    }
    ~StressScene() { PlayerLoop::ResetWorld(); }
    std::unique_ptr<Mesh> sphere;
    Material lit{"Standard"};
    std::unique_ptr<Texture2D> texA, texB;
};

// The captured frame replayed with plain GL calls into framebuffers of its own (the
// screen multisampled as the engine's; shadow maps into the engine's map textures), every
// state and uniform set for every draw.
struct DirectGL {
    // Build this after the frame has been recorded and with the GL context current. The commands
    // are copied, but the mesh entries are only pointed to, so the capture must outlive this
    // object and keep its meshes.
    explicit DirectGL(const CaptureDevice& cap) : commands(cap.commands) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Four samples where the driver offers at least four, otherwise none: a maximum of 8 gives
        // 4, a maximum of 2 gives 0. Colour and depth storage below must use the same count or the
        // framebuffer is incomplete.
        GLsizei samples = maxSamples >= 4 ? 4 : 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, rb);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, kW, kH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, kW, kH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        // One framebuffer per recorded shadow target, with the engine's map texture as its colour
        // attachment and a square depth buffer of the same size. Only the framebuffer and depth
        // buffer belong to this object; the texture remains the engine's.
        for (auto& [target, map] : cap.depthTargets) {
            GLuint f = 0, depth = 0;
            glGenFramebuffers(1, &f);
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, map.second, map.second);
            glBindFramebuffer(GL_FRAMEBUFFER, f);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, map.first, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            shadowFbos[target] = f;
            shadowDepths.push_back(depth);
        }
        // Stands in for slots without a texture, since white leaves a multiplied colour unchanged.
        // A single texel is a complete mipmap chain in itself, so no filter has to be set for it
        // to be sampled.
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        for (auto& [id, m] : cap.meshes) {
            Buffers& b = buffers[id];
            b.data = &m;
            glGenVertexArrays(1, &b.vao);
            glGenBuffers(2, b.bo);
            // The vertex array is bound before the buffers because it records the index buffer
            // binding and the attribute pointers set below. Frame then binds only the vertex array
            // to draw.
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.bo[0]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.bo[1]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(gfx::Vertex)),
                         m.vertices.data(), m.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(),
                         m.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
            // Entry a of both tables describes attribute location a, so their order must match the
            // locations in the engine's shaders. Attribute 3, the colour, is four bytes and is
            // normalized, so that 255 reaches the shader as 1.0; the rest are floats.
            const GLint n[9] = {3, 3, 2, 4, 2, 2, 2, 4, 2};
            const size_t off[9] = {offsetof(gfx::Vertex, position), offsetof(gfx::Vertex, normal),
                                   offsetof(gfx::Vertex, uv0),      offsetof(gfx::Vertex, color),
                                   offsetof(gfx::Vertex, uv1),      offsetof(gfx::Vertex, uv2),
                                   offsetof(gfx::Vertex, uv3),      offsetof(gfx::Vertex, tangent),
                                   offsetof(gfx::Vertex, uvSet2)};
            for (GLuint a = 0; a < 9; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribPointer(a, n[a], a == 3 ? GL_UNSIGNED_BYTE : GL_FLOAT, a == 3,
                                      sizeof(gfx::Vertex), reinterpret_cast<const void*>(off[a]));
            }
        }
        for (const auto& c : commands) {
            if (c.kind != CaptureDevice::Command::Kind::Draw) continue;
            GLuint p = c.draw.program;
            // Locations are looked up once per program, here and not in Frame, so the name lookups
            // stay out of the measured time.
            if (locations.count(p)) continue;
            Loc& l = locations[p];
            auto loc = [&](const char* name) { return glGetUniformLocation(p, name); };
            l.mvp = loc("u_mvp"), l.model = loc("u_model"), l.color = loc("u_color");
            l.params[0] = loc("u_params0"), l.params[1] = loc("u_params1"), l.params[2] = loc("u_params2");
            l.eye = loc("u_eye");
            l.lightCount = loc("u_lightCount"), l.lightPos = loc("u_lightPos"),
            l.lightColor = loc("u_lightColor");
            l.lightSpot = loc("u_lightSpot"), l.ambient = loc("u_ambient"),
            l.shadowMatrix = loc("u_shadowMatrix");
            l.shadow = loc("u_shadow"), l.shadowRect = loc("u_shadowRect");
            // Sampler uniforms are stored in the program and set through the one in use, so this
            // has to come before glUniform1i. Once set to unit i they need no update per draw.
            glUseProgram(p);
            for (int i = 0; i < gfx::kTextureSlots; ++i) {
                GLint t = loc(("u_tex" + std::to_string(i)).c_str());
                if (t < 0) continue;
                glUniform1i(t, i);
                // Ends as the highest used slot plus one. A program with u_tex0 and u_tex2 gets 3,
                // and Frame binds something to slot 1 too.
                l.slots = i + 1;
            }
        }
    }
    // Deletes just what the constructor generated. Programs, shadow map textures and the draws'
    // textures belong to the engine's devices. The context must still be current, which holds in
    // the benchmark because this object is declared after the device and so goes first.
    ~DirectGL() {
        for (auto& [id, b] : buffers) {
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(2, b.bo);
        }
        for (auto& [t, f] : shadowFbos) glDeleteFramebuffers(1, &f);
        for (GLuint d : shadowDepths) glDeleteRenderbuffers(1, &d);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(2, rb);
        glDeleteTextures(1, &white);
    }
    void Frame() {
        for (auto& [id, b] : buffers)
            if (b.data->dynamic) {  // the UI stream is rewritten every frame, as the engine does
                glBindVertexArray(b.vao);
                glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(b.data->vertices.size() * sizeof(gfx::Vertex)),
                                b.data->vertices.data());
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(b.data->indices.size() * 4),
                                b.data->indices.data());
            }
        const gfx::Lights* lights = nullptr;
        for (const auto& c : commands) {
            if (c.kind == CaptureDevice::Command::Kind::Pass) {
                const gfx::PassDesc& p = c.pass;
                // Shadow targets map to their own framebuffers; any other target, the screen
                // included, is drawn into the multisampled one.
                auto it = shadowFbos.find(p.target);
                glBindFramebuffer(GL_FRAMEBUFFER, it != shadowFbos.end() ? it->second : fbo);
                glViewport(p.viewport.x, p.viewport.y, p.viewport.w, p.viewport.h);
                if (p.depthOffset) {
                    glEnable(GL_POLYGON_OFFSET_FILL);
                    glPolygonOffset(1.5f, 4.0f);
                } else {
                    glDisable(GL_POLYGON_OFFSET_FILL);
                }
                if (p.clearColor || p.clearDepth) {
                    // glClear ignores the viewport but obeys the scissor and the write masks. The
                    // scissor confines the clear to the pass's rectangle, and the masks are opened
                    // because the last draw may have left them closed, in which case nothing would
                    // be cleared. Each draw sets all three again.
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(p.viewport.x, p.viewport.y, p.viewport.w, p.viewport.h);
                    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                    glDepthMask(GL_TRUE);
                    glClearColor(p.color.r, p.color.g, p.color.b, p.color.a);
                    glClear((p.clearColor ? GL_COLOR_BUFFER_BIT : 0) |
                            (p.clearDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
                }
                continue;
            }
            if (c.kind == CaptureDevice::Command::Kind::Lights) {
                // Stays in force until the next lights command. The pointer leads into commands,
                // which Frame does not change.
                lights = &c.lights;
                continue;
            }
            const gfx::DrawItem& d = c.draw;
            const Loc& l = locations[d.program];
            glUseProgram(d.program);
            glBindVertexArray(buffers[d.mesh].vao);
            for (int i = 0; i < l.slots; ++i) {
                glActiveTexture(GLenum(GL_TEXTURE0 + i));
                glBindTexture(GL_TEXTURE_2D, d.textures[i] ? d.textures[i] : white);
            }
            if (d.blend == gfx::BlendMode::Opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                // Alpha has factors of its own so that blending over an opaque surface keeps it
                // opaque: source alpha 0.3 over 1 gives 0.3 + 1 * 0.7 = 1. With the colour's
                // source factor it would be 0.09 + 0.7 = 0.79.
                glBlendFuncSeparate(GL_SRC_ALPHA,
                                    d.blend == gfx::BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA,
                                    GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            if (d.depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
            GLboolean cw = d.colorWrite ? GL_TRUE : GL_FALSE;
            glColorMask(cw, cw, cw, cw);
            if (d.scissor) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(d.scissorRect.x, d.scissorRect.y, d.scissorRect.w, d.scissorRect.h);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // GL silently ignores location -1, so the checks on the other uniforms save calls and
            // are not needed for correctness.
            glUniformMatrix4fv(l.mvp, 1, GL_FALSE, glm::value_ptr(d.uniforms.mvp));
            if (l.model >= 0) glUniformMatrix4fv(l.model, 1, GL_FALSE, glm::value_ptr(d.uniforms.model));
            if (l.color >= 0) glUniform4fv(l.color, 1, glm::value_ptr(d.uniforms.color));
            const Vector4* params[3] = {&d.uniforms.params0, &d.uniforms.params1, &d.uniforms.params2};
            for (int i = 0; i < 3; ++i)
                if (l.params[i] >= 0) glUniform4fv(l.params[i], 1, glm::value_ptr(*params[i]));
            if (l.eye >= 0) glUniform4fv(l.eye, 1, glm::value_ptr(d.uniforms.eye));
            // The ambient uniform marks a program as lit. Programs without it skip the whole
            // block, and so do draws that come before any lights command.
            if (lights && l.ambient >= 0) {
                const gfx::Lights& L = *lights;
                glUniform1i(l.lightCount, L.count);
                // Uploads four vectors starting at the first element whatever L.count says, so the
                // arrays must hold at least four contiguous entries.
                glUniform4fv(l.lightPos, 4, glm::value_ptr(L.position[0]));
                glUniform4fv(l.lightColor, 4, glm::value_ptr(L.color[0]));
                glUniform4fv(l.lightSpot, 4, glm::value_ptr(L.spot[0]));
                glUniform4fv(l.ambient, 1, glm::value_ptr(L.ambient));
                if (l.shadowMatrix >= 0)
                    glUniformMatrix4fv(l.shadowMatrix, 1, GL_FALSE, glm::value_ptr(L.shadowMatrix));
                if (l.shadow >= 0) glUniform4fv(l.shadow, 1, glm::value_ptr(L.shadow));
                if (l.shadowRect >= 0) glUniform4fv(l.shadowRect, 1, glm::value_ptr(L.shadowRect));
            }
            // firstIndex counts indices while GL wants a byte offset, hence the factor of 4 for
            // 32-bit indices: first index 300 starts at byte 1200.
            glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(d.firstIndex) * 4));
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Waits until the GPU or software rasterizer is done, so that the caller's clock covers
        // the drawing and not just the issuing of calls.
        glFinish();
    }
    struct Buffers {
        GLuint vao = 0, bo[2] = {0, 0};
        const CaptureDevice::MeshData* data = nullptr;
    };
    // -1 is GL's own answer for a uniform that a program doesn't have, so an unset location and an
    // absent one behave alike.
    struct Loc {
        GLint mvp = -1, model = -1, color = -1, params[3] = {-1, -1, -1}, eye = -1;
        GLint lightCount = -1, lightPos = -1, lightColor = -1, lightSpot = -1, ambient = -1,
              shadowMatrix = -1, shadow = -1, shadowRect = -1;
        int slots = 0;
    };
    std::vector<CaptureDevice::Command> commands;
    std::map<uint32_t, Buffers> buffers;
    std::map<GLuint, Loc> locations;
    // From the engine's target id to the framebuffer made here for it.
    std::map<uint32_t, GLuint> shadowFbos;
    std::vector<GLuint> shadowDepths;
    GLuint fbo = 0, rb[2] = {0, 0}, white = 0;
};

// Our frame and the same draws through plain GL, alternating, so that the machine's load
// weighs on both alike; the ratio is the renderer's overhead.
void BM_Frame_EngineVsDirectGL(benchmark::State& state) {
    StressScene scene(true);
    FrameRenderer* r = Graphics::renderer();
    if (!r) return state.SkipWithError("no off-screen rendering");
    // Without this the engine would skip its repeated frames while the replay kept drawing, and
    // the ratio would mean nothing.
    r->skipUnchangedFrames = false;  // every frame is drawn: the draws are what is measured
    auto gles = gfx::LoadRenderModule()->CreateDevice(true);  // loaded by Graphics::renderer()
    gfx::RenderDevice& device = *gles;
    CaptureDevice capture(device);
    FrameRenderer recorder(capture);
    recorder.skipUnchangedFrames = false;
    recorder.Render();
    // Only the commands are dropped. Meshes and depth targets recorded in the first frame are
    // kept, because what is uploaded or created once does not come by again in the second.
    capture.commands.clear();
    recorder.Render();  // the steady-state frame
    DirectGL direct(capture);
    // One untimed frame on each side, so that first-use costs fall outside the loop.
    Graphics::RenderNow();
    glFinish();
    direct.Frame();
    using Clock = std::chrono::steady_clock;
    double engine = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Graphics::RenderNow();
        // Belongs to the engine's share: without the wait, its unfinished work would be charged to
        // the direct frame that follows.
        glFinish();
        auto t1 = Clock::now();
        direct.Frame();
        auto t2 = Clock::now();
        engine += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["engine_ms"] = engine / n * 1000;
    state.counters["directGL_ms"] = plain / n * 1000;
    // Both sums cover the same iterations, so the ratio needs no division by n: 12 ms against 10
    // ms gives 1.2.
    state.counters["ratio"] = engine / plain;
    state.counters["draws"] = float(r->stats().draws);
    state.counters["uiBatches"] = float(r->stats().uiBatches);
    // Four vertices make a quad, so 8,000 vertices are reported as 2,000 quads.
    state.counters["uiQuads"] = float(r->stats().uiVertices / 4);
}
BENCHMARK(BM_Frame_EngineVsDirectGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The stress frame unchanged from one frame to the next, as an idle screen is: recorded,
// found equal to the frame before and not issued (nor would a window swap).
void BM_IdleFrame_NotDrawnAgain(benchmark::State& state) {
    StressScene scene(true);
    FrameRenderer* r = Graphics::renderer();
    if (!r) return state.SkipWithError("no off-screen rendering");
    r->skipUnchangedFrames = true;
    // Draws the frame that the first timed one is compared with; otherwise that one could not be
    // skipped.
    Graphics::RenderNow();
    glFinish();
    int skipped = 0;
    for (auto _ : state) {
        Graphics::RenderNow();
        glFinish();
        skipped += r->stats().skipped;
    }
    // The share of frames skipped, 1.0 when none was drawn again. A lower value means the timing
    // includes real drawing.
    state.counters["skipped"] = double(skipped) / double(state.iterations());
}
BENCHMARK(BM_IdleFrame_NotDrawnAgain)->Unit(benchmark::kMicrosecond);

// Frames of the scene as it is through a renderer of their own whose device uploads but
// issues no draws, one warm-up frame first; the last frame's counts.
FrameRenderer::Stats RenderUploadsOnly(benchmark::State& state) {
    // On failure the state is already marked as skipped and the counts returned are empty.
    if (!Graphics::renderer()) {
        state.SkipWithError("no off-screen rendering");
        return {};
    }
    auto gles = gfx::LoadRenderModule()->CreateDevice(true);  // loaded by Graphics::renderer()
    gfx::RenderDevice& device = *gles;
    CaptureDevice uploads(device, false);
    FrameRenderer r(uploads);
    r.skipUnchangedFrames = false;
    // The warm-up takes the one-time uploads, and glFinish waits for them before timing starts.
    // Inside the loop there is no wait, since only the CPU side is of interest.
    r.Render();
    glFinish();
    // This is the benchmark's one pass over state, so callers must finish their setup before the
    // call and must not loop themselves.
    for (auto _ : state) r.Render();
    glFinish();
    return r.stats();
}

// Batching and the vertex upload of the UI stress case; the draws are not issued (with a
// software rasterizer they would run the vertex stage on this thread).
void BM_UIFrame_CPU(benchmark::State& state) {
    StressScene scene(false);
    if (!Graphics::renderer()) return state.SkipWithError("no off-screen rendering");
    FrameRenderer::Stats stats = RenderUploadsOnly(state);
    state.counters["uiQuads"] = float(stats.uiVertices / 4);
    state.counters["uiBatches"] = float(stats.uiBatches);
}
BENCHMARK(BM_UIFrame_CPU)->Unit(benchmark::kMicrosecond);

// 100 systems x 1,000 particles (half billboards, half stretched) in front of a camera.
void BM_Particles_CPU(benchmark::State& state) {
    PlayerLoop::ResetWorld();
    Screen::SetResolution(kW, kH);
    if (!Graphics::renderer()) return state.SkipWithError("no off-screen rendering");
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -20});
    camGo->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
    for (int i = 0; i < 100; ++i) {
        GameObject* go = GameObject::Create("Effect");
        // A 10 by 10 grid centred on the origin, with depth varied from 0 to 6: system 57 sits at
        // (2.5, 0.5, 1).
        go->transform()->SetPosition({float(i % 10) - 4.5f, float(i / 10) - 4.5f, float(i % 7)});
        auto* ps = go->AddComponent<ParticleSystem>();
        // Stopped and emptied before it is set up, so that the particles come from the Emit call
        // below alone.
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        // A fixed seed for each system, different from its neighbours', gives every run the same
        // particles and so comparable timings.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = uint32_t(i + 1);
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->shape.radius = 0.5f;
        ps->main.startLifetime = 100;
        ps->main.startSize = MinMaxCurve(0.05f, 0.2f);
        ps->main.startRotation = MinMaxCurve(0, 360);
        // The limit equals the number emitted below; to raise the particle count, change both.
        ps->main.maxParticles = 1000;
        ps->main.simulationSpace =
            i % 2 ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local;
        if (i % 2) ps->renderMode = ParticleSystemRenderMode::Stretch;
        ps->Emit(1000);
    }
    FrameRenderer::Stats stats = RenderUploadsOnly(state);
    state.counters["systems"] = float(stats.particleSystems);
    state.counters["quads"] = float(stats.particleQuads);
    // No StressScene resets the world here, so it is done by hand, once the frames that need the
    // systems are over.
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_Particles_CPU)->Unit(benchmark::kMicrosecond);

void BM_Screenshot_ReadbackAndPng(benchmark::State& state) {
    StressScene scene(true);
    if (!Graphics::RenderNow()) return state.SkipWithError("no off-screen rendering");
    // Lets the drawing finish first, so that the first read-back isn't charged for it. The timed
    // part is read-back, filling the texture and encoding.
    glFinish();
    std::vector<Color32> px;
    size_t bytes = 0;
    for (auto _ : state) {
        int w = 0, h = 0;
        Graphics::ReadScreen(px, w, h);
        Texture2D tex(w, h);
        tex.SetPixels32(std::move(px));
        bytes = tex.EncodeToPNG(true).size();
        // The pixels were moved from, which leaves the vector valid but with unspecified contents.
        // Clearing gives ReadScreen an empty one each time.
        px.clear();
    }
    state.counters["pngKB"] = float(bytes) / 1024.0f;
}
BENCHMARK(BM_Screenshot_ReadbackAndPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
