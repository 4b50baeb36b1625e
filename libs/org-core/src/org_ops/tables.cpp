/*
 * Finds the table around an offset, splits its lines into trimmed cells and writes them back as
 * aligned text. Each line is sorted into rule, alignment or data by its leading characters and
 * cells; data rows alone set the column count and widths, and the first alignment row sets the
 * alignments. The column edits work on lines and return unpadded rows, which realign_table can
 * then lay out. That function takes cells from the lines it is given, but indentation, line ends
 * and surrounding text from the original text. Nothing is kept between calls.
 */
#include "org_core/org_ops/tables.hpp"

#include "org_core/org_ops/line_analysers.hpp"

#include "table_util.hpp"
#include "text_util.hpp"

#include <algorithm>

namespace org_ops {

using detail::count_chars;
using detail::is_table_line;
using detail::starts_with;

// Starts at the line holding the offset and grows up and down while the neighbours are table
// lines. structure_refused_at is asked for the given offset alone, not for the lines added later.
// The extent ends before the last line's "\n".
std::optional<TableExtent> find_table_extent(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    LineSpan line = line_span_at(text, offset);
    if (!is_table_line(line_text(text, line)) || structure_refused_at(text, offset)) return std::nullopt;

    LineSpan first = line;
    while (first.start > 0) {
        // first.start - 1 is the "\n" that ends the line above, so the span found there is that
        // line.
        LineSpan prev = line_span_at(text, first.start - 1);
        if (!is_table_line(line_text(text, prev))) break;
        first = prev;
    }
    LineSpan last = line;
    while (last.end < text.size()) {
        // last.end is the position of the "\n", so the next line starts one further. After a final
        // "\n" this is the empty line at the text's end, which stops the loop.
        LineSpan next = line_span_at(text, last.end + 1);
        if (!is_table_line(line_text(text, next))) break;
        last = next;
    }

    TableExtent extent;
    extent.start = first.start;
    extent.end = last.end;
    std::string_view body = text.substr(first.start, last.end - first.start);
    std::size_t pos = 0;
    while (true) {
        std::size_t nl = body.find('\n', pos);
        // Without a further "\n" the length is npos and substr takes the rest. Lines keep a
        // trailing "\r"; parse_table_cells strips it.
        extent.lines.emplace_back(body.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return extent;
}

std::optional<std::vector<std::string>> parse_table_cells(std::string_view line) {
    // A carriage return before the line feed ends the line, it is no cell text:
    // otherwise every CR LF table would grow an empty column.
    std::string_view t = detail::trim_start(strip_cr(line));
    if (t.empty() || t[0] != '|' || starts_with(t, "|-")) return std::nullopt;
    // A lone "|" is the opening bar and must not count as the closing one too, or remove_suffix
    // would run on an empty view. It gives one empty cell, as "||" does.
    bool closed = t.size() > 1 && t.back() == '|';
    t.remove_prefix(1);
    if (closed) t.remove_suffix(1);

    std::vector<std::string> cells;
    // The outer bars are gone, so n remaining bars separate n + 1 cells: "| a | b |" has become "
    // a | b " and gives "a" and "b". The closing bar may be missing without changing that.
    cells.reserve(static_cast<std::size_t>(std::count(t.begin(), t.end(), '|')) + 1);
    std::size_t pos = 0;
    while (true) {
        std::size_t bar = t.find('|', pos);
        std::string_view piece = t.substr(pos, bar == std::string_view::npos ? bar : bar - pos);
        cells.emplace_back(detail::trim(piece));
        if (bar == std::string_view::npos) break;
        pos = bar + 1;
    }
    return cells;
}

// Makes the same two tests as find_table_extent but does not walk the neighbouring lines.
bool cursor_in_table(std::string_view text, std::size_t offset) {
    return is_table_line(get_line_at_offset(text, offset)) && !structure_refused_at(text, offset);
}

// Counts rule and alignment lines as rows too. table_start must not lie after offset, or the
// unsigned difference wraps.
std::size_t cursor_row_in_table(std::string_view text, std::size_t offset, std::size_t table_start) {
    return detail::line_number_at(text, offset) - detail::line_number_at(text, table_start);
}

std::optional<TableCursorInfo> table_cursor_info(std::string_view text, std::size_t offset) {
    auto extent = find_table_extent(text, offset);
    if (!extent) return std::nullopt;
    return TableCursorInfo{cursor_row_in_table(text, offset, extent->start),
                           detail::line_number_at(text, extent->start)};
}

// The dash must follow the bar directly: "|-5 |" is a rule row, "| -5 |" is data. The blank that
// the row formatters put after each bar therefore keeps negative numbers from turning into rules.
bool is_rule_row(std::string_view line) { return starts_with(detail::trim_start(line), "|-"); }

bool is_alignment_cookie(std::string_view cell) {
    if (cell.size() < 2 || cell[0] != '<') return false;
    char kind = cell[1];
    if (kind != 'l' && kind != 'c' && kind != 'r') return false;
    // Accepts the short form "<r" as well as "<r>" and "<r10>". What stands before the closing ">"
    // is not looked at.
    return cell.size() == 2 || cell.back() == '>';
}

namespace {

// Blank cells are passed over, but at least one cookie is needed, so an entirely blank row counts
// as data.
bool cells_form_alignment_row(const std::vector<std::string>& cells) {
    bool any_cookie = false;
    for (const auto& cell : cells) {
        if (cell.empty()) continue;
        if (!is_alignment_cookie(cell)) return false;
        any_cookie = true;
    }
    return any_cookie;
}

// One table line split once, for the operations that look at every line.
struct ParsedLine {
    // Rule and Other lines have no cells. Other is a line that does not start with a bar.
    enum class Kind { Rule, Alignment, Data, Other } kind = Kind::Other;
    std::vector<std::string> cells;
};

std::vector<ParsedLine> parse_lines(const std::vector<std::string>& lines) {
    std::vector<ParsedLine> parsed(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_rule_row(lines[i])) {
            parsed[i].kind = ParsedLine::Kind::Rule;
        } else if (auto cells = parse_table_cells(lines[i])) {
            parsed[i].kind = cells_form_alignment_row(*cells) ? ParsedLine::Kind::Alignment : ParsedLine::Kind::Data;
            parsed[i].cells = std::move(*cells);
        }
    }
    return parsed;
}

// The longest data row sets the column count. Cookies do not widen a column, and a table without
// data rows has no columns at all. Widths count characters, not bytes.
std::vector<std::size_t> widths_of(const std::vector<ParsedLine>& parsed) {
    std::vector<std::size_t> widths;
    for (const auto& line : parsed) {
        if (line.kind != ParsedLine::Kind::Data) continue;
        if (widths.size() < line.cells.size()) widths.resize(line.cells.size(), 0);
        for (std::size_t j = 0; j < line.cells.size(); ++j) {
            widths[j] = std::max(widths[j], count_chars(line.cells[j]));
        }
        // An empty column still gets width 1. This also lifts the zeros that the resize above has
        // just added.
        for (auto& w : widths) w = std::max<std::size_t>(w, 1);
    }
    return widths;
}

// Left is preset, so "<l" needs no case. Cookies beyond the column count are ignored here.
std::vector<ColumnAlign> alignments_of(const std::vector<ParsedLine>& parsed, std::size_t column_count) {
    std::vector<ColumnAlign> alignments(column_count, ColumnAlign::Left);
    for (const auto& line : parsed) {
        if (line.kind != ParsedLine::Kind::Alignment) continue;
        for (std::size_t j = 0; j < line.cells.size() && j < column_count; ++j) {
            const std::string& cell = line.cells[j];
            if (starts_with(cell, "<r")) alignments[j] = ColumnAlign::Right;
            else if (starts_with(cell, "<c")) alignments[j] = ColumnAlign::Center;
        }
        break;  // only the first alignment row counts
    }
    return alignments;
}

}  // namespace

bool is_alignment_row(std::string_view line) {
    auto cells = parse_table_cells(line);
    return cells && cells_form_alignment_row(*cells);
}

// Rules and alignment rows are special, and so is a heading: the first other row, if a rule
// follows it directly. For "| Name |", "|---|", "| a |" the flags are true, true, false and the
// one data row has index 2. The stored index refers to the given lines, not to the data rows.
TableRowClasses classify_table_rows(const std::vector<std::string>& lines) {
    std::vector<ParsedLine> parsed = parse_lines(lines);
    TableRowClasses classes;
    classes.special.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        classes.special[i] = parsed[i].kind == ParsedLine::Kind::Rule || parsed[i].kind == ParsedLine::Kind::Alignment;
    }
    auto first = std::find(classes.special.begin(), classes.special.end(), false);
    if (first != classes.special.end()) {
        std::size_t p = static_cast<std::size_t>(first - classes.special.begin());
        if (p + 1 < lines.size() && parsed[p + 1].kind == ParsedLine::Kind::Rule) classes.special[p] = true;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!classes.special[i]) classes.data_rows.push_back({i, std::move(parsed[i].cells)});
    }
    return classes;
}

