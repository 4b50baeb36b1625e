// Outline edits, heading navigation, folding, sparse trees and the mark ring.
#include "org_editor/outline_commands.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/folding.hpp"
#include "org_core/org_ops.hpp"
#include "org_core/properties.hpp"
#include "org_core/tags.hpp"
#include "org_editor/handler_pattern.hpp"
#include "org_editor/outline_views.hpp"

namespace org_editor {

namespace {

using Input = OrgEditor::Input;

// An outline edit applied with its folds carried by line text.
template <class Op>
void run_outline_edit(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx, Op&& op) {
    // This copy stays as the old text for the whole call: the fold carrying compares it with the
    // new text after the buffer has changed. An op that returns no edit leaves both text and folds
    // alone.
    const std::string text = editor.current_text(cx.app());
    if (const org_ops::Edit edit = op(std::string_view(text), editor.cursor_offset(cx.app())))
        apply_subtree_swap_edit(editor, text, *edit, window, cx);
}

// Narrows the view to the matches and their ancestors: folds are rebuilt around the kept lines,
// then the highlights are replaced. Where folding is not allowed the highlights are still set. The
// result counts matches, not lines, so two matches on one line count as two.
std::size_t apply_sparse_tree(OrgEditor& editor, const std::string& text, const tags::SparseTree& tree,
                              OrgEditor::Cx& cx) {
    std::vector<std::size_t> kept = tree.ancestor_lines;
    for (const auto& m : tree.matches) kept.push_back(m.line_index);
    // sparse_tree_folds looks lines up by binary search, so the list must be sorted. Ancestors {0,
    // 4} with matches on 6 and 4 become {0, 4, 6}.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    editor.input().update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (folding_allowed(s)) {
            auto& map = s.view.map();
            // The map is brought up to the current text before its candidates and saved folds are
            // read, and a running fold animation is ended before the folds under it are replaced.
            map.ensure_text_prepared(s.core().text);
            input::end_fold_animation(s.view);
            map.restore_folds(sparse_tree_folds(map.fold_map().candidates(), map.save_folds(), kept));
        }
        // Until the decorations are next computed (the next edit).
        s.view.extra_highlights = sparse_tree_highlights(text, tree);
        icx.notify();
    });
    // The input was notified through its own context inside the update; this call notifies the
    // editor that holds it.
    cx.notify();
    return tree.matches.size();
}

}  // namespace

// A list item is tried first, and a heading is inserted when the cursor position yields no item
// edit. The return type is spelled out because the lambda's two returns come from different calls
// and must agree.
void handle_insert_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_outline_edit(editor, window, cx, [](std::string_view text, std::size_t cursor) -> org_ops::Edit {
        if (auto item = org_ops::insert_list_item_sibling(text, cursor)) return item;
        return org_ops::insert_heading_same_level(text, cursor);
    });
}

// Promotion and demotion go through the shared run_edit_op; in this group, inserting and moving
// are what use run_outline_edit and its fold carrying.
void handle_promote_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::promote_heading);
}
void handle_demote_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::demote_heading);
}
void handle_promote_subtree(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::promote_subtree);
}
void handle_demote_subtree(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::demote_subtree);
}
// Moving a subtree changes the line numbers of the folds inside it, so the move goes through
// run_outline_edit, which finds them again by the text of their first line.
void handle_move_subtree_up(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_outline_edit(editor, window, cx, org_ops::move_subtree_up);
}
void handle_move_subtree_down(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_outline_edit(editor, window, cx, org_ops::move_subtree_down);
}

// The heading motions differ just in the org_ops function handed to run_navigation_op, which is
// where a new motion plugs in.
void handle_next_visible_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::next_visible_heading);
}
void handle_previous_visible_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::previous_visible_heading);
}
void handle_forward_heading_same_level(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::forward_heading_same_level);
}
void handle_backward_heading_same_level(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::backward_heading_same_level);
}
void handle_outline_up_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::outline_up_heading);
}

