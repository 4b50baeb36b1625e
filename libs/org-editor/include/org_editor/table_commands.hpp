#pragma once
// The table commands: moving between fields and rows (with the table's
// formulas recalculated after Tab and Return, as an undo step of its own),
// row and column edits, sorting, transposing, recalculating, and the click on
// a formula line's gutter icon. Several keys fall back to outline commands
// outside a table (promote/demote the heading, move the subtree), so one key
// serves both. Row moves are animated when the input animates.
//
// Every table operation is a pure function of the text and the cursor; the
// handlers apply what it gives and do nothing when it gives nothing. UI thread.

#include <cstddef>

#include "org_editor/editor.hpp"

namespace org_editor {

// Next field (a new row after the last), then the whole table recalculated;
// outside a table, the fold on the cursor's line toggles.
void handle_table_tab(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// Same column of the next row (added when needed), then recalculation;
// outside a table nothing at all.
void handle_table_return(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_beginning_of_field(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_end_of_field(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// Outside a table: promote / demote the heading.
void handle_table_move_column_left(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_move_column_right(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_delete_column(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_insert_column(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// When the row cannot move (outside a table, or at its edge): the subtree moves.
void handle_table_move_row_up(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_move_row_down(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_insert_row(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_kill_row(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_sort_lines(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_transpose(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// The cursor's row, or the whole table when a C-u prefix (the `PrefixArg`
// global in state 1) was given; the prefix is consumed.
void handle_table_recalculate(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_table_recalculate_all(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void recalculate_table(OrgEditor& editor, bool all, platform::Window& window, OrgEditor::Cx& cx);

// The gutter icon of the "#+TBLFM:" line starting at `line_start`: the table
// above it recalculated as one edit (cursor kept), or the line marked failed
// until the next edit when nothing results.
void handle_tblfm_icon_click(OrgEditor& editor, std::size_t line_start, platform::Window& window,
                             OrgEditor::Cx& cx);

}  // namespace org_editor
