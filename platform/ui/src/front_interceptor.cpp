#include "platform/front_interceptor.hpp"

#include <cstdint>
#include <map>
#include <memory>

#include "platform/app.hpp"

namespace platform {

namespace {

struct FrontInterceptors {
    // Shared with the subscriptions, which may outlive the application.
    std::shared_ptr<std::map<std::uint64_t, FrontInterceptor>> list =
        std::make_shared<std::map<std::uint64_t, FrontInterceptor>>();
    std::uint64_t next = 1;
};

}  // namespace

Subscription intercept_keystrokes_in_front(App& app, FrontInterceptor f) {
    auto& g = app.default_global<FrontInterceptors>();
    auto id = g.next++;
    (*g.list)[id] = std::move(f);
    return Subscription([weak = std::weak_ptr(g.list), id] {
        if (auto list = weak.lock()) list->erase(id);
    });
}

bool run_front_interceptors(App& app, const Keystroke& keystroke, Window& window) {
    if (!app.has_global<FrontInterceptors>()) return false;
    auto list = app.global<FrontInterceptors>().list;
    if (list->empty()) return false;
    // A copy: an interceptor may add or drop interceptors while it runs.
    auto snapshot = *list;
    app.begin_update();
    bool stop = false;
    for (auto it = snapshot.rbegin(); it != snapshot.rend() && !stop; ++it)
        stop = list->count(it->first) && it->second(keystroke, window);
    app.end_update();
    return stop;
}

}  // namespace platform
