#pragma once
// The Org highlight query evaluated over one `org_syntax` tree: the captures of
// its 32 patterns and the fold ranges of its foldable nodes. Pure functions,
// safe on any thread.
//
// Where our tree differs from the grammar the query was written for, the
// captures land on the same bytes: a heading's "item" (its title capture) runs
// from its TODO keyword or priority cookie, when present, to the end of its
// title; the keyword and the cookie are our leaves before the title; words of
// a title or a table cell are its blank-separated runs.

#include <cstddef>
#include <utility>
#include <vector>

#include "component/highlighter/syntax_provider.hpp"
#include "org_syntax/tree.hpp"

namespace org_highlight {

using FoldLines = std::pair<std::size_t, std::size_t>;  // (start line, end line)

// Captures of nodes overlapping [start, end) of the tree's text, each shifted
// by `base`, appended to `out` ordered by start, outer before inner, and at one
// range in the query's pattern order.
void append_tree_captures(const org_syntax::Tree& tree, std::size_t start, std::size_t end, std::size_t base,
                          std::vector<highlighter::NamedCapture>& out);
std::vector<highlighter::NamedCapture> tree_captures(const org_syntax::Tree& tree, std::size_t start,
                                                     std::size_t end);

// Fold ranges of sections, blocks, drawers (property drawers too) and dynamic
// blocks, sorted by start line, one per start line (the outer node wins). A
// range runs from the node's first line to the line after its last one (the
// line it ends on when it ends at a line start), and spans at least two lines.
// With `sections` false headlines are left out.
std::vector<FoldLines> tree_fold_ranges(const org_syntax::Tree& tree, bool sections = true);

}  // namespace org_highlight
