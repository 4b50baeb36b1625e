#pragma once
// The application menu bar, drawn in the main window (Linux has no global
// bar): one 24 px row of the installed menus' titles. A press on a title opens
// its list, a press on it again or elsewhere closes it; F10 opens the first
// list from the keyboard. A list is the kit's popup menu, which takes the
// keys while it is open: Up and Down move, Enter runs the item, Escape closes,
// Right opens a submenu (Export) and Left leaves it; Left and Right elsewhere
// open the list beside, and a list taller than the window scrolls. Running an
// item closes the list, gives the focus back to the element that had it and
// dispatches the item's action there. Redraws when the menus are replaced.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "component/menu/popup_menu.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/key_context.hpp"
#include "platform/subscription.hpp"
#include "platform/window.hpp"

namespace quorvel {

class MenuBar {
public:
    using Cx = platform::Context<MenuBar>;
    static constexpr float height = 24;

    static MenuBar make(Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // The title whose list is open.
    std::optional<std::string> open_menu;
    // Opens the list of `name`, or closes the open one with nothing. With
    // `select_first` the list's first item is selected, as when a key opened it.
    void set_open_menu(std::optional<std::string> name, platform::Window& window, Cx& cx, bool select_first = false);
    // The list beside the open one (`step` -1 left, +1 right, wrapping).
    void open_beside(int step, platform::Window& window, Cx& cx);
    // The key hints the open list shows beside its items (those of the element
    // that had the focus before it opened), in their order, each ended by "|"
    // (an item without keys gives an empty one); empty when none is open.
    std::string open_menu_hints() const;
    // The label of the selected item of the open list, or of its open
    // submenu's selected item; empty when none is selected.
    std::string selected_label(const platform::App& app) const;
    // The labelled rows of the open list and of its open submenu, with where
    // each was drawn in the last frame (window coordinates).
    std::vector<std::pair<std::string, platform::Bounds>> drawn_rows(const platform::App& app) const;

private:
    std::optional<platform::Entity<component::PopupMenu>> list_;
    std::optional<platform::FocusHandle> return_focus_;
    std::vector<std::string> hints_;
    // The list a press just closed: the press on its own title must not open it again.
    std::optional<std::string> closed_by_press_;
    platform::Subscription menus_observer_;
    platform::Subscription dismissed_;
    platform::Subscription keys_;
    std::optional<platform::WindowId> window_;  // where the bar was drawn
};

}  // namespace quorvel
