// Safe whole-file operations. Each logs one error line and returns none or false on
// failure; writes go to a temporary file renamed into place, creating folders as needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::files {

using Bytes = std::vector<uint8_t>;

// None for a missing or unreadable file (a missing file logs nothing).
std::optional<std::string> ReadText(const std::string& path);
std::optional<Bytes> ReadBytes(const std::string& path);
bool WriteText(const std::string& path, const std::string& text);
bool WriteBytes(const std::string& path, const Bytes& bytes);
bool WriteBytes(const std::string& path, const void* data, size_t size);
// The safe write itself (temporary file in the same folder, renamed into place, folders
// created as needed), for any thread: logs nothing and gives the error text, empty on
// success. `flush` waits for the data to reach the disk before the rename.
std::string SafeWrite(const std::string& path, const void* data, size_t size, bool flush = true);
// Flushes a file's data, or a folder's entries, to the disk; false when it cannot.
bool Flush(const std::string& path);
bool DeleteFile(const std::string& path);
// Deletes a folder with everything in it; a missing folder is not an error.
bool DeleteFolder(const std::string& path);
bool Exists(const std::string& path);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool CreateFolder(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when missing

// Joins path parts with a single '/'.
std::string Join(const std::string& a, const std::string& b);

}  // namespace engine::files
