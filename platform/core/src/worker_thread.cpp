/*
 * Runs a callable on a detached thread, logs an exception that escapes it, and turns a failure to
 * start the thread into an `Error`.
 */
#include "platform/worker_thread.hpp"

#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "platform/log.hpp"

namespace platform {

Result<void> start_detached_thread(std::function<void()> work, std::string_view log_target, std::string_view what) {
    try {
        // Both names are copied into strings, since the thread may outlive the buffers behind the
        // views.
        std::thread([work = std::move(work), target = std::string(log_target), what = std::string(what)] {
            // An exception leaving the thread's function would end the process through
            // std::terminate.
            try {
                work();
            } catch (const std::exception& e) {
                log::error(target, "{} failed: {}", what, e.what());
            } catch (...) {
                log::error(target, "{} failed", what);
            }
        }).detach();
    } catch (const std::system_error&) {
        return Error(std::string(what) + " could not start");
    }
    return success();
}

}  // namespace platform
