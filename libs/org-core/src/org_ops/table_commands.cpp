// Row and column commands, transposition and sorting.
#include "org_core/org_ops/table_editing.hpp"
#include "org_core/org_ops/table_formulas.hpp"

#include "table_util.hpp"
#include "text_util.hpp"

#include "platform/unicode.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace org_ops {

namespace {

using detail::is_field_row;
using detail::realign_at;
using detail::table_at_cursor;

}  // namespace

namespace {

using Axis = TableRenumbering::Axis;
using Kind = TableRenumbering::Kind;

// The formula number of the row on line `index`: rule rows are not counted.
std::size_t row_number_of(const std::vector<std::string>& lines, std::size_t index) {
    // Counts from 1. For the lines "|a|", "|--|", "|b|" index 2 gives 2; the index of a rule row
    // gives the number the next counted row has.
    std::size_t n = 1;
    for (std::size_t i = 0; i < index && i < lines.size(); ++i) n += !is_rule_row(lines[i]);
    return n;
}

// The realigned table, its formula lines renumbered to follow the edit.
EditResult realign_renumbered(std::string_view text, const detail::TableAtCursor& at,
                              const std::vector<std::string>& lines, std::size_t row, std::size_t column,
                              std::optional<TableRenumbering> change) {
    EditResult result = realign_at(text, at, lines, row, column);
    // The renumbering takes the text and cursor of the realigned result, so realigning has to come
    // first. Without a change the formula lines are not renumbered.
    if (change) result.text = renumber_formulas_after_table(result.text, result.cursor, *change);
    return result;
}

// Two lines trading places renumber rows only when both are counted.
std::optional<TableRenumbering> row_swap(const std::vector<std::string>& lines, std::size_t upper) {
    // Line upper + 1 must exist; both callers check that first.
    if (is_rule_row(lines[upper]) || is_rule_row(lines[upper + 1])) return std::nullopt;
    const std::size_t n = row_number_of(lines, upper);
    return TableRenumbering{Axis::Row, Kind::Swap, n, n + 1};
}

// `second` matters for a swap; inserting and deleting leave it 0.
TableRenumbering column_change(Kind kind, std::size_t first, std::size_t second = 0) {
    return TableRenumbering{Axis::Column, kind, first, second};
}

}  // namespace

Edit table_insert_row(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    std::vector<std::string> lines = at->extent.lines;
    // The new row takes over the number of the row under the cursor, so the number is read from
    // the lines as they were before the insertion.
    const TableRenumbering change{Axis::Row, Kind::Insert, row_number_of(lines, at->row)};
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at->row), detail::new_empty_row(lines, at->widths));
    // The row index is unchanged, which puts the cursor on the new row, as the old one has moved
    // down.
    return realign_renumbered(text, *at, lines, at->row, at->column, change);
}

Edit table_kill_row(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    // A table of one line is refused, so a line is left after the erase and lines.size() - 1 below
    // cannot wrap.
    if (!at || at->extent.lines.size() < 2) return std::nullopt;
    std::vector<std::string> lines = at->extent.lines;
    std::optional<TableRenumbering> change;
    // A rule row has no number, so removing it leaves the formulas' row references right.
    if (!is_rule_row(lines[at->row])) change = TableRenumbering{Axis::Row, Kind::Delete, row_number_of(lines, at->row)};
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at->row));
    // After killing the last row the cursor goes to the new last one.
    return realign_renumbered(text, *at, lines, std::min(at->row, lines.size() - 1), at->column, change);
}

Edit table_move_row_up(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    // The top line has nowhere to go, and the check keeps at->row - 1 from wrapping.
    if (!at || at->row == 0) return std::nullopt;
    std::vector<std::string> lines = at->extent.lines;
    const auto change = row_swap(lines, at->row - 1);
    std::swap(lines[at->row], lines[at->row - 1]);
    return realign_renumbered(text, *at, lines, at->row - 1, at->column, change);
}

Edit table_move_row_down(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    if (!at || at->row + 1 >= at->extent.lines.size()) return std::nullopt;
    std::vector<std::string> lines = at->extent.lines;
    // The cursor's line is the upper one of the pair here; moving up, it is the lower one.
    const auto change = row_swap(lines, at->row);
    std::swap(lines[at->row], lines[at->row + 1]);
    return realign_renumbered(text, *at, lines, at->row + 1, at->column, change);
}

