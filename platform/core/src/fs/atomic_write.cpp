// Atomic replacement of a file: a reader sees either the old or the new
// contents, and a failure at any step leaves the old file as it was.
#include "platform/fs.hpp"

#include "fs/atomic_replace.hpp"
#include "fs/io_loops.hpp"
#include "os_error.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fmt/format.h>

namespace platform::fs {

using platform::detail::last_os_error;
using platform::detail::os_error;
using platform::detail::UniqueFd;

namespace {

std::uint64_t random_suffix() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // Uniqueness, not secrecy, is what matters; O_EXCL catches collisions.
        value = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&value));
    }
    return value;
}

// The file the write lands on: a symbolic link keeps pointing at the file it
// names instead of being replaced by a regular file.
Path write_target(const Path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;  // dangling: the link itself is replaced
    Path target(resolved);
    std::free(resolved);
    return target;
}

struct TempFile {
    Path path;
    UniqueFd fd;
};

// `err`, when given, receives the errno of a failure.
Result<TempFile> create_temp_beside(const Path& target, int* err = nullptr) {
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    std::string stem = target.filename().native();
    // Leave room for the dot and the suffix within NAME_MAX.
    if (stem.size() > 200) stem.resize(200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        Path candidate = folder / fmt::format(".{}.{:016x}.tmp", stem, random_suffix());
        // 0666 lets the umask decide the mode of a new file, as for any created file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TempFile{std::move(candidate), UniqueFd(fd)};
        if (errno == EEXIST || errno == EINTR) continue;
        if (err) *err = errno;
        return last_os_error();
    }
    if (err) *err = EEXIST;
    return os_error(EEXIST);
}

void sync_folder(const Path& target) {
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Makes the rename itself durable; the data is already safe, so a failure
    // here is not reported.
    (void)::fsync(fd);
    ::close(fd);
}

Result<void> fill_and_replace(TempFile& temp, const Path& target, std::string_view contents,
                              std::optional<unsigned> mode) {
    struct stat old {};
    if (mode) {
        if (::fchmod(temp.fd.get(), static_cast<mode_t>(*mode)) != 0) return last_os_error();
    } else if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(temp.fd.get(), old.st_mode & 07777) != 0) return last_os_error();
    }
    if (const int err = detail::write_all(temp.fd.get(), contents); err != 0) return os_error(err);
    if (::fsync(temp.fd.get()) != 0) return last_os_error();
    if (const int err = temp.fd.close_checked(); err != 0) return os_error(err);
    if (::rename(temp.path.c_str(), target.c_str()) != 0) return last_os_error();
    return success();
}

}  // namespace

Result<void> detail::replace_atomically(const Path& path, std::string_view contents, std::optional<unsigned> mode) {
    const Path target = write_target(path);
    auto temp = create_temp_beside(target);
    if (!temp.ok()) return temp.error();
    auto written = fill_and_replace(*temp, target, contents, mode);
    if (!written.ok()) {
        temp->fd.reset();
        ::unlink(temp->path.c_str());
        return written;
    }
    sync_folder(target);
    return success();
}

Result<void> write_atomic(const Path& path, std::string_view contents) {
    return detail::replace_atomically(path, contents, std::nullopt);
}

bool is_read_only_file(const Path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

namespace {

Result<void> write_in_place(const Path& target, std::string_view contents) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return last_os_error();
    UniqueFd file(fd);
    // Reserving the space first keeps a full disk from cutting the old text
    // short: the failure comes before a byte of it is overwritten.
    if (!contents.empty() && ::posix_fallocate(fd, 0, static_cast<off_t>(contents.size())) == ENOSPC)
        return os_error(ENOSPC);
    if (const int err = detail::write_all(fd, contents); err != 0) return os_error(err);
    if (::ftruncate(fd, static_cast<off_t>(contents.size())) != 0) return last_os_error();
    if (::fsync(fd) != 0) return last_os_error();
    if (const int err = file.close_checked(); err != 0) return os_error(err);
    return success();
}

}  // namespace

Result<WriteMode> write_replacing(const Path& path, std::string_view contents) {
    const Path target = write_target(path);
    int err = 0;
    auto temp = create_temp_beside(target, &err);
    if (!temp.ok()) {
        const bool folder_refuses = err == EACCES || err == EPERM;
        if (!folder_refuses || !is_file(target) || ::access(target.c_str(), W_OK) != 0) return temp.error();
        auto written = write_in_place(target, contents);
        if (!written.ok()) return written.error();
        return WriteMode::in_place;
    }
    auto written = fill_and_replace(*temp, target, contents, std::nullopt);
    if (!written.ok()) {
        temp->fd.reset();
        ::unlink(temp->path.c_str());
        return written.error();
    }
    sync_folder(target);
    return WriteMode::atomic;
}

}  // namespace platform::fs
