#pragma once
// Spreadsheet formulas on the "#+TBLFM:" line directly below a table.
//
// Rows are the table's non-rule lines numbered 1, 2, ... from the top (alignment
// rows included); columns are numbered from 1. Hline rows are the numbers of
// the rows that directly follow a run of rule rows. "@I" is the first of them.
// A formula is 'target=expression' or 'target=expression;flags' with targets
// "$k" (a column: every body row), "@m$k" (one field) and "@m" (every field of
// a row); pieces are separated by "::". Flags: a "%.Nf" format, and "N" to read
// non-numeric cells as 0.
//
// References are replaced by cell values before evaluation. A referenced cell
// that is not a number (and no "N" flag) fails the evaluation: cell text is
// data, never evaluated as an expression and never read as a reference. A
// failed evaluation leaves its target cell as it was.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace org_ops {

// What reference resolution needs of a table.
struct TableContext {
    std::vector<std::size_t> hline_rows;                          // in table order
    std::unordered_map<std::string, std::size_t> column_names;    // name -> column number
    std::unordered_map<std::string, double> constants;            // from "#+CONSTANTS:" lines
    std::size_t row_count = 0;
    std::size_t column_count = 0;                                 // largest cell count
};

struct FormulaTarget {
    enum class Kind { Column, Field, Row };
    Kind kind = Kind::Column;
    std::size_t row = 0;     // Field and Row
    std::size_t column = 0;  // Column and Field
    bool operator==(const FormulaTarget&) const = default;
};

struct Formula {
    FormulaTarget target;
    std::string expression;
    std::optional<std::string> format;  // such as "%.2f"
    bool zero_non_numeric = false;      // the "N" flag
    bool operator==(const Formula&) const = default;
};

// The names formulas may call: vsum, vmean, vmin, vmax, vcount, if, ln, exp, sqrt.
struct OrgNamespace {
    // Absent when the name is unknown or the arguments do not fit.
    std::optional<double> lookup(std::string_view name, std::span<const double> args) const;
};

// Recalculates the table around the cursor from its formula line. Without
// `all_rows` only evaluations on the cursor's row take place. Absent outside a
// table, for a table without rows, without a formula line directly below it,
// or when no formula parses. The cursor lands at the start of its field.
Edit table_recalculate(std::string_view text, std::size_t cursor, bool all_rows);
// Recalculates, for every row, the table above the formula line at `offset`.
Edit table_recalculate_from_tblfm_line(std::string_view text, std::size_t offset);

// ---- keeping formulas on their cells through row and column edits

// How a row or column edit renumbers a table: numbers are those of the
// formulas (rows counted without rule rows, both from 1).
struct TableRenumbering {
    enum class Axis { Row, Column };
    enum class Kind {
        Insert,  // a new one at `first`: those from `first` on move up by one
        Delete,  // `first` is gone: those after it move down by one
        Swap,    // `first` and `second` trade places
    };
    Axis axis = Axis::Column;
    Kind kind = Kind::Insert;
    std::size_t first = 0;
    std::size_t second = 0;
};
// What a reference to a deleted row or column becomes ("$INVALID", "@INVALID").
inline constexpr std::string_view deleted_reference_mark = "INVALID";
// The formula text with every absolute reference of the axis ("@3", "$2", in
// fields and ranges alike) renumbered; relative and hline references, "@<",
// "@>", "$<", "$>", "@0", "$0" and names stay as written. A reference to a
// deleted row or column becomes "@INVALID" or "$INVALID".
std::string renumber_formula_references(std::string_view formula_text, const TableRenumbering& change);
// The text with every formula line directly below the table around
// `offset_in_table` renumbered.
std::string renumber_formulas_after_table(std::string_view text, std::size_t offset_in_table,
                                          const TableRenumbering& change);
// Why the table around the cursor must not be recalculated: a formula of its
// formula line refers to a deleted row or column. Absent when nothing is wrong.
// `table_recalculate` refuses such a table (absent, nothing written).
std::optional<std::string> table_formula_refusal(std::string_view text, std::size_t cursor);

// The formulas of a formula text (the formula line after "#+TBLFM:"), in order;
// pieces whose target does not parse or resolve are skipped.
std::vector<Formula> parse_table_formulas(std::string_view formula_text, const TableContext& context);
// Constants defined by "#+CONSTANTS: name=value ..." lines anywhere in the text.
std::unordered_map<std::string, double> read_table_constants(std::string_view text);

// "@..." row reference -> row number ("@0" current, "@<", "@>", "@-I", "@+I",
// "@+2", "@-1", "@3", "@II", "@I+1" ...); absent when it does not resolve.
std::optional<std::size_t> resolve_row_spec(std::string_view reference, std::size_t current_row,
                                            const TableContext& context);
// Column reference without its "$" -> column number ("<", ">", "0", "+1",
// "-2", "3", or a column name); absent when it does not resolve.
std::optional<std::size_t> resolve_col_spec(std::string_view reference, std::size_t current_column,
                                            const TableContext& context);

// The expression with every resolvable reference replaced by its value: "@#"
// and "$#", names and constants, ranges ("$1..$3", "@2$1..@4$1"), fields
// ("@2$3") and columns of the current row ("$3"). `rows[i]` is the row numbered
// `row_numbers[i]`. Signed values are parenthesised so that "$1^2" squares a
// negative cell.
std::string resolve_references(std::string_view expression, std::size_t current_row,
                               std::size_t current_column,
                               const std::vector<std::vector<std::string>>& rows,
                               const std::vector<std::size_t>& row_numbers,
                               const TableContext& context, bool zero_non_numeric);

// The text standing for one cell: the trimmed cell, "0" for a missing row,
// missing cell or empty cell, and "0" for non-numeric text under the "N" flag.
// Column 0 reads as column 1.
std::string cell_value(std::optional<std::size_t> row_position, std::size_t column,
                       const std::vector<std::vector<std::string>>& rows, bool zero_non_numeric);

// The text written into a cell: "%.Nf" formats with N digits (N up to 65535);
// otherwise integers below 1e15 without a point, and anything else as the
// shortest decimal that reads back the same ("NaN", "inf", "-inf").
std::string format_result(const std::optional<std::string>& format, double value);

}  // namespace org_ops
