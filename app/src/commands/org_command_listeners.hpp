#pragma once
// The main view's listeners of the Org commands that ask in the minibuffer
// and of the LLM text action, put on the view's root element; its routes of
// the preview's links and the column view's edits to them; and the
// context each command gets: the editor and the minibuffer the view holds at
// that moment, the window, and the view's `switch_document`.
#include "main_view_port/main_view_port.hpp"
#include "org_commands/org_command_context.hpp"
#include "platform/div.hpp"

namespace quorvel {

// Empty handles once the view is gone.
OrgCommandContext org_command_context(const WeakView& view, platform::WindowId window,
                                      const platform::App& app);

platform::Div with_org_command_listeners(platform::Div root, WeakView view);

// The preview's link clicks that move the editor (org_commands/link_following.hpp).
void route_preview_links(PreviewPort& preview, WeakView view);

// The column view's committed cell edits, into the view's editor.
void receive_column_view_cell_edits(ColumnViewPort& column_view, WeakView view);

}  // namespace quorvel
