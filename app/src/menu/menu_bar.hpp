#pragma once
// The application menu bar, drawn in the main window (Linux has no global
// bar): one 24 px row of the installed menus' titles. A click on a title opens
// its list, a second click, a click elsewhere or Escape closes it; choosing an
// item closes the list and dispatches the item's action to the element that
// had the focus, which the bar never takes. Redraws when the menus are replaced.
#include <optional>
#include <string>

#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/key_context.hpp"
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
    // Opens the list of `name`, or closes the open one with nothing; while a
    // list is open, Escape closes it and goes no further.
    void set_open_menu(std::optional<std::string> name, Cx& cx);
    // The key hints of the open list's items, in their order, each ended by
    // "|" (an item without keys gives an empty one); empty when none is open.
    std::string open_menu_hints(const platform::App& app, const std::vector<platform::KeyContext>& focus) const;

private:
    platform::Subscription menus_observer_;
    platform::Subscription escape_closes_;
};

}  // namespace quorvel
