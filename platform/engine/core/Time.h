// Frame time, the engine's clock and the application/screen settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace engine {

// The members are static and share the one State `s`. The getters do no more than read it, some
// with a narrowing cast, except realtimeSinceStartup, which reads the clock on each call.
class Time {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("deltaTime", &Time::deltaTime)
            .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
            .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
            .StaticProperty("time", &Time::time)
            .StaticProperty("unscaledTime", &Time::unscaledTime)
            .StaticProperty("fixedTime", &Time::fixedTime)
            .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
            .StaticProperty("frameCount", &Time::frameCount)
            .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
            .StaticProperty("inFixedTimeStep", &Time::inFixedTimeStep);
    }

    static float deltaTime() { return s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float fixedDeltaTime() { return s.fixedDeltaTime; }
    // Zero, negative and NaN steps fall back to 0.02 s (50 steps a second), so a loop that
    // consumes time in fixed steps cannot be given a step that makes no progress.
    static void SetFixedDeltaTime(float v) { s.fixedDeltaTime = v > 0 ? v : 0.02f; }
    // Kept in double and narrowed on reading: past 131072 s (about 36 hours) neighbouring floats
    // are 1/64 s apart, about a frame at 60 fps. timeAsDouble keeps the precision for differences
    // in long runs.
    static float time() { return float(s.time); }
    static double timeAsDouble() { return s.time; }
    static float unscaledTime() { return float(s.unscaledTime); }
    static double unscaledTimeAsDouble() { return s.unscaledTime; }
    static float fixedTime() { return float(s.fixedTime); }
    static float realtimeSinceStartup();
    static int frameCount() { return int(s.frameCount); }
    static int64_t frameCount64() { return s.frameCount; }
    static float timeScale() { return s.timeScale; }
    // Negative scales become 0, so a factor that would run time backwards is not stored through
    // this setter.
    static void SetTimeScale(float v) { s.timeScale = v < 0 ? 0 : v; }
    // True while FixedUpdate and the physics step run (deltaTime is the fixed step then).
    static bool inFixedTimeStep() { return s.inFixed; }

    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        int64_t frameCount = 0;
        float timeScale = 1;
        bool inFixed = false;
        float savedDelta = 0;
    };
    static State s;  // written by the frame loop
};

// Application::pointerFamily switches over these values: a new one needs a case there, or it
// reports PointerFamily::None.
enum class RuntimePlatform {
    OSXEditor,
    OSXPlayer,
    WindowsPlayer,
    WindowsEditor,
    IPhonePlayer,
    Android,
    LinuxPlayer,
    LinuxEditor,
    WebGLPlayer,
};
// Pairs the enumerators with their text names. A value added to the enum needs its row here as
// well, since nothing ties the two lists together.
inline constexpr std::pair<const char*, RuntimePlatform> kRuntimePlatformNames[] = {
    {"OSXEditor", RuntimePlatform::OSXEditor},         {"OSXPlayer", RuntimePlatform::OSXPlayer},
    {"WindowsPlayer", RuntimePlatform::WindowsPlayer}, {"WindowsEditor", RuntimePlatform::WindowsEditor},
    {"IPhonePlayer", RuntimePlatform::IPhonePlayer},   {"Android", RuntimePlatform::Android},
    {"LinuxPlayer", RuntimePlatform::LinuxPlayer},     {"LinuxEditor", RuntimePlatform::LinuxEditor},
    {"WebGLPlayer", RuntimePlatform::WebGLPlayer},
};

// None is what pointerFamily falls back to for a platform value without a case; isMobilePlatform
// is then false.
enum class PointerFamily { None, Mouse, Touch };
inline constexpr std::pair<const char*, PointerFamily> kPointerFamilyNames[] = {
    {"None", PointerFamily::None},
    {"Mouse", PointerFamily::Mouse},
    {"Touch", PointerFamily::Touch},
};

enum class SystemLanguage {
    Unknown,
    English,
    // Not produced by LanguageFromLocale, which settles for the simplified or traditional value;
    // it can still be set through SetSystemLanguage.
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Arabic,
    Japanese,
    Korean,
    French,
    German,
    Spanish,
    Russian,
    Portuguese,
};
inline constexpr std::pair<const char*, SystemLanguage> kSystemLanguageNames[] = {
    {"Unknown", SystemLanguage::Unknown},
    {"English", SystemLanguage::English},
    {"Chinese", SystemLanguage::Chinese},
    {"ChineseSimplified", SystemLanguage::ChineseSimplified},
    {"ChineseTraditional", SystemLanguage::ChineseTraditional},
    {"Arabic", SystemLanguage::Arabic},
    {"Japanese", SystemLanguage::Japanese},
    {"Korean", SystemLanguage::Korean},
    {"French", SystemLanguage::French},
    {"German", SystemLanguage::German},
    {"Spanish", SystemLanguage::Spanish},
    {"Russian", SystemLanguage::Russian},
    {"Portuguese", SystemLanguage::Portuguese},
};

