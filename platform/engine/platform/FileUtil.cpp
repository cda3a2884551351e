/*
 * Reads, writes, sets aside and deletes files, telling callers of failure through return values,
 * with a log entry or an error text for most of them. One group of functions takes ordinary paths.
 * The functions ending in "In" take a root and a relative path, split it with Components, walk
 * down with OpenParent and then work on the last name through the open folder, so links below the
 * root are not followed. File contents are written to a temporary file beside the target and
 * renamed into place. The temporary names carry the process id, from which RemoveStaleTemporaries
 * tells leftovers of ended processes.
 */
#include "engine/platform/FileUtil.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/core/Debug.h"

namespace engine::files {
namespace fs = std::filesystem;

namespace {

// A missing file gives none without a log entry, while a folder or a failed read is logged. An
// empty file gives an empty result, not none.
template <class Out>
std::optional<Out> ReadAll(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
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
        // A file that shrank after its size was taken ends up here, instead of being returned with
        // a tail of zeros.
        if (!in) {
            Debug::LogError("Read file failed: " + path);
            return std::nullopt;
        }
    }
    return out;
}

// Asks SafeWrite to flush, so the data reaches the disk before the new file takes its name.
bool WriteAll(const std::string& path, const void* data, size_t size) {
    std::string error = SafeWrite(path, data, size, true);
    if (!error.empty()) Debug::LogError(error);
    return error.empty();
}

// Atomic, so that threads writing the same file at once get different temporary names.
std::atomic<unsigned> g_tmpCounter{0};

// For "save.json" in process 1234 the first name is "save.json.tmp1234_0". RemoveStaleTemporaries
// parses this form, so the two must change together.
std::string TempName(const std::string& name) {
    return name + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(g_tmpCounter++);
}

// Writes all of data to fd; false with errno set.
bool WriteFd(int fd, const void* data, size_t size) {
    const char* cur = static_cast<const char*>(data);
    for (size_t left = size; left > 0;) {
        // write may take only part of the data, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, cur, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero result sets no errno, and callers build their message from it.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        cur += n;
        left -= size_t(n);
    }
    return true;
}

// Owns one descriptor and closes it when destroyed; -1 means none. It can be moved but not copied,
// so two objects never close the same descriptor.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        // Without this test, moving an object onto itself would close the descriptor and then keep
        // its number.
        if (this != &o) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
};

// The components of a plain relative path; none for one that is empty, absolute, ends in
// '/', or holds "." or "..".
std::optional<std::vector<std::string>> Components(const std::string& rel) {
    // A NUL is refused because c_str() would end the name there, and the name opened would differ
    // from the one checked.
    if (rel.empty() || rel.front() == '/' || rel.back() == '/' || rel.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> out;
    for (size_t i = 0; i <= rel.size();) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        if (part == "." || part == "..") return std::nullopt;
        // Doubled slashes leave empty parts, which are skipped: "a//b" gives "a" and "b".
        if (!part.empty()) out.push_back(std::move(part));
        i = j + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Why an entry could not be opened without following links.
std::string Why(int dir, const std::string& name, int err) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // Tested before ENOTDIR, since opening a link as a folder without following it can fail
        // with that error too.
        if (S_ISLNK(st.st_mode)) return "'" + name + "' is a symbolic link";
        if (err == ENOTDIR) return "'" + name + "' is not a folder";
    }
    return "'" + name + "': " + std::strerror(err);
}

