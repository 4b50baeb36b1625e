#pragma once
// The application menu bar, drawn in the main window (Linux has no global
// bar): one 24 px row of the installed menus' titles. A click on a title opens
// its list, a second click or a click elsewhere closes it; choosing an item
// closes the list and dispatches the item's action to the element that had
// the focus, which the bar never takes. Redraws when the menus are replaced.
#include <optional>
#include <string>

#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/subscription.hpp"

namespace quorvel {

class MenuBar {
public:
    using Cx = platform::Context<MenuBar>;
    static constexpr float height = 24;

    static MenuBar make(Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // The title whose list is open.
    std::optional<std::string> open_menu;

private:
    platform::Subscription menus_observer_;
};

}  // namespace quorvel
