// Fields within a line and the moves between them (TAB, S-TAB, RET, beginning
// and end of field).
#include "org_core/org_ops/table_editing.hpp"

#include "table_util.hpp"
#include "text_util.hpp"

#include <algorithm>

namespace org_ops {

namespace detail {

// Gathers what the moves share: extent, row, column and column widths. Without a table at the
// cursor there is no result, and the callers pass that on.
std::optional<TableAtCursor> table_at_cursor(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    auto extent = find_table_extent(text, cursor);
    if (!extent) return std::nullopt;
    TableAtCursor at;
    at.row = cursor_row_in_table(text, cursor, extent->start);
    at.column = column_at_char_offset(extent->lines[at.row], offset_in_line(text, cursor));
    at.widths = compute_column_widths(extent->lines);
    // The move comes last because the column and the widths are computed from extent->lines above.
    at.extent = std::move(*extent);
    return at;
}

std::string new_empty_row(const std::vector<std::string>& lines, const std::vector<std::size_t>& widths) {
    // At least one cell, so that even a table without columns gets a row with a field in it.
    std::vector<std::string> cells(std::max<std::size_t>(widths.size(), 1));
    return format_data_row(cells, widths, parse_column_alignments(lines, widths.size()));
}

bool is_field_row(std::string_view line) { return !is_rule_row(line) && !is_alignment_row(line); }

EditResult realign_at(std::string_view text, const TableAtCursor& at,
                      const std::vector<std::string>& lines, std::size_t row, std::size_t column) {
    return realign_table(text, at.extent.start, at.extent.end, lines, row, column);
}

}  // namespace detail

namespace {

using detail::is_field_row;
using detail::new_empty_row;
using detail::TableAtCursor;

// Each "|" counts as a bar. The functions below rely on field k lying between bars k and k + 1.
std::vector<std::size_t> bars_of(std::string_view line) {
    std::vector<std::size_t> bars;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '|') bars.push_back(i);
    }
    return bars;
}

std::optional<std::size_t> next_field_row(const std::vector<std::string>& lines, std::size_t after) {
    for (std::size_t i = after + 1; i < lines.size(); ++i) {
        if (is_field_row(lines[i])) return i;
    }
    return std::nullopt;
}

// The target row below r, appending a new empty row when there is none.
std::size_t next_row_or_append(TableAtCursor& at, std::vector<std::string>& lines) {
    if (auto row = next_field_row(lines, at.row)) return *row;
    // The row goes into the caller's copy of the lines. at.extent keeps the offsets of the old
    // table in the text, which realign_at still needs.
    lines.push_back(new_empty_row(lines, at.widths));
    return lines.size() - 1;
}

// Absolute offset of a field's content start or end on the line starting at `line_start`.
std::optional<std::size_t> field_edge(std::string_view line, std::size_t line_start, std::size_t k,
                                      bool end) {
    auto bounds = field_bounds_for_column(line, k);
    if (!bounds) return std::nullopt;
    return line_start + (end ? bounds->end : bounds->start);
}

}  // namespace

// Counts the bars left of the offset, less one. In "| a | b |" offset 6 has two bars before it and
// gives column 1; offset 4, on the middle bar, still gives 0. Behind the last bar the result is 2,
// one past the last column, so callers must check it.
std::size_t column_at_char_offset(std::string_view line, std::size_t offset_in_line) {
    if (is_rule_row(line)) return 0;
    offset_in_line = std::min(offset_in_line, line.size());
    auto bars = static_cast<std::size_t>(std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(offset_in_line), '|'));
    return bars == 0 ? 0 : bars - 1;
}

// Offsets are relative to the line and the end is exclusive. Field k needs its closing bar too,
// hence at least k + 2 bars.
std::optional<FieldBounds> field_bounds_for_column(std::string_view line, std::size_t k) {
    std::vector<std::size_t> bars = bars_of(line);
    if (bars.size() < k + 2) return std::nullopt;
    std::size_t a = bars[k];
    std::size_t b = bars[k + 1];
    if (b == a + 1) return FieldBounds{a + 1, a + 1};
    std::string_view gap = line.substr(a + 1, b - a - 1);
    if (detail::trim(gap).empty()) {
        // Just after the first blank, unless that blank is the whole gap; never
        // inside a multi-byte blank.
        std::size_t first = detail::white_space_at(gap, 0);
        // With three spaces between the bars the position is a + 2, leaving one blank before it;
        // with a single space it is a + 1.
        std::size_t at = first < gap.size() ? a + 1 + first : a + 1;
        return FieldBounds{at, at};
    }
    // The gap is known not to be blank, so both searches succeed. For "| ab |" a is 0, s is 1 and
    // e is 2, giving start 2 and end 4.
    std::size_t s = gap.find_first_not_of(' ');
    std::size_t e = gap.find_last_not_of(' ');
    return FieldBounds{a + 1 + s, a + 2 + e};
}

