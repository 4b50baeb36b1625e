/*
 * Loops over read and write until the input ends or the last byte is out, restarting interrupted
 * calls and handing other failures back as errno values.
 */
#include "fs/io_loops.hpp"

#include <unistd.h>

#include <cerrno>

namespace platform::fs::detail {

// Appends without clearing `out`, so bytes read before a failure stay there.
int read_all(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace platform::fs::detail
