// The desktop window under a virtual X server (xvfb-run): it opens, draws, takes an
// injected click (xdotool) that presses a UI button, and quits on SIGTERM through the
// normal path. The test re-runs itself under xvfb-run. (The client binary's drawn runs are
// tested in tests/client_launch.)
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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

bool Have(const char* tool) {
    return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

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
    EXPECT_TRUE(centre.b > 250 && centre.r < 5)
        << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    EXPECT_TRUE(corner.b < 5 && corner.r < 5);

    ASSERT_NE(window->nativeId(), 0u);
    FramesUntil([] { return false; }, 0.2);  // let the server map the window
    ASSERT_EQ(Shell("xdotool mousemove --window " + std::to_string(window->nativeId()) + " 100 75 click 1"),
              0);
    EXPECT_TRUE(FramesUntil([&] { return clicks > 0; }, 10)) << "the click never reached the button";
    EXPECT_EQ(clicks, 1);

    // With the touch pointer family the left button is finger 0.
    Application::SetPointerFamily(PointerFamily::Touch);
    bool touched = false;
    ASSERT_EQ(Shell("xdotool mousemove --window " + std::to_string(window->nativeId()) + " 100 70 click 1"),
              0);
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
}

}  // namespace
