/*
 * Reads, writes and manages whole files and folders, reporting failure through return values. Text
 * and byte reads share one template, while the writers go through WriteAll to SafeWrite, which
 * returns its error as text for WriteAll to log. SafeWrite fills a temporary file and renames it
 * over the target, so a failed write leaves the old content in place. The only shared state is an
 * atomic counter that keeps temporary names apart.
 */
#include "engine/platform/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Debug.h"

namespace engine::files {
namespace fs = std::filesystem;

namespace {

// Out needs resize() and contiguous data(), as std::string and Bytes have. An empty file gives an
// empty value rather than nullopt, so callers can tell it from a missing one.
template <class Out>
std::optional<Out> ReadAll(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        // Tells a folder or other special entry, which is logged, from a missing path, which is
        // not.
        if (fs::exists(path, ec)) Debug::LogError("Read file failed, not a file: " + path);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Read file failed: " + path + " (" + std::strerror(errno) + ")");
        return std::nullopt;
    }
    Out out;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        out.resize(size_t(size));
        in.read(reinterpret_cast<char*>(out.data()), size);
        // Reading fewer bytes than the measured size fails the stream, so a file that shrank
        // meanwhile is not returned with zeros at its end.
        if (!in) {
            Debug::LogError("Read file failed: " + path);
            return std::nullopt;
        }
    }
    return out;
}

bool WriteAll(const std::string& path, const void* data, size_t size) {
    std::string error = SafeWrite(path, data, size, true);
    if (!error.empty()) Debug::LogError(error);
    return error.empty();
}

}  // namespace

std::optional<std::string> ReadText(const std::string& path) { return ReadAll<std::string>(path); }
std::optional<Bytes> ReadBytes(const std::string& path) { return ReadAll<Bytes>(path); }
bool WriteText(const std::string& path, const std::string& text) { return WriteAll(path, text.data(), text.size()); }
bool WriteBytes(const std::string& path, const Bytes& bytes) { return WriteAll(path, bytes.data(), bytes.size()); }
bool WriteBytes(const std::string& path, const void* data, size_t size) { return WriteAll(path, data, size); }

std::string SafeWrite(const std::string& path, const void* data, size_t size, bool flush) {
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path(), ec);
        if (ec) return "Write file failed, cannot create folder " + p.parent_path().string() + ": " + ec.message();
    }
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates calls: "a.json" in process 42
    // first gives "a.json.tmp42_0". Staying in the target's folder keeps the rename on one file
    // system.
    std::string tmp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // The message is built first because close and unlink may overwrite errno. Pass -1 when no
    // descriptor is open.
    auto fail = [&](int fd) {
        std::string e = "Write file failed: " + path + " (" + std::strerror(errno) + ")";
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return e;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(-1);
    const char* cur = static_cast<const char*>(data);
    for (size_t left = size; left > 0;) {
        ssize_t n = ::write(fd, cur, left);
        // Interrupted before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero result sets no errno, so one is supplied for the message.
            if (n == 0) errno = ENOSPC;
            return fail(fd);
        }
        // A write may be partial: if 60 of 100 bytes went out, the next pass sends the other 40.
        cur += n;
        left -= size_t(n);
    }
    // Without this a crash after the rename could leave the new name pointing at incomplete data.
    if (flush && ::fdatasync(fd) != 0) return fail(fd);
    // Passes -1 because the descriptor must not be closed twice, even when close reports an error.
    if (::close(fd) != 0) return fail(-1);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(-1);
    return {};
}

bool Flush(const std::string& path) {
    // Read-only access is enough for fsync and also works for folders, which cannot be opened for
    // writing.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool DeleteFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    if (fs::is_directory(path, ec)) {
        Debug::LogError("Delete file failed, is a folder: " + path);
        return false;
    }
    if (!fs::remove(path, ec) || ec) {
        Debug::LogError("Delete file failed: " + path + " (" + ec.message() + ")");
        return false;
    }
    return true;
}

bool DeleteFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    fs::remove_all(path, ec);
    if (ec) {
        Debug::LogError("Delete folder failed: " + path + " (" + ec.message() + ")");
        return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}
bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}
bool CreateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        Debug::LogError("Create folder failed: " + path + " (" + ec.message() + ")");
        return false;
    }
    return true;
}
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto s = fs::file_size(path, ec);
    return ec ? -1 : int64_t(s);
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    // Only the seam is adjusted: "a/" with "/b" and "a" with "b" both give "a/b". An empty part
    // adds no slash.
    bool as = a.back() == '/', bs = b.front() == '/';
    if (as && bs) return a + b.substr(1);
    if (as || bs) return a + b;
    return a + "/" + b;
}

}  // namespace engine::files