// The folder holding the last component, each folder below the root opened with O_NOFOLLOW
// (and made first with `create`). On failure fd < 0, `why` says why and `missing` tells a
// folder that does not exist.
Fd OpenParent(const std::string& root, const std::vector<std::string>& parts, bool create, std::string& why,
              bool& missing) {
    missing = false;
    if (create) {
        std::error_code ec;
        // The error is not looked at here, because the open that follows fails and reports it.
        fs::create_directories(root, ec);
    }
    // The root itself may be a link; O_NOFOLLOW applies only to the folders below it.
    Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        missing = errno == ENOENT;
        why = "the folder " + root + " cannot be opened (" + std::strerror(errno) + ")";
        return dir;
    }
    // Stops before the last component: "a/b/c.txt" opens "a" and then "b", and a single name gives
    // the root itself.
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        const std::string& name = parts[k];
        // EEXIST is fine: if the existing entry is not a folder, the openat below refuses it.
        if (create && ::mkdirat(dir.fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
            why = "the folder '" + name + "' cannot be made (" + std::strerror(errno) + ")";
            return Fd();
        }
        Fd next(::openat(dir.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            // Saved because the fstatat inside Why can change errno.
            int err = errno;
            missing = err == ENOENT;
            why = Why(dir.fd, name, err);
            return Fd();
        }
        // Closes the folder above. Each step starts from the open descriptor, not from a path
        // looked up again.
        dir = std::move(next);
    }
    return dir;
}

// Writes a file in an open folder through a temporary file renamed into place; the error
// text, empty on success. An existing link or folder of that name is never replaced.
std::string WriteAt(int dir, const std::string& name, const void* data, size_t size) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return "'" + name + "' is a symbolic link";
        if (!S_ISREG(st.st_mode)) return "'" + name + "' is not a file";
    }
    std::string tmp = TempName(name);
    // O_EXCL makes the open fail if the temporary name is already taken, instead of writing into
    // that file.
    Fd f(::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    auto fail = [&] {
        // The text is taken before unlinkat, which can change errno.
        std::string e = std::strerror(errno);
        ::unlinkat(dir, tmp.c_str(), 0);
        return e;
    };
    // Does not go through fail(): nothing was created, so a file of that name is not ours to
    // remove.
    if (f.fd < 0) return std::strerror(errno);
    // The data must be on disk before the rename, or a power loss could leave the final name with
    // incomplete contents.
    if (!WriteFd(f.fd, data, size) || ::fdatasync(f.fd) != 0) return fail();
    // A write error may show up only at close. The exchange keeps the destructor from closing the
    // descriptor a second time.
    if (::close(std::exchange(f.fd, -1)) != 0) return fail();
    if (::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) return fail();
    return {};
}

// Reads a regular file of an open folder without following a link; none with `why` (empty
// for a missing file).
std::optional<std::string> ReadAt(int dir, const std::string& name, std::string& why) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe, which the type
    // test below then refuses.
    Fd f(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0) {
        why = errno == ENOENT ? std::string() : Why(dir, name, errno);
        return std::nullopt;
    }
    struct stat st {};
    // Looks at the open descriptor and not at the name, so the file tested is the file read.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "'" + name + "' is not a file";
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "'" + name + "': " + std::strerror(errno);
            return std::nullopt;
        }
        // Reads up to the end of the file instead of relying on st_size, so a file that grows
        // meanwhile is still read through.
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

