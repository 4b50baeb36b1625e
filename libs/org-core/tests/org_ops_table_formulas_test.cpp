/*
 * Checks how formula lines below a table fill its cells, first through whole recalculations and
 * then through the steps they are built from: resolving row and column references, substituting
 * cell values, parsing formulas and constants, and formatting numbers. The whole-text cases mark
 * the cursor in the input, split it off, recalculate and read the cells back, so that column
 * padding does not matter. The tests of single steps fill in a TableContext by hand with just the
 * fields they need. A last test runs random formulas and checks the shape of the result, not its
 * values.
 */
#include "org_core/org_ops/table_formulas.hpp"
#include "org_core/org_ops/tables.hpp"

#include "cursor_marker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace org_ops_table_formulas_test {

namespace {

using namespace org_ops;
using std::nullopt;
using test_support::marked;
using test_support::split_cursor;

using Rows = std::vector<std::vector<std::string>>;

// The cells of the table at the start of `text`, or of the first table after it.
Rows table_cells(const std::string& text) {
    // Searching for the first bar skips lines in front of the table, such as a constants line.
    auto extent = find_table_extent(text, text.find('|'));
    Rows rows;
    if (!extent) return rows;
    for (const auto& line : extent->lines) {
        // A rule row has no cells and is left out, so expected rows list data rows only and their
        // positions match the numbers used in @ references.
        if (auto cells = parse_table_cells(line)) rows.push_back(*cells);
    }
    return rows;
}

// A missing result and an empty cell are different outcomes. "$1+1" on the text "n/a" still gives
// an edit, with the target cell left empty, whereas a table without a usable formula gives no edit
// at all.
struct RecalcCase {
    const char* name;
    std::string input;  // the cursor marked, at the start when unmarked
    // When false, only the cursor's row is filled, and a field formula that names another row is
    // skipped.
    bool all_rows;
    std::optional<Rows> expected;  // the table's cells afterwards; absent: no result
};

// Runs each input through table_recalculate and compares cells, not text, so a case says nothing
// about alignment or the cursor.
TEST(OrgOpsTableFormulas, RecalculationCases) {
    // An unknown name on the left drops the formula, and with no formula left there is no result;
    // an unknown name on the right only empties the cell. In the running sum, @-I is the first row
    // below the rule, so the second body row adds 1 and 2 to get 3. The mean counts the empty
    // cell: (1+0+5)/3=2. In "@2=@1$0*10", $0 is the column being filled, which gives 10 and 20.
    const RecalcCase cases[] = {
        {"sum of two columns", "| 1 | 2 |  |\n#+TBLFM: $3=$1+$2\n", true, Rows{{"1", "2", "3"}}},
        {"a fixed format", "| 1 | 3 |  |\n#+TBLFM: $3=$1/$2;%.2f", true, Rows{{"1", "3", "0.33"}}},
        {"shortest decimals and integers", "| 1 | 3 |  |\n| 6 | 3 |  |\n#+TBLFM: $3=$1/$2", true,
         Rows{{"1", "3", "0.3333333333333333"}, {"6", "3", "2"}}},
        {"a column formula fills the body only",
         "| h | x | y |\n|-\n| a | 1 |  |\n| b | 2 |  |\n|-\n| t | 3 |  |\n#+TBLFM: $3=$2*10", true,
         Rows{{"h", "x", "y"}, {"a", "1", "10"}, {"b", "2", "20"}, {"t", "3", ""}}},
        {"without a footer every row below the header", "| h | x |\n|-\n| 1 |  |\n| 2 |  |\n#+TBLFM: $2=$1*2",
         true, Rows{{"h", "x"}, {"1", "2"}, {"2", "4"}}},
        {"only the cursor's row", "| 1 |  |\n| ‸2 |  |\n#+TBLFM: $2=$1*2", false, Rows{{"1", ""}, {"2", "4"}}},
        {"a field formula off the cursor's row", "| ‸1 |  |\n| 2 |  |\n#+TBLFM: @2$2=1", false,
         Rows{{"1", ""}, {"2", ""}}},
        {"a field formula on the cursor's row", "| 1 |  |\n| ‸2 |  |\n#+TBLFM: @2$2=1", false,
         Rows{{"1", ""}, {"2", "1"}}},
        {"a sum of the rows above the last",
         "| x | 1 |\n| y | 2 |\n| z | 3 |\n| s |  |\n#+TBLFM: @>$2=vsum(@<$2..@-1$2)", true,
         Rows{{"x", "1"}, {"y", "2"}, {"z", "3"}, {"s", "6"}}},
        {"a mean over a row, empty cells as 0", "| 1 |  | 5 |  |\n#+TBLFM: $4=vmean($1..$3)", true,
         Rows{{"1", "", "5", "2"}}},
        {"columns by name", "| name | qty | price | total |\n|-\n| a | 2 | 3 |  |\n#+TBLFM: $total=$qty*$price",
         true, Rows{{"name", "qty", "price", "total"}, {"a", "2", "3", "6"}}},
        {"names need a rule row", "| name | qty | total |\n| a | 2 |  |\n#+TBLFM: $total=$qty*2", true, nullopt},
        {"constants", "#+CONSTANTS: rate=0.2\n| ‸1 | 10 |  |\n#+TBLFM: $3=$2*$rate", true,
         Rows{{"1", "10", "2"}}},
        {"an unknown constant", "| 1 | 10 |  |\n#+TBLFM: $3=$2*$rate", true, Rows{{"1", "10", ""}}},
        {"text fails without N", "| n/a |  |\n#+TBLFM: $2=$1+1", true, Rows{{"n/a", ""}}},
        {"text reads as 0 with N", "| n/a |  |\n#+TBLFM: $2=$1+1;N", true, Rows{{"n/a", "1"}}},
        {"a running sum from the rule line",
         "| h |  |\n|-\n| 1 |  |\n| 2 |  |\n| 3 |  |\n#+TBLFM: $2=vsum(@-I$1..@0$1)", true,
         Rows{{"h", ""}, {"1", "1"}, {"2", "3"}, {"3", "6"}}},
        {"a row after the first rule line", "| h |  |\n|-\n| 5 |  |\n| 7 |  |\n#+TBLFM: @1$2=@I+1$1", true,
         Rows{{"h", "7"}, {"5", ""}, {"7", ""}}},
        {"a row formula", "| 1 | 2 |\n|  |  |\n#+TBLFM: @2=@1$0*10", true, Rows{{"1", "2"}, {"10", "20"}}},
        {"later formulas see earlier results", "| 1 |  |  |\n#+TBLFM: $2=$1+1::$3=$2*10", true,
         Rows{{"1", "2", "20"}}},
        {"no cell is added", "| 1 |\n#+TBLFM: $2=5", true, Rows{{"1"}}},
        {"ln(0), sqrt(-1) and vmin()", "| 0 |  |  |  |\n#+TBLFM: $2=ln($1)::$3=sqrt(-1)::$4=vmin()", true,
         Rows{{"0", "-inf", "NaN", ""}}},
        {"if", "| 0 |  | 1 |  |\n#+TBLFM: $2=if($1, 5, 6)::$4=if($3, 5)", true, Rows{{"0", "6", "1", "5"}}},
        {"a negative cell is one number", "| -3 |  |\n#+TBLFM: $2=$1^2", true, Rows{{"-3", "9"}}},
        {"a CR LF formula line keeps its format", "| 1 |  |\r\n#+TBLFM: $2=$1/3;%.2f\r\n", true,
         Rows{{"1", "0.33"}}},
        // Cell text is data: never an expression, never a reference.
        {"an expression in a cell", "| 2+3 |  |\n#+TBLFM: $2=$1*2", true, Rows{{"2+3", ""}}},
        {"a reference in a cell", "| $2 | 5 |  |\n#+TBLFM: $3=$1", true, Rows{{"$2", "5", ""}}},
        {"a call in a cell", "| vsum(9) |  |\n#+TBLFM: $2=vsum($1..$1)", true, Rows{{"vsum(9)", ""}}},
        {"a reference in a cell under N", "| $2 | 5 |  |\n#+TBLFM: $3=$1+1;N", true, Rows{{"$2", "5", "1"}}},
        // Where recalculation does not apply.
        {"outside a table", "text\n#+TBLFM: $1=1", true, nullopt},
        {"no formula line", "| 1 |\n", true, nullopt},
        {"a blank line before the formulas", "| 1 |\n\n#+TBLFM: $1=2", true, nullopt},
        {"an indented formula line", "| 1 |  |\n #+TBLFM: $2=$1\n", true, nullopt},
        {"no formula parses", "| 1 |\n#+TBLFM: junk :: $x=1", true, nullopt},
        {"a table of rule rows", "|-\n#+TBLFM: $1=1", true, nullopt},
        {"the second formula line is ignored", "| 1 |  |\n#+TBLFM: $2=$1+1\n#+TBLFM: $2=$1+100\n", true,
         Rows{{"1", "2"}}},
    };
    for (const auto& c : cases) {
        auto [text, cursor] = split_cursor(c.input);
        Edit result = table_recalculate(text, cursor, c.all_rows);
        if (!c.expected) {
            EXPECT_FALSE(result) << c.name;
            continue;
        }
        // Reports the failure and moves on, so the remaining cases still run and the missing
        // result is not dereferenced below.
        if (!result) {
            ADD_FAILURE() << c.name << ": no result";
            continue;
        }
        EXPECT_EQ(table_cells(result->text), *c.expected) << c.name;
    }
}

TEST(OrgOpsTableFormulas, WholeTextAndCursorAfterRecalculation) {
    auto [text, cursor] = split_cursor("intro\n| 1 | ‸2 |  |\n| 10 | 20 |  |\n#+TBLFM: $3=$1+$2\nend");
    // The first column grows to the width of "10", which shifts the second cell by one byte; the
    // cursor has to shift with it and stay in front of the 2.
    EXPECT_EQ(marked(table_recalculate(text, cursor, true)),
              "intro\n| 1  | ‸2  | 3  |\n| 10 | 20 | 30 |\n#+TBLFM: $3=$1+$2\nend");
    // Recalculating again changes nothing.
    auto again = table_recalculate(text, cursor, true);
    ASSERT_TRUE(again);
    // Compares text and cursor together. A recalculation that changes nothing still returns an
    // edit rather than no result.
    EXPECT_EQ(table_recalculate(again->text, again->cursor, true), again);
}

TEST(OrgOpsTableFormulas, RecalculationFromAFormulaLine) {
    const std::string text = "| 1 |  |\n#+TBLFM: $2=$1+1\n#+TBLFM: $2=$1+100\nafter";
    // Offset 12 lies in the first formula line, which starts at 9, and offset 30 in the second,
    // which starts at 26.
    auto from_first = table_recalculate_from_tblfm_line(text, 12);
    ASSERT_TRUE(from_first);
    EXPECT_EQ(from_first->text, "| 1 | 2 |\n#+TBLFM: $2=$1+1\n#+TBLFM: $2=$1+100\nafter");
    // The cursor was on the formula line and comes back at the start of the first cell, behind "|
    // ".
    EXPECT_EQ(from_first->cursor, 2u);
    // The result is the same edit: a call from the second line still applies the first line's
    // $1+1, not its own $1+100.
    EXPECT_EQ(table_recalculate_from_tblfm_line(text, 30), from_first);  // the second line too

    EXPECT_FALSE(table_recalculate_from_tblfm_line(text, 2));             // a table line
    EXPECT_FALSE(table_recalculate_from_tblfm_line(text, text.size()));   // "after"
    EXPECT_FALSE(table_recalculate_from_tblfm_line("#+TBLFM: $1=1", 3));  // the first line
    // Here and in the next check a line does stand above the formula line, but it is not part of a
    // table.
    EXPECT_FALSE(table_recalculate_from_tblfm_line("#+TBLFM: a\n#+TBLFM: $1=1", 14));
    EXPECT_FALSE(table_recalculate_from_tblfm_line("text\n#+TBLFM: $1=1", 8));
    // An indented line is a formula line when clicked, but recalculation does not read it.
    EXPECT_FALSE(table_recalculate_from_tblfm_line("| 1 |  |\n  #+TBLFM: $2=$1\n", 14));
}

TEST(OrgOpsTableFormulas, RowReferences) {
    TableContext context;
    // Each entry is the number of the first data row below a rule line. With six rows this makes
    // row 1 the header, rows 2 to 4 the body and rows 5 and 6 the footer.
    context.hline_rows = {2, 5};
    context.row_count = 6;
    struct Case { const char* reference; std::size_t current; std::optional<std::size_t> row; };
    const Case cases[] = {
        {"@0", 4, 4},        {"@<", 4, 1},       {"@>", 4, 6},        {"@-I", 4, 2},
        {"@+I", 4, 5},       {"@-I", 1, nullopt}, {"@+I", 5, nullopt}, {"@-I", 5, 5},
        {"@+2", 4, 6},       {"@+3", 4, nullopt}, {"@-3", 4, 1},       {"@-4", 4, nullopt},
        {"@3", 4, 3},        {"@9", 4, 9},        {"@I", 4, 2},        {"@II", 4, 5},
        {"@III", 4, nullopt}, {"@I+1", 4, 3},     {"@II-4", 4, 1},     {"@II+2", 4, nullopt},
        {"@+", 4, nullopt},  {"@2I", 4, nullopt}, {"@<<", 4, nullopt}, {"@x", 4, nullopt},
        {"@", 4, nullopt},   {"3", 4, nullopt},   {"@99999999999999999999999", 4, nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_row_spec(c.reference, c.current, context), c.row) << c.reference << " from " << c.current;
    }
}

TEST(OrgOpsTableFormulas, ColumnReferences) {
    TableContext context;
    context.column_count = 4;
    context.column_names = {{"qty", 2}};
    struct Case { const char* reference; std::optional<std::size_t> column; };
    // References come without the leading $, and the current column is 2 of 4. ">>" is the last
    // but one, 3, and ">>>>>" would be column 0 and fails. As with rows, offsets are checked
    // against the table but the plain number 7 is not.
    const Case cases[] = {
        {"<", 1},  {"<<", 2}, {">", 4},        {">>", 3},       {">>>>>", nullopt}, {"0", 2},
        {"+1", 3}, {"-1", 1}, {"+3", nullopt}, {"-2", nullopt}, {"7", 7},           {"qty", 2},
        {"nope", nullopt},    {"", nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_col_spec(c.reference, 2, context), c.column) << c.reference;
}

TEST(OrgOpsTableFormulas, Substitution) {
    TableContext context;
    context.row_count = 2;
    context.column_count = 4;
    context.column_names = {{"qty", 2}};
    context.constants = {{"rate", 0.5}, {"neg", -2}};
    // The second row holds the awkward cells: a negative number, text that looks like a reference,
    // an empty cell and text that looks like an expression.
    const Rows rows = {{"a", "1", "2", "3"}, {"-3", "$2", "", "x+1"}};
    const std::vector<std::size_t> numbers = {1, 2};
    struct Case { const char* expression; std::size_t row; std::size_t column; bool zero; const char* text; };
    // A range becomes a comma-separated argument list. Negative numbers get parentheses, because
    // otherwise a power would bind before the minus sign and the square of -3 would come out as
    // -9. Inserted cell text is not scanned again, so a cell holding "$2" stays "$2". With the
    // zero flag set, text that is not a number turns into 0.
    const Case cases[] = {
        {"vsum($2..$4)", 1, 1, false, "vsum(1, 2, 3)"},
        {"@#*$#", 2, 3, false, "2*3"},
        {"$qty*$rate", 1, 1, false, "1*0.5"},
        {"$rate^$neg", 1, 1, false, "0.5^(-2)"},
        {"$unknown+1", 1, 1, false, "$unknown+1"},
        {"@1$2+@2$1", 2, 1, false, "1+(-3)"},
        {"@9$1", 1, 1, false, "0"},            // no such row
        {"@2$3 + $9", 1, 1, false, "0 + 0"},   // an empty and a missing cell
        {"$1", 2, 1, false, "(-3)"},
        {"$2+1", 2, 1, false, "$2+1"},         // the cell's text stays text
        {"$4*2", 2, 1, false, "x+1*2"},
        {"$4*2", 2, 1, true, "0*2"},
        {"vsum(@1$2..@2$2)", 1, 1, false, "vsum(1, $2)"},
        {"vsum(@5$1..@7$1)", 1, 1, false, "vsum()"},  // no row in the range
        {"@x$1", 1, 1, false, "@xa"},  // an unresolved field leaves its column reference
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_references(c.expression, c.row, c.column, rows, numbers, context, c.zero), c.text)
            << c.expression;
    }
    // The row is an index from 0 here, while the column is counted from 1.
    EXPECT_EQ(cell_value(0, 0, rows, false), "a");  // column 0 reads as column 1
    EXPECT_EQ(cell_value(0, 1, rows, true), "0");
    // A row that could not be resolved reads as 0, like the empty cell in the next check.
    EXPECT_EQ(cell_value(nullopt, 1, rows, false), "0");
    EXPECT_EQ(cell_value(1, 3, rows, false), "0");
}

TEST(OrgOpsTableFormulas, ParsingFormulaLines) {
    TableContext context;
    context.row_count = 4;
    context.column_count = 3;
    // Targets are resolved against the context while parsing, so "@>" is stored as row 4 and a
    // later change of the row count would not reach it.
    auto formulas = parse_table_formulas(" $3=$1+$2 :: @2$1 = 7 ;%.2f N:: junk :: $x=1 :: @>=2::", context);
    // The line splits into six parts at "::". "junk" has no target, $x names no known column and
    // the last part is empty, which leaves three.
    ASSERT_EQ(formulas.size(), 3u);
    // A column formula keeps row 0 and a row formula column 0, as the coordinate that does not
    // apply.
    EXPECT_EQ(formulas[0], (Formula{{FormulaTarget::Kind::Column, 0, 3}, "$1+$2", nullopt, false}));
    EXPECT_EQ(formulas[1], (Formula{{FormulaTarget::Kind::Field, 2, 1}, "7", "%.2f", true}));
    EXPECT_EQ(formulas[2], (Formula{{FormulaTarget::Kind::Row, 4, 0}, "2", nullopt, false}));

    auto constants = read_table_constants(
        "#+CONSTANTS: a=1 b=x c d=2.5\n  #+constants: a=3\r\n#+Constants: e=1\n#+CONSTANTS:");
    // The later a=3 replaces a=1, b has no numeric value and c no value at all. The keyword is
    // read in capitals or in small letters, also indented, but the mixed-case line is not, so e is
    // missing.
    EXPECT_EQ(constants, (std::unordered_map<std::string, double>{{"a", 3}, {"d", 2.5}}));
}

TEST(OrgOpsTableFormulas, NamesAndResults) {
    const OrgNamespace names;
    auto call = [&](const char* name, std::vector<double> args) {
        return names.lookup(name, std::span<const double>(args));
    };
    auto vsum_empty = call("vsum", {});
    ASSERT_TRUE(vsum_empty);
    // The empty sum is negative zero, which compares equal to 0, so the sign bit is tested
    // separately. format_result writes it as plain "0".
    EXPECT_TRUE(*vsum_empty == 0 && std::signbit(*vsum_empty));
    EXPECT_EQ(call("vsum", {1, 2, 3.5}), 6.5);
    EXPECT_EQ(call("vmean", {}), 0.0);
    EXPECT_EQ(call("vmean", {1, 2}), 1.5);
    // There is no smallest value of nothing, so the lookup gives no result, whereas an empty vmean
    // gives 0.
    EXPECT_EQ(call("vmin", {}), nullopt);
    // NaN arguments are skipped and do not spoil the result.
    EXPECT_EQ(call("vmin", {3, std::nan(""), 1}), 1.0);
    EXPECT_EQ(call("vmax", {std::nan(""), 2, -1}), 2.0);
    EXPECT_EQ(call("vcount", {5, 5}), 2.0);
    // Without a third argument a false condition gives 0; with fewer than two arguments there is
    // no result.
    EXPECT_EQ(call("if", {0, 5}), 0.0);
    EXPECT_EQ(call("if", {1, 5}), 5.0);
    EXPECT_EQ(call("if", {0, 5, 6}), 6.0);
    EXPECT_EQ(call("if", {1}), nullopt);
    EXPECT_EQ(call("exp", {0}), 1.0);
    EXPECT_EQ(call("ln", {}), nullopt);
    EXPECT_EQ(call("sin", {0}), nullopt);

    struct Case { std::optional<std::string> format; double value; const char* text; };
    // Without a format, whole numbers are written without a decimal point and others with the
    // fewest digits needed. A format such as %d or one with an enormous precision is ignored in
    // favour of that form, and NaN ignores its format too. "%.0f" turns 2.5 into 2 because the tie
    // goes to the even digit.
    const Case cases[] = {
        {nullopt, 7, "7"},           {nullopt, -3, "-3"},
        {nullopt, -0.0, "0"},        {nullopt, 2.5, "2.5"},
        {nullopt, 0.1, "0.1"},       {nullopt, 1e15, "1000000000000000"},
        {nullopt, 1e16, "10000000000000000"},
        {nullopt, std::nan(""), "NaN"}, {nullopt, INFINITY, "inf"},
        {nullopt, -INFINITY, "-inf"},
        {"%.2f", 3.14159, "3.14"},   {"%.3f", 1, "1.000"},
        {"%.0f", 2.5, "2"},          {"%.2f", std::nan(""), "NaN"},
        {"%d", 3.5, "3.5"},          {"%.70000f", 1.5, "1.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_result(c.format, c.value), c.text) << c.value;
}

}  // namespace

namespace {

// Random formula lines over random tables: recalculation never fails badly and
// always leaves an aligned table with the cursor inside the text.
TEST(OrgOpsTableFormulas, RandomFormulasAreHandledSafely) {
    // The tokens are fragments, so most lines made from them are malformed, with open calls,
    // missing operands or doubled targets.
    const std::vector<std::string> tokens = {
        "$1", "$2", "$3", "@2$1", "@I", "@-I$1..@0$1", "$1..$3", "vsum(", "vmin(", "if(", "ln(", "(", ")",
        ",", "+", "-", "*", "/", "^", "%", "::", "=", ";%.2f", ";N", "$>", "@>", "$<", "@<", "..", "1e5",
        "2", "0", "$x", "@#", "$#", "@+1$-1", "é", " ", "$3=", "@2=", "@>$>=", "$0=",
    };
    const std::vector<std::string> cells = {"1", "-2", "2.5", "", "x", "n/a", "$1", "1e3", "é", "<r>"};
    std::uint32_t seed = 4242;
    auto next = [&](std::size_t bound) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on each run.
        // The lowest bits of such a generator repeat quickly and are shifted out. The bound must
        // not be 0.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::size_t>((seed >> 8) % bound);
    };
    for (int step = 0; step < 2000; ++step) {
        std::string text;
        const std::size_t rows = 1 + next(4);
        for (std::size_t r = 0; r < rows; ++r) {
            if (next(4) == 0) text += "|-\n";
            // Each row draws its own number of cells, 1 to 4, so rows of unequal length occur.
            for (std::size_t c = next(4) + 1; c > 0; --c) text += "| " + cells[next(cells.size())] + " ";
            text += "|\n";
        }
        text += "#+TBLFM: ";
        for (std::size_t t = next(8) + 1; t > 0; --t) text += tokens[next(tokens.size())];
        // The bound is the length of the table part, which keeps the cursor in the table. It may
        // fall inside the two bytes of "é".
        const std::size_t cursor = next(text.find("#+TBLFM"));
        const std::string context = text + " @ " + std::to_string(cursor);
        for (bool all_rows : {false, true}) {
            Edit result = table_recalculate(text, cursor, all_rows);
            if (!result) continue;
            ASSERT_LE(result->cursor, result->text.size()) << context;
            // From the line break before the formula line onwards the text must be unchanged,
            // since recalculation rewrites only the table.
            ASSERT_TRUE(result->text.ends_with(text.substr(text.find("\n#+TBLFM")))) << context;
            auto extent = find_table_extent(result->text, 0);
            ASSERT_TRUE(extent) << context;
            // Aligning an aligned table changes nothing, so equality shows that the result was
            // already aligned.
            EXPECT_EQ(realign_table(result->text, extent->start, extent->end, extent->lines, 0, 0).text,
                      result->text)
                << context;
        }
    }
}

}  // namespace

}  // namespace org_ops_table_formulas_test