std::vector<ColumnAlign> parse_column_alignments(const std::vector<std::string>& lines,
                                                 std::size_t column_count) {
    return alignments_of(parse_lines(lines), column_count);
}

std::vector<std::size_t> compute_column_widths(const std::vector<std::string>& lines) {
    return widths_of(parse_lines(lines));
}

// Writes one field per width: missing cells become blanks, surplus cells are dropped, and a cell
// wider than its column is not cut. With width 3, "ab" aligned right gives "|  ab |".
std::string format_data_row(const std::vector<std::string>& cells,
                            const std::vector<std::size_t>& widths,
                            const std::vector<ColumnAlign>& alignments) {
    std::string out = "|";
    out.reserve(1 + widths.size() * 4);
    static const std::string kEmpty;
    for (std::size_t j = 0; j < widths.size(); ++j) {
        const std::string& cell = j < cells.size() ? cells[j] : kEmpty;
        std::size_t n = count_chars(cell);
        std::size_t pad = widths[j] > n ? widths[j] - n : 0;
        ColumnAlign align = j < alignments.size() ? alignments[j] : ColumnAlign::Left;
        if (j > 0) out += '|';
        out += ' ';
        switch (align) {
        case ColumnAlign::Right:
            out.append(pad, ' ');
            out += cell;
            break;
        case ColumnAlign::Center:
            // An odd blank goes to the right: 3 blanks split into 1 and 2.
            out.append(pad / 2, ' ');
            out += cell;
            out.append(pad - pad / 2, ' ');
            break;
        case ColumnAlign::Left:
            out += cell;
            out.append(pad, ' ');
            break;
        }
        out += ' ';
    }
    out += '|';
    return out;
}

