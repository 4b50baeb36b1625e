/*
 * Passes the port's calls on to the panel entity: changes go through update, which supplies the
 * context the panel needs to ask for a redraw, and questions go through read. The pane keeps no
 * copy of the graph, the file or the callback; that state lives in the panel.
 */
#include "backlinks/backlinks_pane.hpp"

#include "platform/app.hpp"
#include "ports/panel_focus_trap.hpp"
#include "platform/window.hpp"

namespace quorvel {

// The constructor is private, so std::make_shared could not reach it; the object is created with
// new and handed to the shared pointer at once.
std::shared_ptr<BacklinksPane> BacklinksPane::create(platform::Window& window, platform::App& app) {
    auto panel = app.new_entity<BacklinksPanel>([&](BacklinksPanel::Cx& cx) { return BacklinksPanel::make(window, cx); });
    return std::shared_ptr<BacklinksPane>(new BacklinksPane(std::move(panel), app));
}

platform::AnyElement BacklinksPane::render(platform::Window&, platform::App&) { return platform::view(panel_); }

// This port call brings no App, so the one stored at creation is used.
void BacklinksPane::set_on_file_open(FileCallback callback) {
    panel_.update(*app_, [&](BacklinksPanel& p, BacklinksPanel::Cx&) { p.set_on_file_open(std::move(callback)); });
}

void BacklinksPane::set_active_file(const Path& path, platform::App& app) {
    panel_.update(app, [&](BacklinksPanel& p, BacklinksPanel::Cx& cx) { p.set_active_file(path, cx); });
}

void BacklinksPane::set_graph(const NotesGraph& graph, platform::App& app) {
    panel_.update(app, [&](BacklinksPanel& p, BacklinksPanel::Cx& cx) { p.set_graph(graph, cx); });
}

// The Tab trap needs the panel's focus handle and is set up only when there is one, before the
// focus moves. The result is that of take_keys, which is false without a handle.
bool BacklinksPane::focus_panel(platform::Window& window, platform::App& app) {
    if (auto handle = panel_.read(app).focus_handle()) trap_tab_in_panel(app, "backlinks", *handle, tab_trap_);
    return panel_.update(app, [&](BacklinksPanel& p, BacklinksPanel::Cx& cx) { return p.take_keys(window, cx); });
}

bool BacklinksPane::panel_has_focus(const platform::Window& window, const platform::App& app) const {
    return panel_.read(app).has_keys(window);
}

}  // namespace quorvel
