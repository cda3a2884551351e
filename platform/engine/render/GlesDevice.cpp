/*
 * Turns draw items, passes and resource calls into OpenGL ES 3 calls, and skips state changes that
 * its cache in State shows to be in place already. BeginPass picks the framebuffer and clears it,
 * Draw issues the items, and ReadPixels or Present takes the result. With multisampling, drawing
 * into the screen marks it unresolved, and Resolve copies it to a single-sampled buffer when it is
 * next read or shown. Code that changes GL state directly must also update the cached value or
 * mark it unknown. The GL context has to be current for the object's whole life, its destructor
 * included.
 */
#include "engine/render/GlesDevice.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Debug.h"
#include "engine/render/Shaders.h"

namespace engine::gfx {

namespace {

// A linked program with its uniform locations. A location stays -1 when the program does not use
// that uniform, and Draw then skips the upload. lightsSeen starts at 0 while the device's
// generation starts at 1, so the first draw with a lit program uploads the lights.
struct ProgramInfo {
    GLuint id = 0;
    GLint mvp = -1, model = -1, color = -1, params0 = -1, params1 = -1, params2 = -1, eye = -1;
    GLint lightCount = -1, lightPos = -1, lightColor = -1, lightSpot = -1, ambient = -1;
    GLint shadowMatrix = -1, shadow = -1, shadowRect = -1;
    int slots = 0;            // texture units the program samples: u_tex0 .. u_tex<slots - 1>
    uint64_t lightsSeen = 0;  // the lights generation last uploaded
};

struct MeshInfo {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Sizes of the buffers' current storage, not of the data last written; UpdateMesh compares
    // against them to decide whether new data fits.
    size_t vboBytes = 0, iboBytes = 0;
};

// A copy of the screen at one moment. Both attachments are textures, not renderbuffers, so that
// DrawLayer's shader can fetch from them.
struct LayerInfo {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Describes the screen as well as off-screen targets. A colour target does not hold on to its
// colour texture, which belongs to the caller; depthTexture is set only by CreateDepthTarget and
// belongs to the target.
struct TargetInfo {
    GLuint fbo = 0, depthStencil = 0;
    int width = 0, height = 0;
    GLuint depthTexture = 0;  // depth targets
};

constexpr int kMsaaSamples = 4;

// Returns 0 and fills log when the source does not compile; log is left alone on success. The
// length is passed to GL because a string_view need not end in a null character.
GLuint Compile(GLenum type, std::string_view src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.data();
    GLint n = GLint(src.size());
    glShaderSource(s, 1, &p, &n);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// GL objects owned by the device plus a shadow of the GL state. In the cached integers -1 means
// unknown, which equals no real setting and so forces the next call through.
struct GlesDevice::State {
    bool offscreen = false;
    std::function<void()> present;
    std::map<std::string, ProgramInfo, std::less<>> programs;  // by table name; id 0 = failed
    // Points into `programs`: map nodes stay where they are when others are added, and entries are
    // not erased while the device lives.
    std::map<uint32_t, ProgramInfo*> programById;
    std::map<uint32_t, MeshInfo> meshes;
    std::map<uint32_t, TargetInfo> targets;
    std::map<uint32_t, LayerInfo> layers;
    GLuint layerProgram = 0, layerVao = 0;  // ~0u: the program failed
    GLint layerWithDepth = -1;
    // Shared by meshes, targets and layers. It starts at 1 because 0 stands for the screen as a
    // target and for a failed creation. Textures and programs use their GL names as ids instead.
    uint32_t nextId = 1;
    TargetInfo screen;  // fbo 0 for a window drawn without multisampling
    GLuint screenColor = 0;
    // With multisampling the screen is drawn into `screen` (samples each) and resolved into
    // `resolve` before it is read or shown.
    int samples = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    // Cleared when a pass or a layer draws into the screen, set again by Resolve and by
    // BuildScreen.
    bool resolved = true;
    // ~0u means unknown. Zero cannot serve for that, as it is a window's own framebuffer.
    GLuint boundFbo = ~0u;
    bool depthOffset = false;
    Lights lights;
    // Counts SetLights calls. Uniforms belong to a program, so each program compares its own
    // lightsSeen with this to know whether its copy is stale.
    uint64_t lightsGeneration = 1;
    // Cached state.
    GLuint boundProgram = 0, boundVao = 0;
    // Texture bound on each unit as far as known. 0 can mean unknown here because Draw replaces a
    // missing texture with `white` and so does not ask for 0.
    GLuint boundTex[kTextureSlots] = {};
    int blend = -1, depthTest = -1, depthWrite = -1, colorWrite = -1, cull = -1, scissor = -1;
    int stencil = -1, stencilRef = -1;
    IntRect scissorRect{-1, -1, -1, -1};
    GLuint white = 0;

    // Switches a capability only when the cached value differs; the first call after an unknown
    // (-1) goes through for either setting.
    void Enable(GLenum cap, int& cached, bool on) {
        if (cached == int(on)) return;
        cached = int(on);
        on ? glEnable(cap) : glDisable(cap);
    }
    void ResetCache() {
        boundProgram = boundVao = 0;
        for (GLuint& t : boundTex) t = 0;
        blend = depthTest = depthWrite = colorWrite = cull = scissor = stencil = stencilRef = -1;
        scissorRect = {-1, -1, -1, -1};
    }
    // Target 0 and ids that are not in the map both lead to the screen.
    GLuint Fbo(uint32_t target) const {
        if (target == 0) return screen.fbo;
        auto it = targets.find(target);
        return it == targets.end() ? screen.fbo : it->second.fbo;
    }
    // Binds for reading and drawing at once. Code that binds the two separately, or bypasses this
    // method, has to set boundFbo itself or to ~0u.
    void BindFbo(GLuint fbo) {
        if (boundFbo == fbo) return;
        boundFbo = fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    // The multisampled screen resolved into the single-sampled one.
    void Resolve() {
        // Nothing to do without multisampling, when nothing was drawn since the last resolve, or
        // before the screen has a size.
        if (!samples || resolved || !screen.width) return;
        resolved = true;
        if (colorWrite != 1) {
            colorWrite = 1;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        // The scissor test clips blits, so it is off for the copy and then put back. The cached
        // value stays true throughout and needs no change.
        bool sc = scissor == 1;
        if (sc) glDisable(GL_SCISSOR_TEST);
        // Source and destination rectangles must be identical when a multisampled buffer is
        // resolved in OpenGL ES 3.
        glBlitFramebuffer(0, 0, screen.width, screen.height, 0, 0, screen.width, screen.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (sc) glEnable(GL_SCISSOR_TEST);
        // Read and draw framebuffers now differ, which one cached name cannot describe.
        boundFbo = ~0u;
    }
    // The screen's storage at its size: colour, depth and stencil (multisampled when
    // `samples`), and the resolve target.
    void BuildScreen() {
        int w = screen.width, h = screen.height;
        // The names are made once; a later resize only gives the same renderbuffers new storage,
        // and the old picture is lost.
        if (!screen.fbo) {
            glGenFramebuffers(1, &screen.fbo);
            glGenRenderbuffers(1, &screen.depthStencil);
            glGenRenderbuffers(1, &screenColor);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        glBindRenderbuffer(GL_RENDERBUFFER, screenColor);
        // With samples at 0 this makes ordinary single-sampled storage, so one path serves both
        // cases.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
        glBindRenderbuffer(GL_RENDERBUFFER, screen.depthStencil);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  screen.depthStencil);
        if (samples) {
            if (!resolveFbo) {
                glGenFramebuffers(1, &resolveFbo);
                glGenRenderbuffers(1, &resolveColor);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        }
        boundFbo = ~0u;
        // The new storage has nothing drawn in it yet that would need resolving.
        resolved = true;
    }
};

GlesDevice::GlesDevice(bool offscreen, std::function<void()> present) : m(std::make_unique<State>()) {
    m->offscreen = offscreen;
    m->present = std::move(present);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // All or nothing: a limit of 8 gives 4 samples, a limit of 2 gives 0, which the rest of the
    // code reads as no multisampling.
    m->samples = maxSamples >= kMsaaSamples ? kMsaaSamples : 0;
    // A window without multisampling draws straight into its own framebuffer.
    m->offscreen = offscreen || m->samples > 0;
    // Draw binds this texel wherever an item leaves a texture slot empty, so samplers read opaque
    // white there.
    const uint8_t white[4] = {255, 255, 255, 255};
    m->white = CreateTexture(1, 1, PixelFormat::RGBA8, white);
    // Lets a surface drawn again at the same depth pass the test. This setting is not cached, so
    // DrawLayer has to restore it after changing it.
    glDepthFunc(GL_LEQUAL);
}

// Frees the objects the device made for itself. Textures handed out by CreateTexture are not
// tracked here; they are released through DestroyTexture.
GlesDevice::~GlesDevice() {
    while (!m->layers.empty()) DestroyLayer(m->layers.begin()->first);
    // ~0u only marks a failed build and is not a program name.
    if (m->layerProgram && m->layerProgram != ~0u) glDeleteProgram(m->layerProgram);
    if (m->layerVao) glDeleteVertexArrays(1, &m->layerVao);
    for (auto& [name, p] : m->programs)
        if (p.id) glDeleteProgram(p.id);
    for (auto& [id, mesh] : m->meshes) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
    }
    for (auto& [id, t] : m->targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depthStencil);
        // Colour textures of ordinary targets are left alone, because they were passed in by the
        // caller.
        if (t.depthTexture) glDeleteTextures(1, &t.depthTexture);
    }
    if (m->offscreen && m->screen.fbo) {
        glDeleteFramebuffers(1, &m->screen.fbo);
        glDeleteRenderbuffers(1, &m->screen.depthStencil);
        glDeleteRenderbuffers(1, &m->screenColor);
    }
    if (m->resolveFbo) {
        glDeleteFramebuffers(1, &m->resolveFbo);
        glDeleteRenderbuffers(1, &m->resolveColor);
    }
    glDeleteTextures(1, &m->white);
}

const char* GlesDevice::RendererName() {
    const GLubyte* s = glGetString(GL_RENDERER);
    // glGetString may return null, for example without a current context; callers get an empty
    // string then.
    return s ? reinterpret_cast<const char*>(s) : "";
}

int GlesDevice::maxTextureSize() const {
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    // 2048 is the smallest limit OpenGL ES 3.0 allows, so it is a fitting answer when the query
    // yields nothing.
    return v > 0 ? v : 2048;
}

// The returned id is the GL texture name. A null `pixels` reserves the storage without filling it.
uint32_t GlesDevice::CreateTexture(int width, int height, PixelFormat format, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t);
    // Creation goes through unit 0 and displaces whatever Draw had bound there; without this note
    // Draw would take the old texture for still bound.
    m->boundTex[0] = t;
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte texture 5 pixels wide
    // would be read as 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (format == PixelFormat::R8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // Coverage textures sample as white with the coverage in alpha.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        // UpdateTexture also recognises single-channel textures by this alpha swizzle, so changing
        // it here means changing the test there.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // Only level 0 exists, and GL's default minifying filter expects mipmaps; left at that, the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Replaces the rectangle r. rowLength is the source's row width in pixels, so a part of a larger
// image can be uploaded in place; 0 means rows exactly r.w wide.
void GlesDevice::UpdateTexture(uint32_t texture, IntRect r, const void* pixels, int rowLength) {
    if (!texture || r.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    m->boundTex[0] = texture;
    // The pixel format is not stored on our side; it is recovered from the swizzle CreateTexture
    // set, red in alpha meaning R8.
    GLint swz = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, &swz);
    bool r8 = swz == GL_RED;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Unpack state is global to the context, so the row length is put back before other uploads
    // see it.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The settings are stored in the texture itself, so they hold for every later draw that uses it
// until they are changed again.
void GlesDevice::SetSampling(uint32_t texture, bool bilinear, bool repeat) {
    if (!texture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    m->boundTex[0] = texture;
    GLint f = bilinear ? GL_LINEAR : GL_NEAREST, w = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

void GlesDevice::DestroyTexture(uint32_t texture) {
    if (!texture) return;
    GLuint t = texture;
    glDeleteTextures(1, &t);
    // GL unbinds a deleted texture and may give its name to a new one. A stale entry would make
    // Draw skip binding that new texture.
    for (GLuint& b : m->boundTex)
        if (b == t) b = 0;
}

// Makes a mesh without data; UpdateMesh gives the buffers their storage. The vertex layout is
// recorded once here, in the vertex array object.
uint32_t GlesDevice::CreateMesh() {
    MeshInfo info;
    glGenVertexArrays(1, &info.vao);
    glGenBuffers(1, &info.vbo);
    glGenBuffers(1, &info.ibo);
    glBindVertexArray(info.vao);
    m->boundVao = info.vao;
    // Must be bound before the attribute pointers are set, since each pointer captures the array
    // buffer bound at that moment. The index buffer binding is stored in the vertex array too.
    glBindBuffer(GL_ARRAY_BUFFER, info.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, info.ibo);
    // The locations 0 to 8 have to agree with the inputs declared by the vertex shaders.
    auto attr = [](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attr(0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position));
    attr(1, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, normal));
    attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv0));
    // Four bytes normalised to 0 to 1, so 255 arrives in the shader as 1.0.
    attr(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
    attr(4, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv1));
    attr(5, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv2));
    attr(6, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv3));
    attr(7, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, tangent));
    attr(8, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uvSet2));
    uint32_t id = m->nextId++;
    m->meshes[id] = info;
    return id;
}

void GlesDevice::UpdateMesh(uint32_t mesh, const Vertex* vertices, size_t vertexCount,
                            const uint32_t* indices, size_t indexCount, bool dynamic) {
    auto it = m->meshes.find(mesh);
    if (it == m->meshes.end()) return;
    MeshInfo& info = it->second;
    // The index buffer binding belongs to the bound vertex array. Binding this mesh's array first
    // keeps the upload below from changing another mesh's.
    glBindVertexArray(info.vao);
    m->boundVao = info.vao;
    GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    size_t vb = vertexCount * sizeof(Vertex), ib = indexCount * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, info.vbo);
    // Dynamic data that fits reuses the storage: after 4000 bytes, an update of 3000 is written in
    // place and vboBytes stays 4000, while one of 5000 allocates anew. Static meshes are always
    // given new storage.
    if (dynamic && vb <= info.vboBytes) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), vertices);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), vertices, usage);
        info.vboBytes = vb;
    }
    if (dynamic && ib <= info.iboBytes) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), indices);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), indices, usage);
        info.iboBytes = ib;
    }
}

