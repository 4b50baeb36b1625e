// Folding the outline to a global visibility or a heading level.
#include "editor/folding.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/outline_views.hpp"

namespace org_editor {

// Other words give no folding. `open_file` then records ShowAll, and because a word was present it
// does not restore the remembered view either.
std::optional<GlobalVisibility> startup_folding(std::string_view word) {
    if (word == "overview") return GlobalVisibility::Overview;
    if (word == "content") return GlobalVisibility::Contents;
    return std::nullopt;
}

void OrgEditor::apply_global_visibility(GlobalVisibility state, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        // This leaves only the lambda: `global_visibility_` is still set and the editor still
        // notified.
        if (!folding_allowed(s)) return;
        auto& map = s.view.map();
        // The map is brought up to the current text before its candidates are read, since they are
        // matched against that same text below.
        map.ensure_text_prepared(s.core().text);
        const std::vector<input::FoldRange>& candidates = map.fold_map().candidates();
        switch (state) {
            case GlobalVisibility::Overview:
                // Folds already closed stay as they are.
                map.restore_folds(overview_folds(s.core().text.to_string(), candidates, map.save_folds()));
                break;
            case GlobalVisibility::Contents:
                input::end_fold_animation(s.view);
                map.restore_folds(contents_folds(s.core().text.to_string(), candidates));
                break;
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

// Works like `apply_global_visibility`, but `level_folds` picks the folds from the given heading
// level.
void OrgEditor::apply_global_visibility_to_level(std::int64_t level, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (!folding_allowed(s)) return;
        auto& map = s.view.map();
        map.ensure_text_prepared(s.core().text);
        input::end_fold_animation(s.view);
        map.restore_folds(level_folds(s.core().text.to_string(), map.fold_map().candidates(), level));
        icx.notify();
    });
    // No separate state exists for a level, so it is recorded as Contents.
    global_visibility_ = GlobalVisibility::Contents;
    cx.notify();
}

// Finishes what `open_file` put off when the syntax had not yet supplied fold candidates. Until
// they arrive the request stays pending, so calling this repeatedly is harmless.
void OrgEditor::apply_pending_startup_visibility(Cx& cx) {
    if (!pending_startup_visibility_) return;
    if (!has_syntax_fold_candidates(input_.read(cx.app()))) return;
    const GlobalVisibility state = *pending_startup_visibility_;
    // Cleared before applying, so the start-up folding happens once and cannot later override
    // folds the user has changed.
    pending_startup_visibility_.reset();
    apply_global_visibility(state, cx);
}

}  // namespace org_editor
