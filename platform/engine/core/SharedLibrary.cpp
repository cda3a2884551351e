/*
 * Loads shared libraries at run time and looks up their symbols. Open tries the candidates in
 * order and returns the first that loads, or null with a one-line reason; ModulePaths builds
 * candidates relative to the running program.
 */
#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

#include <filesystem>

namespace engine {

std::unique_ptr<SharedLibrary> SharedLibrary::Open(std::initializer_list<std::string_view> names,
                                                   std::string* error) {
    std::vector<std::string> list;
    for (std::string_view n : names) list.emplace_back(n);
    return Open(list, error);
}

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::vector<std::string>& names,
                                                   std::string* error) {
    // The reason of a candidate that is there (a missing dependency or symbol) says most; when
    // none is, the places looked in.
    std::string why, lookedIn;
    for (const std::string& n : names) {
        // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL
        // keeps the library's symbols from resolving references in libraries loaded later.
        if (void* h = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto lib = std::unique_ptr<SharedLibrary>(new SharedLibrary());
            lib->m_handle = h;
            lib->m_name = std::filesystem::path(n).filename().string();
            return lib;
        }
        // Read right away, since a later dl call can replace the message.
        const char* e = dlerror();
        std::error_code ec;
        const bool path = n.find('/') != std::string::npos;
        // A name without a slash is searched for by the loader, so its absence can't be checked
        // here and its message counts. The first reason is kept.
        if (!path || std::filesystem::exists(n, ec)) {
            if (why.empty() && e) why = e;
        } else {
            lookedIn += (lookedIn.empty() ? "" : ", ") + std::filesystem::path(n).parent_path().string();
        }
    }
    // If /opt/a/x.so and /opt/b/x.so are both absent, the text is "x.so is not available (not
    // found in /opt/a, /opt/b)".
    if (why.empty() && !lookedIn.empty()) why = "not found in " + lookedIn;
    if (error) {
        const std::string first =
            names.empty() ? std::string("library") : std::filesystem::path(names.front()).filename().string();
        *error = first + " is not available" + (why.empty() ? std::string() : " (" + why + ")");
    }
    return nullptr;
}

void* SharedLibrary::Symbol(const char* symbol) const {
    return m_handle ? dlsym(m_handle, symbol) : nullptr;
}

std::vector<std::string> SharedLibrary::ModulePaths(std::string_view file) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the program's path the bare name remains, which leaves the search to the loader.
    if (ec) return {std::string(file)};
    const std::filesystem::path dir = exe.parent_path();
    // For /opt/app/bin/game the first candidate is in /opt/app/bin, the second below /opt/app/lib.
    return {(dir / file).string(), (dir.parent_path() / "lib" / "vornix" / file).string()};
}

}  // namespace engine
