/*
 * Brings up EGL step by step without a window and hands back a context that is already current on
 * the calling thread. Create stops at the first step that fails and reports it through its fail
 * lambda. The object takes over the display as soon as eglInitialize succeeds, so its destructor
 * undoes whatever was reached by then. MakeCurrent binds the context without surfaces.
 */
#include "engine/render/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace engine::gfx {

namespace {
// To be called straight after the failing call: eglGetError returns the code of the last call and
// resets it.
std::string EglError(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return buf;
}
}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error) {
    auto fail = [&](std::string msg) -> std::unique_ptr<EglContext> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExts || !std::strstr(clientExts, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) return fail("EGL has no eglGetPlatformDisplayEXT");
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail(EglError("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail(EglError("eglInitialize"));
    // From here on a failure also runs the destructor, which terminates the display; the error
    // text is built before that.
    auto ctx = std::unique_ptr<EglContext>(new EglContext());
    ctx->m_display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(EglError("eglBindAPI"));
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (context == EGL_NO_CONTEXT) return fail(EglError("eglCreateContext (OpenGL ES 3.0)"));
    ctx->m_context = context;
    if (!ctx->MakeCurrent()) return fail(EglError("eglMakeCurrent"));
    return ctx;
}

EglContext::~EglContext() {
    if (!m_display) return;
    // A context that is still current would only be marked for deletion, so it is released first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context) eglDestroyContext(m_display, m_context);
    eglTerminate(m_display);
    eglReleaseThread();
}

bool EglContext::MakeCurrent() {
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

}  // namespace engine::gfx
