// Screenshots on the off-screen renderer, checked by probing pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/draw/Graphics.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"
#include "util/ScreenShotUtils.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using client::ScreenShotUtils;

const Color32 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// The viewport is given in fractions of the screen: a width of 0.5 on the 64 pixel screen covers
// 32 pixels.
Camera* MakeCamera(const char* name, Rect viewport, Color background) {
    auto* cam = GameObject::Create(name)->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(background);
    cam->SetRect(viewport);
    return cam;
}

// Each channel, alpha included, may differ by up to 3, so 252 matches 255 but 251 does not. This
// absorbs small rounding differences in rendering.
bool Near(Color32 a, Color32 b) {
    auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) <= 3; };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b) && d(a.a, b.a);
}

class ScreenShotTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(64, 32);
        data = temp / "data";
        // The data folder lies inside the test's temp folder, so relative picture names resolve
        // there and a name that climbs out with ".." would still land under temp.
        Application::SetPersistentDataPath(data.string());
        // The skip comes before any camera is made, and gtest then leaves out the test body as
        // well.
        if (!Graphics::renderer()) GTEST_SKIP() << "no off-screen rendering on this machine";
        // The left half of the screen red, the right half blue.
        MakeCamera("Left", {0, 0, 0.5f, 1}, Color(1, 0, 0));
        MakeCamera("Right", {0.5f, 0, 0.5f, 1}, Color(0, 0, 1));
        // Tests count log lines and errors, so whatever the setup logged is dropped first.
        log.Clear();
    }
    // Probes a texture; writes it as an artifact when a probe fails.
    void Probe(Texture2D* t, int x, int y, Color32 want, const char* what) {
        Color32 got = t->GetPixel32(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at (" << x << ", " << y << "): got " << int(got.r) << ","
                                     << int(got.g) << "," << int(got.b) << "," << int(got.a);
        if (!Near(got, want)) {
            fs::create_directories(testsupport::BuildDir() / "artifacts");
            // The artifact has one fixed name, so a later failing probe replaces the picture of an
            // earlier one.
            files::WriteBytes((testsupport::BuildDir() / "artifacts" / "screenshot_probe.png").string(),
                              t->EncodeToPNG());
        }
    }
    fs::path data;
};

