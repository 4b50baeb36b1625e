#pragma once
// What the end-to-end tests read of the sidebar in the test report: the row
// count, each drawn row's name and bounds, the selected row, the tag rows'
// bounds and the sort label.
#include <map>
#include <string>

#include "sidebar/sidebar.hpp"

namespace quorvel {

std::map<std::string, std::string> sidebar_report(const Sidebar& sidebar, const platform::Window& window);

}  // namespace quorvel