// An offset before the first bar belongs to field 0 and one on a bar to the field on its left.
// Behind the last bar there is no field and no result.
std::optional<FieldBounds> field_content_bounds(std::string_view line, std::size_t offset_in_line) {
    std::vector<std::size_t> bars = bars_of(line);
    if (bars.size() < 2) return std::nullopt;
    offset_in_line = std::min(offset_in_line, line.size());
    auto before = static_cast<std::size_t>(
        std::count_if(bars.begin(), bars.end(), [&](std::size_t b) { return b < offset_in_line; }));
    std::size_t k = before == 0 ? 0 : before - 1;
    if (k + 1 >= bars.size()) return std::nullopt;
    return field_bounds_for_column(line, k);
}

Edit table_next_field(std::string_view text, std::size_t cursor) {
    auto at = detail::table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    std::vector<std::string> lines = at->extent.lines;
    std::size_t row = at->row;
    std::size_t column = 0;
    // From a rule line or the last column the move goes to the first column of the next field row,
    // which is appended if the table has none left.
    if (!is_rule_row(lines[row]) && at->column + 1 < at->column_count()) {
        column = at->column + 1;
    } else {
        row = next_row_or_append(*at, lines);
    }
    return detail::realign_at(text, *at, lines, row, column);
}

// Unlike the forward move this never adds a row: from the first column of the topmost field row
// there is no result.
Edit table_previous_field(std::string_view text, std::size_t cursor) {
    auto at = detail::table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    const auto& lines = at->extent.lines;
    if (at->column > 0) return detail::realign_at(text, *at, lines, at->row, at->column - 1);
    // The test decrements i before the body runs, so the search starts one row above the cursor
    // and ends after row 0 without wrapping the unsigned index.
    for (std::size_t i = at->row; i-- > 0;) {
        if (is_field_row(lines[i])) {
            std::size_t last = at->column_count() == 0 ? 0 : at->column_count() - 1;
            return detail::realign_at(text, *at, lines, i, last);
        }
    }
    return std::nullopt;
}

// Keeps the column and moves down, passing over rule and alignment rows.
Edit table_next_row(std::string_view text, std::size_t cursor) {
    auto at = detail::table_at_cursor(text, cursor);
    if (!at) return std::nullopt;
    std::vector<std::string> lines = at->extent.lines;
    std::size_t row = next_row_or_append(*at, lines);
    return detail::realign_at(text, *at, lines, row, at->column);
}

// Moves strictly left, so repeated calls travel back field by field. The text is not changed; the
// result is an absolute offset.
std::optional<std::size_t> table_beginning_of_field(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    LineSpan span = line_span_at(text, cursor);
    std::string_view line = line_text(text, span);
    if (!detail::is_table_line(line) || is_rule_row(line)) return std::nullopt;
    std::size_t within = cursor - span.start;
    auto bounds = field_content_bounds(line, within);
    if (!bounds) return std::nullopt;
    // Right of the content start, the cursor stays in its field. At the start or in the blanks
    // before it, the previous field is the target.
    if (bounds->start < within) return span.start + bounds->start;

    std::size_t c = column_at_char_offset(line, within);
    if (c > 0) return field_edge(line, span.start, c - 1, false);
    while (span.start > 0) {
        span = line_span_at(text, span.start - 1);
        line = line_text(text, span);
        if (!detail::is_table_line(line)) return std::nullopt;
        // Rule and alignment rows are passed over. Reaching a line that is no table line ends the
        // search without a result.
        if (!is_field_row(line)) continue;
        std::size_t bars = bars_of(line).size();
        // The last field has index bars - 2: three bars enclose fields 0 and 1. With fewer than
        // two bars field_edge finds no field.
        return field_edge(line, span.start, bars >= 2 ? bars - 2 : 0, false);
    }
    return std::nullopt;
}

std::optional<std::size_t> table_end_of_field(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    LineSpan span = line_span_at(text, cursor);
    std::string_view line = line_text(text, span);
    if (!detail::is_table_line(line) || is_rule_row(line)) return std::nullopt;
    std::size_t within = cursor - span.start;
    auto bounds = field_content_bounds(line, within);
    if (!bounds) return std::nullopt;
    // The counterpart of table_beginning_of_field: short of the content end the cursor goes there,
    // otherwise on to the end of the next field.
    if (bounds->end > within) return span.start + bounds->end;

    std::size_t c = column_at_char_offset(line, within);
    std::size_t bars = bars_of(line).size();
    // Field c + 1 needs bars c + 1 and c + 2. With three bars this holds for c = 0 but not for c =
    // 1.
    if (c + 1 + 1 < bars) return field_edge(line, span.start, c + 1, true);
    while (span.end < text.size()) {
        // Behind a final newline this is the end of the text, where the line is empty and the
        // check below stops the search.
        span = line_span_at(text, span.end + 1);
        line = line_text(text, span);
        if (detail::trim_start(line).empty() || !detail::is_table_line(line)) return std::nullopt;
        if (!is_field_row(line)) continue;
        return field_edge(line, span.start, 0, true);
    }
    return std::nullopt;
}

}  // namespace org_ops
