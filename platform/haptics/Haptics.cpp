/*
 * Turns a haptic type into a fixed pulse pattern and passes it to the installed backend. One
 * process-wide State holds the backend and the initialized flag; Haptics::Play looks the pattern
 * up with PatternOf and hands it on without checking that flag. The backend starts as a LogBackend
 * and SetBackend replaces null with a new one, so the pointer is never null and is used unchecked.
 */
#include "haptics/Haptics.h"

#include <fmt/format.h>

#include "engine/core/Debug.h"

namespace haptics {
namespace {

struct State {
    std::shared_ptr<IHapticBackend> backend = std::make_shared<LogBackend>();
    bool initialized = false;
};
State& HapticsState() {
    static auto* s = new State();
    return *s;
}

Pattern Make(HapticTypes t, std::vector<Pulse> p) {
    return Pattern{t, std::move(p)};
}

}  // namespace

// Pauses count too: success gives 30 + 60 + 40 = 130 ms.
int Pattern::totalMilliseconds() const {
    int n = 0;
    for (const Pulse& p : pulses) n += p.milliseconds;
    return n;
}

std::string Pattern::Describe() const {
    std::string out = TypeName(type);
    out += " (";
    for (size_t i = 0; i < pulses.size(); ++i) {
        if (i) out += ", ";
        // An amplitude of zero or below reads as a pause.
        if (pulses[i].amplitude <= 0)
            out += fmt::format("{} ms pause", pulses[i].milliseconds);
        else
            out += fmt::format("{} ms at {}", pulses[i].milliseconds, pulses[i].amplitude);
    }
    return out + ")";
}

const char* TypeName(HapticTypes t) {
    switch (t) {
        case HapticTypes::Selection:
            return "selection";
        case HapticTypes::Success:
            return "success";
        case HapticTypes::Warning:
            return "warning";
        case HapticTypes::Failure:
            return "failure";
        case HapticTypes::LightImpact:
            return "light impact";
        case HapticTypes::MediumImpact:
            return "medium impact";
        case HapticTypes::HeavyImpact:
            return "heavy impact";
    }
    return "unknown";
}

const Pattern& PatternOf(HapticTypes t) {
    // Short single taps for the impacts and the selection; double and triple taps for the
    // notifications (success rising, warning even, failure heavy).
    static const Pattern patterns[] = {
        Make(HapticTypes::Selection, {{10, 0.3f}}),
        Make(HapticTypes::Success, {{30, 0.5f}, {60, 0}, {40, 1.0f}}),
        Make(HapticTypes::Warning, {{30, 0.7f}, {60, 0}, {30, 0.7f}}),
        Make(HapticTypes::Failure, {{40, 0.8f}, {40, 0}, {40, 0.8f}, {40, 0}, {60, 1.0f}}),
        Make(HapticTypes::LightImpact, {{15, 0.4f}}),
        Make(HapticTypes::MediumImpact, {{20, 0.7f}}),
        Make(HapticTypes::HeavyImpact, {{30, 1.0f}}),
    };
    // The type is the index, so the table must keep the enum's order and the bound 7 must match
    // its length: Failure is 3 and picks the fourth entry. A value outside 0 to 6 falls back to
    // the selection pattern.
    int i = int(t);
    return patterns[i >= 0 && i < 7 ? i : 0];
}

void LogBackend::Play(const Pattern& p) {
    engine::Debug::Log("Haptics: " + p.Describe());
}

void Haptics::SetBackend(std::shared_ptr<IHapticBackend> b) {
    HapticsState().backend = b ? std::move(b) : std::make_shared<LogBackend>();
}

IHapticBackend& Haptics::backend() {
    return *HapticsState().backend;
}

// Each call reaches the backend, even when already initialized; Release passes on only the first
// call after it.
void Haptics::Initialize() {
    HapticsState().initialized = true;
    HapticsState().backend->Initialize();
}

void Haptics::Release() {
    if (!HapticsState().initialized) return;
    HapticsState().initialized = false;
    HapticsState().backend->Release();
}

bool Haptics::isInitialized() {
    return HapticsState().initialized;
}

void Haptics::Play(HapticTypes t) {
    HapticsState().backend->Play(PatternOf(t));
}

}  // namespace haptics
