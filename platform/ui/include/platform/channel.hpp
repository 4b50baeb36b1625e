#pragma once

// Channels from any thread to the UI thread. `open_channel` gives a sender
// that any thread may copy and use, and a subscription that keeps the
// receiving callback; messages arrive on the UI thread in send order.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "platform/app.hpp"

namespace platform {

namespace detail {
template <class T>
struct ChannelCore {
    std::shared_ptr<Dispatcher> dispatcher;
    std::function<void(T, App&)> receive;
    App* app = nullptr;
    std::atomic<bool> open{true};
};
}  // namespace detail

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
    // False once the receiving side is gone.
    bool send(T value) const {
        if (!core_->open) return false;
        core_->dispatcher->post([core = core_, value = std::move(value)]() mutable {
            if (!core->open) return;
            core->app->begin_update();
            core->receive(std::move(value), *core->app);
            core->app->end_update();
        });
        return true;
    }
    bool is_open() const { return core_->open; }

private:
    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <class T>
std::pair<Sender<T>, Subscription> open_channel(App& app, std::shared_ptr<Dispatcher> dispatcher,
                                                std::function<void(T, App&)> receive) {
    auto core = std::make_shared<detail::ChannelCore<T>>();
    core->dispatcher = std::move(dispatcher);
    core->receive = std::move(receive);
    core->app = &app;
    return {Sender<T>(core), Subscription([core] { core->open = false; })};
}

}  // namespace platform
