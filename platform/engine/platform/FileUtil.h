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

// Path-checked access inside a folder. `rel` is relative to `root` (the root itself is
// trusted); its components are opened one by one with openat and O_NOFOLLOW, so a symbolic
// link anywhere below the root (a folder or the file itself), "..", or anything else that
// would resolve outside the root is refused with one error line. A missing file reads as
// none without a line. Writes go through a temporary file renamed into place, creating
// folders as needed, and never replace a link.
std::optional<std::string> ReadTextIn(const std::string& root, const std::string& rel);
bool WriteBytesIn(const std::string& root, const std::string& rel, const void* data, size_t size);

// Keeps a file that cannot be read: it is renamed (or with `copy`, copied) to the first free
// of "<name>.corrupt", "<name>.corrupt.2" ... "<name>.corrupt.<ASIDE_COPIES>"; when all are
// taken the newest copy is replaced, so the earliest ones stay. Gives the copy's path, or
// the error text in `error` and none. The In form is path-checked as above.
inline constexpr int ASIDE_COPIES = 5;
std::optional<std::string> SetAside(const std::string& path, bool copy, std::string& error);
std::optional<std::string> SetAsideIn(const std::string& root, const std::string& rel, std::string& error);
// Swaps two files of one folder in one step (renameat2 with RENAME_EXCHANGE), path-checked.
bool ExchangeIn(const std::string& root, const std::string& relA, const std::string& relB,
                std::string& error);
// The names of the copies SetAside keeps for `name`, in order.
std::string AsideName(const std::string& name, int index);  // index 1 .. ASIDE_COPIES

// Removes the temporary files ("<name>.tmp<pid>_<n>") that writes of processes no longer
// running left behind under `root` (links are not followed). Gives how many were removed.
int RemoveStaleTemporaries(const std::string& root);

// Joins path parts with a single '/'.
std::string Join(const std::string& a, const std::string& b);

}  // namespace engine::files
