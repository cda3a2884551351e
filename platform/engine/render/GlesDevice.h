// The OpenGL ES 3.0 render device. It draws into whatever context is current on the
// calling thread (an EGL surfaceless context or a window's); with `offscreen` the screen
// is a framebuffer object of its own (colour, depth and stencil) sized by SetScreenSize,
// otherwise the context's default framebuffer. Where the context allows 4 samples the
// screen is a 4x multisampled framebuffer object in both cases, resolved before it is
// read back and, in a window, copied into the window's framebuffer by Present.
#pragma once

#include <functional>
#include <memory>

#include "engine/render/RenderDevice.h"

namespace engine::gfx {

class GlesDevice final : public RenderDevice {
public:
    explicit GlesDevice(bool offscreen, std::function<void()> present = {});
    ~GlesDevice() override;
    GlesDevice(const GlesDevice&) = delete;
    GlesDevice& operator=(const GlesDevice&) = delete;

    int maxTextureSize() const override;
    uint32_t CreateTexture(int width, int height, PixelFormat format, const void* pixels) override;
    void UpdateTexture(uint32_t texture, IntRect region, const void* pixels, int rowLength) override;
    void SetSampling(uint32_t texture, bool bilinear, bool repeat) override;
    void DestroyTexture(uint32_t texture) override;
    uint32_t CreateMesh() override;
    void UpdateMesh(uint32_t mesh, const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                    size_t indexCount, bool dynamic) override;
    void DestroyMesh(uint32_t mesh) override;
    uint32_t Program(std::string_view shaderName) override;
    uint32_t Program(std::string_view shaderName, uint32_t features) override;
    uint32_t CreateDepthTarget(int size, uint32_t& depthTexture) override;
    uint32_t CreateTarget(uint32_t colorTexture, int width, int height) override;
    void DestroyTarget(uint32_t target) override;
    void SetScreenSize(int width, int height) override;
    void BeginPass(const PassDesc& pass) override;
    void SetLights(const Lights& lights) override;
    void Draw(const DrawItem& item) override;
    bool ReadPixels(uint32_t target, IntRect region, std::vector<Color32>& out) override;
    uint32_t CreateLayer(int width, int height) override;
    bool SaveLayer(uint32_t layer, bool depth) override;
    bool DrawLayer(uint32_t layer, bool depth) override;
    void DestroyLayer(uint32_t layer) override;
    void Present() override;

    // Samples of the screen (0: not multisampled).
    int samples() const;
    // The GL renderer string (for logs and benchmarks).
    static const char* RendererName();

private:
    struct State;
    std::unique_ptr<State> m;
};

}  // namespace engine::gfx
