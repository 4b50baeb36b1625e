#pragma once
// What the Markdown and Typst exporters share: the Org pre-passes they both
// run, the stacks of open lists, the table under construction, code fences and
// link targets. Everything else in the two walks is their own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_syntax/tree.hpp"

namespace preview::export_walk {

// The pre-passes both exports run, in their order; the Markdown export adds
// the checkbox pass after them. Entity names and dashes inside LaTeX
// fragments stay as written: they belong to the formula.
std::string run_export_prepasses(std::string_view text);

// One entry per open list, innermost last.
class ListStacks {
public:
    void open(bool ordered, bool descriptive);
    void close();  // each stack popped only when not empty
    std::size_t depth() const { return ordered_.size(); }
    bool innermost_ordered() const { return !ordered_.empty() && ordered_.back(); }
    bool innermost_descriptive() const { return !descriptive_.empty() && descriptive_.back(); }
    // Counts an item of the innermost list and gives its number (0 without a list).
    unsigned next_item();
    // Two blanks per open list beyond the first.
    std::string indent() const;

private:
    std::vector<bool> ordered_;
    std::vector<bool> descriptive_;
    std::vector<unsigned> counters_;
};

// The table being collected: rows of cell texts.
struct TableCollector {
    std::vector<std::vector<std::string>> rows;
    std::string cell;
    bool cell_open = false;
    std::size_t columns = 0;

    // Drops what an earlier table left; the column count is the number of
    // cells in the first row that is not a rule line.
    void begin(const org_syntax::Tree& tree, org_syntax::NodeId table);
    void begin_row() { rows.emplace_back(); }
    void begin_cell();
    // The cell's text, without U+200B, goes to the last row (dropped when no
    // row was begun).
    void end_cell();
    // The number of cells in the longest row.
    std::size_t widest_row() const;
};

// When every cell of the row is empty or an alignment cookie ("<l>", "<c10>",
// "<r>", a backslash before a bracket allowed) and one is a cookie: per cell
// 'l', 'c', 'r' or 0 for none. Such a row says how columns align; it is no
// content.
std::optional<std::vector<char>> alignment_row(const std::vector<std::string>& row);

// A run of backticks that no run inside `content` can close: at least
// `minimum` long, one longer than the longest run in the content.
std::string backtick_fence(std::string_view content, std::size_t minimum);

// A block's lines with Org's escape taken off: a "," before "*" or "#+" at
// the start of a line (after its indentation) goes.
std::string unescape_block_lines(std::string_view text);

// The text an internal link to a place the note lacks shows: its target,
// without the "*" that marks a heading search.
std::string_view unlinked_text(std::string_view path);

// The fewest blanks that begin a non-blank line of a block's text.
std::size_t common_indent(std::string_view text);
// Up to `count` blanks taken from the start of every line.
std::string without_indent(std::string_view text, std::size_t count);

// The code of an inline source block, "src_LANG[HEADERS]{CODE}".
std::string inline_src_body(std::string_view source);


// A link's path with every leading "file:" removed.
std::string_view link_target(std::string_view path);

}  // namespace preview::export_walk
