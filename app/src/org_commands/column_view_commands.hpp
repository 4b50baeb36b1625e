#pragma once
// The column view's two ways into the note. A capture
// (`column_view::ColumnViewCapture`) writes the panel's table at the cursor as
// a "#+BEGIN: columnview" block on a line of its own ("Column view captured as
// dynamic block"); it needs the panel shown ("Column view is not active") and
// holding rows and columns ("No column view data to capture"). A committed
// cell edit sets the row heading's property, the value passed on as typed
// (also when empty); when its offset is no longer the start of a heading line
// the edit is dropped and the panel rebuilt from the text.
#include <cstddef>
#include <string>

#include "main_view/panel_ports.hpp"
#include "org_commands/org_command_context.hpp"

namespace quorvel {

void handle_column_view_capture(const OrgCommandContext& context, bool column_view_shown,
                                const ColumnViewPort& column_view, platform::App& app);

void apply_column_view_cell_edit(const OrgCommandContext& context, ColumnViewPort& column_view,
                                 std::size_t heading_offset, const std::string& key, const std::string& value,
                                 platform::App& app);

}  // namespace quorvel
