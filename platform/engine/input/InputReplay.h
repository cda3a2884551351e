// Input replays: timed input events read from a small text format and fed to the input
// system as the clock reaches them (docs/input.md describes the format).
//
//   # comment
//   vornix-replay 1
//   0.10 MouseMove 360 640
//   0.10 MouseDown 0
//   0.50 TouchBegin 0 100 200
//   2.00 Quit
//
// Times are seconds of unscaled time since the replay started; an event is fed at the
// start of the first frame whose time has reached it, before the input is sampled, so
// that frame sees it (subject to the one-change-per-frame rule of InputEvents.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvents.h"

namespace engine {

struct TimedInputEvent {
    double time = 0;
    InputEvent event;
    bool quit = false;  // the "Quit" line: ends the application (exit code 0)
};

class InputReplay {
public:
    // Parses a replay text. On failure returns none and sets `error` to "line N: reason".
    static std::optional<std::vector<TimedInputEvent>> Parse(std::string_view text, std::string& error);
    // Writes events in the replay format (round-trips through Parse).
    static std::string Format(const std::vector<TimedInputEvent>& events);

    // Reads and starts a replay file. A missing or malformed file logs one error line
    // ("Replay <path>: <reason>") and returns false; nothing is played then.
    static bool Load(const std::string& path);
    // Starts playing events from now (replaces a replay already playing).
    static void Play(std::vector<TimedInputEvent> events);
    static void Stop();
    static bool isPlaying();
    // Events not yet fed.
    static size_t remaining();

    // Key and orientation names used by the format.
    static std::optional<KeyCode> KeyFromName(std::string_view name);
    static std::string KeyName(KeyCode key);
};

}  // namespace engine
