// Table commands and their outline fallbacks.
#include "org_editor/table_commands.hpp"

#include <string>

#include "org_core/org_ops.hpp"
#include "org_editor/editor_messages.hpp"
#include "org_editor/handler_pattern.hpp"
#include "org_editor/outline_commands.hpp"
#include "org_editor/prefix_arg.hpp"

namespace org_editor {

namespace {

using Input = OrgEditor::Input;

// A move that re-aligned the table, then its formulas over the whole table as
// a second undo step (nothing when the table has none).
template <class Op>
void move_then_recalculate(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx, Op&& op,
                           bool fold_outside) {
    // `op` works on this snapshot. `fold_outside` picks what happens when the cursor is not in a
    // table: cycle the fold there, or hand the key on.
    const std::string text = editor.current_text(cx.app());
    const std::size_t cursor = editor.cursor_offset(cx.app());
    if (!org_ops::cursor_in_table(text, cursor)) {
        if (fold_outside) handle_cycle_fold(editor, window, cx);
        else pass_key_on(cx);
        return;
    }
    const org_ops::Edit moved = op(text, cursor);
    // No move means no recalculation either.
    if (!moved) return;
    editor.apply_edit(moved->text, moved->cursor, window, cx);
    // Must follow apply_edit: recalculate_table reads text and cursor from the editor again, so it
    // works on the re-aligned table. If it refuses, the move stays applied and the message is
    // shown.
    recalculate_table(editor, true, window, cx);
}

// A row move with the outline fallback; `up` chooses the direction.
void move_row(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx, bool up) {
    const std::string text = editor.current_text(cx.app());
    const std::size_t cursor = editor.cursor_offset(cx.app());
    // Taken from the old text, before the move shifts the row.
    const auto where = org_ops::table_cursor_info(text, cursor);
    if (const auto moved = up ? org_ops::table_move_row_up(text, cursor) : org_ops::table_move_row_down(text, cursor)) {
        editor.apply_edit(moved->text, moved->cursor, window, cx);
        // Without a row position there is nothing to animate, but the move itself stands.
        if (!where) return;
        const std::size_t line = where->first_line + where->row_index;
        // The two rows trade places: the one now above came up, the one below went down.
        const std::size_t upper = up ? line - 1 : line, lower = upper + 1;
        // The text is already in its final order here; this starts the animation in the view.
        editor.input().update(cx.app(), [&](Input& s, Input::Cx& icx) {
            input::start_swap_animation(s.view, {lower}, {upper}, 1.0f, input::view_now(icx.app()));
            icx.notify();
        });
        return;
    }
    // Reached when the row move gave no edit, so nothing has been applied and `text` and `cursor`
    // still describe the editor. The subtree edit takes the fold-carrying path.
    if (const auto subtree = up ? org_ops::move_subtree_up(text, cursor) : org_ops::move_subtree_down(text, cursor))
        apply_subtree_swap_edit(editor, text, *subtree, window, cx);
}

}  // namespace

// Outside a table Tab cycles the fold at the cursor.
void handle_table_tab(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    move_then_recalculate(editor, window, cx, org_ops::table_next_field, true);
}

// Outside a table the key is passed on rather than used for folding.
void handle_table_return(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    move_then_recalculate(editor, window, cx, org_ops::table_next_row, false);
}

// The two field motions move the cursor through the navigation helper and do not trigger the
// recalculation that Tab and Return do.
void handle_table_beginning_of_field(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::table_beginning_of_field);
}
void handle_table_end_of_field(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::table_end_of_field);
}

// Tries the column first, then promotes the heading. Both choices sit in one op, so run_edit_op
// receives a single result whichever applies. No return type is written, so the two returned
// expressions must have the same type.
void handle_table_move_column_left(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, [](std::string_view text, std::size_t cursor) {
        if (auto moved = org_ops::table_move_column_left(text, cursor)) return moved;
        return org_ops::promote_heading(text, cursor);
    });
}
// Mirror of the left move, with demotion as the fallback.
void handle_table_move_column_right(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, [](std::string_view text, std::size_t cursor) {
        if (auto moved = org_ops::table_move_column_right(text, cursor)) return moved;
        return org_ops::demote_heading(text, cursor);
    });
}

// Their keys are the subtree promotion and demotion keys too: outside a table
// those commands get them.
void handle_table_delete_column(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    // Tested before run_edit_op so that the key can still go on to the subtree command.
    if (!org_ops::cursor_in_table(editor.current_text(cx.app()), editor.cursor_offset(cx.app()))) return pass_key_on(cx);
    run_edit_op(editor, window, cx, org_ops::table_delete_column);
}
void handle_table_insert_column(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    if (!org_ops::cursor_in_table(editor.current_text(cx.app()), editor.cursor_offset(cx.app()))) return pass_key_on(cx);
    run_edit_op(editor, window, cx, org_ops::table_insert_column);
}

// Both row commands fall back to moving the subtree through move_row.
void handle_table_move_row_up(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    move_row(editor, window, cx, true);
}
void handle_table_move_row_down(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    move_row(editor, window, cx, false);
}

// From here to the transpose command there is no table test or outline fallback: the org_ops
// function alone decides whether there is an edit.
void handle_table_insert_row(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::table_insert_row);
}
void handle_table_kill_row(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::table_kill_row);
}
void handle_table_sort_lines(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::table_sort_lines_auto);
}
void handle_table_transpose(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::table_transpose);
}

// A prefix state of exactly 1 asks for the whole table. Without the global, or with another state,
// `whole_table` stays false.
void handle_table_recalculate(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    bool whole_table = false;
    if (cx.app().has_global<PrefixArg>()) {
        whole_table = cx.app().global<PrefixArg>().state == 1;
        // Reset whatever the state was, so that a prefix counts for one command and does not leak
        // into the next.
        cx.app().update_global<PrefixArg>([](PrefixArg& prefix, platform::App&) { prefix.state = 0; });
    }
    recalculate_table(editor, whole_table, window, cx);
}

// Does not look at the prefix argument, and leaves it as it is.
void handle_table_recalculate_all(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    recalculate_table(editor, true, window, cx);
}

// Shared by the recalculate commands and by the moves above. The refusal is checked first, so a
// formula that cannot be run gives a message and no edit.
void recalculate_table(OrgEditor& editor, bool all, platform::Window& window, OrgEditor::Cx& cx) {
    if (auto refusal = org_ops::table_formula_refusal(editor.current_text(cx.app()), editor.cursor_offset(cx.app()))) {
        show_editor_message(cx.app(), std::move(*refusal));
        return;
    }
    // `all` is captured by value; text and cursor are supplied by run_edit_op when it calls the
    // op.
    run_edit_op(editor, window, cx, [all](std::string_view text, std::size_t cursor) {
        return org_ops::table_recalculate(text, cursor, all);
    });
}

// The click handling lives in the editor; the window is not needed.
void handle_tblfm_icon_click(OrgEditor& editor, std::size_t line_start, platform::Window&, OrgEditor::Cx& cx) {
    editor.handle_tblfm_icon_click(line_start, cx);
}

}  // namespace org_editor