// Column numbers of formulas count from 1; `at->column` from 0.
Edit table_insert_column(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    // The cursor keeps its column index. At index 1 the insertion is reported as formula column 2.
    return realign_renumbered(text, *at, insert_table_column(at->extent.lines, at->column), at->row, at->column,
                              column_change(Kind::Insert, at->column + 1));
}

Edit table_delete_column(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    // At least one column has to remain, which also keeps column_count() - 2, the last index after
    // the deletion, from wrapping.
    if (!at || at->column_count() < 2) return std::nullopt;
    return realign_renumbered(text, *at, remove_table_column(at->extent.lines, at->column), at->row,
                              std::min(at->column, at->column_count() - 2), column_change(Kind::Delete, at->column + 1));
}

Edit table_move_column_left(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    if (!at || at->column == 0) return std::nullopt;
    // Indices count from 0 and formula columns from 1: a cursor at index 2 swaps indices 1 and 2,
    // reported as columns 2 and 3.
    return realign_renumbered(text, *at, swap_table_columns(at->extent.lines, at->column, at->column - 1), at->row,
                              at->column - 1, column_change(Kind::Swap, at->column, at->column + 1));
}

Edit table_move_column_right(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    // The last column has no right neighbour to trade with.
    if (!at || at->column + 1 >= at->column_count()) return std::nullopt;
    return realign_renumbered(text, *at, swap_table_columns(at->extent.lines, at->column, at->column + 1), at->row,
                              at->column + 1, column_change(Kind::Swap, at->column + 1, at->column + 2));
}

// Turns field rows into columns and leaves rule rows out. "|a|b|", "|--|", "|1|2|" becomes a row
// of a and 1, a rule, and a row of b and 2. The cursor goes to the first cell.
Edit table_transpose(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    const auto& lines = at->extent.lines;
    bool header = false;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!is_field_row(lines[i])) continue;
        // A non-field line directly below some field row is enough to give the result a header
        // rule; one above the first field row does not count.
        if (i + 1 < lines.size() && !is_field_row(lines[i + 1])) header = true;
        rows.push_back(parse_table_cells(lines[i]).value_or(std::vector<std::string>{}));
    }
    if (rows.empty()) return std::nullopt;
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());

    std::vector<std::string> transposed;
    for (std::size_t i = 0; i < width; ++i) {
        std::vector<std::string> cells;
        cells.reserve(rows.size());
        // Rows may differ in length; a missing cell becomes an empty one so that each new row has
        // one cell per old row.
        for (const auto& row : rows) cells.push_back(i < row.size() ? row[i] : std::string());
        transposed.push_back(format_plain_row(cells));
        if (i == 0 && header) transposed.emplace_back("|--|");
    }
    return realign_at(text, *at, transposed, 0, 0);
}

// Drops characters other than digits, "-" and ".", then parses the rest: "$1,234.50" gives 1234.5.
// "2024-01-05" is unreadable because of its inner "-", and so is a cell without a digit.
double table_numeric_key(std::string_view cell) {
    // Doubles as the sort key of unreadable cells, which puts them last in ascending and first in
    // descending order. table_sort_lines_auto tests for this same value, so the two must change
    // together.
    constexpr double kUnreadable = std::numeric_limits<double>::max();
    std::string kept;
    for (char ch : cell) {
        if (detail::is_ascii_digit(ch) || ch == '-' || ch == '.') kept += ch;
    }
    // An optional "-", then digits with at most one ".", at least one digit.
    std::size_t i = !kept.empty() && kept[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    std::size_t points = 0;
    for (std::size_t j = i; j < kept.size(); ++j) {
        if (kept[j] == '.') ++points;
        else if (kept[j] == '-') return kUnreadable;
        else ++digits;
    }
    if (digits == 0 || points > 1) return kUnreadable;
    double value = 0;
    auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    // A number out of double's range fails here and counts as unreadable too.
    if (ec != std::errc() || end != kept.data() + kept.size()) return kUnreadable;
    return value;
}

std::vector<std::string> rebuild_sorted_table(const std::vector<std::string>& lines,
                                              const std::vector<bool>& special,
                                              const std::vector<TableDataRow>& sorted_rows) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool keep = i < special.size() && special[i];
        if (keep || next >= sorted_rows.size()) {
            out.push_back(lines[i]);
        } else {
            out.push_back(format_plain_row(sorted_rows[next++].cells));
        }
    }
    return out;
}

