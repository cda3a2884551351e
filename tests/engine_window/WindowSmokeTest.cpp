// The desktop window under a virtual X server (xvfb-run): it opens, draws, takes an
// injected click (xdotool) that presses a UI button, and quits on SIGTERM through the
// normal path. The test re-runs itself under xvfb-run; the client binary's windowed run and
// its no-display exit code are checked too.
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/draw/Graphics.h"
#include "engine/input/Input.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UI.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

int Shell(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool Have(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// Runs frames (with a short real pause each) until `done` or the time is up.
bool FramesUntil(const std::function<bool()>& done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        PlayerLoop::Step(1.0f / 60);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class WindowSmokeTest : public testsupport::EngineTest {};

TEST_F(WindowSmokeTest, OpensDrawsTakesAClickAndQuitsOnSigterm) {
    if (!std::getenv("VORNIX_UNDER_XVFB")) {
        if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "xvfb-run and xdotool are needed";
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        EXPECT_EQ(Shell("VORNIX_UNDER_XVFB=1 xvfb-run -a -s '-screen 0 640x480x24' '" + self +
                      "' --gtest_filter=WindowSmokeTest.OpensDrawsTakesAClickAndQuitsOnSigterm"),
                  0);
        return;
    }
    std::string error;
    auto window = Window::Open({200, 150, "vornix-smoke"}, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 150);

    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    canvas->gameObject()->AddComponent<GraphicRaycaster>();
    GameObject* es = GameObject::Create("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
    GameObject* go = GameObject::Create("Button", canvas->transform());
    go->AddComponent<RectTransform>()->SetSizeDelta({120, 80});
    go->AddComponent<Image>()->SetColor(Color(0, 0, 1));
    int clicks = 0;
    go->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });

    // Drawn into the window: the button's centre is blue, a corner black.
    PlayerLoop::Step(1.0f / 60);
    ASSERT_TRUE(Graphics::RenderNow());
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics::ReadScreen(px, w, h));
    ASSERT_EQ(px.size(), size_t(200 * 150));
    Color32 centre = px[75 * 200 + 100], corner = px[2 * 200 + 2];
    EXPECT_TRUE(centre.b > 250 && centre.r < 5) << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    EXPECT_TRUE(corner.b < 5 && corner.r < 5);

    ASSERT_NE(window->nativeId(), 0u);
    FramesUntil([] { return false; }, 0.2);  // let the server map the window
    ASSERT_EQ(Shell("xdotool mousemove --window " + std::to_string(window->nativeId()) + " 100 75 click 1"), 0);
    EXPECT_TRUE(FramesUntil([&] { return clicks > 0; }, 10)) << "the click never reached the button";
    EXPECT_EQ(clicks, 1);

    // With the touch pointer family the left button is finger 0.
    Application::SetPointerFamily(PointerFamily::Touch);
    bool touched = false;
    ASSERT_EQ(Shell("xdotool mousemove --window " + std::to_string(window->nativeId()) + " 100 70 click 1"), 0);
    EXPECT_TRUE(FramesUntil(
        [&] {
            touched |= Input::touchCount() == 1 && Input::GetTouch(0).fingerId == 0;
            return clicks == 2;
        },
        10));
    EXPECT_TRUE(touched);
    EXPECT_FALSE(Input::GetMouseButton(0));
    Application::SetPointerFamily(PointerFamily::Mouse);

    // Keys and typed text.
    bool key = false;
    std::string typed;
    ASSERT_EQ(Shell("xdotool key --window " + std::to_string(window->nativeId()) + " a"), 0);
    EXPECT_TRUE(FramesUntil(
        [&] {
            key |= Input::GetKeyDown(KeyCode::A);
            typed += Input::inputString();
            return key && !typed.empty();
        },
        10));
    EXPECT_EQ(typed, "a");

    // The screen follows the window's size.
    ASSERT_EQ(Shell("xdotool windowsize " + std::to_string(window->nativeId()) + " 240 180"), 0);
    EXPECT_TRUE(FramesUntil([] { return Screen::width() == 240 && Screen::height() == 180; }, 10))
        << Screen::width() << "x" << Screen::height();

    std::raise(SIGTERM);
    EXPECT_TRUE(FramesUntil([] { return Application::isQuitRequested(); }, 10));
    Application::ResetQuit();
    window.reset();

    // The client binary in a window: a screenshot of a frame, then SIGTERM ends the run
    // through the normal quit path.
    auto vornix = testsupport::BuildDir() / "bin" / "vornix";
    if (std::filesystem::exists(vornix)) {
        auto shot = temp / "windowed.png", out = temp / "out.txt";
        std::string script = "'" + vornix.string() + "' --window 180x320 --screenshot 10:'" + shot.string() +
                             "' --data-dir '" + (temp / "data").string() + "' >'" + out.string() +
                             "' 2>&1 & pid=$!; for i in $(seq 200); do [ -f '" + shot.string() +
                             "' ] && break; sleep 0.1; done; sleep 0.5; kill -TERM $pid; wait $pid";
        EXPECT_EQ(Shell(script), 0);
        EXPECT_TRUE(std::filesystem::exists(shot));
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("GameMain.OnApplicationQuit"), std::string::npos) << text;
    }
}

// Headless, off-screen: frame 120 of the sample content shows the phone on its stage and
// the loading screen's status line.
TEST(WindowlessTest, TheFirstGameScreenShowsThePhoneAndTheUI) {
    auto vornix = testsupport::BuildDir() / "bin" / "vornix";
    if (!std::filesystem::exists(vornix)) GTEST_SKIP() << "vornix not built";
    testsupport::TempDir temp;
    auto shot = temp / "first.png";
    ASSERT_EQ(Shell("'" + vornix.string() + "' --headless --frames 121 --screenshot 120:'" + shot.string() +
                    "' --data-dir '" + (temp / "data").string() + "' >/dev/null 2>&1"),
              0);
    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    auto tex = Texture2D::FromPNG(png);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->width(), 720);
    ASSERT_EQ(tex->height(), 1280);
    auto differs = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    };
    Color32 stage = tex->GetPixel32(40, 1000), phone = tex->GetPixel32(280, 450), top = tex->GetPixel32(300, 880);
    EXPECT_TRUE(differs(stage, phone) && differs(stage, top)) << "the phone covers the middle of the screen (two points on its back)";
    EXPECT_TRUE(stage.r > 20 || stage.g > 20 || stage.b > 20) << "the lit stage, not black";
    int ink = 0;  // the status line's white text near the bottom
    for (int y = 220; y < 300; ++y)
        for (int x = 200; x < 520; ++x) {
            Color32 c = tex->GetPixel32(x, y);
            ink += c.r > 230 && c.g > 230 && c.b > 230;
        }
    EXPECT_GT(ink, 50);
}

TEST(WindowlessTest, AWindowedRunWithoutADisplayExitsWithThree) {
    auto vornix = testsupport::BuildDir() / "bin" / "vornix";
    if (!std::filesystem::exists(vornix)) GTEST_SKIP() << "vornix not built";
    testsupport::TempDir temp;
    auto err = temp / "stderr.txt";
    EXPECT_EQ(Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '" + vornix.string() + "' --frames 5 --data-dir '" +
                  (temp / "data").string() + "' 2>'" + err.string() + "' >/dev/null"),
              3);
    std::ifstream in(err);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) ++lines, all += line;
    EXPECT_EQ(lines, 1) << all;
    EXPECT_NE(all.find("vornix: cannot open a window"), std::string::npos) << all;
}

}  // namespace
