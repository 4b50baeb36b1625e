#include "org_update/one_shot.hpp"
#include "platform/worker_thread.hpp"

namespace update {

platform::Result<void> start_worker(std::function<void()> work) {
    return platform::start_detached_thread(std::move(work), "org_update", "Update thread");
}

}  // namespace update
