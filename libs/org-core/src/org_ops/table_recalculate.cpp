// Recalculation of a table from its formula line.
#include "org_core/org_ops/table_editing.hpp"
#include "org_core/org_ops/table_formulas.hpp"
#include "org_core/org_ops/tables.hpp"

#include "table_formula_detail.hpp"
#include "table_util.hpp"
#include "text_util.hpp"

#include "platform/expr.hpp"
#include "platform/unicode.hpp"

#include <algorithm>

namespace org_ops {

namespace {

// Both spellings are eight characters long; formula_line_after relies on that when it cuts off the
// prefix.
bool is_formula_prefix(std::string_view s) {
    return detail::starts_with(s, "#+TBLFM:") || detail::starts_with(s, "#+tblfm:");
}

// A cell names its column when it starts with a letter and goes on with
// letters, digits and "_".
bool is_column_name(std::string_view cell) {
    if (cell.empty()) return false;
    bool first = true;
    for (std::size_t i = 0; i < cell.size();) {
        auto decoded = platform::unicode::decode_at(cell, i);
        if (first ? !platform::unicode::is_alphabetic(decoded.code_point)
                  : !(platform::unicode::is_alphanumeric(decoded.code_point) || decoded.code_point == '_')) {
            return false;
        }
        first = false;
        // Advances by at least one byte, so the loop ends even if the decoder reports a length of
        // zero.
        i += std::max<std::size_t>(decoded.length, 1);
    }
    return true;
}

// The numbered rows of a table and the facts formulas need about them.
struct NumberedTable {
    std::vector<std::vector<std::string>> rows;
    // Formulas number rows from 1 and rule lines get no number, so rows[i] has the number i + 1.
    std::vector<std::size_t> row_numbers;
    std::vector<bool> alignment;       // per row: an alignment row
    std::vector<std::size_t> line_of;  // per row: its index among the table lines
    TableContext context;
    // First and last body row, both inclusive and counted from 1. The defaults describe an empty
    // body.
    std::size_t body_first = 1;
    std::size_t body_last = 0;
};

// For the lines header, rule, a, b, rule, total the rows are numbered 1 to 4, hline_rows is {2, 4}
// and the body is rows 2 to 3. Without the second rule line the body would run to the last row.
NumberedTable number_rows(const std::vector<std::string>& lines) {
    NumberedTable table;
    // Rows above the first and above the last rule line, and whether those
    // are two different lines.
    std::optional<std::size_t> first_rule_rows_above;
    std::size_t last_rule_rows_above = 0;
    bool several_rule_lines = false;
    bool in_rule_run = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_rule_row(lines[i])) {
            std::size_t above = table.rows.size();
            if (first_rule_rows_above) several_rule_lines = true;
            else first_rule_rows_above = above;
            last_rule_rows_above = above;
            in_rule_run = true;
            continue;
        }
        table.rows.push_back(parse_table_cells(lines[i]).value_or(std::vector<std::string>{}));
        std::size_t number = table.rows.size();
        table.row_numbers.push_back(number);
        table.alignment.push_back(is_alignment_row(lines[i]));
        table.line_of.push_back(i);
        // Records the first row below each run of rule lines. Adjacent rule lines count once, and
        // one at the bottom of the table adds nothing.
        if (in_rule_run) table.context.hline_rows.push_back(number);
        in_rule_run = false;
    }
    TableContext& context = table.context;
    context.row_count = table.rows.size();
    for (const auto& row : table.rows) context.column_count = std::max(context.column_count, row.size());
    if (!context.hline_rows.empty() && !table.rows.empty()) {
        const auto& header = table.rows[0];
        for (std::size_t j = 0; j < header.size(); ++j) {
            std::string_view cell = detail::trim(header[j]);
            // Names come from row 1, and only if some rule line has a row below it. A repeated
            // name refers to its rightmost column.
            if (is_column_name(cell)) context.column_names[std::string(cell)] = j + 1;
        }
    }
    std::size_t h = first_rule_rows_above.value_or(0);
    table.body_first = h + 1;
    // Only a second rule line closes the body; rows below the last one, such as totals, are then
    // left out of column formulas.
    table.body_last = several_rule_lines ? last_rule_rows_above : context.row_count;
    return table;
}

