/*
 * Picks the built-in and data folders, trying environment variables before the fallbacks, and
 * passes each choice through Absolute.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace engine::paths {

namespace {
// An unset variable and an empty one both give an empty string, so callers test for emptiness
// alone.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}
}  // namespace

std::string DefaultBuiltinDir(const std::string& buildDefault, const std::string& executable) {
    std::string e = Env("VORNIX_BUILTIN_DIR");
    if (!e.empty()) return Absolute(e);
    std::error_code ec;
    std::filesystem::path exe = executable.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec)
                                                   : std::filesystem::path(executable);
    if (!ec && !exe.empty()) {
        // Going up twice drops the program's name and its folder: /opt/app/bin/game leads to
        // /opt/app/share/vornix.
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "vornix";
        if (std::filesystem::is_directory(installed, ec)) return Absolute(installed.string());
    }
    return Absolute(buildDefault);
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

// Normalising works on the text alone: "a/../b" loses its "a/.." without following links, and the
// path need not exist. On an error the path comes back unchanged.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    return p.lexically_normal().string();
}

}  // namespace engine::paths
