/*
 * Gathers the state of an editor's input and its overlays into a map of strings. Focus is asked of
 * the input itself, then of the panel's two fields, which are reached through the host registered
 * under that input's id. Bounds come straight from the window by element id, with or without a
 * host.
 */
#include "main_view/editor_report.hpp"

#include "component/input/overlay.hpp"
#include "component/input/popovers/completion_menu.hpp"
#include "component/input/search_panel.hpp"
#include "platform/window.hpp"
#include "report/test_report.hpp"

namespace quorvel {

std::map<std::string, std::string> editor_overlay_report(const org_editor::OrgEditor& editor,
                                                         const platform::Window& window, const platform::App& app) {
    std::map<std::string, std::string> out;
    const auto& input = editor.input();
    std::string label = "none", focused = "none", completions;
    if (input.read(app).focus_handle.is_focused(window)) focused = "editor";
    using Registry = component::InputOverlayRegistry<input::EditorMode>;
    // Without a host the label stays "none" and the completions empty, but the focus can still be
    // "editor".
    if (const auto* host = Registry::host_of(app, input.id())) {
        const auto& panel = host->search_panel.read(app);
        if (panel.session().open) label = panel.session().matcher.label();
        if (panel.query_input().read(app).focus_handle.is_focused(window)) focused = "query";
        if (panel.replace_input().read(app).focus_handle.is_focused(window)) focused = "replace";
        // The lsp member can be null, so it is tested before its menu is read.
        if (host->lsp && host->lsp->completion_menu.read(app).is_open())
            for (const auto& item : host->lsp->completion_menu.read(app).delegate(app).items())
                completions += (completions.empty() ? "" : "|") + item->label;
    }
    out["find_label"] = label;
    out["editor_focus"] = focused;
    out["completions"] = completions;
    // An element without bounds in the window gets no key, while the three keys above are set in
    // every report.
    for (const char* id : {"search-panel", "replace-one", "replace-all", "completion-menu"})
        if (auto b = window.bounds_of(platform::ElementId(id))) out[id] = bounds_text(*b, window);
    return out;
}

}  // namespace quorvel