std::string format_plain_row(const std::vector<std::string>& cells) {
    // Reached when the sole column was removed. The text reads back as a row with one empty cell,
    // so the line stays a table row.
    if (cells.empty()) return "||";
    std::string out = "| ";
    for (std::size_t j = 0; j < cells.size(); ++j) {
        if (j > 0) out += " | ";
        out += cells[j];
    }
    out += " |";
    return out;
}

namespace {

// Line ends of the table as it stands in the text: a table written with CR LF
// keeps CR LF (its last line keeps whatever end it had).
struct CrEnds {
    bool lines = false;
    bool last = false;
};
// The first line decides for all but the last. The last is looked at separately because its "\n"
// lies outside the range, and at the end of a text it may have no "\r" either.
CrEnds table_cr_ends(std::string_view text, std::size_t start, std::size_t end) {
    std::string_view body = text.substr(start, end - start);
    std::size_t nl = body.find('\n');
    std::string_view first = nl == std::string_view::npos ? body : body.substr(0, nl);
    return {!first.empty() && first.back() == '\r', !body.empty() && body.back() == '\r'};
}

// The blanks before the first line's "|" as they stand in the text.
std::string table_indent(std::string_view text, std::size_t start, std::size_t end) {
    std::string_view body = text.substr(start, end - start);
    // find gives npos for a table of one line; min turns that into the whole body.
    std::string_view first = body.substr(0, std::min(body.find('\n'), body.size()));
    std::string_view rest = detail::trim_start(first);
    if (rest.empty() || rest[0] != '|') return {};
    return std::string(first.substr(0, first.size() - rest.size()));
}

}  // namespace