void GlesDevice::DestroyMesh(uint32_t mesh) {
    auto it = m->meshes.find(mesh);
    if (it == m->meshes.end()) return;
    // Deleting the bound array would leave its name in the cache, and a new mesh could receive the
    // same name and be skipped by Draw.
    if (m->boundVao == it->second.vao) {
        glBindVertexArray(0);
        m->boundVao = 0;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    m->meshes.erase(it);
}

uint32_t GlesDevice::Program(std::string_view shaderName) {
    return Program(shaderName, 0);
}

// Builds a shader variant on first request and returns the cached program afterwards. A failed
// build is cached too, with id 0, so the error is logged once instead of on each request; Draw
// ignores id 0.
uint32_t GlesDevice::Program(std::string_view shaderName, uint32_t features) {
    const ShaderSource& src = FindShader(shaderName);
    // The key uses the name of the table entry found, not the requested one, so requests that
    // resolve to the same entry share a program. Features are appended: a value of 5 adds "#5".
    std::string key(src.name);
    if (features) {
        key += '#';
        key += std::to_string(features);
    }
    auto it = m->programs.find(key);
    if (it == m->programs.end()) {
        ProgramInfo p;
        std::string log;
        GLuint vs = Compile(GL_VERTEX_SHADER,
                            features ? WithDefines(src.vertex, features) : std::string(src.vertex), log);
        GLuint fs =
            vs ? Compile(GL_FRAGMENT_SHADER,
                         features ? WithDefines(src.fragment, features) : std::string(src.fragment), log)
               : 0;
        if (vs && fs) {
            p.id = glCreateProgram();
            glAttachShader(p.id, vs);
            glAttachShader(p.id, fs);
            glLinkProgram(p.id);
            GLint ok = 0;
            glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char buf[1024] = {};
                glGetProgramInfoLog(p.id, sizeof buf - 1, nullptr, buf);
                log = buf;
                glDeleteProgram(p.id);
                p.id = 0;
            }
        }
        // The linked program no longer needs the shader objects. GL keeps an attached shader until
        // its program goes, so deleting here only gives up our hold on it.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (!p.id) {
            while (!log.empty() && (log.back() == '\n' || log.back() == '\0')) log.pop_back();
            Debug::LogError("Shader '" + std::string(src.name) + "' cannot be built: " + log);
        } else {
            auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.mvp = loc("u_mvp"), p.model = loc("u_model"), p.color = loc("u_color"),
            p.params0 = loc("u_params0");
            p.params1 = loc("u_params1"), p.params2 = loc("u_params2"), p.eye = loc("u_eye");
            p.lightCount = loc("u_lightCount"), p.lightPos = loc("u_lightPos"),
            p.lightColor = loc("u_lightColor");
            p.lightSpot = loc("u_lightSpot"), p.ambient = loc("u_ambient");
            p.shadowMatrix = loc("u_shadowMatrix"), p.shadow = loc("u_shadow"),
            p.shadowRect = loc("u_shadowRect");
            // glUniform1i writes to the program in use, so the new program has to be bound before
            // its samplers are assigned.
            glUseProgram(p.id);
            m->boundProgram = p.id;
            // Ties u_tex<i> to unit i for good. slots ends one past the highest sampler in use:
            // with only u_tex0 and u_tex2 it is 3, and Draw also fills unit 1.
            for (int i = 0; i < kTextureSlots; ++i) {
                GLint t = loc(("u_tex" + std::to_string(i)).c_str());
                if (t < 0) continue;
                glUniform1i(t, i);
                p.slots = i + 1;
            }
        }
        it = m->programs.emplace(key, p).first;
        // The address must be that of the map's own entry, not the local p, as Draw updates
        // lightsSeen through it.
        if (p.id) m->programById[p.id] = &it->second;
    }
    return it->second.id;
}

