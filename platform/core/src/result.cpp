/*
 * Joins an error's message with those of its causes, and ends the process when the wrong side of a
 * result is read.
 */
#include "platform/result.hpp"

#include <cstdio>

namespace platform {

std::string Error::full_message() const {
    std::string text = message_;
    // "load" caused by "denied" gives "load: denied".
    for (const Error* c = cause(); c != nullptr; c = c->cause()) {
        text += ": ";
        text += c->message();
    }
    return text;
}

void result_access_failed(const Error* error) {
    if (error != nullptr)
        std::fprintf(stderr, "value of a failed result read: %s\n", error->full_message().c_str());
    else
        std::fprintf(stderr, "error of a successful result read\n");
    std::abort();
}

}  // namespace platform
