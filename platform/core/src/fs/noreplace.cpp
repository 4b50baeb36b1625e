#include "platform/fs_noreplace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os_error.hpp"

namespace platform::fs {

using platform::detail::last_os_error;
using platform::detail::os_error;

Result<void> create_new(const Path& path) {
    // O_EXCL with O_CREAT also refuses a symbolic link of that name, dangling or not.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return last_os_error();
    if (::close(fd) != 0) return last_os_error();
    return success();
}

Result<void> rename_noreplace(const Path& from, const Path& to) {
#if defined(SYS_renameat2)
    constexpr unsigned rename_noreplace_flag = 1;  // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), rename_noreplace_flag) == 0)
        return success();
    const int err = errno;
    // Only a file system (or kernel) without the flag falls back; every other failure is the answer.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return os_error(err);
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return os_error(EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
    return success();
}

Result<void> exchange(const Path& a, const Path& b) {
#if defined(SYS_renameat2)
    constexpr unsigned rename_exchange_flag = 2;  // RENAME_EXCHANGE
    if (::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), rename_exchange_flag) == 0)
        return success();
    return last_os_error();
#else
    return os_error(ENOSYS);
#endif
}

Result<void> create_dir(const Path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return last_os_error();
    return success();
}

}  // namespace platform::fs
