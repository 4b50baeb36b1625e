#pragma once
// A detached worker thread for blocking work (network requests, unpacking),
// for the services that answer the UI thread later through a channel.
// An exception escaping `work` is caught and logged at error level under
// `log_target` as "{what} failed: {message}"; a thread the system refuses is
// the error "{what} could not start". Callable from any thread.
#include <functional>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

Result<void> start_detached_thread(std::function<void()> work, std::string_view log_target, std::string_view what);

}  // namespace platform