// The formula text of the line directly after the table, if that line is one.
std::optional<std::string_view> formula_line_after(std::string_view text, std::size_t table_end) {
    // The formula line must follow the table's last newline directly; a blank line between them
    // means there are no formulas. The result is a view into text, valid only as long as that is.
    if (table_end >= text.size() || text[table_end] != '\n') return std::nullopt;
    std::size_t start = table_end + 1;
    std::size_t nl = text.find('\n', start);
    std::string_view line = strip_cr(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (!is_formula_prefix(line)) return std::nullopt;
    return line.substr(8);
}

// Applies formulas to the table in place, so a later formula, or a later cell of the same formula,
// reads results already written. It holds a reference to the table, which must outlive it, and
// never changes the number of rows or cells.
class Recalculation {
public:
    Recalculation(NumberedTable& table, std::size_t cursor_row, bool all_rows)
        : table_(table), cursor_row_(cursor_row), all_rows_(all_rows) {}

    void apply(const Formula& formula) {
        const FormulaTarget& target = formula.target;
        switch (target.kind) {
        case FormulaTarget::Kind::Column:
            for (std::size_t m = table_.body_first; m <= table_.body_last && m <= table_.rows.size(); ++m) {
                // Alignment rows hold cookies, not values; a column formula
                // must not turn them into data.
                if (table_.alignment[m - 1]) continue;
                evaluate_into(formula, m, target.column);
            }
            break;
        case FormulaTarget::Kind::Field:
            // A target row outside the table is ignored. This check also protects the row - 1
            // index in evaluate_into.
            if (target.row >= 1 && target.row <= table_.rows.size()) {
                evaluate_into(formula, target.row, target.column);
            }
            break;
        case FormulaTarget::Kind::Row:
            if (target.row >= 1 && target.row <= table_.rows.size()) {
                // Runs to the widest row's column count; evaluate_into skips the columns that a
                // shorter row lacks.
                for (std::size_t k = 1; k <= table_.context.column_count; ++k) {
                    evaluate_into(formula, target.row, k);
                }
            }
            break;
        }
    }

private:
    void evaluate_into(const Formula& formula, std::size_t row, std::size_t column) {
        // Without all_rows only the cursor's row is written, whatever the kind of target. Row
        // numbers start at 1, so a cursor_row_ of 0 matches none.
        if (!all_rows_ && row != cursor_row_) return;
        auto& cells = table_.rows[row - 1];
        if (column == 0 || column > cells.size()) return;  // cells are never added
        detail::Substituted expression =
            detail::substitute_references(formula.expression, row, column, table_.rows, table_.row_numbers,
                                          table_.context, formula.zero_non_numeric);
        // Here and when evaluation gives no value, the cell keeps its old content.
        if (!expression.values_are_numbers) return;
        // Being static, names can be used in the lambda below without a capture.
        static const OrgNamespace names;
        auto value = platform::expr::evaluate(
            expression.text, [](std::string_view name, std::span<const double> args) {
                return names.lookup(name, args);
            });
        if (!value) return;
        cells[column - 1] = format_result(formula.format, *value);
    }

    NumberedTable& table_;
    std::size_t cursor_row_;
    bool all_rows_;
};

}  // namespace

// Numbers the rows, reads constants and formulas, applies them and rebuilds the table. There is no
// edit when the table, its rows, the formula line or every usable formula is missing.
Edit table_recalculate(std::string_view text, std::size_t cursor, bool all_rows) {
    cursor = std::min(cursor, text.size());
    auto extent = find_table_extent(text, cursor);
    if (!extent) return std::nullopt;
    NumberedTable table = number_rows(extent->lines);
    if (table.rows.empty()) return std::nullopt;
    // The context must be complete before formulas are applied, because reference substitution
    // receives it for each cell.
    table.context.constants = read_table_constants(text);

    auto formula_text = formula_line_after(text, extent->end);
    if (!formula_text) return std::nullopt;
    // A formula left pointing at a deleted row or column would write its
    // result somewhere the user never meant: nothing is written.
    if (table_formula_refusal(text, cursor)) return std::nullopt;
    std::vector<Formula> formulas = parse_table_formulas(*formula_text, table.context);
    if (formulas.empty()) return std::nullopt;

    const std::size_t cursor_index = cursor_row_in_table(text, cursor, extent->start);
    std::size_t cursor_row = 0;
    for (std::size_t i = 0; i <= cursor_index && i < extent->lines.size(); ++i) {
        // Counts the non-rule lines down to and including the cursor's, which matches the
        // numbering in number_rows. On a rule line this is the row above it, or 0 if there is
        // none.
        cursor_row += !is_rule_row(extent->lines[i]);
    }

    Recalculation recalculation(table, cursor_row, all_rows);
    for (const auto& formula : formulas) recalculation.apply(formula);

    std::vector<std::string> lines = extent->lines;
    // line_of puts each row back in its own line, so rule lines keep their place and text. All
    // other lines are rewritten, changed or not.
    for (std::size_t r = 0; r < table.rows.size(); ++r) lines[table.line_of[r]] = format_plain_row(table.rows[r]);

    // The column is measured on the old line, since the cursor offset refers to the text before
    // the edit.
    std::size_t cursor_column = column_at_char_offset(extent->lines[cursor_index], detail::offset_in_line(text, cursor));
    return realign_table(text, extent->start, extent->end, lines, cursor_index, cursor_column);
}

// Climbs over consecutive formula lines to the table line above them, and gives up if another kind
// of line or the start of the text comes first.
Edit table_recalculate_from_tblfm_line(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    LineSpan line = line_span_at(text, offset);
    if (line.start == 0 || !is_formula_prefix(detail::trim_start(line_text(text, line)))) return std::nullopt;
    while (is_formula_prefix(detail::trim_start(line_text(text, line)))) {
        if (line.start == 0) return std::nullopt;
        line = line_span_at(text, line.start - 1);
    }
    if (!detail::is_table_line(line_text(text, line))) return std::nullopt;
    auto extent = find_table_extent(text, line.start);
    if (!extent) return std::nullopt;
    // The offset was not inside the table, so there is no current row to limit the work to and all
    // rows are recalculated.
    return table_recalculate(text, extent->start, true);
}

}  // namespace org_ops
