#pragma once
// What assistive technology is shown of the menu bar: the menus and their
// items as the menu model holds them (not as the open list is drawn), each
// item dispatching its action when pressed, as choosing it does.
#include <vector>

#include "platform/menu.hpp"
#include "platform/window.hpp"

namespace quorvel {

platform::AccessibilityInfo menu_bar_accessibility(const std::vector<platform::Menu>& menus);

}  // namespace quorvel
