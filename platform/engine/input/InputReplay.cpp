/*
 * Turns line-based text into timed input events and back, and plays such a list against the
 * unscaled clock. Load passes a file's text to Parse and the result to Play, which stores it in
 * one player shared by the whole process. A hook in the frame loop's Input phase then pushes the
 * due events to InputInjector, or quits the application, until the list is used up. Feeding relies
 * on the list being in time order, which Parse enforces.
 */
#include "engine/input/InputReplay.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Player {
    std::vector<TimedInputEvent> events;
    // Index of the first event not yet fed. It stays at or below events.size(), so remaining() can
    // subtract without wrapping.
    size_t next = 0;
    // Unscaled clock reading when Play was called; event times count from here.
    double start = 0;
    bool playing = false;
    // Stays true after Stop, because the hooks are added once and stay registered between replays.
    bool hooked = false;
};

// Created on first use and never deleted, so no destructor runs at exit while a hook could still
// reach it.
Player& ReplayPlayer() {
    static auto* p = new Player();
    return *p;
}

// Pushes every event that is due, in list order, so a long frame catches up at once. With start
// 5.0 and the clock at 5.5, events at 0.10, 0.10 and 0.50 all go out in this call.
void Feed() {
    Player& p = ReplayPlayer();
    if (!p.playing) return;
    double now = Time::unscaledTimeAsDouble() - p.start;
    // The small tolerance keeps rounding in the subtraction above from delaying an event by a
    // frame. The loop stops at the first event that is not due, so an earlier time placed behind
    // it would have to wait.
    while (p.next < p.events.size() && p.events[p.next].time <= now + 1e-9) {
        const TimedInputEvent& e = p.events[p.next++];
        if (e.quit)
            Application::Quit(0);
        else
            InputInjector::Push(e.event);
    }
    // The list is kept when playback runs out; next then equals its size and remaining() gives 0.
    // An empty replay ends here on its first feed.
    if (p.next >= p.events.size()) p.playing = false;
}

void EnsureHooked() {
    Player& p = ReplayPlayer();
    if (p.hooked) return;
    p.hooked = true;
    Input::EnsureHooked();
    // Before the input is sampled (order -1000), so the frame that reaches an event sees it.
    PlayerLoop::AddHook(LoopPhase::Input, -2000, Feed);
    // A world reset drops the running replay, so its events do not carry over into the next world.
    PlayerLoop::onReset().Add([] { InputReplay::Stop(); });
}

struct KeyNameEntry {
    const char* name;
    KeyCode key;
};
// Names that follow no pattern. Letters, digits and F keys are computed in KeyFromName and KeyName
// instead.
const KeyNameEntry kKeys[] = {
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"Return", KeyCode::Return},
    {"Escape", KeyCode::Escape},
    {"Space", KeyCode::Space},
    {"Delete", KeyCode::Delete},
    {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"LeftArrow", KeyCode::LeftArrow},
    {"RightShift", KeyCode::RightShift},
    {"LeftShift", KeyCode::LeftShift},
    {"RightControl", KeyCode::RightControl},
    {"LeftControl", KeyCode::LeftControl},
    {"RightAlt", KeyCode::RightAlt},
    {"LeftAlt", KeyCode::LeftAlt},
};

// Indexed by the numeric value of DeviceOrientation, so the order must match that enum:
// LandscapeLeft is 3 in both.
const char* kOrientations[] = {"Unknown", "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight",
                               "FaceUp",  "FaceDown"};

