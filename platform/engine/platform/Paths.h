// Default locations of the built-in (read-only) folder and the writable data folder.
#pragma once

#include <string>

namespace engine::paths {

// $VORNIX_BUILTIN_DIR, else the installed content beside the executable (../share/vornix
// from its folder) when that folder exists, else `buildDefault`. `executable` is the running
// program's path (empty: this process's, /proc/self/exe).
std::string DefaultBuiltinDir(const std::string& buildDefault, const std::string& executable = {});
// $VORNIX_DATA_DIR, else $XDG_DATA_HOME/vornix (when absolute), else ~/.local/share/vornix.
std::string DefaultDataDir();
// Absolute, normalised form of a path (relative to the working folder).
std::string Absolute(const std::string& path);

}  // namespace engine::paths