// Wraps a colour texture of the caller's in a framebuffer with its own depth and stencil. The size
// has to be that of the texture, and the texture has to outlive its use as a target.
uint32_t GlesDevice::CreateTarget(uint32_t colorTexture, int width, int height) {
    TargetInfo t;
    t.width = width, t.height = height;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("Render target " + std::to_string(width) + "x" + std::to_string(height) +
                        " is incomplete");
    // The framebuffer was bound directly, past BindFbo, so the cached name no longer holds.
    m->boundFbo = ~0u;
    uint32_t id = m->nextId++;
    m->targets[id] = t;
    return id;
}

// Returns the target id and, in depthTexture, the texture to sample. Both are 0 when the size is
// not positive or the framebuffer is incomplete. The texture belongs to the target: DestroyTarget
// deletes it, so callers must not.
uint32_t GlesDevice::CreateDepthTarget(int size, uint32_t& depthTexture) {
    depthTexture = 0;
    if (size <= 0) return 0;
    // Depth packed into RGBA8 by the caster program: RGBA8 texel fetches are what software
    // rasterizers sample fastest (compared depth textures take their slow path).
    TargetInfo t;
    t.width = t.height = size;
    glGenTextures(1, &t.depthTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.depthTexture);
    m->boundTex[0] = t.depthTexture;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Bilinear for the coverage in alpha; depths are fetched texel by texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Serves the depth test while casters are drawn; the result that gets sampled is the packed
    // colour in the texture above.
    glGenRenderbuffers(1, &t.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.depthTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
    m->boundFbo = ~0u;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogError("Shadow map " + std::to_string(size) + "x" + std::to_string(size) + " is incomplete");
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depthStencil);
        glDeleteTextures(1, &t.depthTexture);
        return 0;
    }
    depthTexture = t.depthTexture;
    uint32_t id = m->nextId++;
    m->targets[id] = t;
    return id;
}