// Lines may differ from those in the text, for instance after a column edit, and replace the range
// from table_start to table_end. They should be table lines: one that does not start with a bar
// has no cells and comes out as a blank row. Row and column targets are limited to the table.
EditResult realign_table(std::string_view text, std::size_t table_start, std::size_t table_end,
                         const std::vector<std::string>& lines, std::size_t target_row,
                         std::size_t target_column) {
    // table_end is limited first, so that afterwards start <= end <= size holds and the
    // differences and substr calls below stay in range.
    table_end = std::min(table_end, text.size());
    table_start = std::min(table_start, table_end);
    std::vector<ParsedLine> parsed = parse_lines(lines);
    const std::vector<std::size_t> widths = widths_of(parsed);
    const std::size_t columns = widths.size();
    const std::vector<ColumnAlign> alignments = alignments_of(parsed, columns);
    const std::vector<ColumnAlign> all_left(columns, ColumnAlign::Left);
    const CrEnds cr = table_cr_ends(text, table_start, table_end);
    // Every line takes the first line's indentation: a table inside a list
    // item stays in it.
    const std::string indent = table_indent(text, table_start, table_end);

    std::vector<std::string> rebuilt;
    rebuilt.reserve(lines.size());
    for (auto& line : parsed) {
        if (line.kind == ParsedLine::Kind::Rule) {
            std::string rule = "|";
            for (std::size_t j = 0; j < columns; ++j) {
                if (j > 0) rule += '+';
                // Two dashes more than the width cover the blanks on both sides of a cell: widths
                // 3 and 1 give "|-----+---|".
                rule.append(widths[j] + 2, '-');
            }
            // Without columns "||" would read back as a data row on the next
            // realign; a bare dash run keeps the line a rule row.
            if (columns == 0) rule += "--";
            rule += '|';
            rebuilt.push_back(std::move(rule));
            continue;
        }
        if (line.kind == ParsedLine::Kind::Alignment) {
            // Cookies beyond the last column are kept after the row: cut, the
            // row could lose every cookie and read back as a data row.
            std::size_t last_cookie = 0;
            // One past the last cell that is not blank, so trailing blank cells are dropped. With
            // 2 columns and the cells "<l>", "", "<r>" it is 3, and "<r>" is kept as extra.
            for (std::size_t j = 0; j < line.cells.size(); ++j) {
                if (!line.cells[j].empty()) last_cookie = j + 1;
            }
            std::vector<std::string> extra;
            for (std::size_t j = columns; j < last_cookie; ++j) extra.push_back(std::move(line.cells[j]));
            line.cells.resize(columns);
            // Without columns format_data_row would return "||", and the cookies added next would
            // follow an empty field that was not there before.
            std::string row = columns == 0 ? "|" : format_data_row(line.cells, widths, all_left);
            for (const auto& cell : extra) row += " " + cell + " |";
            rebuilt.push_back(std::move(row));
            continue;
        }
        line.cells.resize(columns);
        rebuilt.push_back(format_data_row(line.cells, widths, alignments));
    }

    std::string table;
    std::size_t cursor_in_table = 0;
    const std::size_t row = rebuilt.empty() ? 0 : std::min(target_row, rebuilt.size() - 1);
    const std::size_t column = columns == 0 ? 0 : std::min(target_column, columns - 1);
    for (std::size_t i = 0; i < rebuilt.size(); ++i) {
        if (i > 0) table += '\n';
        if (i == row) {
            std::size_t within = 1;
            if (!is_rule_row(rebuilt[i])) {
                // Just after the bar that opens the field and its one blank.
                std::size_t bar = 0;
                // Cells were split at bars and contain none, so each further bar opens the next
                // field. In "| a  | b |", column 1 has its bar at 5 and the cursor goes to 7, on
                // the "b".
                for (std::size_t seen = 0; seen < column; ++seen) bar = rebuilt[i].find('|', bar + 1);
                within = bar + 2;
            }
            // Must come before the row is appended: table.size() is still the start of this line.
            cursor_in_table = table.size() + indent.size() + within;
        }
        table += indent;
        table += rebuilt[i];
        // The "\r" goes before the "\n" that the next round adds; for the last line the "\n" is
        // part of the text after table_end.
        if (i + 1 < rebuilt.size() ? cr.lines : cr.last) table += '\r';
    }

    EditResult result;
    result.text.reserve(text.size() - (table_end - table_start) + table.size());
    result.text.append(text.substr(0, table_start));
    result.text.append(table);
    result.text.append(text.substr(table_end));
    result.cursor = table_start + std::min(cursor_in_table, table.size());
    return result;
}

namespace {

// Applies change to the cells of each line that has some, alignment rows included, so cookies move
// with their column. Other lines are copied, so a rule keeps its old width until the table is
// realigned. Rewritten rows lose padding, indentation and "\r".
template <class Change>
std::vector<std::string> map_columns(const std::vector<std::string>& lines, Change change) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        auto cells = parse_table_cells(line);
        if (!cells) {
            out.push_back(line);
            continue;
        }
        change(*cells);
        out.push_back(format_plain_row(*cells));
    }
    return out;
}

}  // namespace

std::vector<std::string> swap_table_columns(const std::vector<std::string>& lines, std::size_t a,
                                            std::size_t b) {
    return map_columns(lines, [&](std::vector<std::string>& cells) {
        // A row too short to have both columns keeps its cells as they are.
        if (a < cells.size() && b < cells.size()) std::swap(cells[a], cells[b]);
    });
}

std::vector<std::string> remove_table_column(const std::vector<std::string>& lines, std::size_t k) {
    return map_columns(lines, [&](std::vector<std::string>& cells) {
        if (k < cells.size()) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(k));
    });
}

std::vector<std::string> insert_table_column(const std::vector<std::string>& lines, std::size_t k) {
    return map_columns(lines, [&](std::vector<std::string>& cells) {
        // A row with fewer than k cells gets the new cell at its end: k = 3 with 2 cells puts it
        // at index 2.
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(std::min(k, cells.size())), std::string());
    });
}

}  // namespace org_ops
