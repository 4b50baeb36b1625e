// Row and column edits keep a table's formulas on the cells they named.
#include "org_core/org_ops/table_editing.hpp"
#include "org_core/org_ops/table_formulas.hpp"

#include "cursor_marker.hpp"

#include <gtest/gtest.h>

#include <string>

namespace org_ops_table_formula_renumbering_test {

namespace {

using namespace org_ops;
using test_support::split_cursor;
using Axis = TableRenumbering::Axis;
using Kind = TableRenumbering::Kind;

// Calls the renumbering on bare formula text, without a table. Targets and references are
// rewritten alike, and the leading space and the separators stay as they were.
TEST(OrgOpsTableFormulaRenumbering, References) {
    struct Case {
        const char* name;
        const char* formulas;
        // Holds the axis, the kind of change and a number counted from 1; a swap has a second
        // number. For an insert it is the number the new row or column takes: with Insert 2, $2
        // becomes $3 and $1 stays.
        TableRenumbering change;
        const char* expected;
    };
    // Only plain numbers on the changed axis move. Deleting column 3 turns "$4=$2*$3" into
    // "$3=$2*$INVALID": the 4 closes the gap, the 2 lies before it, and the 3 has lost its column.
    // Relative, first, last, named and rule-line references keep their text, as does the format
    // after the semicolon.
    const Case cases[] = {
        {"columns from the new one on move up", " $4=$2*$3::$1=$1", {Axis::Column, Kind::Insert, 2}, " $5=$3*$4::$1=$1"},
        {"fields and ranges, both ends", " @5$4=vsum(@2$4..@4$4)", {Axis::Column, Kind::Insert, 1},
         " @5$5=vsum(@2$5..@4$5)"},
        {"relative, last and named columns stay", " $>=$-1+$+1+$<+$qty+$0+$#", {Axis::Column, Kind::Insert, 1},
         " $>=$-1+$+1+$<+$qty+$0+$#"},
        {"a deleted column is marked", " $4=$2*$3", {Axis::Column, Kind::Delete, 3}, " $3=$2*$INVALID"},
        {"a swap of columns", " $3=$1-$2", {Axis::Column, Kind::Swap, 1, 2}, " $3=$2-$1"},
        {"rows leave columns alone", " @4$3=@2$3+@3$3", {Axis::Row, Kind::Insert, 3}, " @5$3=@2$3+@4$3"},
        {"hline and relative rows stay", " @>$2=vsum(@I..@-1)+@<+@+1+@II+1", {Axis::Row, Kind::Insert, 1},
         " @>$2=vsum(@I..@-1)+@<+@+1+@II+1"},
        {"a deleted row is marked, later rows move down", " @4$2=@2$2+@3$2", {Axis::Row, Kind::Delete, 2},
         " @3$2=@INVALID$2+@2$2"},
        {"a swap of rows", " @2$1=@3$1", {Axis::Row, Kind::Swap, 2, 3}, " @3$1=@2$1"},
        {"formats and flags are no references", " $3=$1/$2;%.2f", {Axis::Column, Kind::Insert, 1},
         " $4=$2/$3;%.2f"},
        {"an absurd number is left as written", " $99999999999999999999999=1", {Axis::Column, Kind::Insert, 1},
         " $99999999999999999999999=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renumber_formula_references(c.formulas, c.change), c.expected) << c.name;
    }
}

// The formula lines under the table after each command, the cursor marked in the input.
TEST(OrgOpsTableFormulaRenumbering, TableCommandsRenumberEveryFormulaLineBelow) {
    struct Case {
        const char* name;
        // The row and column commands share this signature, so one loop can run them all.
        Edit (*command)(std::string_view, std::size_t);
        const char* input;
        const char* formulas_after;
    };
    // Two formula lines, because the renumbering must reach each line below the table and not just
    // the first one, which is the one recalculation reads.
    const char* const formulas = "#+TBLFM: $4=$2*$3::@5$4=vsum(@2..@4)\n#+TBLFM: @5$1=@4$1\n";
    // Rule rows do not count, so the header is @1, a, b and c are @2 to @4, and T is @5. A row
    // inserted at b becomes @3 and pushes c to @5 and T to @6, hence "@6$4=vsum(@2..@5)", while @2
    // stays. Moving the header below the rule leaves it the first counted row, so no number
    // changes.
    const Case cases[] = {
        {"insert a column", table_insert_column, "| i | ‸q | p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         "#+TBLFM: $5=$3*$4::@5$5=vsum(@2..@4)\n#+TBLFM: @5$1=@4$1\n"},
        {"delete a column", table_delete_column, "| i | q | ‸p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         "#+TBLFM: $3=$2*$INVALID::@5$3=vsum(@2..@4)\n#+TBLFM: @5$1=@4$1\n"},
        {"move a column right", table_move_column_right, "| i | ‸q | p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         "#+TBLFM: $4=$3*$2::@5$4=vsum(@2..@4)\n#+TBLFM: @5$1=@4$1\n"},
        {"move a column left", table_move_column_left, "| i | q | ‸p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         "#+TBLFM: $4=$3*$2::@5$4=vsum(@2..@4)\n#+TBLFM: @5$1=@4$1\n"},
        {"insert a row", table_insert_row, "| i | q | p | t |\n|-\n| a | 1 | 2 |  |\n| ‸b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         "#+TBLFM: $4=$2*$3::@6$4=vsum(@2..@5)\n#+TBLFM: @6$1=@5$1\n"},
        {"kill a row", table_kill_row, "| i | q | p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| ‸c | 5 | 6 |  |\n| T |  |  |  |\n",
         "#+TBLFM: $4=$2*$3::@4$4=vsum(@2..@INVALID)\n#+TBLFM: @4$1=@INVALID$1\n"},
        {"kill a rule row: numbers stay", table_kill_row, "| i | q | p | t |\n|‸-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         formulas},
        {"move a row up", table_move_row_up, "| i | q | p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| ‸T |  |  |  |\n",
         "#+TBLFM: $4=$2*$3::@4$4=vsum(@2..@5)\n#+TBLFM: @4$1=@5$1\n"},
        {"move a row down over a rule row: numbers stay", table_move_row_down, "| ‸i | q | p | t |\n|-\n| a | 1 | 2 |  |\n| b | 3 | 4 |  |\n| c | 5 | 6 |  |\n| T |  |  |  |\n",
         formulas},
    };
    for (const Case& c : cases) {
        // The line "after" closes the text so that the comparison below also shows that what
        // follows the formulas is untouched.
        auto [text, cursor] = split_cursor(std::string(c.input) + formulas + "after\n");
        auto edited = c.command(text, cursor);
        ASSERT_TRUE(edited) << c.name;
        // Compares from the first formula line to the end of the text; the table itself is not
        // checked here.
        const std::size_t at = edited->text.find("#+TBLFM:");
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_EQ(edited->text.substr(at), std::string(c.formulas_after) + "after\n") << c.name;
    }
}

// A price list: a column inserted before the prices and a row inserted above
// the total, then the whole table recalculated as TAB does.
TEST(OrgOpsTableFormulaRenumbering, RecalculationAfterAnInsertStillWritesTheRightCells) {
    // The rows give 2*3=6 and 4*5=20, so the total must be 26 after either insert. A formula left
    // with its old numbers would read or write the wrong cells.
    const std::string table = "| item | qty | price | total |\n|-\n| a | 2 | 3 |  |\n| b | 4 | 5 |  |\n|-\n| sum |  |  |  |\n"
                              "#+TBLFM: $4=$2*$3::@4$4=vsum(@2$4..@3$4)\n";
    auto [text, cursor] = split_cursor(table);
    (void)cursor;
    // Column: a new empty column before "qty".
    auto with_column = table_insert_column(text, text.find("qty"));
    ASSERT_TRUE(with_column);
    // The formulas now read $5=$3*$4 and @4$5=vsum(@2$5..@3$5). The cursor comes from the insert,
    // since offsets into the old text no longer fit.
    auto recalculated = table_recalculate(with_column->text, with_column->cursor, true);
    ASSERT_TRUE(recalculated);
    EXPECT_NE(recalculated->text.find("| a    |   | 2   | 3     | 6     |"), std::string::npos) << recalculated->text;
    EXPECT_NE(recalculated->text.find("| sum  |   |     |       | 26    |"), std::string::npos) << recalculated->text;

    // Row: a new row above "b"; the total stays in the total row.
    auto with_row = table_insert_row(text, text.find("| b"));
    // Starts again from the original text, so the two inserts do not add up.
    ASSERT_TRUE(with_row);
    auto again = table_recalculate(with_row->text, with_row->cursor, true);
    ASSERT_TRUE(again);
    // The new row is empty and its cells count as 0, so it adds 0*0=0 and the total stays 26.
    EXPECT_NE(again->text.find("| sum  |     |       | 26    |"), std::string::npos) << again->text;
    // The sum row moved from @4 to @5, and the end of its range from @3 to @4, so the range takes
    // in the new row.
    EXPECT_NE(again->text.find("@5$4=vsum(@2$4..@4$4)"), std::string::npos) << again->text;
}

TEST(OrgOpsTableFormulaRenumbering, AFormulaOnADeletedColumnRefusesAndSaysWhy) {
    const std::string text = "| 1 | 2 | 3 |  |\n#+TBLFM: $4=$2*$3\n";
    // The first '3' in the text is the table cell, not the one in the formula, so this deletes the
    // third column.
    auto deleted = table_delete_column(text, text.find('3'));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->text, "| 1 | 2 |   |\n#+TBLFM: $3=$2*$INVALID\n");
    // One formula with an INVALID reference is enough to stop the recalculation;
    // table_formula_refusal supplies the reason to show.
    EXPECT_FALSE(table_recalculate(deleted->text, 0, true));
    EXPECT_EQ(table_formula_refusal(deleted->text, 0),
              "Formula $3=$2*$INVALID refers to a deleted column; the table is not recalculated");
    EXPECT_EQ(table_formula_refusal("| 1 |\n#+TBLFM: @2$1=@INVALID$1\n", 0),
              "Formula @2$1=@INVALID$1 refers to a deleted row; the table is not recalculated");
    // No refusal does not promise a result: a table without formulas has nothing to refuse either,
    // yet its recalculation returns no edit.
    EXPECT_EQ(table_formula_refusal(text, 0), std::nullopt);
    EXPECT_EQ(table_formula_refusal("| 1 |\nno formulas\n", 0), std::nullopt);
}

}  // namespace

}  // namespace org_ops_table_formula_renumbering_test
