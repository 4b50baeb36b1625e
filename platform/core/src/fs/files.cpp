// Whole-file reads, copies, removal and metadata.
#include "platform/fs.hpp"

#include "fs/atomic_replace.hpp"
#include "fs/io_loops.hpp"
#include "platform/unicode.hpp"
#include "os_error.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

using platform::detail::last_os_error;
using platform::detail::os_error;
using platform::detail::UniqueFd;

namespace {

// Repeats the open when a signal interrupts it. Any other failure comes back as an invalid
// descriptor with errno still set, so callers check valid() before making another system call.
UniqueFd open_retry(const Path& path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) return UniqueFd(fd);
    }
}

}  // namespace

Result<std::string> read_bytes(const Path& path) {
    UniqueFd fd = open_retry(path, O_RDONLY);
    if (!fd.valid()) return last_os_error();
    std::string contents;
    struct stat info {};
    // The size only serves to reserve memory; when it is unknown or zero, the file is still read.
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        contents.reserve(static_cast<std::size_t>(info.st_size));
    if (const int err = detail::read_all(fd.get(), contents); err != 0) return os_error(err);
    return contents;
}

Result<std::string> read_to_string(const Path& path) {
    auto bytes = read_bytes(path);
    if (!bytes.ok()) return bytes.error();
    // The text is refused as a whole rather than repaired, so a caller never receives altered
    // contents.
    if (!unicode::is_valid_utf8(*bytes)) return Error("stream did not contain valid UTF-8");
    return bytes;
}

Result<void> copy_file(const Path& from, const Path& to) {
    UniqueFd in = open_retry(from, O_RDONLY);
    if (!in.valid()) return last_os_error();
    struct stat info {};
    // Asking the open descriptor, not the path, ties the kind, size and mode to the very file
    // being read, even if the path is renamed meanwhile.
    if (::fstat(in.get(), &info) != 0) return last_os_error();
    // A directory can be opened read-only, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
    std::string contents;
    if (S_ISREG(info.st_mode) && info.st_size > 0) contents.reserve(static_cast<std::size_t>(info.st_size));
    if (const int err = detail::read_all(in.get(), contents); err != 0) return os_error(err);
    // Through a temporary file: a copy cut short (a full disk, a killed
    // process) must not leave a truncated `to` in place of the older one.
    return detail::replace_atomically(to, contents, info.st_mode & 07777);
}

Result<void> remove_file(const Path& path) {
    // A symbolic link is removed itself, not the file it names.
    if (::unlink(path.c_str()) != 0) return last_os_error();
    return success();
}

Result<void> rename(const Path& from, const Path& to) {
    // An existing file at the destination is replaced, but a move to another file system fails, as
    // there is no fallback to copying.
    if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
    return success();
}

// Tries the full path first and climbs only on ENOENT. With only "a" present, "a/b/c" fails, the
// recursion makes "a/b", and the second mkdir makes "a/b/c". Parents already made stay if a later
// step fails.
Result<void> create_dir_all(const Path& path, unsigned mode) {
    if (path.empty()) return success();
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return success();
    // Saved at once because is_dir makes a system call that may overwrite errno.
    const int err = errno;
    // Made meanwhile by someone else, or there already; a file of that name is an error.
    if (err == EEXIST && is_dir(path)) return success();
    if (err != ENOENT) return os_error(err);
    const Path parent = path.parent_path();
    // Ends the recursion where no shorter path is left to try: a single relative name or the root.
    if (parent.empty() || parent == path) return os_error(err);
    if (auto made = create_dir_all(parent, mode); !made.ok()) return made;
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
        const int again = errno;
        if (again == EEXIST && is_dir(path)) return success();
        return os_error(again);
    }
    return success();
}

bool exists(const Path& path) {
    struct stat info {};
    // stat follows links, so a dangling link counts as absent, as does a path that cannot be
    // examined.
    return ::stat(path.c_str(), &info) == 0;
}

bool is_file(const Path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_dir(const Path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Result<FileTime> modified_time(const Path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_os_error();
    return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace platform::fs
