/*
 * Passes calls on to one GraphView entity. Calls that change the view run inside an entity update,
 * which supplies the view and its context, while the queries read it in place. No graph state is
 * kept here, so the view's own rules apply, such as ignoring a repeated follow of the same file.
 */
#include "graph/graph_pane.hpp"

#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

std::shared_ptr<GraphPane> GraphPane::create(platform::Window& window, platform::App& app) {
    auto view = app.new_entity<GraphView>([&](GraphView::Cx& cx) { return GraphView::make(window, cx); });
    // The constructor is private, out of reach of make_shared, hence the plain new.
    return std::shared_ptr<GraphPane>(new GraphPane(std::move(view), app));
}

platform::AnyElement GraphPane::render(platform::Window&, platform::App&) { return platform::view(view_); }

void GraphPane::set_on_node_click(NodeClick callback) {
    // This call brings no App, so the stored one serves. The callback is captured by reference and
    // moved from inside the update.
    view_.update(*app_, [&](GraphView& v, GraphView::Cx&) { v.set_on_node_click(std::move(callback)); });
}

void GraphPane::follow_file(const Path& path, platform::App& app) {
    view_.update(app, [&](GraphView& v, GraphView::Cx& cx) { v.follow_file(path, cx); });
}

void GraphPane::apply_settings(const settings::AppSettings& settings, platform::App& app) {
    view_.update(app, [&](GraphView& v, GraphView::Cx& cx) { v.apply_settings(settings, cx); });
}

void GraphPane::set_graph(const NotesGraph& graph, platform::App& app) {
    view_.update(app, [&](GraphView& v, GraphView::Cx& cx) { v.set_graph(graph, cx); });
}

void GraphPane::set_shown(bool shown, platform::App& app) {
    view_.update(app, [&](GraphView& v, GraphView::Cx& cx) { v.set_shown(shown, cx); });
}

void GraphPane::exit_local_mode(platform::App& app) {
    view_.update(app, [](GraphView& v, GraphView::Cx& cx) {
        // Without this check, a view showing the whole graph would still clear its filter or
        // restart its layout from full alpha.
        if (v.local_scope) v.exit_local_mode(cx);
    });
}

bool GraphPane::in_local_mode(const platform::App& app) const { return view_.read(app).local_scope.has_value(); }

// The keys go to the filter field, the graph's one control that takes them.
bool GraphPane::focus_panel(platform::Window& window, platform::App& app) {
    const GraphView& v = view_.read(app);
    if (!v.filter_input) return false;
    window.focus(v.filter_input->read(app).focus_handle);
    return true;
}

bool GraphPane::panel_has_focus(const platform::Window& window, const platform::App& app) const {
    const GraphView& v = view_.read(app);
    // The field has a focus handle of its own, asked first; the view's handle then answers for
    // whatever lies within it.
    if (v.filter_input && v.filter_input->read(app).focus_handle.is_focused(window)) return true;
    return v.focus_handle && v.focus_handle->contains_focused(window);
}

}  // namespace quorvel
