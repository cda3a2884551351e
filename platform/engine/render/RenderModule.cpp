// The entry of vornix-render.so (not part of the engine's render library): the module's
// EGL context and GLES device, and the engine functions they use (the shader table, the log),
// forwarded to the program that loaded the module.
#include "engine/render/RenderModule.h"

#include "engine/render/EglContext.h"
#include "engine/render/GlesDevice.h"

namespace engine::gfx {

namespace {
const RenderHost* g_host = nullptr;

const RenderModule g_module{
    [](std::string* error) -> void* { return EglContext::Create(error).release(); },
    [](void* context) { return context && static_cast<EglContext*>(context)->MakeCurrent(); },
    [](bool offscreen, std::function<void()> present) -> RenderDevice* {
        return new GlesDevice(offscreen, std::move(present));
    },
    &GlesDevice::RendererName,
};
}  // namespace

const ShaderSource& FindShader(std::string_view name) {
    return g_host->findShader(name);
}

}  // namespace engine::gfx

namespace engine {

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    gfx::g_host->write(type, message, stackTrace);
}
void Debug::Log(std::string_view message) {
    Write(LogType::Log, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(LogType::Error, message);
}
void Debug::LogError(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Error, message, stackTrace);
}

}  // namespace engine

extern "C" __attribute__((visibility("default"))) const engine::gfx::RenderModule* vornix_render_module(
    const engine::gfx::RenderHost* host) {
    if (!host || !host->findShader || !host->write) return nullptr;
    engine::gfx::g_host = host;
    return &engine::gfx::g_module;
}
