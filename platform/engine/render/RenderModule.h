// The render module: the OpenGL ES device and the off-screen EGL context, built as a module of
// their own (vornix-render.so, linked to libGLESv2 and libEGL) that is loaded the first time a
// run draws (a window, a screenshot, --render). A run that never draws loads neither library.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Shaders.h"

namespace engine::gfx {

// What the module needs from the program that loads it (the module links no engine code:
// its log lines and shader table are the program's).
struct RenderHost {
    const ShaderSource& (*findShader)(std::string_view name) = nullptr;
    void (*write)(LogType type, std::string_view message, std::string_view stackTrace) = nullptr;
};

// The module's entry points. Contexts are opaque; they live until the process ends.
struct RenderModule {
    // An off-screen EGL context, current on the calling thread; null with `error` set.
    void* (*createOffscreenContext)(std::string* error) = nullptr;
    bool (*makeCurrent)(void* context) = nullptr;
    // A GlesDevice drawing into the current context (see GlesDevice.h).
    RenderDevice* (*createDevice)(bool offscreen, std::function<void()> present) = nullptr;
    // The GL renderer string of the current context.
    const char* (*rendererName)() = nullptr;

    std::unique_ptr<RenderDevice> CreateDevice(bool offscreen, std::function<void()> present = {}) const {
        return std::unique_ptr<RenderDevice>(createDevice(offscreen, std::move(present)));
    }
};

// The module's file name and its entry symbol.
inline constexpr const char* kRenderModuleFile = "vornix-render.so";
inline constexpr const char* kRenderModuleEntry = "vornix_render_module";
using RenderModuleEntry = const RenderModule* (*)(const RenderHost* host);

// The module, loaded on the first call (beside the executable or in ../lib/vornix); null,
// with `error` saying what is missing, when it or one of its libraries cannot be loaded.
const RenderModule* LoadRenderModule(std::string* error = nullptr);

}  // namespace engine::gfx
