/*
 * Gives the window's code a plain interface to the Sidebar entity. Calls pass through the entity
 * handle, as an update for changes and a read for questions, and the state stays in the Sidebar.
 * Some methods take the App from the caller and others use the stored app_, so the App has to
 * outlive the pane.
 */
#include "sidebar/sidebar_pane.hpp"

#include "platform/app.hpp"
#include "ports/panel_focus_trap.hpp"
#include "platform/window.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

std::shared_ptr<SidebarPane> SidebarPane::create(platform::Window& window, WindowHost& host, platform::App& app) {
    auto sidebar = app.new_entity<Sidebar>([&](Sidebar::Cx& cx) {
        Sidebar s = Sidebar::make(window, cx);
        WindowHost* h = &host;
        // Holds a bare pointer to the host, so the host must outlive the sidebar that keeps this
        // handler.
        s.toggle_maximize = [h](platform::Window& w) { h->toggle_maximized(w); };
        return s;
    });
    return std::shared_ptr<SidebarPane>(new SidebarPane(std::move(sidebar), app));
}

platform::AnyElement SidebarPane::render(platform::Window&, platform::App&) { return platform::view(sidebar_); }

// Like the other handler setters, this moves the callback into the Sidebar and asks for no redraw.
void SidebarPane::set_on_file_select(FileCallback callback) {
    sidebar_.update(*app_, [&](Sidebar& s, Sidebar::Cx&) { s.set_on_file_select(std::move(callback)); });
}

void SidebarPane::set_on_entry_moved(EntryMovedCallback callback) {
    sidebar_.update(*app_, [&](Sidebar& s, Sidebar::Cx&) { s.set_on_entry_moved(std::move(callback)); });
}

void SidebarPane::set_on_new_file_in_dir(FileCallback callback) {
    sidebar_.update(*app_, [&](Sidebar& s, Sidebar::Cx&) { s.set_on_new_file_in_dir(std::move(callback)); });
}

void SidebarPane::set_on_new_folder_in_dir(FileCallback callback) {
    sidebar_.update(*app_, [&](Sidebar& s, Sidebar::Cx&) { s.set_on_new_folder_in_dir(std::move(callback)); });
}

void SidebarPane::set_on_rename_entry(FileCallback callback) {
    sidebar_.update(*app_, [&](Sidebar& s, Sidebar::Cx&) { s.set_on_rename_entry(std::move(callback)); });
}

void SidebarPane::set_on_delete_entry(FileCallback callback) {
    sidebar_.update(*app_, [&](Sidebar& s, Sidebar::Cx&) { s.set_on_delete_entry(std::move(callback)); });
}

void SidebarPane::refresh(platform::App& app) {
    sidebar_.update(app, [](Sidebar& s, Sidebar::Cx& cx) { s.refresh(cx); });
}

// The same reading as refresh, with the Sidebar's second argument set to true.
void SidebarPane::reveal_active_file(platform::App& app) {
    sidebar_.update(app, [](Sidebar& s, Sidebar::Cx& cx) { s.refresh(cx, true); });
}

std::optional<Path> SidebarPane::next_visible_file(const Path& entry) const {
    return sidebar_.read(*app_).next_visible_file(entry);
}

void SidebarPane::set_active_file(const Path& path, platform::App& app) {
    sidebar_.update(app, [&](Sidebar& s, Sidebar::Cx& cx) { s.set_active_file(path, cx); });
}

std::pair<float, float> SidebarPane::pane_widths() const {
    const Sidebar& s = sidebar_.read(*app_);
    return {s.left_width, s.right_width};
}

// Stores the widths as given, with no clamping here, so pane_widths returns the same pair. The
// notify makes the change show.
void SidebarPane::set_pane_widths(float left, float folder, platform::App& app) {
    sidebar_.update(app, [&](Sidebar& s, Sidebar::Cx& cx) {
        s.left_width = left;
        s.right_width = folder;
        cx.notify();
    });
}

// The Tab trap is set before the list takes the keys. Without a focus handle no trap is set and
// take_keys returns false.
bool SidebarPane::focus_panel(platform::Window& window, platform::App& app) {
    if (auto handle = sidebar_.read(app).focus_handle) trap_tab_in_panel(app, "sidebar", *handle, tab_trap_);
    return sidebar_.update(app, [&](Sidebar& s, Sidebar::Cx& cx) { return s.take_keys(window, cx); });
}

// Asks whether focus is anywhere within the panel, a wider question than list_has_keys, which asks
// about the handle itself.
bool SidebarPane::panel_has_focus(const platform::Window& window, const platform::App& app) const {
    const Sidebar& s = sidebar_.read(app);
    return s.focus_handle && s.focus_handle->contains_focused(window);
}

}  // namespace quorvel
