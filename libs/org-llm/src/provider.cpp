/*
 * Implements the one-shot completion, whose shared state answers for a worker that ended silently,
 * and the default thread starter.
 */
#include "org_llm/provider.hpp"

#include <mutex>

#include "platform/worker_thread.hpp"

namespace llm {

struct Completion::State {
    std::mutex mutex;
    std::function<void(GenerateResult)> receive;

    // Nobody delivered: the worker ended without an answer.
    ~State() {
        if (receive) receive(platform::Error(std::string(thread_panicked_message)));
    }
};

Completion::Completion(std::function<void(GenerateResult)> receive) : state_(std::make_shared<State>()) {
    state_->receive = std::move(receive);
}

void Completion::operator()(GenerateResult result) const {
    std::function<void(GenerateResult)> receive;
    {
        std::lock_guard lock(state_->mutex);
        // Taken out under the lock but called after it, so the receiver may use the completion
        // again without deadlock. The explicit null marks it as delivered for later calls and the
        // destructor.
        receive = std::move(state_->receive);
        state_->receive = nullptr;
    }
    if (receive) receive(std::move(result));
}

platform::Result<void> start_worker(std::function<void()> work) {
    return platform::start_detached_thread(std::move(work), "org_llm", "LLM request thread");
}

}  // namespace llm
