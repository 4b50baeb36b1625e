#pragma once

// An RAII registration: dropping it removes the handler it stands for.

#include <functional>
#include <utility>

namespace platform {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
    Subscription(Subscription&& o) noexcept : unsubscribe_(std::exchange(o.unsubscribe_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            unsubscribe_ = std::exchange(o.unsubscribe_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Keeps the handler for the life of what it observes.
    void detach() { unsubscribe_ = nullptr; }
    void reset() {
        if (auto f = std::exchange(unsubscribe_, nullptr)) f();
    }

private:
    std::function<void()> unsubscribe_;
};

}  // namespace platform
