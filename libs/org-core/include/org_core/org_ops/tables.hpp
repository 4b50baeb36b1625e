#pragma once
// The table model: which lines form a table, how a line splits into cells, how
// rows are classified, and how a whole table is re-aligned and written back.
//
// Terms used by every table operation:
//  - table line: a line whose first non-blank character is "|" (blanks are
//    Unicode White_Space) outside blocks and fixed-width text (see
//    line_setting_at); lines are cut at "\n", a "\r" stays in its line;
//  - rule row: a table line whose first two non-blank characters are "|-";
//  - alignment row: a non-rule line whose cells are all empty or alignment
//    cookies ("<l>", "<c>", "<r>", "<l", "<c", "<r", "<r10>" ...), at least one
//    a cookie; a width in a cookie is accepted and ignored;
//  - data row: any other table line; header row: the first data row when the
//    line right after it is a rule row;
//  - row index: a line's index within the table (every kind of line counts);
//    column index: a field's 0-based index within its line;
//  - plain row form: "| " + cells joined with " | " + " |" ("||" for no cells),
//    the unaligned form that edits write before re-aligning.
// Widths count characters (Unicode scalar values). Offsets are byte offsets on
// character boundaries; one beyond the text counts as its end.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace org_ops {

// The maximal run of table lines around an offset.
struct TableExtent {
    std::size_t start = 0;           // where the first line begins, indentation included
    std::size_t end = 0;             // just after the last line's last character
    std::vector<std::string> lines;  // the table lines, without "\n"
    bool operator==(const TableExtent&) const = default;
};

enum class ColumnAlign { Left = 0, Center = 1, Right = 2 };

// One data row of a table: its row index and its cells.
struct TableDataRow {
    std::size_t row_index = 0;
    std::vector<std::string> cells;
    bool operator==(const TableDataRow&) const = default;
};

// Rule rows, alignment rows and the header row are special; the rest are data.
struct TableRowClasses {
    std::vector<bool> special;  // one flag per table line
    std::vector<TableDataRow> data_rows;
};

struct TableCursorInfo {
    std::size_t row_index = 0;   // the offset's row within the table
    std::size_t first_line = 0;  // line number of the table's first line
    bool operator==(const TableCursorInfo&) const = default;
};

// The table around the offset, or absent when its line is not a table line.
std::optional<TableExtent> find_table_extent(std::string_view text, std::size_t offset);

// The trimmed cells of a table line; absent for a rule row or a non-table line.
std::optional<std::vector<std::string>> parse_table_cells(std::string_view line);

// Whether the line holding the offset is a table line (rule rows included).
bool cursor_in_table(std::string_view text, std::size_t offset);
// The offset's line number minus that of the table start: the row index.
std::size_t cursor_row_in_table(std::string_view text, std::size_t offset, std::size_t table_start);
std::optional<TableCursorInfo> table_cursor_info(std::string_view text, std::size_t offset);

bool is_rule_row(std::string_view line);
bool is_alignment_cookie(std::string_view cell);
bool is_alignment_row(std::string_view line);
TableRowClasses classify_table_rows(const std::vector<std::string>& lines);

// Alignments from the first alignment row (Left where it says nothing).
std::vector<ColumnAlign> parse_column_alignments(const std::vector<std::string>& lines,
                                                 std::size_t column_count);
// One width per column, never below 1; the list's length is the column count.
// Rule and alignment rows neither widen nor add columns.
std::vector<std::size_t> compute_column_widths(const std::vector<std::string>& lines);

// One aligned line; cells beyond the widths are dropped, missing cells are empty,
// a cell wider than its column is written whole.
std::string format_data_row(const std::vector<std::string>& cells,
                            const std::vector<std::size_t>& widths,
                            const std::vector<ColumnAlign>& alignments);
std::string format_plain_row(const std::vector<std::string>& cells);

// Rewrites the table between `table_start` and `table_end` from `lines`, every
// column padded to its width and rule rows redrawn; indentation is dropped, a
// table written with CR LF keeps CR LF. Cookie rows are written left-aligned
// and keep cookies that lie beyond the last column. The cursor goes to the
// start of field `target_column` (cut to the last column) of line `target_row`
// (cut to the last line), or just after the "|" of a rule row.
EditResult realign_table(std::string_view text, std::size_t table_start, std::size_t table_end,
                         const std::vector<std::string>& lines, std::size_t target_row,
                         std::size_t target_column);

// Column maps: rule rows pass through, other lines are rewritten in plain row
// form; a line lacking the cells concerned keeps its cells (swap, remove) or
// gets the new cell at its end (insert). Re-aligning pads everything after.
std::vector<std::string> swap_table_columns(const std::vector<std::string>& lines, std::size_t a,
                                            std::size_t b);
std::vector<std::string> remove_table_column(const std::vector<std::string>& lines, std::size_t k);
std::vector<std::string> insert_table_column(const std::vector<std::string>& lines, std::size_t k);

}  // namespace org_ops
