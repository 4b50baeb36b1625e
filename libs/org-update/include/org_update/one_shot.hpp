#pragma once
// The one-shot channel between an update worker and the caller waiting for
// it. The first value given goes to the receiver; later ones are dropped. When
// the last copy dies without a value (the worker ended early), `on_closed`
// runs instead, once. Both run on the thread that delivers or drops; the
// application hands the value on to its UI thread. Copies share one state.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/result.hpp"

namespace update {

template <class T>
class OneShot {
public:
    OneShot(std::function<void(T)> receive, std::function<void()> on_closed)
        : state_(std::make_shared<State>(std::move(receive), std::move(on_closed))) {}

    void operator()(T value) const {
        std::function<void(T)> receive;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->delivered) return;
            state_->delivered = true;
            receive = std::move(state_->receive);
        }
        if (receive) receive(std::move(value));
    }

private:
    struct State {
        State(std::function<void(T)> r, std::function<void()> c) : receive(std::move(r)), on_closed(std::move(c)) {}
        ~State() {
            if (!delivered && on_closed) on_closed();
        }
        std::mutex mutex;
        bool delivered = false;
        std::function<void(T)> receive;
        std::function<void()> on_closed;
    };
    std::shared_ptr<State> state_;
};

// Runs `work` on a new detached thread; an exception there is caught and
// logged. Fails when the system refuses a thread.
using WorkerStarter = platform::Result<void> (*)(std::function<void()> work);
platform::Result<void> start_worker(std::function<void()> work);

}  // namespace update
