#include "os_error.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace platform::detail {

Error os_error(int errnum) {
    char buffer[256];
    // GNU strerror_r: returns a pointer to the text, which may or may not be `buffer`.
    const char* text = ::strerror_r(errnum, buffer, sizeof buffer);
    return Error(fmt::format("{} (os error {})", text, errnum));
}

Error last_os_error() { return os_error(errno); }

}  // namespace platform::detail