namespace {

// One sort uses one kind of key, so the other field keeps its default.
struct SortKey {
    std::string text;  // lower-cased cell
    double number = 0;
};

// Descending order swaps the operands instead of negating the result: equal keys must compare
// false both ways, as std::stable_sort requires a strict ordering.
bool key_before(TableSortMode mode, const SortKey& a, const SortKey& b) {
    switch (mode) {
    case TableSortMode::TextAscending: return a.text < b.text;
    case TableSortMode::TextDescending: return b.text < a.text;
    case TableSortMode::NumericAscending: return a.number < b.number;
    case TableSortMode::NumericDescending: return b.number < a.number;
    }
    return false;
}

}  // namespace

// Sorts the cursor's group of rows by the cursor's column, ascending at first, or descending when
// ascending order would change nothing. Running it again on a sorted column therefore reverses it.
Edit table_sort_lines_auto(std::string_view text, std::size_t cursor) {
    auto at = table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    TableRowClasses classes = classify_table_rows(at->extent.lines);
    // Only the rows between the rule rows around the cursor move: a footer
    // below a rule (a "Sum" row a formula writes) stays where it is.
    const std::vector<std::string>& all = at->extent.lines;
    // A rule row belongs to no group, so there is nothing to sort.
    if (is_rule_row(all[at->row])) return std::nullopt;
    std::size_t group_start = at->row, group_end = at->row + 1;
    while (group_start > 0 && !is_rule_row(all[group_start - 1])) --group_start;
    while (group_end < all.size() && !is_rule_row(all[group_end])) ++group_end;
    // Lines outside the group are pinned here and their rows removed from data_rows just below.
    // Both must use the same bounds, or rebuild_sorted_table would put rows on the wrong lines.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i < group_start || i >= group_end) classes.special[i] = true;
    std::erase_if(classes.data_rows, [&](const TableDataRow& row) {
        return row.row_index < group_start || row.row_index >= group_end;
    });
    if (classes.data_rows.empty()) return std::nullopt;
    const std::size_t c = at->column;

    auto cell_of = [&](const TableDataRow& row) -> std::string_view {
        // A row too short to reach the column sorts as if its cell were empty.
        return c < row.cells.size() ? std::string_view(row.cells[c]) : std::string_view();
    };
    // One non-empty cell that is not a number makes the whole column sort as text, where "10"
    // comes before "9". Empty cells do not prevent a numeric sort; their key is the largest
    // double, so they end up last when ascending.
    bool numeric = std::all_of(classes.data_rows.begin(), classes.data_rows.end(), [&](const TableDataRow& row) {
        std::string_view cell = cell_of(row);
        return cell.empty() || table_numeric_key(cell) != std::numeric_limits<double>::max();
    });

    // Keys once per row, then a stable sort of indices.
    std::vector<SortKey> keys;
    keys.reserve(classes.data_rows.size());
    for (const auto& row : classes.data_rows) {
        SortKey key;
        if (numeric) key.number = table_numeric_key(cell_of(row));
        else key.text = platform::unicode::to_lower(cell_of(row));
        keys.push_back(std::move(key));
    }
    auto sorted_by = [&](TableSortMode mode) {
        std::vector<std::size_t> order(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Rows with equal keys keep their present order, in descending sorts as well.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return key_before(mode, keys[a], keys[b]); });
        std::vector<TableDataRow> rows;
        rows.reserve(order.size());
        for (std::size_t i : order) rows.push_back(classes.data_rows[i]);
        return rows;
    };
    // Compares contents, not positions, so trading two identical rows does not count as a change.
    auto same_cells = [&](const std::vector<TableDataRow>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].cells != classes.data_rows[i].cells) return false;
        }
        return true;
    };

    std::vector<TableDataRow> sorted =
        sorted_by(numeric ? TableSortMode::NumericAscending : TableSortMode::TextAscending);
    // Keys 1, 2, 3 are already ascending, so the result is 3, 2, 1. If all keys are equal, the
    // descending pass leaves the order alone too.
    if (same_cells(sorted)) {
        sorted = sorted_by(numeric ? TableSortMode::NumericDescending : TableSortMode::TextDescending);
    }
    std::vector<std::string> lines = rebuild_sorted_table(at->extent.lines, classes.special, sorted);
    // The cursor stays on its line and column and does not follow the row it was on.
    return realign_at(text, *at, lines, at->row, at->column);
}

}  // namespace org_ops
