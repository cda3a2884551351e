// An off-screen OpenGL ES 3.0 context: EGL on the surfaceless platform (Mesa), without a
// config or a surface; drawing goes into framebuffer objects. Works with no display and
// no GPU (Mesa's software rasterizer).
#pragma once

#include <memory>
#include <string>

namespace engine::gfx {

class EglContext {
public:
    // Null, with `error` set, when EGL or GLES 3.0 is not available.
    static std::unique_ptr<EglContext> Create(std::string* error);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;
    bool MakeCurrent();

private:
    EglContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
};

}  // namespace engine::gfx
