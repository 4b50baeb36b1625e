/*
 * Adapts a GraphView to the GraphPort interface, so that callers can drive the graph through the
 * port alone. Instances come from create(), which builds the entity before handing it to the
 * private constructor.
 */
#pragma once
// The graph view as the main view's graph port: it owns the `GraphView`
// entity. UI thread only.
#include <memory>

#include "graph/graph_view.hpp"
#include "ports/panel_ports.hpp"
#include "platform/entity.hpp"

namespace quorvel {

class GraphPane final : public GraphPort {
public:
    static std::shared_ptr<GraphPane> create(platform::Window& window, platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) override;
    void set_on_node_click(NodeClick callback) override;
    void follow_file(const Path& path, platform::App& app) override;
    void apply_settings(const settings::AppSettings& settings, platform::App& app) override;
    void set_graph(const NotesGraph& graph, platform::App& app) override;
    void exit_local_mode(platform::App& app) override;
    bool in_local_mode(const platform::App& app) const override;
    bool focus_panel(platform::Window& window, platform::App& app) override;
    bool panel_has_focus(const platform::Window& window, const platform::App& app) const override;
    void set_shown(bool shown, platform::App& app) override;

    // For callers that need the concrete view, as graph_report does; the reference lasts no longer
    // than the pane.
    const platform::Entity<GraphView>& view() const { return view_; }

private:
    GraphPane(platform::Entity<GraphView> view, platform::App& app) : view_(std::move(view)), app_(&app) {}
    platform::Entity<GraphView> view_;
    // Not owned, and it must outlive the pane's use of it: set_on_node_click reaches the entity
    // through it.
    platform::App* app_;
};

}  // namespace quorvel
