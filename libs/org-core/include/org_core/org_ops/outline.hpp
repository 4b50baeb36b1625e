#pragma once
// Structure editing of headings: promote and demote, move subtrees past their
// siblings, insert a sibling heading, cycle the TODO keyword. Each operation takes
// the whole text and the cursor and returns the whole new text with the new
// cursor, or absent when it does not apply at the cursor.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <string_view>

namespace org_ops {

// One "*" more / less on the heading at the cursor (promotion: not on level 1).
Edit demote_heading(std::string_view text, std::size_t cursor);
Edit promote_heading(std::string_view text, std::size_t cursor);
// The same for every heading line of the subtree at the cursor.
Edit demote_subtree(std::string_view text, std::size_t cursor);
Edit promote_subtree(std::string_view text, std::size_t cursor);

// Swaps the subtree at the cursor with its previous / next sibling's subtree;
// the cursor keeps its place inside the moved subtree.
Edit move_subtree_up(std::string_view text, std::size_t cursor);
Edit move_subtree_down(std::string_view text, std::size_t cursor);

// A new empty heading of the cursor heading's level (level 1 without one): after
// the subtree when the cursor is on the heading line, else after the cursor's line.
Edit insert_heading_same_level(std::string_view text, std::size_t cursor);

// No keyword -> the file's keywords in turn (see todo_keywords.hpp; "TODO",
// "DONE" without a declaration) -> no keyword, on the heading line at or
// before the cursor (the heading the user is in, not the top of its tree).
Edit cycle_todo_keyword(std::string_view text, std::size_t cursor);

}  // namespace org_ops
