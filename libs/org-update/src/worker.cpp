/*
 * Runs a piece of work on a detached thread and reports as an error only that the thread could not
 * start.
 */
#include <exception>
#include <system_error>
#include <thread>

#include "org_update/one_shot.hpp"
#include "platform/log.hpp"

namespace update {

platform::Result<void> start_worker(std::function<void()> work) {
    try {
        std::thread([work = std::move(work)] {
            try {
                // An exception that left the thread's function would end the whole process, so it
                // is logged here instead.
                work();
            } catch (const std::exception& e) {
                platform::log::error("org_update", "Update thread failed: {}", e.what());
            } catch (...) {
                platform::log::error("org_update", "Update thread failed");
            }
        }).detach();
    } catch (const std::system_error&) {
        return platform::Error("Update thread could not start");
    }
    return platform::success();
}

}  // namespace update