void GlesDevice::DestroyTarget(uint32_t target) {
    auto it = m->targets.find(target);
    if (it == m->targets.end()) return;
    // GL falls back to framebuffer 0 when the bound one is deleted, so the cached name would be
    // wrong.
    if (m->boundFbo == it->second.fbo) m->boundFbo = ~0u;
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteRenderbuffers(1, &it->second.depthStencil);
    // Non-zero only for depth targets. The units that held it are cleared as well, since the name
    // may be reused.
    if (GLuint dt = it->second.depthTexture) {
        glDeleteTextures(1, &dt);
        for (GLuint& b : m->boundTex)
            if (b == dt) b = 0;
    }
    m->targets.erase(it);
}

// An unchanged size returns early and keeps the picture, so calling this every frame costs
// nothing. A window drawn directly only has its size recorded, as its framebuffer is not ours to
// build.
void GlesDevice::SetScreenSize(int width, int height) {
    if (m->screen.width == width && m->screen.height == height) return;
    m->screen.width = width, m->screen.height = height;
    if (m->offscreen) m->BuildScreen();
}

int GlesDevice::samples() const {
    return m->samples;
}

// Selects the target, depth offset and viewport for the draws that follow, and clears on request.
// The write masks and the scissor it touches stay as they are until a Draw asks for something
// else.
void GlesDevice::BeginPass(const PassDesc& pass) {
    // Set even when the pass draws nothing, since a clear alone changes the screen.
    if (pass.target == 0) m->resolved = false;
    m->BindFbo(m->Fbo(pass.target));
    if (m->depthOffset != pass.depthOffset) {
        m->depthOffset = pass.depthOffset;
        if (pass.depthOffset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes depths away from the viewer, by 1.5 times the polygon's depth slope plus 4 of
            // the smallest depth steps.
            glPolygonOffset(1.5f, 4.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.w, pass.viewport.h);
    if (pass.clearColor || pass.clearDepth) {
        // Clears are limited to the viewport.
        m->Enable(GL_SCISSOR_TEST, m->scissor, true);
        glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.w, pass.viewport.h);
        // The scissor stays on this rectangle after the clear; recording it lets Draw tell whether
        // its own rectangle differs.
        m->scissorRect = pass.viewport;
        GLbitfield bits = 0;
        if (pass.clearColor) {
            // glClear obeys the write masks. If the last item drawn had colour writes off, the
            // clear would have no effect without this.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m->colorWrite = 1;
            glClearColor(pass.color.r, pass.color.g, pass.color.b, pass.color.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (pass.clearDepth) {
            // For the same reason depth and stencil writes are opened up; a stencil-testing draw
            // leaves the stencil mask at 0.
            glDepthMask(GL_TRUE);
            m->depthWrite = 1;
            glStencilMask(0xff);
            glClearDepthf(1.0f);
            glClearStencil(0);
            bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        glClear(bits);
    }
}

// Copies the lights and uploads nothing yet. Each program picks them up at its next draw, so
// programs that are not used cost nothing.
void GlesDevice::SetLights(const Lights& lights) {
    m->lights = lights;
    ++m->lightsGeneration;
}

// Draws one item after bringing the GL state in line with it. The state is compared piece by piece
// with the cache, so items sorted by program, mesh and texture need few GL calls.
void GlesDevice::Draw(const DrawItem& d) {
    auto pit = m->programById.find(d.program);
    auto mit = m->meshes.find(d.mesh);
    // Covers a program that failed to build (id 0), a mesh already destroyed and an empty range;
    // such an item is dropped silently.
    if (pit == m->programById.end() || mit == m->meshes.end() || d.indexCount == 0) return;
    ProgramInfo& p = *pit->second;
    State& s = *m;
    if (s.boundProgram != p.id) {
        glUseProgram(p.id);
        s.boundProgram = p.id;
    }
    if (s.boundVao != mit->second.vao) {
        glBindVertexArray(mit->second.vao);
        s.boundVao = mit->second.vao;
    }
    // Only the units the program samples are touched; others keep older textures, and the cache
    // still describes them correctly.
    for (int i = 0; i < p.slots; ++i) {
        GLuint t = d.textures[i] ? d.textures[i] : s.white;
        if (s.boundTex[i] != t) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, t);
            s.boundTex[i] = t;
        }
    }
    // With source alpha 0.5, alpha blending gives half source plus half target, additive gives
    // half source plus the whole target. The alpha channel follows the same rule in both: 0.5 over
    // 0.5 gives 0.75.
    if (s.blend != int(d.blend)) {
        s.blend = int(d.blend);
        if (d.blend == BlendMode::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // Additive adds the source weighted by its alpha; both keep the target's alpha as alpha blending
            // does.
            glBlendFuncSeparate(GL_SRC_ALPHA,
                                d.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    s.Enable(GL_DEPTH_TEST, s.depthTest, d.depthTest);
    if (s.depthWrite != int(d.depthWrite)) {
        s.depthWrite = int(d.depthWrite);
        glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (s.colorWrite != int(d.colorWrite)) {
        s.colorWrite = int(d.colorWrite);
        GLboolean c = d.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
    }
    if (s.cull != int(d.cull)) {
        s.cull = int(d.cull);
        if (d.cull == CullMode::None)
            glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(d.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    s.Enable(GL_SCISSOR_TEST, s.scissor, d.scissor);
    // The rectangle matters only while the test is on. When it is off the cached one is kept, as
    // GL still holds it too.
    if (d.scissor && !(s.scissorRect == d.scissorRect)) {
        s.scissorRect = d.scissorRect;
        // glScissor rejects negative sizes; raised to 0 they draw nothing, as an empty clip
        // should.
        glScissor(d.scissorRect.x, d.scissorRect.y, std::max(d.scissorRect.w, 0),
                  std::max(d.scissorRect.h, 0));
    }
    // The reference belongs to the comparison: two nested masks use the same mode with different
    // values.
    if (s.stencil != int(d.stencil) || s.stencilRef != d.stencilRef) {
        s.stencil = int(d.stencil);
        s.stencilRef = d.stencilRef;
        if (d.stencil == StencilMode::Off) {
            glDisable(GL_STENCIL_TEST);
        } else {
            glEnable(GL_STENCIL_TEST);
            // An item draws only where the stencil equals its reference. A mask drawn with
            // Increment at 0 leaves 1 inside; its content tests for 1, a nested mask at 1 raises
            // the overlap to 2, and Decrement at 1 takes the outer mask back to 0.
            glStencilFunc(GL_EQUAL, d.stencilRef, 0xff);
            GLenum op = d.stencil == StencilMode::Increment   ? GL_INCR
                        : d.stencil == StencilMode::Decrement ? GL_DECR
                                                              : GL_KEEP;
            glStencilMask(d.stencil == StencilMode::Test ? 0x00 : 0xff);
            // The stencil changes only where both the stencil and the depth test pass.
            glStencilOp(GL_KEEP, GL_KEEP, op);
        }
    }
    // These change from item to item and are uploaded without comparison; a location of -1 means
    // the program has no such uniform.
    if (p.mvp >= 0) glUniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(d.uniforms.mvp));
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.uniforms.model));
    if (p.color >= 0) glUniform4fv(p.color, 1, glm::value_ptr(d.uniforms.color));
    if (p.params0 >= 0) glUniform4fv(p.params0, 1, glm::value_ptr(d.uniforms.params0));
    if (p.params1 >= 0) glUniform4fv(p.params1, 1, glm::value_ptr(d.uniforms.params1));
    if (p.params2 >= 0) glUniform4fv(p.params2, 1, glm::value_ptr(d.uniforms.params2));
    if (p.eye >= 0) glUniform4fv(p.eye, 1, glm::value_ptr(d.uniforms.eye));
    // Lights are uploaded once per program and SetLights call, not per draw. A program without
    // light count, ambient or shadow uniforms is passed over entirely.
    if ((p.lightCount >= 0 || p.ambient >= 0 || p.shadow >= 0) && p.lightsSeen != s.lightsGeneration) {
        p.lightsSeen = s.lightsGeneration;
        const Lights& l = s.lights;
        if (p.lightCount >= 0) glUniform1i(p.lightCount, l.count);
        // The whole arrays are sent whatever the count, so the shader has to stop at u_lightCount.
        if (p.lightPos >= 0) glUniform4fv(p.lightPos, Lights::kMax, glm::value_ptr(l.position[0]));
        if (p.lightColor >= 0) glUniform4fv(p.lightColor, Lights::kMax, glm::value_ptr(l.color[0]));
        if (p.lightSpot >= 0) glUniform4fv(p.lightSpot, Lights::kMax, glm::value_ptr(l.spot[0]));
        if (p.ambient >= 0) glUniform4fv(p.ambient, 1, glm::value_ptr(l.ambient));
        if (p.shadowMatrix >= 0)
            glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(l.shadowMatrix));
        if (p.shadow >= 0) glUniform4fv(p.shadow, 1, glm::value_ptr(l.shadow));
        if (p.shadowRect >= 0) glUniform4fv(p.shadowRect, 1, glm::value_ptr(l.shadowRect));
    }
    // With an index buffer bound the last argument is an offset in bytes: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(d.firstIndex) * sizeof(uint32_t)));
}

// Reads r as RGBA8 into out, resized to fit. As usual in GL, rows run from the bottom of the
// target upwards. An empty rectangle returns false and leaves out untouched.
bool GlesDevice::ReadPixels(uint32_t target, IntRect r, std::vector<Color32>& out) {
    if (r.empty()) return false;
    GLuint fbo = m->Fbo(target);
    // glReadPixels cannot read a multisampled framebuffer, so the screen is resolved and its
    // single-sampled copy is read.
    if (fbo == m->screen.fbo && m->samples) {
        m->Resolve();
        fbo = m->resolveFbo;
    }
    m->BindFbo(fbo);
    out.resize(size_t(r.w) * size_t(r.h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return glGetError() == GL_NO_ERROR;
}

// Makes the textures that SaveLayer fills, or returns 0 for an empty size or an incomplete
// framebuffer. Saving and drawing both demand the screen's exact size, so a layer has to be made
// anew after a resize.
uint32_t GlesDevice::CreateLayer(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    LayerInfo l;
    l.width = width, l.height = height;
    GLuint tex[2];
    glGenTextures(2, tex);
    l.color = tex[0], l.depth = tex[1];
    for (int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex[i]);
        // The depth texture uses the screen's DEPTH24_STENCIL8, because a depth blit requires
        // equal formats on both sides.
        if (i == 0)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                         GL_UNSIGNED_INT_24_8, nullptr);
        // OpenGL ES 3 does not filter plain depth textures; with a linear filter the depth texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The depth texture is really bound there; 0 merely marks the unit as unknown, so that Draw
    // binds it afresh.
    m->boundTex[0] = 0;
    glGenFramebuffers(1, &l.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, l.depth, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    m->boundFbo = ~0u;
    if (!complete) {
        glDeleteFramebuffers(1, &l.fbo);
        glDeleteTextures(2, tex);
        return 0;
    }
    uint32_t id = m->nextId++;
    m->layers[id] = l;
    return id;
}

void GlesDevice::DestroyLayer(uint32_t layer) {
    auto it = m->layers.find(layer);
    if (it == m->layers.end()) return;
    glDeleteFramebuffers(1, &it->second.fbo);
    GLuint tex[2] = {it->second.color, it->second.depth};
    // ~0u is not the name of a texture in use, so the next Draw on that unit binds again even if
    // GL reuses a deleted name.
    for (GLuint& b : m->boundTex)
        if (b == tex[0] || b == tex[1]) b = ~0u;
    glDeleteTextures(2, tex);
    m->boundFbo = ~0u;
    m->layers.erase(it);
}

// Copies the screen into a layer in the middle of a pass, so the same content can later be put
// back by DrawLayer instead of being drawn again. Depth is copied only on request; the stencil is
// not. False means the layer is unknown, its size differs or GL reported an error.
bool GlesDevice::SaveLayer(uint32_t layer, bool depth) {
    auto it = m->layers.find(layer);
    if (it == m->layers.end() || !m->screen.width) return false;
    const LayerInfo& l = it->second;
    if (l.width != m->screen.width || l.height != m->screen.height) return false;
    // Drains errors left by earlier calls, so the check at the end speaks only for this copy.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (m->colorWrite != 1) {
        m->colorWrite = 1;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (depth && m->depthWrite != 1) {
        m->depthWrite = 1;
        glDepthMask(GL_TRUE);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, l.fbo);
    // The scissor would clip the blit. Turned off through the cache, it comes back when a later
    // item asks for it.
    m->Enable(GL_SCISSOR_TEST, m->scissor, false);
    // From a multisampled screen this blit also resolves, as the layer is single-sampled.
    glBlitFramebuffer(0, 0, l.width, l.height, 0, 0, l.width, l.height,
                      GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0u), GL_NEAREST);
    // The pass goes on drawing into the screen.
    glBindFramebuffer(GL_FRAMEBUFFER, m->screen.fbo);
    m->boundFbo = m->screen.fbo;
    return glGetError() == GL_NO_ERROR;
}

// Replaces the whole screen with the layer's colour and depth, and resets the stencil to 0.
// Without `depth` every pixel gets the far depth 1.0, so later items are not hidden by the layer.
// Returns false, with the screen untouched, when the layer is unknown, differs in size or has no
// working program.
bool GlesDevice::DrawLayer(uint32_t layer, bool depth) {
    auto it = m->layers.find(layer);
    if (it == m->layers.end()) return false;
    const LayerInfo& l = it->second;
    if (l.width != m->screen.width || l.height != m->screen.height) return false;
    State& s = *m;
    // Built on first use. After a failure ~0u is stored, which is not zero, so the build is not
    // tried again and later calls return false below.
    if (!s.layerProgram) {
        // A full-screen triangle; texel for pixel, depth written as read.
        static constexpr std::string_view kVs = R"(#version 300 es
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
        // texelFetch takes the pixel's own coordinates, so no filtering or rounding shifts the
        // picture; this is why the sizes must match.
        static constexpr std::string_view kFs = R"(#version 300 es
precision highp float;
uniform highp sampler2D u_color;
uniform highp sampler2D u_depth;
uniform int u_withDepth;
out vec4 o_color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    o_color = texelFetch(u_color, p, 0);
    gl_FragDepth = u_withDepth != 0 ? texelFetch(u_depth, p, 0).r : 1.0;
}
)";
        std::string log;
        GLuint vs = Compile(GL_VERTEX_SHADER, kVs, log), fs = vs ? Compile(GL_FRAGMENT_SHADER, kFs, log) : 0;
        GLuint p = 0;
        if (vs && fs) {
            p = glCreateProgram();
            glAttachShader(p, vs);
            glAttachShader(p, fs);
            glLinkProgram(p);
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (!ok) glDeleteProgram(p), p = 0;
        }
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (!p) {
            Debug::LogError("The screen layer's program cannot be built: " + log);
            s.layerProgram = ~0u;
            return false;
        }
        s.layerProgram = p;
        glUseProgram(p);
        // Fixed once: colour on unit 0 and depth on unit 1, the units bound before the draw.
        glUniform1i(glGetUniformLocation(p, "u_color"), 0);
        glUniform1i(glGetUniformLocation(p, "u_depth"), 1);
        s.layerWithDepth = glGetUniformLocation(p, "u_withDepth");
        s.boundProgram = p;
        // The triangle comes from gl_VertexID alone, so this array has no attributes. Having its
        // own keeps the draw independent of any mesh's buffers.
        glGenVertexArrays(1, &s.layerVao);
    }
    if (s.layerProgram == ~0u) return false;
    // The layer changes the screen outside BeginPass, so an earlier resolve no longer matches.
    s.resolved = false;
    s.BindFbo(s.screen.fbo);
    glViewport(0, 0, l.width, l.height);
    s.Enable(GL_SCISSOR_TEST, s.scissor, false);
    s.Enable(GL_BLEND, s.blend, false);
    s.blend = int(BlendMode::Opaque);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    s.colorWrite = 1;
    glDepthMask(GL_TRUE);
    s.depthWrite = 1;
    // The clear obeys the stencil mask, which a Test item may have left at 0.
    glStencilMask(0xff);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_STENCIL_TEST);
    // Unknown rather than Off, so the next Draw sets the whole stencil state again, including the
    // write mask changed above.
    s.stencil = -1;
    glDisable(GL_CULL_FACE);
    s.cull = -1;
    // The depth test passes everything, so every pixel takes the layer's depth.
    s.Enable(GL_DEPTH_TEST, s.depthTest, true);
    // GL writes depth only while the depth test is enabled, so the test is made to pass instead of
    // being switched off.
    glDepthFunc(GL_ALWAYS);
    if (s.boundProgram != s.layerProgram) {
        glUseProgram(s.layerProgram);
        s.boundProgram = s.layerProgram;
    }
    glUniform1i(s.layerWithDepth, depth ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, l.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, l.depth);
    // Unit 1 is left active, which does no harm: texture binds elsewhere select their unit first.
    s.boundTex[0] = l.color, s.boundTex[1] = l.depth;
    glBindVertexArray(s.layerVao);
    s.boundVao = s.layerVao;
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The comparison is not part of the cache; left at GL_ALWAYS, later items would ignore depth.
    glDepthFunc(GL_LEQUAL);
    return true;
}

// Shows the frame through the present callback. Without one nothing is shown, and the queued
// commands are only flushed to GL.
void GlesDevice::Present() {
    if (m->present && m->samples && m->screen.width) {
        // A window drawn multisampled: resolved, then copied into its own framebuffer.
        m->Resolve();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->resolveFbo);
        // Framebuffer 0 is the window's own. A window without multisampling was drawn there
        // directly and skips this copy.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        bool sc = m->scissor == 1;
        if (sc) glDisable(GL_SCISSOR_TEST);
        int w = m->screen.width, h = m->screen.height;
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (sc) glEnable(GL_SCISSOR_TEST);
        // The blit left different read and draw bindings, so the next pass has to bind its
        // framebuffer again.
        m->boundFbo = ~0u;
    }
    if (m->present)
        m->present();
    else
        glFlush();
}

}  // namespace engine::gfx
