#pragma once
// The main view's answers to the commands that show and hide its panes, open
// the preview or the settings in their own window, switch between light and dark and flip the
// editor's display options.
//
// Hiding the preview, the sidebar or the backlinks pane animates when the
// minibuffer's animations flag is set: the pane stays in the layout, closing,
// for 150 ms. Showing a pane is immediate and ends a closing still playing.
// After a change the menu names, the menu is rebuilt from the view's flags.
// The display options are stored in the settings global and saved; a failed
// save is logged and the new value kept. UI thread only.
#include "main_view_port/main_view_port.hpp"
#include "platform/div.hpp"

namespace quorvel {

void handle_toggle_preview(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_toggle_sidebar(MainViewPort& view, platform::Window& window, ViewContext& cx);
// Opening the backlinks pane hides the preview at once: the two are never opened together.
void handle_toggle_backlinks(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_toggle_graph(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_toggle_column_view(MainViewPort& view, platform::Window& window, ViewContext& cx);
// Presents the editor's text as slides in the pop-out window (brought to the
// front when it is open already).
void handle_pop_out_preview(MainViewPort& view, platform::Window& window, ViewContext& cx);
// Opens the settings window, or brings the open one to the front; it never closes it.
void handle_open_settings(MainViewPort& view, platform::Window& window, ViewContext& cx);
// Switches the active theme; the mode goes to the state file, the settings' own mode is left alone.
void handle_toggle_theme(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_toggle_focus_mode(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_toggle_line_numbers(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_toggle_syntax_highlighting(MainViewPort& view, platform::Window& window, ViewContext& cx);
// Flips the editor's and the minibuffer's animation flags for this view
// only; the setting is not changed, and the next settings change resets both.
void toggle_view_animations(MainViewPort& view, ViewContext& cx);

// The view's listeners of the actions above, put on its root element each frame.
platform::Div with_toggle_listeners(platform::Div root, WeakView view);

}  // namespace quorvel
