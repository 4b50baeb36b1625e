// Folding the outline to a global visibility.
#include <algorithm>

#include "org_core/org_ops.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

std::optional<GlobalVisibility> startup_folding(std::string_view word) {
    if (word == "overview") return GlobalVisibility::Overview;
    if (word == "content") return GlobalVisibility::Contents;
    return std::nullopt;
}

namespace {

bool is_heading_line(const std::vector<org_ops::LineSpan>& lines, std::string_view text, std::size_t line) {
    return line < lines.size() && org_ops::org_heading_level(org_ops::line_text(text, lines[line])).has_value();
}

// Folding requests pass the input's guard: nothing while folding is off.
bool folding_allowed(const input::InputBaseState<input::EditorMode>& s) {
    const auto* ce = s.view.mode.code_editor();
    return ce && ce->folding && s.view.folding;
}

}  // namespace

void OrgEditor::apply_global_visibility(GlobalVisibility state, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (!folding_allowed(s)) return;
        const std::string text = s.core().text.to_string();
        const auto lines = org_ops::split_lines(text);
        auto& map = s.view.map();
        map.ensure_text_prepared(s.core().text);
        const std::vector<input::FoldRange> candidates = map.fold_map().candidates();
        switch (state) {
            case GlobalVisibility::Overview:
                for (const auto& c : candidates)
                    if (is_heading_line(lines, text, c.start_line)) map.set_folded(c.start_line, true);
                break;
            case GlobalVisibility::Contents: {
                input::end_fold_animation(s.view);
                map.clear_folds();
                std::vector<std::size_t> starts;
                for (const auto& c : candidates) starts.push_back(c.start_line);
                for (const auto& c : candidates) {
                    if (!is_heading_line(lines, text, c.start_line)) continue;
                    // Hide the body up to the first nested candidate, so every heading shows.
                    auto nested = std::upper_bound(starts.begin(), starts.end(), c.start_line);
                    if (nested != starts.end() && *nested < c.end_line) {
                        if (*nested > c.start_line + 1) map.fold_range(c.start_line, *nested);
                    } else {
                        map.set_folded(c.start_line, true);
                    }
                }
                break;
            }
            case GlobalVisibility::ShowAll:
                input::end_fold_animation(s.view);
                map.clear_folds();
                map.refresh();
                break;
        }
        icx.notify();
    });
    global_visibility_ = state;
    cx.notify();
}

void OrgEditor::apply_pending_startup_visibility(Cx& cx) {
    if (!pending_startup_visibility_) return;
    if (input_.read(cx.app()).view.map().fold_map().candidates().empty()) return;
    const GlobalVisibility state = *pending_startup_visibility_;
    pending_startup_visibility_.reset();
    apply_global_visibility(state, cx);
}

}  // namespace org_editor
