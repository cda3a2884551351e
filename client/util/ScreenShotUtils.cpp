#include "util/ScreenShotUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/draw/Graphics.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "util/DataFolder.h"

namespace client {

using engine::Color32;
using engine::Texture2D;

namespace {

// The largest side of a captured image: the texture setting "maxImageSide" (16384 when off).
int MaxSide() {
    int side = Texture2D::maxImageSide.load();
    return side > 0 ? side : 16384;
}

struct State {
    std::vector<engine::Ref<Texture2D>> made;  // freed with the world
    std::vector<std::string> pending;          // screen captures for the next rendered frame
    int hook = 0;
};

State& Shots() {
    static State* s = [] {
        auto* st = new State();
        engine::PlayerLoop::onReset().Add([st] {
            for (auto& r : st->made) delete r.get();
            st->made.clear();
            st->pending.clear();
        });
        return st;
    }();
    return *s;
}

Texture2D* Track(std::unique_ptr<Texture2D> t) {
    auto& made = Shots().made;
    std::erase_if(made, [](const engine::Ref<Texture2D>& r) { return !r; });
    made.emplace_back(t.get());
    return t.release();
}

}  // namespace

std::string ScreenShotUtils::SavedLine(const std::string& path) {
    return fmt::format("截屏了一张图片: {0}", path);
}

void ScreenShotUtils::CaptureScreen(const std::string& filename) {
    auto name = DataFolderName(filename + ".png", "screenshot");
    if (!name) return;
    State& s = Shots();
    s.pending.push_back(*name);
    if (s.hook) return;
    // After the frame is drawn (the renderer's hook runs at order 0 of the same phase).
    s.hook = engine::PlayerLoop::AddHook(engine::LoopPhase::Render, 100, [] {
        std::vector<std::string> names = std::move(Shots().pending);
        Shots().pending.clear();
        if (names.empty()) return;
        auto tex = engine::ScreenCapture::CaptureScreenshotAsTexture();
        std::vector<uint8_t> png;
        if (tex) png = tex->EncodeToPNG(true);
        for (const std::string& n : names) {
            if (png.empty())
                engine::Debug::LogError("Screenshot not written to " + DataFolderPath(n) +
                                        (tex ? ": PNG encoding failed" : ": nothing can be drawn"));
            else
                WriteDataFile(n, png.data(), png.size());
        }
    });
}

Texture2D* ScreenShotUtils::ReadRect(engine::RenderTexture* source, int sourceWidth, int sourceHeight,
                                     engine::Rect rect, const char* what) {
    int x = int(rect.x), y = int(rect.y), w = int(rect.width), h = int(rect.height);
    if (w <= 0 || h <= 0 || w > MaxSide() || h > MaxSide()) {
        engine::Debug::LogError(fmt::format("{}: the rectangle {} x {} is empty or larger than {} pixels",
                                            what, rect.width, rect.height, MaxSide()));
        return nullptr;
    }
    auto tex = std::make_unique<Texture2D>(w, h, "Screenshot");
    std::vector<Color32> px(size_t(w) * size_t(h), Color32{0, 0, 0, 255});
    // The part of the rectangle inside the source.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, sourceWidth), y1 = std::min(y + h, sourceHeight);
    if (x1 > x0 && y1 > y0) {
        std::vector<Color32> in;
        if (!engine::Graphics::ReadRegion(source, x0, y0, x1 - x0, y1 - y0, in) ||
            in.size() != size_t(x1 - x0) * size_t(y1 - y0)) {
            engine::Debug::LogError(std::string(what) + ": the pixels could not be read back");
            return nullptr;
        }
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col) {
                Color32 c = in[size_t(row - y0) * size_t(x1 - x0) + size_t(col - x0)];
                c.a = 255;
                px[size_t(row - y) * size_t(w) + size_t(col - x)] = c;
            }
    }
    tex->SetPixels32(std::move(px));
    tex->Apply();
    return Track(std::move(tex));
}

void ScreenShotUtils::Save(Texture2D* texture, const std::string& fileName) {
    if (!texture || fileName.empty()) return;
    auto name = DataFolderName(fileName, "screenshot");
    if (!name) return;
    std::vector<uint8_t> png = texture->EncodeToPNG(true);
    if (png.empty()) {
        engine::Debug::LogError("Screenshot not written to " + DataFolderPath(*name) +
                                ": PNG encoding failed");
        return;
    }
    if (WriteDataFile(*name, png.data(), png.size())) engine::Debug::Log(SavedLine(DataFolderPath(*name)));
}

Texture2D* ScreenShotUtils::CaptureScreenshotTexture(engine::Rect rect, const std::string& fileName) {
    if (!engine::Graphics::RenderNow()) {
        engine::Debug::LogError("CaptureScreenshotTexture: nothing can be drawn");
        return nullptr;
    }
    Texture2D* tex = ReadRect(nullptr, engine::Screen::width(), engine::Screen::height(), rect,
                              "CaptureScreenshotTexture");
    // A failed save does not affect the result: the texture is returned either way.
    Save(tex, fileName);
    return tex;
}

Texture2D* ScreenShotUtils::CaptureCamera(engine::Camera* camera, engine::Rect rect,
                                          const std::string& fileName) {
    if (!camera) {
        engine::Debug::LogError("CaptureCamera: no camera");
        return nullptr;
    }
    int w = int(rect.width), h = int(rect.height);
    if (w <= 0 || h <= 0 || w > MaxSide() || h > MaxSide())
        return ReadRect(nullptr, 0, 0, rect, "CaptureCamera");  // reports the rectangle
    auto target = std::make_unique<engine::RenderTexture>(w, h, 0, "CaptureCamera");
    engine::Texture* own = camera->targetTexture();
    camera->SetTargetTexture(target.get());
    bool drawn = engine::Graphics::RenderCamera(camera);
    Texture2D* tex = nullptr;
    if (drawn)
        tex = ReadRect(target.get(), w, h, rect, "CaptureCamera");
    else
        engine::Debug::LogError("CaptureCamera: nothing can be drawn");
    camera->SetTargetTexture(own);
    target.reset();
    Save(tex, fileName);
    return tex;
}

}  // namespace client
