/*
 * Logs the message, echoes it to stderr and aborts, so callers can rely on it not returning.
 */
#include "theme/fatal.hpp"

#include "platform/log.hpp"

#include <cstdio>
#include <cstdlib>

namespace theme::detail {

void fatal(std::string_view message) {
    platform::log::error("component::theme", "{}", message);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
}

}  // namespace theme::detail
