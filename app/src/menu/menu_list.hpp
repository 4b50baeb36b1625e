#pragma once
// What a menu-bar title's list shows: each item with the keys that reach its
// command from the focused element, and the list as the kit's popup menu
// (separators, the Export submenu as a submenu).
#include <string>
#include <vector>

#include "component/menu/popup_menu.hpp"
#include "platform/key_context.hpp"
#include "platform/menu.hpp"

namespace quorvel {

// The key hint of an action at the key context path `focus` (the window's,
// from its root to the focused element): its most recently bound keys that,
// pressed there, would go to this action first, in display form ("Ctrl+X
// Ctrl+S"); empty when no keys do. So keys that a deeper binding takes for
// another action there are not shown as this action's.
std::string menu_key_hint(const platform::App& app, const platform::Action& action,
                          const std::vector<platform::KeyContext>& focus);

// The hints of `menu`'s action items in order, a submenu's items after its
// title. An item whose command is reached through another action's keys
// (`MenuItem::keys_of`) shows those keys; other keys shared by two items are
// shown beside the first of them only.
std::vector<std::string> menu_hints(const platform::Menu& menu, const platform::App& app,
                                    const std::vector<platform::KeyContext>& focus);

// Fills a popup menu with `menu`'s items, each showing its hint from `hints`
// (as `menu_hints` gives them).
component::PopupMenu::Builder menu_list(const platform::Menu& menu, std::vector<std::string> hints);

}  // namespace quorvel
