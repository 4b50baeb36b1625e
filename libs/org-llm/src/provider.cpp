#include "org_llm/provider.hpp"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/log.hpp"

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
        receive = std::move(state_->receive);
        state_->receive = nullptr;
    }
    if (receive) receive(std::move(result));
}

platform::Result<void> start_worker(std::function<void()> work) {
    try {
        std::thread([work = std::move(work)] {
            try {
                work();
            } catch (const std::exception& e) {
                platform::log::error("org_llm", "LLM request thread failed: {}", e.what());
            } catch (...) {
                platform::log::error("org_llm", "LLM request thread failed");
            }
        }).detach();
    } catch (const std::system_error&) {
        return platform::Error(std::string(thread_not_started_message));
    }
    return platform::success();
}

}  // namespace llm
