/*
 * Declares an adapter that lets callers work with the panel through the BacklinksPort interface
 * alone. Instances come from create, which builds the panel entity for a window and passes it to
 * the private constructor. After that each override forwards to the entity.
 */
#pragma once
// The backlinks panel as the main view's backlinks port: it owns the
// `BacklinksPanel` entity. UI thread only.
#include <memory>

#include "backlinks/backlinks_panel.hpp"
#include "ports/panel_ports.hpp"
#include "platform/entity.hpp"

namespace quorvel {

class BacklinksPane final : public BacklinksPort {
public:
    static std::shared_ptr<BacklinksPane> create(platform::Window& window, platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) override;
    void set_on_file_open(FileCallback callback) override;
    void set_active_file(const Path& path, platform::App& app) override;
    void set_graph(const NotesGraph& graph, platform::App& app) override;
    bool focus_panel(platform::Window& window, platform::App& app) override;
    bool panel_has_focus(const platform::Window& window, const platform::App& app) const override;

    // Gives direct access to the entity for callers that need more than the port offers; the pane
    // keeps its own handle.
    const platform::Entity<BacklinksPanel>& panel() const { return panel_; }

private:
    BacklinksPane(platform::Entity<BacklinksPanel> panel, platform::App& app) : panel_(std::move(panel)), app_(&app) {}
    platform::Entity<BacklinksPanel> panel_;
    // Needed by set_on_file_open, the one forwarded call that receives no App. It is not owned and
    // must outlive the pane.
    platform::App* app_;
    std::shared_ptr<platform::FocusHandle> tab_trap_;
};

}  // namespace quorvel
