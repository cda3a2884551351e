/*
 * Keeps one process-wide record of the render devices in use and hands out a frame renderer for
 * the attached window or for an off-screen context made on demand. The drawing and reading calls
 * get their renderer from renderer(), which prefers the window. A hook in the loop's Render phase,
 * added once, draws the regular frames through RenderNow, while direct calls draw or read
 * immediately. ReadScreen does not draw, so a caller that wants the current frame calls RenderNow
 * first, as the screenshot code does.
 */
#include "engine/draw/Graphics.h"

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

struct Service {
    // Borrowed, not owned: the device has to outlive windowRenderer, which is built on it.
    gfx::RenderDevice* window = nullptr;
    std::unique_ptr<FrameRenderer> windowRenderer;
    const gfx::RenderModule* module = nullptr;
    void* context = nullptr;  // the module's EGL context
    std::unique_ptr<gfx::RenderDevice> offscreen;
    std::unique_ptr<FrameRenderer> offscreenRenderer;
    // Remembers a failed start, so that later calls return null at once instead of loading again
    // and repeating the error. Shutdown clears it, which allows another try.
    bool offscreenFailed = false;
    bool everyFrame = false;
    int hook = 0;
};

Service& GraphicsService() {
    static auto* s = new Service();
    return *s;
}

void EnsureHook() {
    Service& s = GraphicsService();
    if (s.hook) return;
    // After the canvases are rebuilt (Render phase, order -100).
    s.hook = PlayerLoop::AddHook(LoopPhase::Render, 0, [] {
        Service& s = GraphicsService();
        // The hook stays registered after a window detaches, so it has to check on each frame
        // whether there is still something to draw for.
        if (!s.window && !s.everyFrame) return;
        // A frame equal to the one shown is not drawn again, nor presented.
        if (Graphics::RenderNow() && !Graphics::renderer()->stats().skipped)
            Graphics::renderer()->device().Present();
    });
}

}  // namespace

void Graphics::AttachWindowDevice(gfx::RenderDevice* device) {
    Service& s = GraphicsService();
    // The old renderer is built on the old device, so it goes before the pointer changes.
    s.windowRenderer.reset();
    s.window = device;
    if (device) {
        s.windowRenderer = std::make_unique<FrameRenderer>(*device);
        EnsureHook();
    }
}

void Graphics::SetRenderEveryFrame(bool on) {
    GraphicsService().everyFrame = on;
    if (on) EnsureHook();
}

FrameRenderer* Graphics::renderer() {
    Service& s = GraphicsService();
    if (s.windowRenderer) return s.windowRenderer.get();
    if (s.offscreenRenderer) return s.offscreenRenderer.get();
    if (s.offscreenFailed) return nullptr;
    // The context survives Shutdown, so a restart skips the loading and only builds a new device
    // and renderer on it.
    if (!s.context) {
        std::string error;
        s.module = gfx::LoadRenderModule(&error);
        if (s.module) s.context = s.module->createOffscreenContext(&error);
        // Catches both failures, a module that did not load and a context that was not created;
        // `error` was passed to both steps.
        if (!s.context) {
            s.offscreenFailed = true;
            Debug::LogError("Off-screen rendering is not available: " + error);
            return nullptr;
        }
    }
    // GL calls act on the calling thread's current context, so the context is made current before
    // the device is created.
    s.module->makeCurrent(s.context);
    s.offscreen = s.module->CreateDevice(true);
    s.offscreenRenderer = std::make_unique<FrameRenderer>(*s.offscreen);
    return s.offscreenRenderer.get();
}

// Reaches only renderers that already exist; it goes around renderer() so that it does not start
// an off-screen context.
void Graphics::Invalidate() {
    Service& s = GraphicsService();
    if (s.windowRenderer) s.windowRenderer->Invalidate();
    if (s.offscreenRenderer) s.offscreenRenderer->Invalidate();
}

// A failed start counts as well, and the context kept by Shutdown leaves this true afterwards.
bool Graphics::offscreenStarted() {
    return GraphicsService().context != nullptr || GraphicsService().offscreenFailed;
}

bool Graphics::RenderNow() {
    FrameRenderer* r = renderer();
    if (!r) return false;
    Canvas::ForceUpdateCanvases();
    r->Render();
    return true;
}

bool Graphics::ReadScreen(std::vector<Color32>& out, int& width, int& height) {
    FrameRenderer* r = renderer();
    if (!r) return false;
    width = Screen::width(), height = Screen::height();
    // Target 0 is the screen target.
    return r->device().ReadPixels(0, {0, 0, width, height}, out);
}

std::unique_ptr<Texture2D> Graphics::ReadPixels(RenderTexture* texture) {
    FrameRenderer* r = renderer();
    if (!r || !texture) return nullptr;
    uint32_t target = r->TargetFor(texture);
    std::vector<Color32> px;
    // A target of 0 has to be refused before reading, because the device would take it for the
    // screen and return the wrong picture.
    if (!target || !r->device().ReadPixels(target, {0, 0, texture->width(), texture->height()}, px))
        return nullptr;
    auto out = std::make_unique<Texture2D>(texture->width(), texture->height(), texture->name());
    out->SetPixels32(std::move(px));
    return out;
}

bool Graphics::ReadRegion(RenderTexture* texture, int x, int y, int width, int height,
                          std::vector<Color32>& out) {
    FrameRenderer* r = renderer();
    if (!r || width <= 0 || height <= 0) return false;
    uint32_t target = 0;
    if (texture) {
        target = r->TargetFor(texture);
        if (!target) return false;
    }
    return r->device().ReadPixels(target, {x, y, width, height}, out);
}

bool Graphics::RenderCamera(Camera* camera) {
    FrameRenderer* r = renderer();
    if (!r || !camera) return false;
    Canvas::ForceUpdateCanvases();
    r->RenderSingleCamera(camera);
    return true;
}

void Graphics::Shutdown() {
    Service& s = GraphicsService();
    s.windowRenderer.reset();
    s.window = nullptr;
    // The renderer refers to the device, so it is freed first.
    s.offscreenRenderer.reset();
    s.offscreen.reset();
    // The off-screen context stays until the process ends: terminating EGL unloads the
    // driver, and what the driver keeps would then read as leaks.
    s.offscreenFailed = false;
    s.everyFrame = false;
}

std::unique_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    if (!Graphics::RenderNow()) return nullptr;
    std::vector<Color32> px;
    int w = 0, h = 0;
    if (!Graphics::ReadScreen(px, w, h)) {
        Debug::LogError("Screen read-back failed");
        return nullptr;
    }
    auto tex = std::make_unique<Texture2D>(w, h, "Screenshot");
    tex->SetPixels32(std::move(px));
    return tex;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    auto tex = CaptureScreenshotAsTexture();
    if (!tex) {
        Debug::LogError("Screenshot not written to " + path + ": nothing can be drawn");
        return false;
    }
    std::vector<uint8_t> png = tex->EncodeToPNG(true);
    if (png.empty()) {
        Debug::LogError("Screenshot not written to " + path + ": PNG encoding failed");
        return false;
    }
    return files::WriteBytes(path, png);
}

}  // namespace engine
