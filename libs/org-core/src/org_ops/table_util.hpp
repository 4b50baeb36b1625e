#pragma once
// Helpers shared by the table sources.

#include "org_core/org_ops/tables.hpp"
#include "text_util.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops::detail {

// First non-blank character is "|".
inline bool is_table_line(std::string_view line) {
    std::string_view t = trim_start(line);
    return !t.empty() && t[0] == '|';
}

// Number of "\n" before `offset` (limited to the text length).
inline std::size_t line_number_at(std::string_view text, std::size_t offset) {
    std::size_t n = 0;
    std::size_t end = offset < text.size() ? offset : text.size();
    for (std::size_t i = 0; i < end; ++i) n += text[i] == '\n';
    return n;
}

// Offset of the cursor within its line.
inline std::size_t offset_in_line(std::string_view text, std::size_t offset) {
    std::size_t o = offset < text.size() ? offset : text.size();
    std::size_t nl = o == 0 ? std::string_view::npos : text.rfind('\n', o - 1);
    return nl == std::string_view::npos ? o : o - nl - 1;
}

// The table around a cursor with the cursor's coordinates in it.
struct TableAtCursor {
    TableExtent extent;
    std::size_t row = 0;     // row index r
    std::size_t column = 0;  // column index c on the cursor's own line
    std::vector<std::size_t> widths;  // its size is the column count K
    std::size_t column_count() const { return widths.size(); }
};
std::optional<TableAtCursor> table_at_cursor(std::string_view text, std::size_t cursor);

// Neither a rule row nor an alignment row: a row TAB and RET can land on.
bool is_field_row(std::string_view line);

// An empty row as wide as the table (one cell when it has no columns).
std::string new_empty_row(const std::vector<std::string>& lines, const std::vector<std::size_t>& widths);

// Realigns the table of `at` from `lines`.
EditResult realign_at(std::string_view text, const TableAtCursor& at,
                      const std::vector<std::string>& lines, std::size_t row, std::size_t column);

}  // namespace org_ops::detail
