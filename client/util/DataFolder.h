// Files the scripts name inside the writable data folder (saves, screenshots).
#pragma once

#include <optional>
#include <string>

namespace client {

// `name` checked as a file of the scripts in the data folder: relative, without "..", a
// backslash or a NUL, and outside the client's own files there (the content folders
// "AssetBundles*" with the update's staging folder and journal, and the preferences
// "prefs.json*"). None, with one error line naming `what`, for a name that is refused.
std::optional<std::string> DataFolderName(const std::string& name, const std::string& what);
// The absolute path of a checked name (for log lines).
std::string DataFolderPath(const std::string& name);
// The absolute path of `name` inside the data folder, or none (one error line) when refused.
std::optional<std::string> DataFolderFile(const std::string& name, const std::string& what);

// Path-checked whole-file access to a checked name: no symbolic link below the data folder
// is followed and nothing outside it is reached (engine::files::ReadTextIn, WriteBytesIn).
std::optional<std::string> ReadDataFile(const std::string& name);
bool WriteDataFile(const std::string& name, const void* data, size_t size);

}  // namespace client
