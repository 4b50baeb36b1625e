#pragma once
// The outline commands: heading and subtree edits, heading navigation, folding
// (one fold, the whole outline in turn, the "#+STARTUP:" visibility), sparse
// trees for a tag or a property search, and the way back along the mark ring.
//
// Each takes the input's text and cursor to one Org operation; an edit is
// applied as one undoable edit, an offset becomes the cursor, nothing changes
// nothing. Navigation never touches the mark ring. Folding goes through the
// input's guard: nothing folds while folding is off. UI thread only.

#include <cstddef>
#include <string_view>

#include "org_core/org_ops/lines.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

// A new list item after the item at point, else a new heading of the same
// level after the current subtree; folds carried by line text.
void handle_insert_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_promote_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_demote_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_promote_subtree(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_demote_subtree(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// Swap with the previous / next sibling subtree; folded subtrees stay folded.
void handle_move_subtree_up(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_move_subtree_down(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

void handle_next_visible_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_previous_visible_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_forward_heading_same_level(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_backward_heading_same_level(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_outline_up_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// Opens or closes the fold starting on the cursor's line (animated when the
// input animates); a line without a fold candidate is left alone.
void handle_cycle_fold(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// In a table the previous field; else overview, contents and show all in turn
// (nothing when the input offers no fold at all).
void handle_global_cycle(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// "content" gives contents, "showall" shows all, anything else the overview.
void handle_set_startup_visibility(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// The cursor back to the newest mark, which leaves the ring.
void handle_mark_ring_back(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// Applies an outline edit of `old_text` and carries the folds across it:
// untouched folds stay, folds over the changed lines go to the first line
// that reads as their first line did (see carry_folds_across_outline_edit);
// the carried folds become the undo entry's view.
void apply_subtree_swap_edit(OrgEditor& editor, std::string_view old_text, const org_ops::EditResult& edit,
                             platform::Window& window, OrgEditor::Cx& cx);

// Folds to the matching headings and their ancestors, marks the matches,
// emphasis and links, and answers the number of matched headings.
std::size_t apply_sparse_tree_for_tag(OrgEditor& editor, std::string_view tag, OrgEditor::Cx& cx);
std::size_t apply_sparse_tree_for_property(OrgEditor& editor, std::string_view key, std::string_view value,
                                           OrgEditor::Cx& cx);

}  // namespace org_editor
