/*
 * Hands out one mutex for all callers, made on first use.
 */
#include "platform/markdown_lock.hpp"

namespace platform {

std::mutex& markdown_parser_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace platform
