/*
 * Checks the text form of recorded input and its playback through the frame loop. Parse turns text
 * into timed events, or yields nothing and a message naming the bad line; Format writes the events
 * back as text. Load reads a file and starts playback, after which each frame feeds in the events
 * whose time has come, under the same limit of one change per finger and frame as live input.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/InputReplay.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ReplayTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
    }
};

// Ten events: the comment line and the version header yield none, and the header may be left out,
// as later tests do. Equal times are allowed, and a TouchEnd may come without a position.
const char* kReplay = R"(# a drag and a tap
vornix-replay 1
0.05 TouchBegin 0 100 200
0.10 TouchMove 0 150 200   # comments may end a line
0.10 TouchEnd 0 150 200
0.10 MouseMove 10 20
0.20 MouseDown 0
0.20 KeyDown Escape
0.25 Orientation LandscapeRight
0.30 Scroll 0 1.5
0.30 TouchEnd 1
0.40 Quit
)";

TEST_F(ReplayTest, ParsesAndRoundTrips) {
    std::string err;
    auto ev = InputReplay::Parse(kReplay, err);
    ASSERT_TRUE(ev) << err;
    ASSERT_EQ(ev->size(), 10u);
    EXPECT_EQ((*ev)[0].event.type, InputEvent::Type::TouchBegin);
    EXPECT_EQ((*ev)[0].event.position, Vector2(100, 200));
    EXPECT_EQ((*ev)[5].event.code, int(KeyCode::Escape));
    EXPECT_FALSE((*ev)[8].event.hasPosition);
    EXPECT_TRUE((*ev)[9].quit);
    // Formats the parsed events and parses the result, so the two directions must agree on time,
    // type, code and position.
    auto again = InputReplay::Parse(InputReplay::Format(*ev), err);
    ASSERT_TRUE(again) << err;
    ASSERT_EQ(again->size(), ev->size());
    for (size_t i = 0; i < ev->size(); ++i) {
        EXPECT_DOUBLE_EQ((*again)[i].time, (*ev)[i].time);
        EXPECT_EQ((*again)[i].event.type, (*ev)[i].event.type);
        EXPECT_EQ((*again)[i].event.code, (*ev)[i].event.code);
        EXPECT_EQ((*again)[i].event.position, (*ev)[i].event.position);
    }
}

TEST_F(ReplayTest, RejectsMalformedLinesWithTheirNumber) {
    // A text with one fault and the exact message expected for it. Lines count from 1, and a time
    // is compared with the line before it.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0.1 TouchBegin 0 1", "line 1: TouchBegin takes 3 arguments"},
        {"0.2 MouseDown 0\n0.1 MouseUp 0", "line 2: times must not decrease"},
        {"x MouseDown 0", "line 1: expected a time in seconds, got 'x'"},
        {"0 Jump", "line 1: unknown event 'Jump'"},
        {"0 KeyDown Hyper", "line 1: unknown key 'Hyper'"},
        {"0 TouchBegin -1 0 0", "line 1: expected a finger or button number, got '-1'"},
        {"0 TouchMove 0 1 nan", "line 1: expected two numbers for the position"},
        {"vornix-replay 2", "line 1: unsupported replay version"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(InputReplay::Parse(c.text, err)) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
}

TEST_F(ReplayTest, FeedsEventsOnTheFrameThatReachesThem) {
    std::string path = (temp / "drag.replay").string();
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before Load opens it.
    std::ofstream(path) << "0.05 TouchBegin 0 100 200\n0.05 TouchEnd 0 120 200\n0.1 Quit\n";
    ASSERT_TRUE(InputReplay::Load(path));
    EXPECT_TRUE(InputReplay::isPlaying());
    Frames(2);  // t = 1/60, 2/60: nothing yet
    EXPECT_EQ(Input::touchCount(), 0);
    Frames(1);  // t = 0.05
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The end was due at 0.05 as well, but the finger had already changed state on that frame.
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(120, 200));
    // Four frames have run and 0.1 s is frame 6, so two more are run out of the 100 allowed.
    int ran = PlayerLoop::RunFixed(100);
    EXPECT_EQ(ran, 2) << "Quit at 0.1 s ends the run";
    EXPECT_TRUE(Application::isQuitRequested());
    EXPECT_FALSE(InputReplay::isPlaying());
}

TEST_F(ReplayTest, MissingOrBadFileLogsOneLine) {
    EXPECT_FALSE(InputReplay::Load((temp / "none.replay").string()));
    // Counted before the second load, which logs an error of its own.
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.Contains("none.replay: cannot open the file"));
    std::string path = (temp / "bad.replay").string();
    std::ofstream(path) << "0 MouseDown\n";
    EXPECT_FALSE(InputReplay::Load(path));
    EXPECT_TRUE(log.Contains("bad.replay: line 1: MouseDown takes 1 argument"));
    EXPECT_FALSE(InputReplay::isPlaying());
}

}  // namespace
