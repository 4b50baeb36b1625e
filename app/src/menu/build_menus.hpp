#pragma once
// The application's menu bar: "Quorvel", "File", "View", "Edit", "Org", built
// whole on every call from seven flags that choose the View labels. It only
// builds the description; callers install it with `platform::set_menus`.
//
// Linux has no system Services menu, so the application menu has none. Edit's
// Cut, Copy, Paste and Select All dispatch the focused text input's own
// actions, where a native menu bar would send the system's edit commands.
#include <vector>

#include "platform/menu.hpp"

namespace quorvel {

std::vector<platform::Menu> build_menus(bool focus_mode, bool line_numbers, bool preview, bool backlinks,
                                        bool sidebar, bool graph_view, bool syntax_highlighting);

}  // namespace quorvel
