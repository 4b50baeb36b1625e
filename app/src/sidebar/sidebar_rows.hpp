#pragma once
// The folder pane's rows as drawn: their fixed heights (the list lays them
// out before building them) and the chip that follows the pointer in a drag.
#include <string>
#include <string_view>

#include "component/theme/theme_color.hpp"
#include "file_tree/file_entry.hpp"
#include "platform/element.hpp"

namespace quorvel {

// 38 px for folder and plain file rows, 74 px for Org rows (name line and
// the 40 px summary box), whether or not a summary is there.
float row_height(const FileEntry& entry);

// The 4 px bar at a row's left edge: the accent colour on the selected row
// while the window is active, "list.active.background" while it is not,
// transparent on every other row.
platform::Hsla row_bar_color(bool selected, bool window_active, const theme::ThemeColor& colors);

// The drag chip: an icon and the name on the active-list background.
platform::AnyElement drag_preview(const char* id, std::string_view icon, const std::string& name, platform::Window& window,
                                  platform::App& app);

}  // namespace quorvel