// Succeeds only if the whole token is a number that fits an int: "12x", an empty token and an
// overflowing value all fail.
bool ParseInt(std::string_view s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// from_chars also accepts "inf" and "nan", hence the finite check. A NaN time would otherwise slip
// past the range and order comparisons in Parse.
bool ParseFloat(std::string_view s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// The returned views point into the caller's text, which must outlive them. Treating '\r' as a
// blank lets files with Windows line endings parse the same way.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Trailing blanks leave j equal to i, and no empty word is added for them.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string Num(float v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace

// Tries the table, then the patterns, then a plain number. "C" gives 99 and "Alpha5" gives 53, but
// "5" is the raw key code 5. "F" alone has already matched as a letter, and "F13" fits nothing and
// gives none.
std::optional<KeyCode> InputReplay::KeyFromName(std::string_view n) {
    for (const auto& k : kKeys)
        if (n == k.name) return k.key;
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z') return KeyCode(int(KeyCode::A) + (n[0] - 'A'));
    if (n.size() == 6 && n.substr(0, 5) == "Alpha" && n[5] >= '0' && n[5] <= '9')
        return KeyCode(int(KeyCode::Alpha0) + (n[5] - '0'));
    if (n.size() >= 2 && n[0] == 'F') {
        int f = 0;
        if (ParseInt(n.substr(1), f) && f >= 1 && f <= 12) return KeyCode(int(KeyCode::F1) + f - 1);
    }
    int code = 0;
    // Raw codes cover keys without a name and must lie from 1 to kMaxKey - 1.
    if (ParseInt(n, code) && code > 0 && code < Input::kMaxKey) return KeyCode(code);
    return std::nullopt;
}

// Inverse of KeyFromName. A key with no name is written as its number, so Mouse0 becomes "323",
// which KeyFromName reads back.
std::string InputReplay::KeyName(KeyCode key) {
    for (const auto& k : kKeys)
        if (k.key == key) return k.name;
    int c = int(key);
    if (c >= int(KeyCode::A) && c <= int(KeyCode::Z))
        return std::string(1, char('A' + (c - int(KeyCode::A))));
    if (c >= int(KeyCode::Alpha0) && c <= int(KeyCode::Alpha9))
        return "Alpha" + std::to_string(c - int(KeyCode::Alpha0));
    if (c >= int(KeyCode::F1) && c <= int(KeyCode::F12))
        return std::string("F") + std::to_string(c - int(KeyCode::F1) + 1);
    return std::to_string(c);
}

std::optional<std::vector<TimedInputEvent>> InputReplay::Parse(std::string_view text, std::string& error) {
    using T = InputEvent::Type;
    struct EventFormat {
        const char* name;
        T type;
        int ints;    // leading integer arguments (finger, button)
        int floats;  // then float arguments (x y)
        // The float arguments may be left out, but only all together.
        bool optionalFloats;
    };
    static const EventFormat formats[] = {
        {"TouchBegin", T::TouchBegin, 1, 2, false},   {"TouchMove", T::TouchMove, 1, 2, false},
        {"TouchStay", T::TouchStay, 1, 0, false},     {"TouchEnd", T::TouchEnd, 1, 2, true},
        {"TouchCancel", T::TouchCancel, 1, 0, false}, {"MouseMove", T::MouseMove, 0, 2, false},
        {"MouseDown", T::MouseDown, 1, 0, false},     {"MouseUp", T::MouseUp, 1, 0, false},
        {"Scroll", T::Scroll, 0, 2, false},
    };
    std::vector<TimedInputEvent> out;
    double last = 0;
    int lineNo = 0;
    size_t pos = 0;
    // Returns nullopt, so a caller can write "return fail(...)" to set the error and leave Parse
    // in one step.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    // The last line needs no newline: end becomes text.size(), and pos then moves past it and ends
    // the loop. Empty text is a single blank line and gives an empty list, not an error.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Split(line);
        if (w.empty()) continue;
        // The version line is checked wherever it appears, but is not required.
        if (w[0] == "vornix-replay") {
            if (w.size() != 2 || w[1] != "1") return fail("unsupported replay version");
            continue;
        }
        TimedInputEvent te;
        if (!ParseFloat(w[0], te.time) || te.time < 0)
            return fail("expected a time in seconds, got '" + std::string(w[0]) + "'");
        // Equal times are allowed, and such events keep their order in the file.
        if (te.time < last) return fail("times must not decrease");
        last = te.time;
        if (w.size() < 2) return fail("missing event name");
        std::string_view name = w[1];
        size_t argc = w.size() - 2;
        auto args = [&](size_t i) { return w[2 + i]; };
        if (name == "Quit") {
            if (argc != 0) return fail("Quit takes no arguments");
            // The event member keeps its default type here, so readers of the list must test quit
            // before looking at it.
            te.quit = true;
            out.push_back(te);
            continue;
        }
        if (name == "KeyDown" || name == "KeyUp") {
            if (argc != 1) return fail(std::string(name) + " takes a key name");
            auto k = KeyFromName(args(0));
            if (!k) return fail("unknown key '" + std::string(args(0)) + "'");
            te.event.type = name == "KeyDown" ? T::KeyDown : T::KeyUp;
            te.event.code = int(*k);
            out.push_back(te);
            continue;
        }
        if (name == "Orientation") {
            if (argc != 1) return fail("Orientation takes an orientation name");
            int found = -1;
            for (int i = 0; i < int(std::size(kOrientations)); ++i)
                if (args(0) == kOrientations[i]) found = i;
            if (found < 0) return fail("unknown orientation '" + std::string(args(0)) + "'");
            te.event.type = T::Orientation;
            te.event.code = found;
            out.push_back(te);
            continue;
        }
        const EventFormat* format = nullptr;
        for (const EventFormat& s : formats)
            if (name == s.name) format = &s;
        if (!format) return fail("unknown event '" + std::string(name) + "'");
        size_t want = size_t(format->ints + format->floats);
        // "TouchEnd 0 100 200" and "TouchEnd 0" both pass, while "TouchEnd 0 100" fails.
        bool ok = argc == want || (format->optionalFloats && argc == size_t(format->ints));
        if (!ok)
            return fail(std::string(name) + " takes " + std::to_string(want) +
                        (want == 1 ? " argument" : " arguments"));
        te.event.type = format->type;
        if (format->ints) {
            int v = 0;
            if (!ParseInt(args(0), v) || v < 0)
                return fail("expected a finger or button number, got '" + std::string(args(0)) + "'");
            te.event.code = v;
        }
        // Skipped for the short TouchEnd, which leaves hasPosition false so that the touch ends
        // where it is.
        if (argc == want && format->floats) {
            double x = 0, y = 0;
            if (!ParseFloat(args(size_t(format->ints)), x) || !ParseFloat(args(size_t(format->ints) + 1), y))
                return fail("expected two numbers for the position");
            te.event.position = Vector2(float(x), float(y));
            te.event.hasPosition = true;
        }
        out.push_back(te);
    }
    return out;
}

std::string InputReplay::Format(const std::vector<TimedInputEvent>& events) {
    using T = InputEvent::Type;
    std::ostringstream o;
    o << "vornix-replay 1\n";
    for (const auto& te : events) {
        // Quit is tested first because a quit entry is written whatever type its unused event has.
        if (!te.quit && te.event.type == T::Text) continue;  // typed text is not part of the format
        o << te.time << ' ';
        if (te.quit) {
            o << "Quit\n";
            continue;
        }
        const InputEvent& e = te.event;
        // Num prints 360 as "360", where std::to_string would give "360.000000".
        std::string xy = Num(e.position.x) + " " + Num(e.position.y);
        switch (e.type) {
            case T::TouchBegin:
                o << "TouchBegin " << e.code << ' ' << xy;
                break;
            case T::TouchMove:
                o << "TouchMove " << e.code << ' ' << xy;
                break;
            case T::TouchStay:
                o << "TouchStay " << e.code;
                break;
            case T::TouchEnd:
                o << "TouchEnd " << e.code << (e.hasPosition ? " " + xy : "");
                break;
            case T::TouchCancel:
                o << "TouchCancel " << e.code;
                break;
            case T::MouseMove:
                o << "MouseMove " << xy;
                break;
            case T::MouseDown:
                o << "MouseDown " << e.code;
                break;
            case T::MouseUp:
                o << "MouseUp " << e.code;
                break;
            case T::Scroll:
                o << "Scroll " << xy;
                break;
            case T::KeyDown:
                o << "KeyDown " << KeyName(KeyCode(e.code));
                break;
            case T::KeyUp:
                o << "KeyUp " << KeyName(KeyCode(e.code));
                break;
            // Skipped at the top of the loop; listed so that the switch covers the whole enum.
            case T::Text:
                break;
            case T::Orientation:
                o << "Orientation "
                  << (e.code >= 0 && e.code < int(std::size(kOrientations)) ? kOrientations[e.code]
                                                                            : "Unknown");
                break;
        }
        o << '\n';
    }
    return o.str();
}

// Parsing finishes before Play is called, so a file that fails leaves a replay already running
// untouched. An empty file loads as an empty replay and returns true.
bool InputReplay::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Replay " + path + ": cannot open the file");
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string error;
    auto events = Parse(buf.str(), error);
    if (!events) {
        Debug::LogError("Replay " + path + ": " + error);
        return false;
    }
    Play(std::move(*events));
    return true;
}

// Replaces the list, index and start time together; an old index or start would skip or mistime
// the new events. Even events at time 0 wait for the next feed.
void InputReplay::Play(std::vector<TimedInputEvent> events) {
    EnsureHooked();
    Player& p = ReplayPlayer();
    p.events = std::move(events);
    p.next = 0;
    p.start = Time::unscaledTimeAsDouble();
    p.playing = true;
}

// Drops the events not yet fed. Those already pushed to InputInjector are not withdrawn.
void InputReplay::Stop() {
    Player& p = ReplayPlayer();
    p.events.clear();
    p.next = 0;
    p.playing = false;
}

bool InputReplay::isPlaying() {
    return ReplayPlayer().playing;
}

size_t InputReplay::remaining() {
    Player& p = ReplayPlayer();
    return p.events.size() - p.next;
}

}  // namespace engine
