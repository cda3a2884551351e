// Default locations of the built-in (read-only) folder and the writable data folder.
#pragma once

#include <string>

namespace engine::paths {

// $VORNIX_BUILTIN_DIR, else `buildDefault`.
std::string DefaultBuiltinDir(const std::string& buildDefault);
// $VORNIX_DATA_DIR, else $XDG_DATA_HOME/vornix (when absolute), else ~/.local/share/vornix.
std::string DefaultDataDir();
// Absolute, normalised form of a path (relative to the working folder).
std::string Absolute(const std::string& path);

}  // namespace engine::paths
