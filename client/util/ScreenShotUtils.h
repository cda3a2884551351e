// Screenshots for the scripts: the whole screen as a PNG of the next rendered frame, a
// rectangle of the screen, or one camera's view, into a new texture and optionally a PNG in
// the data folder (a name that would leave it is refused with one error line).
//
// The textures are opaque (RGB; alpha is 255) and belong to the caller, who destroys them
// (Object.Destroy); those left are freed with the world. Rectangles are in screen pixels
// from the bottom-left corner, their size truncated to whole pixels; parts outside the
// source read as black.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Camera;
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace client {

class ScreenShotUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("CaptureScreen", &ScreenShotUtils::CaptureScreen)
            .Static("CaptureScreenshotTexture",
                    [](engine::Rect rect, std::optional<std::string> name) {
                        return CaptureScreenshotTexture(rect, name.value_or(""));
                    })
            .Static("CaptureCamera",
                    [](engine::Camera* camera, engine::Rect rect, std::optional<std::string> name) {
                        return CaptureCamera(camera, rect, name.value_or(""));
                    });
    }

    // Writes the next rendered frame to `filename` + ".png" in the data folder.
    static void CaptureScreen(const std::string& filename);
    // The rectangle of the current screen image; null (one error line) when nothing can be
    // drawn or the rectangle is empty.
    static engine::Texture2D* CaptureScreenshotTexture(engine::Rect rect, const std::string& fileName = {});
    // Renders `camera` once into an off-screen target of the rectangle's size and copies
    // the rectangle of it; the camera keeps its own target afterwards.
    static engine::Texture2D* CaptureCamera(engine::Camera* camera, engine::Rect rect,
                                            const std::string& fileName = {});

    // The line logged for each saved image.
    static std::string SavedLine(const std::string& path);

private:
    // A new texture of the rectangle read from `source` (null: the screen) of the given size.
    static engine::Texture2D* ReadRect(engine::RenderTexture* source, int sourceWidth, int sourceHeight,
                                       engine::Rect rect, const char* what);
    static void Save(engine::Texture2D* texture, const std::string& fileName);
};

}  // namespace client
