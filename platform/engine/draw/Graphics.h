// The graphics service: one frame renderer on one render device. A window attaches its
// device and the frame is drawn and presented every frame that differs from the one shown; without a window
// nothing is drawn until something asks for pixels (a screenshot, a render-texture read, --render), which
// starts an off-screen EGL context on first use. A run that asks for no pixels never touches EGL or GLES.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/draw/FrameRenderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Camera;
class RenderTexture;

class Graphics {
public:
    // The window's device (null detaches it); frames are then drawn and presented.
    static void AttachWindowDevice(gfx::RenderDevice* device);
    // Draws every frame even without a window (off-screen): --render.
    static void SetRenderEveryFrame(bool on);
    // The renderer, starting the off-screen context on first use; null, with one error
    // line, when EGL or GLES is not available.
    static FrameRenderer* renderer();
    // The next frame is drawn and presented even when unchanged (the window was exposed).
    static void Invalidate();
    // Whether an off-screen context was started (headless runs that need no pixels: never).
    static bool offscreenStarted();
    // Draws the current frame into the screen target now (canvases brought up to date first).
    static bool RenderNow();
    // The screen target's pixels (rows from the bottom) as last drawn.
    static bool ReadScreen(std::vector<Color32>& out, int& width, int& height);
    // A copy of a render texture's pixels; null when there is no renderer.
    static std::unique_ptr<Texture2D> ReadPixels(RenderTexture* texture);
    // The pixels of a region (rows from the bottom) of a render texture, or of the screen
    // target as last drawn when `texture` is null. The region must lie inside the source.
    static bool ReadRegion(RenderTexture* texture, int x, int y, int width, int height,
                           std::vector<Color32>& out);
    // Draws one camera now into its target (canvases brought up to date first).
    static bool RenderCamera(Camera* camera);
    // Frees the renderer and the device (the off-screen context is kept for reuse).
    static void Shutdown();
};

class ScreenCapture {
public:
    // Renders the current frame and reads it back; null when there is no renderer.
    static std::unique_ptr<Texture2D> CaptureScreenshotAsTexture();
    // The same, written as a PNG to `path`; false with one error line on failure.
    static bool CaptureScreenshot(const std::string& path);
};

}  // namespace engine