TEST_F(ScreenShotTest, ARectangleOfTheScreenTruncatedToWholePixels) {
    // Sizes are cut, not rounded: 40.9 by 20.2 gives 40 by 20. Texture pixel (x, y) shows screen
    // pixel (16 + x, 4 + y), and the colours change at screen x = 32.
    Texture2D* t = ScreenShotUtils::CaptureScreenshotTexture(Rect(16, 4, 40.9f, 20.2f));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 40);
    EXPECT_EQ(t->height(), 20);
    Probe(t, 2, 2, kRed, "left half");      // screen (18, 6)
    Probe(t, 37, 17, kBlue, "right half");  // screen (53, 21)
    // Partly outside the screen: the rest is black.
    Texture2D* edge = ScreenShotUtils::CaptureScreenshotTexture(Rect(60, 28, 10, 10));
    ASSERT_TRUE(edge);
    // Only the first 4 by 4 pixels of this rectangle lie on the 64 by 32 screen. Probe (1, 1) is
    // screen (61, 29), while (8, 8) would be (68, 36).
    Probe(edge, 1, 1, kBlue, "inside");
    Probe(edge, 8, 8, kBlack, "outside");
    // No file name: no file, nothing logged.
    EXPECT_TRUE(log.lines().empty());
    // The folder may not have been created at all, and the directory iterator throws on a missing
    // path.
    if (fs::exists(data)) {
        for (auto& e : fs::recursive_directory_iterator(data)) {
            EXPECT_NE(e.path().extension(), ".png") << e.path();
        }
    }
    DestroyImmediate(t);
    DestroyImmediate(edge);
    // A width of 0.5 truncates to zero pixels, which yields no texture and exactly one error.
    EXPECT_FALSE(ScreenShotUtils::CaptureScreenshotTexture(Rect(0, 0, 0.5f, 10)));
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(ScreenShotTest, OneCameraIntoATextureAndAPngInTheDataFolder) {
    Camera* cam = MakeCamera("Shot", {0, 0, 1, 1}, Color(0, 1, 0));
    cam->SetEnabled(false);  // drawn only when asked
    // The "shots" subfolder is not made by the test; the capture has to create it.
    Texture2D* t = ScreenShotUtils::CaptureCamera(cam, Rect(0, 0, 20, 10), "shots/cam.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 20);
    EXPECT_EQ(t->height(), 10);
    Probe(t, 10, 5, kGreen, "camera view");
    EXPECT_EQ(cam->targetTexture(), nullptr);  // its own target again
    std::string path = (data / "shots/cam.png").string();
    EXPECT_EQ(log.Count(ScreenShotUtils::SavedLine(path)), 1);
    auto png = files::ReadBytes(path);
    ASSERT_TRUE(png);
    // Decoding the file again checks the bytes on disk, not just the texture in memory. The
    // decoded texture is held by a smart pointer, so unlike t it needs no DestroyImmediate.
    auto decoded = Texture2D::FromPNG(*png);
    ASSERT_TRUE(decoded);
    Probe(decoded.get(), 3, 3, kGreen, "saved file");
    // The screen is untouched by the capture.
    Texture2D* screen = ScreenShotUtils::CaptureScreenshotTexture(Rect(0, 0, 64, 32));
    Probe(screen, 5, 5, kRed, "screen after the capture");
    DestroyImmediate(t);
    DestroyImmediate(screen);
}

TEST_F(ScreenShotTest, TheWholeScreenOnTheNextFrameAndRefusedNames) {
    ScreenShotUtils::CaptureScreen("shots/full");
    // The request only takes effect when a frame has run, so no file may exist yet. The ".png"
    // ending is added to the name given.
    EXPECT_FALSE(fs::exists(data / "shots/full.png"));
    Frames(1);
    auto png = files::ReadBytes((data / "shots/full.png").string());
    ASSERT_TRUE(png);
    auto t = Texture2D::FromPNG(*png);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->height(), 32);
    Probe(t.get(), 4, 4, kRed, "left");
    Probe(t.get(), 60, 28, kBlue, "right");

    log.Clear();
    ScreenShotUtils::CaptureScreen("../outside");
    Texture2D* kept = ScreenShotUtils::CaptureScreenshotTexture(Rect(0, 0, 4, 4), "/tmp/abs.png");
    EXPECT_TRUE(kept);  // the texture is still made
    // CaptureScreen works on the next frame, so a frame must pass before the absence of a file
    // proves anything.
    Frames(1);
    // One error for each refused name: the one that leaves the data folder and the absolute one.
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_FALSE(fs::exists(temp / "outside.png"));
    DestroyImmediate(kept);
}

// A link planted in the data folder leads nowhere: no picture is written through it.
TEST_F(ScreenShotTest, LinksInTheDataFolderAreNotFollowed) {
    fs::create_directories(temp / "outside");
    fs::create_directories(data);
    // Two kinds of link are covered: "shots" is a linked folder on the way to the file, and
    // "top.png" is a link in place of the file itself, pointing at a file that does not exist.
    fs::create_symlink(temp / "outside", data / "shots");
    fs::create_symlink(temp / "outside/target.png", data / "top.png");
    ScreenShotUtils::CaptureScreen("shots/full");
    ScreenShotUtils::CaptureScreen("top");
    Texture2D* kept = ScreenShotUtils::CaptureScreenshotTexture(Rect(0, 0, 4, 4), "shots/rect.png");
    Frames(1);
    EXPECT_EQ(log.errors().size(), 3u);
    EXPECT_TRUE(log.Contains("is a symbolic link"));
    // Both links lead into this folder, so its being empty covers all three requests.
    EXPECT_TRUE(fs::is_empty(temp / "outside"));
    DestroyImmediate(kept);
}

}  // namespace
