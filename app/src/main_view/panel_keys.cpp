// The keys between the editor and the panels of the main view.
#include <functional>
#include <vector>

#include "main_view/app_view.hpp"
#include "org_editor/editor.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

namespace {

// One stop in the ring the keys move through; a false answer from `take_keys` sends the search on
// to the next stop.
struct Pane {
    std::function<bool()> has_keys;
    std::function<bool()> take_keys;
};

}  // namespace

void AppView::move_keys_between_panes(int step, platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // The editor's place: the preview when it covers the hidden editor.
    const bool preview_in_place = show_preview && !show_graph;
    std::vector<Pane> panes;
    // Index 0, the editor's place, is where the keys are taken to be when no panel claims them, so
    // its `has_keys` is never asked and answers false.
    panes.push_back({[] { return false; }, [&] {
                         if (preview_in_place) ports_.preview->focus(window, app);
                         else editor_.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& ecx) { e.focus(window, ecx); });
                         return true;
                     }});
    // A hidden or absent panel gets no stop. The functions hold `window` and `app` by reference,
    // so `panes` must not outlive this call.
    auto add = [&](bool shown, const std::shared_ptr<PanePort>& port) {
        if (!shown || !port) return;
        panes.push_back({[&, port] { return port->panel_has_focus(window, app); },
                         [&, port] { return port->focus_panel(window, app); }});
    };
    add(show_sidebar, ports_.sidebar);
    add(show_graph, ports_.graph_view);
    add(show_backlinks && !show_graph && !show_preview, ports_.backlinks_panel);
    // Where the keys are now: a panel, else the editor's place.
    std::size_t at = 0;
    for (std::size_t i = 1; i < panes.size(); ++i)
        if (panes[i].has_keys()) at = i;
    const std::size_t n = panes.size();
    for (std::size_t tries = 1; tries <= n; ++tries) {
        // Only the sign of `step` counts, and 0 goes forward. With three panes and `at` 0, forward
        // tries 1 then 2; backward tries (0+3+2)%3 = 2, then (0+3+1)%3 = 1. Adding n − tries%n
        // instead of subtracting keeps the unsigned sum from wrapping below zero. The last try
        // lands on `at` and ends the search with the keys unmoved.
        const std::size_t next = (at + n + (step < 0 ? n - tries % n : tries)) % n;
        if (next == at) break;
        if (panes[next].take_keys()) break;
    }
    cx.notify();
}

void AppView::keys_back_to_editor(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // While the graph has the keys in local mode, this call only leaves that mode; the keys stay
    // on the graph until a later call.
    if (show_graph && ports_.graph_view->panel_has_focus(window, app) && ports_.graph_view->in_local_mode(app)) {
        ports_.graph_view->exit_local_mode(app);
        return;
    }
    if (show_preview && !show_graph) ports_.preview->focus(window, app);
    else editor_.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& ecx) { e.focus(window, ecx); });
    cx.notify();
}

}  // namespace quorvel
