/*
 * Measures real time against a steady clock, and works out the pointer family and user language
 * that Application reports. The language comes from an explicit override if one was set, else from
 * the first non-empty locale variable, whose text is mapped by prefix. Quitting is only recorded
 * here, as a flag and an exit code for whoever polls them.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace engine {

Time::State Time::s;

namespace {
// Taken during static initialization, so elapsed time counts from program load; a steady clock
// does not jump when the system time is changed.
const auto g_start = std::chrono::steady_clock::now();
}

float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - g_start).count();
}

PointerFamily Application::pointerFamily() {
    switch (s_platform) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::WebGLPlayer:
            return PointerFamily::Mouse;
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::Android:
            return PointerFamily::Touch;
        case RuntimePlatform::LinuxPlayer:
        case RuntimePlatform::LinuxEditor:
            return s_pointerFamily;
    }
    return PointerFamily::None;
}

SystemLanguage Application::LanguageFromLocale(const std::string& localeIn) {
    std::string l;
    for (char c : localeIn) l += char(std::tolower(static_cast<unsigned char>(c)));
    auto starts = [&](const char* p) { return l.rfind(p, 0) == 0; };
    // Chinese is handled before the table because region or script picks the variant:
    // "zh_TW.UTF-8" is lowercased and gives Traditional, "zh_CN" gives Simplified.
    if (starts("zh")) {
        if (l.find("tw") != std::string::npos || l.find("hk") != std::string::npos ||
            l.find("mo") != std::string::npos || l.find("hant") != std::string::npos)
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    struct Pair {
        const char* prefix;
        SystemLanguage lang;
    };
    static const Pair table[] = {
        {"en", SystemLanguage::English},    {"ar", SystemLanguage::Arabic},
        {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
        {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
        {"es", SystemLanguage::Spanish},    {"ru", SystemLanguage::Russian},
        {"pt", SystemLanguage::Portuguese}, {"c", SystemLanguage::English},
        {"posix", SystemLanguage::English},
    };
    // A prefix counts only as the whole text or before "_", "-" or ".": "C.UTF-8" matches "c",
    // while "cs_CZ" does not and ends as Unknown.
    for (const Pair& p : table)
        if (l == p.prefix || starts((std::string(p.prefix) + "_").c_str()) ||
            starts((std::string(p.prefix) + "-").c_str()) || starts((std::string(p.prefix) + ".").c_str()))
            return p.lang;
    return SystemLanguage::Unknown;
}

SystemLanguage Application::systemLanguage() {
    if (s_languageOverride) return s_language;
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string s(v);
            // LANGUAGE may hold a list such as "de:fr"; only its first entry is used.
            if (std::string_view(var) == "LANGUAGE") s = s.substr(0, s.find(':'));
            return LanguageFromLocale(s);
        }
    }
    return SystemLanguage::English;
}

void Application::Quit(int exitCode) {
    s_quit = true;
    s_exitCode = exitCode;
}

}  // namespace engine
