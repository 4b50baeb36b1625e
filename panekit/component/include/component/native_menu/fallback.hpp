#pragma once
// The drawn stand-in for a native pop-up menu, one per window, kept by the
// window root. It holds at most one menu view and the window point where the
// menu's top-left corner goes; with a menu held it draws it deferred at
// priority 100, kept inside the window, and with none it draws an empty
// container. `native_menu::show` fills it and clears it when the menu is
// dismissed; it starts empty.

#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/subscription.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Window;
}

namespace component {

class FallbackMenuOverlay {
public:
    using Context = platform::Context<FallbackMenuOverlay>;

    // A held menu: its view and what keeps it connected while it is held.
    struct HeldMenu {
        platform::AnyEntity view;
        std::function<platform::AnyElement(platform::Window&, platform::App&)> render;
        std::shared_ptr<platform::Subscription> subscription;
    };

    // Holds `menu` at `position` (window coordinates), replacing a held one.
    template <class V>
    void show(const platform::Entity<V>& menu, platform::Point position, platform::Subscription subscription,
              Context& cx) {
        held_ = HeldMenu{menu, [menu](platform::Window&, platform::App&) { return platform::view(menu); },
                         std::make_shared<platform::Subscription>(std::move(subscription))};
        position_ = position;
        cx.notify();
    }
    void clear(Context& cx);

    bool has_menu() const { return held_.has_value(); }
    platform::Point position() const { return position_; }

    platform::AnyElement render(platform::Window& window, Context& cx);

private:
    std::optional<HeldMenu> held_;
    platform::Point position_;
};

}  // namespace component