// Gives the file the first free aside name, by rename or, with copy, as a second file that leaves
// the original in place. Returns the new name without its folder.
std::optional<std::string> AsideAt(int dir, const std::string& name, bool copy, std::string& error) {
    std::string target;
    // When every name is taken the loop ends with the last one, which is then replaced, so the
    // number of copies stays bounded. An entry that cannot be examined counts as taken.
    for (int i = 1; i <= ASIDE_COPIES; ++i) {
        target = AsideName(name, i);
        struct stat st {};
        if (::fstatat(dir, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) break;
    }
    if (copy) {
        std::string why;
        auto text = ReadAt(dir, name, why);
        if (!text) {
            error = why.empty() ? "no such file" : why;
            return std::nullopt;
        }
        // The last copy may be a link planted there: replace the link, never write through it.
        ::unlinkat(dir, target.c_str(), 0);
        error = WriteAt(dir, target, text->data(), text->size());
        if (!error.empty()) return std::nullopt;
        return target;
    }
    if (::renameat(dir, name.c_str(), dir, target.c_str()) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return target;
}

}  // namespace

std::optional<std::string> ReadText(const std::string& path) {
    return ReadAll<std::string>(path);
}
std::optional<Bytes> ReadBytes(const std::string& path) {
    return ReadAll<Bytes>(path);
}
bool WriteText(const std::string& path, const std::string& text) {
    return WriteAll(path, text.data(), text.size());
}
bool WriteBytes(const std::string& path, const Bytes& bytes) {
    return WriteAll(path, bytes.data(), bytes.size());
}
bool WriteBytes(const std::string& path, const void* data, size_t size) {
    return WriteAll(path, data, size);
}

// Replaces the file in one step, so a reader finds either the old contents or the new, never a
// part. Missing folders are made first. Returns the error text, empty on success. Without flush
// the data may not survive a power loss. If path is a link, the rename replaces the link and not
// its target.
std::string SafeWrite(const std::string& path, const void* data, size_t size, bool flush) {
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path(), ec);
        if (ec)
            return "Write file failed, cannot create folder " + p.parent_path().string() + ": " +
                   ec.message();
    }
    std::string tmp = TempName(path);
    auto fail = [&](int fd) {
        // Built before close and unlink, which can change errno.
        std::string e = "Write file failed: " + path + " (" + std::strerror(errno) + ")";
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return e;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(-1);
    if (!WriteFd(fd, data, size)) return fail(fd);
    if (flush && ::fdatasync(fd) != 0) return fail(fd);
    // The descriptor is not closed again after a failed close, hence the -1.
    if (::close(fd) != 0) return fail(-1);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(-1);
    return {};
}

// Opening for reading is enough for fsync. On Linux the path may also be a folder, which makes
// renames inside it durable.
bool Flush(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A file that is already gone counts as deleted. Folders are refused, so a wrong path cannot take
// a whole tree with it.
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

// Deletes everything below the path; links inside are removed without touching their targets. A
// path that names a file is deleted too, and a missing one counts as success.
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

// This and the two tests below answer false when the path cannot be examined, not only when
// nothing is there.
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
    // The error code is tested and not the return value, which is also false when the folder
    // already exists.
    if (ec) {
        Debug::LogError("Create folder failed: " + path + " (" + ec.message() + ")");
        return false;
    }
    return true;
}
// Returns -1 when the size cannot be had, as for a missing file, so 0 means an empty file.
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto s = fs::file_size(path, ec);
    return ec ? -1 : int64_t(s);
}

// A missing file or folder gives none without a log entry; links, other file types and malformed
// paths are logged as refused.
std::optional<std::string> ReadTextIn(const std::string& root, const std::string& rel) {
    auto parts = Components(rel);
    if (!parts) {
        Debug::LogError("Read file refused: " + Join(root, rel) + " (not a plain relative path)");
        return std::nullopt;
    }
    std::string why;
    bool missing = false;
    Fd dir = OpenParent(root, *parts, false, why, missing);
    if (dir.fd < 0) {
        if (!missing) Debug::LogError("Read file refused: " + Join(root, rel) + ": " + why);
        return std::nullopt;
    }
    auto text = ReadAt(dir.fd, parts->back(), why);
    if (!text && !why.empty()) Debug::LogError("Read file refused: " + Join(root, rel) + ": " + why);
    return text;
}

bool WriteBytesIn(const std::string& root, const std::string& rel, const void* data, size_t size) {
    auto parts = Components(rel);
    if (!parts) {
        Debug::LogError("Write file refused: " + Join(root, rel) + " (not a plain relative path)");
        return false;
    }
    std::string why;
    bool missing = false;
    Fd dir = OpenParent(root, *parts, true, why, missing);
    // why still holds the text from OpenParent if that failed, so the lines below cover both
    // cases.
    if (dir.fd >= 0) why = WriteAt(dir.fd, parts->back(), data, size);
    if (!why.empty()) Debug::LogError("Write file failed: " + Join(root, rel) + ": " + why);
    return why.empty();
}

// For "a.txt", index 1 gives "a.txt.corrupt" and index 2 gives "a.txt.corrupt.2".
std::string AsideName(const std::string& name, int index) {
    return index <= 1 ? name + ".corrupt" : name + ".corrupt." + std::to_string(index);
}

