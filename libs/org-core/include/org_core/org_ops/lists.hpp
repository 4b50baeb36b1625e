#pragma once
// Plain lists: continuing a list with a new item and toggling checkboxes.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace org_ops {

// One list item found by the line scanner: its bullet line and where the item
// ends (its continuation lines and nested items included).
struct ListItem {
    std::size_t start = 0;         // start of the bullet line
    std::size_t end = 0;           // start of the first line after the item, or the text length
    std::size_t indent = 0;        // columns before the bullet (a tab advances to the next multiple of 8)
    std::size_t bullet_start = 0;
    std::size_t bullet_end = 0;
    // Offset of the state character of "[ ]", "[X]", "[-]" (any one byte between
    // the brackets), absent when the item has no checkbox.
    std::optional<std::size_t> checkbox_state;
    bool operator==(const ListItem&) const = default;
};

// Every list item of the text in document order. An item line is a line whose
// content starts with optional white space, a bullet ("-", "+", or digits and
// "." or ")") and one white-space character. An item ends before the first
// later line that is a heading line, or a non-blank line indented no further
// than its bullet, or the second of two consecutive blank lines (the blank
// lines then belong to no item).
std::vector<ListItem> scan_list_items(std::string_view text);

// A new sibling item after the cursor's line: same indentation, same bullet or
// the next number; absent when the cursor's line is not a list item line.
Edit insert_list_item_sibling(std::string_view text, std::size_t cursor);

// " " -> "X", "X" and "-" -> " " in the checkbox of the innermost list item
// whose own lines (not those of its nested items) hold the cursor; absent when
// there is no such item, it has no checkbox, or another state character.
Edit toggle_checkbox(std::string_view text, std::size_t cursor);

}  // namespace org_ops
