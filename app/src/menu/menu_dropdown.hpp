#pragma once
// The list a menu-bar title opens: each item with the keys currently bound to
// its action (keys two items share beside the first only), separators as thin rules, the one submenu level as its title
// followed by its items, indented. A plain list for now; it moves onto the
// kit's popup menu once that exists. Choosing an item calls `choose` with its
// action.
#include <functional>

#include "platform/element.hpp"
#include "platform/menu.hpp"

namespace quorvel {

// The key hint of an action: its most recently bound keys in display form
// ("⌘S"), or empty when nothing binds it.
std::string menu_key_hint(const platform::App& app, const platform::Action& action);

platform::AnyElement menu_dropdown(const platform::Menu& menu, platform::App& app,
                                   std::function<void(const platform::Action&, platform::Window&, platform::App&)> choose);

}  // namespace quorvel
