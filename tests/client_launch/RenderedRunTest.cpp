// The client binary's drawn runs: frame 120 of the sample content rendered off-screen, a
// windowed run under a virtual X server (xvfb-run) that takes a screenshot and ends through
// the normal quit path on SIGTERM, and a windowed run without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

#ifdef VORNIX_CLIENT_BINARY

namespace {

using namespace engine;

int Shell(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Rendered runs leave the leak check to the headless suites: LeakSanitizer's tracer has been seen
// to crash at exit while the software rasteriser's threads wind down, failing a run that passed.
const std::string kClient =
    std::string("env ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 '") + VORNIX_CLIENT_BINARY + "'";

// Frame 120 of a headless run of the sample content, off-screen; `guideSeen` starts it as a
// player who has seen the first start's guide. `output`, when given, receives what it printed.
std::unique_ptr<Texture2D> Frame120(const testsupport::TempDir& temp, bool guideSeen,
                                    std::string* output = nullptr) {
    auto shot = temp / "first.png";
    auto data = temp / "data";
    auto out = temp / "out.txt";
    std::filesystem::create_directories(data);
    if (guideSeen) std::ofstream(data / "prefs.json") << R"({"GuideMode-MenuDone": {"t": "i", "v": 1}})";
    int code = Shell(kClient + " --headless --frames 121 --screenshot 120:'" + shot.string() +
                     "' --data-dir '" + data.string() + "' >'" + out.string() + "' 2>&1");
    if (output) *output = ReadAll(out);
    if (code != 0) return nullptr;
    std::string bytes = ReadAll(shot);
    return Texture2D::FromPNG(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Headless, off-screen: frame 120 of the sample content shows the repair menu's buttons
// over the phone on its stage, and the loading screen's status line.
TEST(RenderedRunTest, TheFirstGameScreenShowsThePhoneAndTheUI) {
    testsupport::TempDir temp;
    auto tex = Frame120(temp, true);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->width(), 720);
    ASSERT_EQ(tex->height(), 1280);
    auto differs = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    };
    // Rows from the bottom: the phone lies in the lower third, the "Chip repair" button
    // (blue) is the first cell of the menu's grid, above the middle on the left (probed right
    // of its icon and label).
    Color32 stage = tex->GetPixel32(40, 1000), phone = tex->GetPixel32(300, 400),
            button = tex->GetPixel32(330, 880);
    EXPECT_TRUE(differs(stage, phone)) << "the phone's back cover";
    EXPECT_TRUE(differs(stage, button) && button.b > button.r + 60) << "the menu's first button";
    EXPECT_TRUE(stage.r > 20 || stage.g > 20 || stage.b > 20) << "the lit stage, not black";
    // The loading screen's status line ("Entering the game...", white, across the phone near
    // the bottom) is gone under the menu: no white beside the phone where its ends were.
    int ink = 0;
    for (int y = 220; y < 300; ++y)
        for (int x : {200, 210, 220, 230, 240, 250, 470, 480, 490, 500, 510}) {
            Color32 c = tex->GetPixel32(x, y);
            ink += c.r > 230 && c.g > 230 && c.b > 230;
        }
    EXPECT_EQ(ink, 0) << "the loading screen's status line";
}

// The menu wears the UI skin: its templates load without a complaint and frame 120 shows the
// logo's orange badge above the grid, the first button's white icon badge on its blue, and
// the hint line's dark bar, darker than the stage around it (rows from the bottom).
TEST(RenderedRunTest, TheMenuWearsTheSkin) {
    testsupport::TempDir temp;
    std::string output;
    auto tex = Frame120(temp, true, &output);
    ASSERT_NE(tex, nullptr) << output;
    EXPECT_EQ(output.find("[error]"), std::string::npos) << output;
    Color32 badge = tex->GetPixel32(180, 1089), icon = tex->GetPixel32(75, 907),
            button = tex->GetPixel32(330, 880);
    Color32 bar = tex->GetPixel32(100, 1207), stage = tex->GetPixel32(360, 1129);
    EXPECT_TRUE(badge.r > 220 && badge.g > 120 && badge.g < 200 && badge.b < 90) << "the logo's badge";
    EXPECT_TRUE(icon.r > 230 && icon.g > 230 && icon.b > 230) << "the chip icon's badge";
    EXPECT_GT(button.b, button.r + 60) << "the button around it";
    EXPECT_LT(bar.r + bar.g + bar.b + 120, stage.r + stage.g + stage.b) << "the hint line's bar";
}

// With --screenshot and no --frames the run ends after its last picture (bounded by 120 s of
// real time); the boot also removes what writes cut short by a kill left behind.
TEST(RenderedRunTest, AScreenshotRunWithoutAFrameBudgetExitsAfterTheLastPicture) {
    testsupport::TempDir temp;
    auto data = temp / "data";
    std::filesystem::create_directories(data / "saves");
    std::ofstream(data / "saves/p.json.tmp4194305_0") << "{";  // no process has that id
    auto first = temp / "first.png", last = temp / "last.png";
    int code =
        Shell("timeout 120 " + kClient + " --headless --screenshot 3:'" + first.string() +
              "' --screenshot 8:'" + last.string() + "' --data-dir '" + data.string() + "' >/dev/null 2>&1");
    EXPECT_EQ(code, 0) << "124: the run did not end";
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(last));
    EXPECT_FALSE(std::filesystem::exists(data / "saves/p.json.tmp4194305_0"));
}

// On the first start the guide mask darkens the screen but for a hole over the first button.
TEST(RenderedRunTest, TheFirstStartsGuideShowsOnlyTheFirstButton) {
    testsupport::TempDir seen, first;
    auto plain = Frame120(seen, true), guided = Frame120(first, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(guided, nullptr);
    auto brightness = [](Color32 c) { return c.r + c.g + c.b; };
    Color32 button = guided->GetPixel32(330, 880), plainButton = plain->GetPixel32(330, 880);
    EXPECT_LE(std::abs(brightness(button) - brightness(plainButton)), 9)
        << "the hole shows the button as it is";
    EXPECT_GT(button.b, button.r + 60);
    for (auto [x, y] : {std::pair{650, 600}, std::pair{300, 400}, std::pair{528, 880}}) {
        int lit = brightness(plain->GetPixel32(x, y)), dark = brightness(guided->GetPixel32(x, y));
        EXPECT_LT(dark * 2, lit + 6) << "darkened at " << x << "," << y << ": " << dark << " vs " << lit;
    }
}

// In a window: a screenshot of a frame, then SIGTERM ends the run through the normal quit
// path (waits bounded by 20 seconds for the screenshot).
TEST(RenderedRunTest, AWindowedRunTakesAScreenshotAndQuitsOnSigterm) {
    if (Shell("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is needed";
    testsupport::TempDir temp;
    auto shot = temp / "windowed.png", out = temp / "out.txt", script = temp / "run.sh";
    std::ofstream(script) << kClient << " --window 180x320 --screenshot 10:'" << shot.string()
                          << "' --data-dir '" << (temp / "data").string() << "' >'" << out.string()
                          << "' 2>&1 & pid=$!\nfor i in $(seq 200); do [ -f '" << shot.string()
                          << "' ] && break; sleep 0.1; done\nsleep 0.5\nkill -TERM $pid\nwait $pid\n";
    EXPECT_EQ(Shell("xvfb-run -a -s '-screen 0 640x480x24' sh '" + script.string() + "'"), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::string text = ReadAll(out);
    EXPECT_NE(text.find("GameMain.OnApplicationQuit"), std::string::npos) << text;
}

// The testers' tools over the menu: F11 draws the status overlay (immediate-mode GUI labels
// at the top left); F12 draws the console on top with its bar (the white "Log" button, the
// red "Clear" button) and its dark log view over the upper half.
TEST(RenderedRunTest, F11ShowsTheOverlayAndF12TheConsoleOverTheMenu) {
    testsupport::TempDir temp;
    auto before = temp / "before.png", overlay = temp / "overlay.png", after = temp / "after.png";
    auto script = temp / "console.lua";
    auto key = [](const char* k) {
        return std::string("Driver.KeyDown(Engine.KeyCode.") + k +
               ")\nDriver.Frames(2)\nDriver.KeyUp(Engine.KeyCode." + k + ")\nDriver.Frames(2)\n";
    };
    std::ofstream(script) << "Driver.Check(Driver.Until(function() local g = Driver.Game() return g ~= nil "
                             "and g.GameMain ~= nil and g.GameMain.menu ~= nil end, 900), 'up')\n"
                             "Driver.Frames(2)\nDriver.Screenshot('"
                          << before.string() << "')\n"
                          << key("F11") << "Driver.Screenshot('" << overlay.string() << "')\n"
                          << key("F11") << key("F12") << "Driver.Screenshot('" << after.string()
                          << "')\nDriver.Frames(1)\n";
    ASSERT_EQ(Shell(kClient + " --headless --drive '" + script.string() + "' --data-dir '" +
                    (temp / "data").string() + "' >/dev/null 2>&1"),
              0);
    auto load = [](const std::filesystem::path& p) {
        std::string bytes = ReadAll(p);
        return Texture2D::FromPNG(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    };
    auto hidden = load(before), lines = load(overlay), shown = load(after);
    ASSERT_TRUE(hidden && lines && shown);
    // White text in the overlay's third line (rows 1150 to 1180 from the bottom, left part).
    auto ink = [](const Texture2D& t) {
        int n = 0;
        for (int y = 1150; y < 1180; ++y)
            for (int x = 10; x < 250; ++x) {
                Color32 c = t.GetPixel32(x, y);
                n += c.r > 230 && c.g > 230 && c.b > 230;
            }
        return n;
    };
    EXPECT_LT(ink(*hidden), 10) << "no overlay before F11";
    EXPECT_GT(ink(*lines), 100) << "the overlay's status lines";
    // Rows from the bottom: the console's bar is the top 64 rows.
    Color32 clear = shown->GetPixel32(690, 1250), logButton = shown->GetPixel32(20, 1250);
    EXPECT_TRUE(clear.r > clear.g + 60 && clear.r > clear.b + 60) << "the red Clear button";
    EXPECT_TRUE(logButton.r > 230 && logButton.g > 230 && logButton.b > 230) << "the white Log button";
    Color32 view = shown->GetPixel32(600, 760), under = hidden->GetPixel32(600, 760);
    EXPECT_TRUE(view.r < 50 && view.g < 50 && view.b < 60) << "the dark log view";
    Color32 hiddenClear = hidden->GetPixel32(690, 1250);
    EXPECT_FALSE(hiddenClear.r > hiddenClear.g + 60 && hiddenClear.r > hiddenClear.b + 60)
        << "hidden before F12";
    EXPECT_NE(view.r + view.g + view.b, under.r + under.g + under.b) << "the view covers the menu";
}

TEST(RenderedRunTest, AWindowedRunWithoutADisplayExitsWithThree) {
    // SDL's fallback to a driver without a window is no window; a driver named is tried.
    for (const char* driver : {"", "SDL_VIDEODRIVER=x11 "}) {
        testsupport::TempDir temp;
        auto err = temp / "stderr.txt";
        EXPECT_EQ(Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(driver) +
                        kClient + " --frames 5 --data-dir '" + (temp / "data").string() + "' 2>'" +
                        err.string() + "' >/dev/null"),
                  3)
            << driver;
        std::ifstream in(err);
        std::string line, all;
        int lines = 0;
        while (std::getline(in, line)) ++lines, all += line;
        EXPECT_EQ(lines, 1) << driver << all;
        EXPECT_NE(all.find("vornix: cannot open a window (no display"), std::string::npos) << driver << all;
    }
}

}  // namespace

#endif  // VORNIX_CLIENT_BINARY