// Process-wide settings held in static members. Most getters read back what a setter stored;
// pointerFamily, isMobilePlatform and systemLanguage derive their answer. Nothing here locks, so
// use from several threads needs ordering by the callers.
class Application {
public:
    template <class M>
    static void Describe(M& m) {
        // Some names differ from what they read: streamingAssetsPath returns builtinPath, and
        // isEditor is false on every platform value, the editor ones included. Quit without a code
        // passes 0.
        m.StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
            .StaticProperty("runInBackground", &Application::runInBackground,
                            &Application::SetRunInBackground)
            .StaticProperty("platform", &Application::platform)
            .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
            .StaticProperty("isEditor", [] { return false; })
            .StaticProperty("isHeadless", &Application::isHeadless)
            .StaticProperty("persistentDataPath", &Application::persistentDataPath)
            .StaticProperty("streamingAssetsPath", &Application::builtinPath)
            .StaticProperty("version", &Application::version)
            .StaticProperty("systemLanguage", &Application::systemLanguage)
            .Static("Quit", [](std::optional<int> code) { Quit(code.value_or(0)); });
    }

    static int targetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }
    static bool runInBackground() { return s_runInBackground; }
    static void SetRunInBackground(bool v) { s_runInBackground = v; }
    static int vSyncCount() { return s_vSyncCount; }
    static void SetVSyncCount(int v) { s_vSyncCount = v; }

    // The platform the build reports. Linux reads the pointer family set below.
    static RuntimePlatform platform() { return s_platform; }
    static void SetPlatform(RuntimePlatform p) { s_platform = p; }
    static PointerFamily pointerFamily();
    // Takes effect only while the platform is LinuxPlayer or LinuxEditor; for the others
    // pointerFamily gives a fixed answer and ignores this value.
    static void SetPointerFamily(PointerFamily f) { s_pointerFamily = f; }
    // Decided by the pointer family, not directly by the platform: LinuxPlayer with Touch set
    // counts as mobile, and WebGLPlayer never does.
    static bool isMobilePlatform() { return pointerFamily() == PointerFamily::Touch; }
    static bool isHeadless() { return s_headless; }
    static void SetHeadless(bool v) { s_headless = v; }

    // Read-only built-in folder and writable data folder (absolute paths).
    static const std::string& builtinPath() { return s_builtinPath; }
    static const std::string& persistentDataPath() { return s_persistentPath; }
    static void SetBuiltinPath(std::string p) { s_builtinPath = std::move(p); }
    static void SetPersistentDataPath(std::string p) { s_persistentPath = std::move(p); }

    static SystemLanguage systemLanguage();
    // From here on the locale variables are no longer consulted, as no member clears the override.
    // Setting Unknown counts as an override too.
    static void SetSystemLanguage(SystemLanguage l) { s_languageOverride = true, s_language = l; }
    static SystemLanguage LanguageFromLocale(const std::string& locale);

    static const std::string& version() { return s_version; }
    static void SetVersion(std::string v) { s_version = std::move(v); }

    // Asks the frame loop to end after the current frame.
    static void Quit(int exitCode = 0);
    static bool isQuitRequested() { return s_quit; }
    static int exitCode() { return s_exitCode; }
    // Clears the code with the flag, so a later run in the same process does not inherit the
    // earlier exit code.
    static void ResetQuit() { s_quit = false, s_exitCode = 0; }

private:
    static inline int s_targetFrameRate = -1;
    static inline bool s_runInBackground = false;
    static inline int s_vSyncCount = 1;
    static inline RuntimePlatform s_platform = RuntimePlatform::LinuxPlayer;
    static inline PointerFamily s_pointerFamily = PointerFamily::Mouse;
    static inline bool s_headless = true;
    static inline std::string s_builtinPath;
    static inline std::string s_persistentPath;
    // Kept apart from s_language, which holds a real value (English) from the start and so cannot
    // show whether it was set.
    static inline bool s_languageOverride = false;
    static inline SystemLanguage s_language = SystemLanguage::English;
    static inline std::string s_version = "1.0.0";
    static inline bool s_quit = false;
    static inline int s_exitCode = 0;
};

class Screen {
public:
    template <class M>
    static void Describe(M& m) {
        // The optional third argument of SetResolution is accepted and ignored.
        m.StaticProperty("width", &Screen::width)
            .StaticProperty("height", &Screen::height)
            .StaticProperty("dpi", &Screen::dpi)
            .Static("SetResolution", [](int w, int h, std::optional<bool>) { SetResolution(w, h); });
    }

    static int width() { return s_width; }
    static int height() { return s_height; }
    // Both sides are held to at least 1, so a ratio such as width / height cannot divide by zero:
    // (0, 600) is stored as 1 x 600.
    static void SetResolution(int w, int h) {
        s_width = w > 0 ? w : 1;
        s_height = h > 0 ? h : 1;
    }
    static float dpi() { return s_dpi; }
    static void SetDpi(float d) { s_dpi = d; }

private:
    static inline int s_width = 720;
    static inline int s_height = 1280;
    static inline float s_dpi = 320;
};

}  // namespace engine
