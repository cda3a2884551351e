// The haptics kit: seven vibration patterns played through a backend. A phone backend
// drives the vibrator; on Linux the default backend writes each pattern to the log, and
// tests install a recording backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace haptics {

enum class HapticTypes { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

// One step of a pattern: vibrate for `milliseconds` at `amplitude` (0..1; 0 is a pause).
struct Pulse {
    int milliseconds = 0;
    float amplitude = 0;
};

struct Pattern {
    HapticTypes type = HapticTypes::Selection;
    std::vector<Pulse> pulses;
    int totalMilliseconds() const;
    // "light impact (15 ms at 0.4)", "warning (30 ms at 0.7, 60 ms pause, 30 ms at 0.7)"
    std::string Describe() const;
};

// "selection", "success", "warning", "failure", "light impact", "medium impact", "heavy impact".
const char* TypeName(HapticTypes type);
// The kit's pattern of each type.
const Pattern& PatternOf(HapticTypes type);

class IHapticBackend {
public:
    virtual ~IHapticBackend() = default;
    virtual void Initialize() {}
    virtual void Release() {}
    virtual void Play(const Pattern& pattern) = 0;
};

// Logs "Haptics: <pattern>" for each pattern played.
class LogBackend final : public IHapticBackend {
public:
    void Play(const Pattern& pattern) override;
};

// Keeps what was played, for tests.
class RecordingBackend final : public IHapticBackend {
public:
    void Initialize() override { ++initializeCount; }
    void Release() override { ++releaseCount; }
    void Play(const Pattern& pattern) override { played.push_back(pattern.type); }
    std::vector<HapticTypes> played;
    int initializeCount = 0;
    int releaseCount = 0;
};

class Haptics {
public:
    // Installs a backend (null: back to the log backend).
    static void SetBackend(std::shared_ptr<IHapticBackend> backend);
    static IHapticBackend& backend();

    static void Initialize();
    static void Release();
    static bool isInitialized();
    // Plays the pattern of `type` at once (fire and forget).
    static void Play(HapticTypes type);
};

}  // namespace haptics
