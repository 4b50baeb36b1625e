#pragma once
// The column view's two ways into the note. A capture
// (`column_view::ColumnViewCapture`) writes the panel's table at the cursor as
// a "#+BEGIN: columnview" block on a line of its own ("Column view captured as
// dynamic block"); it needs the panel shown ("Column view is not active") and
// holding rows and columns ("No column view data to capture"). A committed
// cell edit sets the row heading's property, the value passed on as typed
// (also when empty), only when the editor still shows the document and the
// heading line the row was built from; otherwise the edit is dropped
// ("Buffer changed; command cancelled") and the panel rebuilt from the text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ports/panel_ports.hpp"
#include "org_commands/org_command_context.hpp"

namespace quorvel {

void handle_column_view_capture(const OrgCommandContext& context, bool column_view_shown,
                                const ColumnViewPort& column_view, platform::App& app);

// Writes the property into the heading's drawer when the editor still shows
// the document and heading line the row was built from; otherwise says
// "Buffer changed; command cancelled" and writes nothing. An existing value
// is replaced in place (its line keeps its alignment) and the cursor and the
// view stay where they were. True when the text changed.
bool apply_column_view_cell_edit(const OrgCommandContext& context, const CapturedPlace& heading, const std::string& key,
                                 const std::string& value, platform::App& app);
// The heading line opening at `heading_offset` of the text the column view was
// built from; absent when no heading line starts there.
std::optional<CapturedPlace> column_view_heading(std::uint64_t document_serial, const std::string& text,
                                                 std::size_t heading_offset);

}  // namespace quorvel
