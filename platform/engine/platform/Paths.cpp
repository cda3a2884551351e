#include "engine/platform/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace engine::paths {

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}
}  // namespace

std::string DefaultBuiltinDir(const std::string& buildDefault) {
    std::string e = Env("VORNIX_BUILTIN_DIR");
    return Absolute(e.empty() ? buildDefault : e);
}

std::string DefaultDataDir() {
    std::string e = Env("VORNIX_DATA_DIR");
    if (!e.empty()) return Absolute(e);
    // A relative $XDG_DATA_HOME is invalid and ignored.
    std::filesystem::path xdg = Env("XDG_DATA_HOME");
    if (xdg.is_absolute()) return Absolute((xdg / "vornix").string());
    std::filesystem::path home = Env("HOME");
    if (home.empty()) home = ".";
    return Absolute((home / ".local/share/vornix").string());
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    return p.lexically_normal().string();
}

}  // namespace engine::paths
