#pragma once

// `Task<T>`: the handle of work started on the executor. Dropping the handle
// cancels the work (a callback not yet run never runs); `detach` lets it finish
// on its own. The result is the value of the callback that ran on the UI thread.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

namespace detail {
template <class T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct TaskState {
    std::atomic<bool> cancelled{false};
    bool done = false;
    std::optional<TaskValue<T>> result;
    // Runs once on the UI thread right after the result is set; what awaits the task.
    std::function<void()> on_done;
};
}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            cancel();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { cancel(); }

    bool is_ready() const { return state_ && state_->done; }
    bool is_empty() const { return !state_; }
    // The result once ready, else null.
    const detail::TaskValue<T>* result() const {
        return state_ && state_->result ? &*state_->result : nullptr;
    }
    void cancel() {
        if (state_) state_->cancelled = true;
        state_.reset();
    }
    void detach() { state_.reset(); }
    // Runs `f(result)` on the UI thread when the work finishes; not when it is
    // cancelled, and not when it has already finished (check is_ready first).
    template <class F>
    void on_ready(F f) {
        if (!state_ || state_->done) return;
        std::weak_ptr<detail::TaskState<T>> weak = state_;
        state_->on_done = [weak, f = std::move(f)]() mutable {
            if (auto s = weak.lock(); s && s->result) f(*s->result);
        };
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace platform
