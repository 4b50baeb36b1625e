#pragma once
// The main view's listeners of the Org commands that ask in the minibuffer
// and of the LLM text action, put on the view's root element; and the
// context each command gets: the editor and the minibuffer the view holds at
// that moment, the window, and the view's `switch_document`.
#include "main_view/app_view.hpp"
#include "org_commands/org_command_context.hpp"
#include "platform/div.hpp"

namespace quorvel {

// Empty handles once the view is gone.
OrgCommandContext org_command_context(const platform::WeakEntity<AppView>& view, platform::WindowId window,
                                      const platform::App& app);

platform::Div with_org_command_listeners(platform::Div root, platform::WeakEntity<AppView> view);

// The column view's committed cell edits, into the view's editor.
void receive_column_view_cell_edits(ColumnViewPort& column_view, platform::WeakEntity<AppView> view);

}  // namespace quorvel
