#pragma once
// The sidebar as the main view's sidebar port: the `Sidebar` entity behind
// the small interface `AppView` talks to. It owns the entity; the window's
// host gives the title-bar double-click (maximise). UI thread only.
#include <memory>

#include "ports/panel_ports.hpp"
#include "platform/entity.hpp"
#include "sidebar/sidebar.hpp"

namespace quorvel {

class WindowHost;

class SidebarPane final : public SidebarPort {
public:
    static std::shared_ptr<SidebarPane> create(platform::Window& window, WindowHost& host, platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) override;
    void set_on_file_select(FileCallback callback) override;
    void set_on_entry_moved(EntryMovedCallback callback) override;
    void set_on_new_file_in_dir(FileCallback callback) override;
    void set_on_new_folder_in_dir(FileCallback callback) override;
    void set_on_rename_entry(FileCallback callback) override;
    void set_on_delete_entry(FileCallback callback) override;
    void refresh(platform::App& app) override;
    void reveal_active_file(platform::App& app) override;
    std::optional<Path> next_visible_file(const Path& entry) const override;
    void set_active_file(const Path& path, platform::App& app) override;
    std::pair<float, float> pane_widths() const override;
    void set_pane_widths(float left, float folder, platform::App& app) override;
    bool focus_panel(platform::Window& window, platform::App& app) override;
    bool panel_has_focus(const platform::Window& window, const platform::App& app) const override;

    const platform::Entity<Sidebar>& sidebar() const { return sidebar_; }

private:
    explicit SidebarPane(platform::Entity<Sidebar> sidebar, platform::App& app) : sidebar_(std::move(sidebar)), app_(&app) {}
    platform::Entity<Sidebar> sidebar_;
    platform::App* app_;
    std::shared_ptr<platform::FocusHandle> tab_trap_;
};

}  // namespace quorvel
