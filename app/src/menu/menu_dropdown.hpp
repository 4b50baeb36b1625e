#pragma once
// The list a menu-bar title opens: each item with the keys that reach its
// action from the focused element (keys two items share beside the first only), separators as thin rules, the one submenu level as its title
// followed by its items, indented. A plain list for now; it moves onto the
// kit's popup menu once that exists. Choosing an item calls `choose` with its
// action.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/element.hpp"
#include "platform/key_context.hpp"
#include "platform/menu.hpp"

namespace quorvel {

// The key hint of an action at the key context path `focus` (the window's,
// from its root to the focused element): its most recently bound keys that,
// pressed there, would go to this action first, in display form ("Super+S"); empty
// when no keys do. So keys that a deeper binding takes for another action
// there (the text input's own Shift+Super+F, say) are not shown as this action's.
std::string menu_key_hint(const platform::App& app, const platform::Action& action,
                          const std::vector<platform::KeyContext>& focus);

// The hint beside `item` in a list: its command's keys, or those of
// `item.keys_of` when another action's keys reach it (always shown); other
// keys that an earlier item of the list showed (`shown`) are left out.
std::string menu_item_hint(const platform::App& app, const platform::MenuItem& item,
                           const std::vector<platform::KeyContext>& focus, std::set<std::string>& shown);

platform::AnyElement menu_dropdown(const platform::Menu& menu, platform::App& app,
                                   const std::vector<platform::KeyContext>& focus,
                                   std::function<void(const platform::Action&, platform::Window&, platform::App&)> choose);

}  // namespace quorvel
