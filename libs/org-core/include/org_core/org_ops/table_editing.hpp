#pragma once
// Table commands: moving between fields (TAB, S-TAB, RET), jumping to a field's
// beginning or end, row and column commands, transposing and sorting.
//
// Every command takes the text and the cursor's byte offset and returns the new
// text with the new cursor, or absent (not in a table, or nothing to do); every
// change ends in realign_table, so results are always fully aligned tables.
// The cursor's coordinates are its row index r (cursor_row_in_table) and its
// column index c (column_at_char_offset of its line).

#include "org_core/org_ops/lines.hpp"
#include "org_core/org_ops/tables.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops {

// A field's content within one line: byte offsets relative to the line start.
struct FieldBounds {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const FieldBounds&) const = default;
};

enum class TableSortMode { TextAscending, TextDescending, NumericAscending, NumericDescending };

// ---- fields within one line

// 0 on a rule row; else the number of "|" before the offset minus 1, at least 0.
std::size_t column_at_char_offset(std::string_view line, std::size_t offset_in_line);
// Field k lies between bar k and bar k + 1; absent when the line has fewer than
// k + 2 bars. The content is the gap without ASCII spaces at either side; a
// blank field gives an empty range just after its first blank.
std::optional<FieldBounds> field_bounds_for_column(std::string_view line, std::size_t k);
// The bounds of the field holding the offset; absent after the last bar or on a
// line with fewer than two bars.
std::optional<FieldBounds> field_content_bounds(std::string_view line, std::size_t offset_in_line);

// ---- moving

// TAB: the next field; from the last field, the first field of the next data
// row; below the last row a new empty row is added.
Edit table_next_field(std::string_view text, std::size_t cursor);
// S-TAB: the previous field, or the last field of the data row above; absent
// in the first field of the first data row.
Edit table_previous_field(std::string_view text, std::size_t cursor);
// RET: the same column of the next data row, added when there is none.
Edit table_next_row(std::string_view text, std::size_t cursor);
// Offsets only; the text does not change.
std::optional<std::size_t> table_beginning_of_field(std::string_view text, std::size_t cursor);
std::optional<std::size_t> table_end_of_field(std::string_view text, std::size_t cursor);

// ---- rows and columns (rows of every kind move and are killed alike)

Edit table_insert_row(std::string_view text, std::size_t cursor);
Edit table_kill_row(std::string_view text, std::size_t cursor);       // absent on a one-line table
Edit table_move_row_up(std::string_view text, std::size_t cursor);
Edit table_move_row_down(std::string_view text, std::size_t cursor);
Edit table_insert_column(std::string_view text, std::size_t cursor);
Edit table_delete_column(std::string_view text, std::size_t cursor);  // needs two columns
Edit table_move_column_left(std::string_view text, std::size_t cursor);
Edit table_move_column_right(std::string_view text, std::size_t cursor);

// ---- whole table

// Rows become columns; rule and alignment rows are dropped, and a rule row
// follows the first new line when the table had a header separator.
Edit table_transpose(std::string_view text, std::size_t cursor);
// Sorts the data rows between the rule rows around the cursor by column c, numerically when every non-empty cell there
// has a numeric key, else by lower-cased text; ascending, or descending when the
// rows already are ascending, so sorting twice toggles.
Edit table_sort_lines_auto(std::string_view text, std::size_t cursor);

// The cell's digits, "-" and "." read as a decimal number; the largest finite
// double when they do not read as one.
double table_numeric_key(std::string_view cell);
// Special lines stay in place; the other lines take the sorted rows in order,
// in plain row form.
std::vector<std::string> rebuild_sorted_table(const std::vector<std::string>& lines,
                                              const std::vector<bool>& special,
                                              const std::vector<TableDataRow>& sorted_rows);

}  // namespace org_ops