// Takes an ordinary path, whose folders may be links. A bare "a.txt" is looked up in the current
// folder and comes back as "./a.txt.corrupt".
std::optional<std::string> SetAside(const std::string& path, bool copy, std::string& error) {
    fs::path p(path);
    std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    auto name = AsideAt(dir.fd, p.filename().string(), copy, error);
    if (!name) return std::nullopt;
    return Join(folder, *name);
}

// Always moves the file, and returns its new path relative to root: "a/b.txt" becomes
// "a/b.txt.corrupt".
std::optional<std::string> SetAsideIn(const std::string& root, const std::string& rel, std::string& error) {
    auto parts = Components(rel);
    if (!parts) {
        error = "not a plain relative path";
        return std::nullopt;
    }
    bool missing = false;
    Fd dir = OpenParent(root, *parts, false, error, missing);
    if (dir.fd < 0) return std::nullopt;
    auto name = AsideAt(dir.fd, parts->back(), false, error);
    if (!name) return std::nullopt;
    fs::path relAside = fs::path(rel).parent_path() / *name;
    return relAside.string();
}

bool ExchangeIn(const std::string& root, const std::string& relA, const std::string& relB,
                std::string& error) {
    auto a = Components(relA), b = Components(relB);
    // Both names are used with one folder descriptor, so all components but the last must match:
    // "a/x" and "a/y" pass, "a/x" and "b/y" do not.
    if (!a || !b || a->size() != b->size() || !std::equal(a->begin(), a->end() - 1, b->begin())) {
        error = "not two files of one folder";
        return false;
    }
    bool missing = false;
    Fd dir = OpenParent(root, *a, false, error, missing);
    if (dir.fd < 0) return false;
    // Swaps the two names in one step, so neither is ever absent. Both must exist, and a file
    // system without support for this flag gives an error.
    if (::renameat2(dir.fd, a->back().c_str(), dir.fd, b->back().c_str(), RENAME_EXCHANGE) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// Walks the whole tree without entering linked folders, and returns how many files it removed. A
// root that cannot be opened gives 0, and an error on the way ends the walk with the count so far.
int RemoveStaleTemporaries(const std::string& root) {
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // Looks at the entry itself, so a link is skipped even when it leads to a regular file.
        if (it->symlink_status(sec).type() != fs::file_type::regular) continue;
        // "<name>.tmp<pid>_<n>"
        const std::string name = it->path().filename().string();
        size_t at = name.rfind(".tmp");
        if (at == std::string::npos) continue;
        size_t under = name.find('_', at + 4);
        auto digits = [&](size_t from, size_t to) {
            // An empty range fails. Otherwise the first non-digit must lie at or past the end of
            // the range, and npos, meaning there is none, does so too.
            return to > from && name.find_first_not_of("0123456789", from) >= to;
        };
        // In "save.json.tmp1234_0" at is 9 and under is 17, so the id is the four digits between.
        // At most nine digits are accepted, which keeps stol and pid_t in range.
        if (under == std::string::npos || !digits(at + 4, under) || !digits(under + 1, name.size()) ||
            under - at - 4 > 9)
            continue;
        long pid = std::stol(name.substr(at + 4, under - at - 4));
        // Files of this process may still be in use by another of its threads. An id of 0 would
        // make kill address the process group.
        if (pid <= 0 || pid == long(getpid())) continue;
        // Signal 0 only tests whether the process exists, and EPERM means it does but belongs to
        // another user. If the id now belongs to another process, the file stays for a later call.
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;  // its writer still runs
        std::error_code rec;
        if (fs::remove(it->path(), rec)) ++removed;
    }
    return removed;
}

// Puts exactly one slash at the seam: "a" with "b" and "a/" with "/b" both give "a/b". Unlike the
// / operator of std::filesystem, a leading slash in b does not discard a non-empty a.
std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool as = a.back() == '/', bs = b.front() == '/';
    if (as && bs) return a + b.substr(1);
    if (as || bs) return a + b;
    return a + "/" + b;
}

}  // namespace engine::files