// Toggles the fold on the cursor's line. It is also what the table Tab command runs when the
// cursor is outside a table.
void handle_cycle_fold(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    (void)window;
    const std::size_t cursor = editor.cursor_offset(cx.app());
    editor.input().update(cx.app(), [&](Input& s, Input::Cx& icx) {
        // This leaves the closure, not the handler: the editor is still notified below.
        if (!folding_allowed(s)) return;
        // A note just opened may not have been drawn yet: its fold candidates
        // are made now rather than at the next frame, so the key is not lost.
        if (s.refresh_fold_candidates) s.render_step(icx);
        const platform::Rope& text = s.core().text;
        s.view.map().ensure_text_prepared(text);
        // The cursor was read before the update, so it is held to the text length here; a value
        // past the end then means the last line.
        input::toggle_fold_at_line(s.view, text.offset_to_line(std::min(cursor, text.len())), input::view_now(icx.app()));
        icx.notify();
    });
    cx.notify();
}

// Inside a table this steps back one field, and the global cycle runs when that gives no edit or
// the cursor is elsewhere. The cycle goes Overview, Contents, ShowAll and back to Overview.
void handle_global_cycle(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const std::size_t cursor = editor.cursor_offset(cx.app());
    if (org_ops::cursor_in_table(text, cursor)) {
        if (auto edit = org_ops::table_previous_field(text, cursor)) {
            editor.apply_edit(edit->text, edit->cursor, window, cx);
            return;
        }
    }
    // With nothing to fold the stored state must not advance, or the next press would start from a
    // view that was never shown.
    if (!has_syntax_fold_candidates(editor.input().read(cx.app()))) return;
    // Overview is the default, so ShowAll, or any state other than the two tested below, leads
    // back to it.
    GlobalVisibility next = GlobalVisibility::Overview;
    if (editor.global_visibility() == GlobalVisibility::Overview) next = GlobalVisibility::Contents;
    else if (editor.global_visibility() == GlobalVisibility::Contents) next = GlobalVisibility::ShowAll;
    editor.apply_global_visibility(next, cx);
}

void handle_set_startup_visibility(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    (void)window;
    // Just "content" and "showall" are told apart; any other result, including a text that sets no
    // word, gives Overview.
    const auto word = org_ops::parse_startup_visibility(editor.current_text(cx.app()));
    GlobalVisibility state = GlobalVisibility::Overview;
    if (word == "content") state = GlobalVisibility::Contents;
    else if (word == "showall") state = GlobalVisibility::ShowAll;
    editor.apply_global_visibility(state, cx);
}



// Applies an edit and puts the folds back where their lines went. `old_text` must be the text as
// it was before the edit and must not view the editor's own buffer, which changes halfway through.
// The table row commands use this too for their subtree fallback.
void apply_subtree_swap_edit(OrgEditor& editor, std::string_view old_text, const org_ops::EditResult& edit,
                             platform::Window& window, OrgEditor::Cx& cx) {
    // Read before apply_edit: afterwards the map belongs to the new text and the old line numbers
    // are no longer to be had from it.
    const std::vector<input::FoldRange> folds = editor.input().read(cx.app()).view.map().save_folds();
    editor.apply_edit(edit.text, edit.cursor, window, cx);
    std::vector<input::FoldRange> carried = carry_folds_across_outline_edit(old_text, edit.text, folds);
    if (carried.empty()) return;
    editor.input().update(cx.app(), [&](Input& s, Input::Cx& icx) {
        // The carried list is moved into the restore, so nothing may read it after this point.
        s.edit(icx, [&](input::InputCore& core) { input::restore_folds_after_edit(core, s.view, std::move(carried)); });
        icx.notify();
    });
    cx.notify();
}

// One copy of the text serves both the search and the highlights, so the line indexes in the tree
// fit the lines being highlighted. Returns the number of matches, 0 when there are none.
std::size_t apply_sparse_tree_for_tag(OrgEditor& editor, std::string_view tag, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    return apply_sparse_tree(editor, text, tags::sparse_tree_tag_search(text, tag), cx);
}

// Same path as the tag search, with the kept lines coming from a property key and value.
std::size_t apply_sparse_tree_for_property(OrgEditor& editor, std::string_view key, std::string_view value,
                                           OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    return apply_sparse_tree(editor, text, properties::sparse_tree_property_search(text, key, value), cx);
}

}  // namespace org_editor
