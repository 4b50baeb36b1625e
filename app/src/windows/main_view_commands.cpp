/*
 * Puts together the table of functions through which the main view reaches its commands. Listener
 * entries take the root element and return it with handlers added, connect entries join a panel
 * port to the view, and the click entries lead to the update flow. Handlers are given the view as
 * a weak handle.
 */
#include "windows/main_view_commands.hpp"

#include "actions/actions.hpp"
#include "commands/command_listeners.hpp"
#include "commands/file_commands.hpp"
#include "commands/org_command_listeners.hpp"
#include "commands/sidebar_commands.hpp"
#include "export/export_commands.hpp"
#include "main_view_port/view_action.hpp"
#include "toggles/toggle_handlers.hpp"
#include "update/update_flow.hpp"

namespace quorvel {

namespace {

// The element is moved through each call and must be assigned back, or the listeners added so far
// would be lost with it.
platform::Div with_export_listeners(platform::Div root, const WeakView& view) {
    root = listen_for<ExportHtml>(std::move(root), view, &handle_export_html);
    root = listen_for<ExportPdf>(std::move(root), view, &handle_export_pdf);
    root = listen_for<ExportMarkdown>(std::move(root), view, &handle_export_markdown);
    root = listen_for<ImportMarkdown>(std::move(root), view, &handle_import_markdown);
    return root;
}

}  // namespace

ViewCommands main_view_commands() {
    ViewCommands commands;
    commands.listeners = {
        [](platform::Div root, const WeakView& view) { return with_file_command_listeners(std::move(root), view); },
        with_export_listeners,
        [](platform::Div root, const WeakView& view) { return with_org_command_listeners(std::move(root), view); },
        [](platform::Div root, const WeakView& view) { return with_toggle_listeners(std::move(root), view); },
    };
    // Each entry dereferences its port without a test, so the preview, column view and sidebar
    // ports must not be null.
    commands.connect = {
        [](const PanelPorts& ports, const WeakView& view) { route_preview_links(*ports.preview, view); },
        [](const PanelPorts& ports, const WeakView& view) { receive_column_view_cell_edits(*ports.column_view, view); },
        [](const PanelPorts& ports, const WeakView& view) { install_sidebar_commands(*ports.sidebar, view); },
    };
    commands.update_click = [](MainViewPort& view, platform::Window&, ViewContext& cx) { click_update(view, cx); };
    // `save_then_leave` is passed in as a function pointer, so the update flow needs no include of
    // the file commands.
    commands.restart_click = [](MainViewPort& view, platform::Window& window, ViewContext& cx) {
        click_restart(view, window, cx, &save_then_leave);
    };
    return commands;
}

}  // namespace quorvel
