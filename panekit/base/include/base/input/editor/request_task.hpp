#pragma once
// A request of the code editor in flight: a chain of steps on the UI thread (a
// wait, a provider's task, the answer). The editor keeps one per kind of
// request; dropping or replacing it cancels every step that has not run yet,
// the provider's task included, so an answer for an older state never lands.

#include <functional>
#include <memory>
#include <vector>

#include "platform/context.hpp"
#include "platform/task.hpp"

namespace input {

class RequestTask {
public:
    struct Chain {
        platform::Task<void> step;
        std::shared_ptr<void> awaited;  // the provider's task
        std::vector<std::shared_ptr<void>> kept;  // tasks awaited later
        int pending = 0;                // steps scheduled and not yet run
    };
    using Weak = std::weak_ptr<Chain>;

    RequestTask() = default;  // finished
    static RequestTask start() { return RequestTask(std::make_shared<Chain>()); }

    bool is_pending() const { return chain_ && chain_->pending > 0; }
    Weak weak() const { return chain_; }

    // Keeps `value` (tasks to await later) for as long as the chain lives.
    static void keep(const Weak& chain, std::shared_ptr<void> value) {
        if (auto c = chain.lock()) c->kept.push_back(std::move(value));
    }

    // After `delay`, runs `f(App&)` as the chain's next step.
    static void after(const Weak& chain, platform::App& app, platform::Duration delay,
                      std::function<void(platform::App&)> f) {
        auto c = chain.lock();
        if (!c) return;
        ++c->pending;
        c->step = app.spawn_after(delay, [chain, f = std::move(f)](platform::App& a) {
            auto held = chain.lock();
            if (!held) return;
            --held->pending;
            f(a);
        });
    }

    // Awaits `task`, then runs `f(result, App&)` on a later turn of the UI thread
    // (never inside the update that finished the task).
    template <class T, class F>
    static void await(const Weak& chain, platform::App& app, platform::Task<T> task, F f) {
        auto c = chain.lock();
        if (!c) return;
        auto holder = std::make_shared<platform::Task<T>>(std::move(task));
        c->awaited = holder;
        ++c->pending;
        std::weak_ptr<platform::Task<T>> weak_holder = holder;
        auto deliver = [chain, weak_holder, &app, f = std::move(f)]() mutable {
            auto held = chain.lock();
            if (!held) return;
            --held->pending;
            after(chain, app, platform::Duration::zero(), [chain, weak_holder, f = std::move(f)](platform::App& a) mutable {
                auto h = weak_holder.lock();
                if (!h || !h->result()) return;
                f(*h->result(), a);
            });
        };
        if (holder->is_ready()) deliver();
        else if (holder->is_empty()) --c->pending;
        else holder->on_ready([deliver = std::move(deliver)](const auto&) mutable { deliver(); });
    }

private:
    explicit RequestTask(std::shared_ptr<Chain> chain) : chain_(std::move(chain)) {}
    std::shared_ptr<Chain> chain_;
};

}  // namespace input
