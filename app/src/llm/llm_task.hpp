#pragma once
// The main view's slot for the LLM request in flight (`llm_task`). At most one
// request is pending: the command empties the slot when it starts and fills it
// when a request goes out. Dropping the held task closes its channel, so the
// answer of a cancelled request is never inserted; its worker still finishes
// its HTTP request. Shared by the view and the command's steps; the lock is
// held only to swap the task, never while it is dropped.
#include <mutex>
#include <optional>

#include "platform/subscription.hpp"

namespace quorvel {

// The foreground side of one request: the receiving end of its answer.
struct LlmRequestTask {
    platform::Subscription answer_channel;
};

class LlmRequestSlot {
public:
    // Drops the task held, if any.
    void clear() { replace(std::nullopt); }
    void replace(std::optional<LlmRequestTask> task) {
        std::optional<LlmRequestTask> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(task_);
            task_ = std::move(task);
        }
    }
    bool holds_task() const {
        std::lock_guard lock(mutex_);
        return task_.has_value();
    }

private:
    mutable std::mutex mutex_;
    std::optional<LlmRequestTask> task_;
};

}  // namespace quorvel
