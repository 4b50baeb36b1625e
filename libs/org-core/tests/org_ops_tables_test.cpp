/*
 * Tests the table layer from the bottom up: finding the run of table lines around an offset,
 * reading and classifying rows, measuring columns, realigning, and finally the editing commands
 * that rest on those steps. A command takes a text and a byte offset and returns either nothing or
 * a new text with a new cursor, so many inputs and results are written as one string with a marker
 * where the cursor stands. The last test runs generated tables through the commands and checks
 * that each returned table no longer changes when it is realigned.
 */
#include "org_core/org_ops/table_editing.hpp"
#include "org_core/org_ops/tables.hpp"

#include "cursor_marker.hpp"

#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace org_ops_tables_test {

namespace {

using namespace org_ops;
using std::nullopt;
using test_support::marked;
using test_support::mark_cursor;
using test_support::split_cursor;

using Strings = std::vector<std::string>;

// ---- the model

TEST(OrgOpsTables, FindsTheRunOfTableLinesAroundAnOffset) {
    const std::string text = "x\n| a |\n  |-\n| b |\ny";
    // Offset 15 is the letter "b" in the third table line. The table lines start at 2, 8 and 13,
    // and the end, 18, is the line feed after "| b |", so the extent leaves that line feed out
    // while the line feeds between its lines lie inside it.
    auto extent = find_table_extent(text, 15);
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->start, 2u);
    EXPECT_EQ(extent->end, 18u);
    EXPECT_EQ(extent->lines, (Strings{"| a |", "  |-", "| b |"}));
    // The extent does not depend on which of its offsets was asked about: its first byte gives the
    // same answer as its middle.
    EXPECT_EQ(find_table_extent(text, 2), extent);
    EXPECT_EQ(find_table_extent(text, 7), extent);  // on the line feed of "| a |"
    // Offset 0 is on "x" and offset 19 on "y". Both lines touch the table, but without a leading
    // bar they do not belong to it.
    EXPECT_FALSE(find_table_extent(text, 0));
    EXPECT_FALSE(find_table_extent(text, 19));
    EXPECT_FALSE(find_table_extent("| a |\n", 6));  // the empty last line
    EXPECT_TRUE(find_table_extent("| a |", 99));    // beyond the text: its end

    EXPECT_TRUE(cursor_in_table(text, 11));  // rule rows count
    EXPECT_FALSE(cursor_in_table(text, 20));
    EXPECT_EQ(table_cursor_info(text, 11), (TableCursorInfo{1, 1}));
    EXPECT_EQ(table_cursor_info(text, 0), nullopt);
    // The row is counted from the table's start offset, here 2, and rule lines count too: offset
    // 15 is in the third line, which is row 2.
    EXPECT_EQ(cursor_row_in_table(text, 15, 2), 2u);
}

TEST(OrgOpsTables, SplitsLinesIntoTrimmedCells) {
    // An absent value means a rule row or a line that is not a table line. A bare "|" is still a
    // table line and has one empty cell, so the two outcomes must stay distinct.
    struct Case { std::string line; std::optional<Strings> cells; };
    const Case cases[] = {
        {"| a | bb |", Strings{"a", "bb"}},
        {"  |a|b", Strings{"a", "b"}},
        {"| a | b |  ", Strings{"a", "b", ""}},  // blanks after the last bar: one more cell
        {"|", Strings{""}},
        {"||", Strings{""}},
        {"|   |   |", Strings{"", ""}},
        {"| a |\r", Strings{"a"}},                // a CR LF line end adds no cell
        {"|\xC2\xA0" "a\xE3\x80\x80|", Strings{"a"}},  // Unicode blanks are trimmed
        {"|-", nullopt},
        {"  |---+---|", nullopt},
        {"text |", nullopt},
        {"", nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_table_cells(c.line), c.cells) << c.line;
}

TEST(OrgOpsTables, ClassifiesRuleAlignmentHeaderAndDataRows) {
    // An alignment row needs at least one cookie with a letter in it, and its other cells must be
    // blank. A width alone, as in "<10>", does not qualify, nor does a wholly blank row, while a
    // cookie that lacks its closing ">" still does.
    struct Case { std::string line; bool alignment; };
    const Case cases[] = {
        {"| <r> |  |", true}, {"| <r10> | <l> |", true}, {"| <c |", true}, {"| <center> |", true},
        {"| <> |", false},    {"| <10> |", false},       {"|   |   |", false}, {"| <r> | x |", false},
        {"|-", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_alignment_row(c.line), c.alignment) << c.line;

    // The header counts as special only because a rule follows it. The blank last row is data, so
    // it is not special and keeps its place among the data rows.
    TableRowClasses classes = classify_table_rows({"| h |", "|-", "| a |", "| <r> |", "|   |"});
    EXPECT_EQ(classes.special, (std::vector<bool>{true, true, false, true, false}));
    ASSERT_EQ(classes.data_rows.size(), 2u);
    EXPECT_EQ(classes.data_rows[0], (TableDataRow{2, {"a"}}));
    EXPECT_EQ(classes.data_rows[1], (TableDataRow{4, {""}}));
    // No rule row under the first data row: no header.
    EXPECT_EQ(classify_table_rows({"| h |", "| a |"}).data_rows.size(), 2u);
}

TEST(OrgOpsTables, WidthsAndAlignments) {
    // Two cookie rows surround the data on purpose. Their cells are three characters wide and
    // would make both columns wider if they were measured.
    const Strings lines = {"| é | x |", "| <r> | <c> | <l> |", "| ab |", "|-", "| <l> | <r> |"};
    // Column 0 gets 2 from "ab" and column 1 gets 1 from "x". The rule row and the cookie rows add
    // nothing.
    EXPECT_EQ(compute_column_widths(lines), (std::vector<std::size_t>{2, 1}));
    // The first cookie row decides. Its third cookie is beyond the two requested columns and is
    // dropped, and the later "<l>" and "<r>" do not override it.
    EXPECT_EQ(parse_column_alignments(lines, 2), (std::vector<ColumnAlign>{ColumnAlign::Right, ColumnAlign::Center}));
    // An empty column still gets width 1, so there is always a place between the blanks for the
    // cursor.
    EXPECT_EQ(compute_column_widths({"|   |"}), (std::vector<std::size_t>{1}));
    // Without data rows there are no widths at all, which is a different result from one column of
    // width 1.
    EXPECT_TRUE(compute_column_widths({"|-", "| <r> |"}).empty());

    // Columns without a given alignment are filled on the right.
    EXPECT_EQ(format_data_row({"ab", "c"}, {3, 2}, {}), "| ab  | c  |");
    // The widths fix the number of columns, so the third cell has no place and is lost. With width
    // 3, "a" gets two blanks before it and "b" gets one on each side, next to the single blank
    // beside each bar.
    EXPECT_EQ(format_data_row({"a", "b", "dropped"}, {3, 3}, {ColumnAlign::Right, ColumnAlign::Center}),
              "|   a |  b  |");
    // A width is a minimum: a longer cell is written whole and never cut, which is what lets
    // cookies overflow a narrow column.
    EXPECT_EQ(format_data_row({"toolong"}, {2}, {ColumnAlign::Right}), "| toolong |");
    // Missing cells are written as blanks, so a short row still gets as many columns as there are
    // widths.
    EXPECT_EQ(format_data_row({}, {1, 2}, {}), "|   |    |");
    EXPECT_EQ(format_plain_row({"a", "bb"}), "| a | bb |");
    EXPECT_EQ(format_plain_row({}), "||");
}

// Realigns the table at the first bar with the cursor on its first field.
std::string realigned(const std::string& text) {
    std::size_t bar = text.find('|');
    auto extent = find_table_extent(text, bar);
    // Returning a text that matches no expected table turns a missing table into a readable
    // mismatch instead of a read through an empty optional.
    if (!extent) return "not a table";
    // The target field 0, 0 affects only the returned cursor, which is thrown away here.
    return realign_table(text, extent->start, extent->end, extent->lines, 0, 0).text;
}

TEST(OrgOpsTables, RealignIsIdempotent) {
    struct Case { std::string input; std::string expected; };
    // A column is as wide as its longest data cell, and a rule has two more dashes per column for
    // the blanks beside the cell: "ccc" and "bb" give widths 3 and 2, hence 5 and 4 dashes. Short
    // data rows are filled up to the longest one. Cookies count neither for the width nor for the
    // number of columns. Width is counted in characters, so "é" gets one blank of padding next to
    // "ab".
    const Case cases[] = {
        {"| a | bb |\n|-\n| ccc | d |\n", "| a   | bb |\n|-----+----|\n| ccc | d  |\n"},
        // The first line's indentation, for every line: a table in a list item stays in it.
        {"before\n  | a |\n  | bb |\nafter", "before\n  | a  |\n  | bb |\nafter"},
        {"- item\n  | a |\n    |-\n| bb |\n", "- item\n  | a  |\n  |----|\n  | bb |\n"},
        {"\t| a |\n\t| bb |", "\t| a  |\n\t| bb |"},
        {"| a | b |  ", "| a | b |   |"},
        {"| <r> |\n| 1 |\n| 22 |\n| 333 |", "| <r> |\n|   1 |\n|  22 |\n| 333 |"},
        {"| <c> |\n| a |\n| abcd |", "| <c>  |\n|  a   |\n| abcd |"},
        {"| <center> |\n| a |", "| <center> |\n| a |"},  // cookies overflow, widths ignore them
        {"| <> |\n| <10> |", "| <>   |\n| <10> |"},
        {"| é |\n| ab |", "| é  |\n| ab |"},
        {"| a | b |\r\n| cc | d |\r\n", "| a  | b |\r\n| cc | d |\r\n"},  // CR LF kept, no extra column
        {"|-\n|-", "|--|\n|--|"},  // still rule rows the next time
        {"| <r> |\n|-", "| <r> |\n|--|"},  // no data: cookies are kept
        {"| a |\n|  | <r> |", "| a |\n|   | <r> |"},  // a cookie beyond the last column stays
        {"| a |\n| b | c |\n|", "| a |   |\n| b | c |\n|   |   |"},
        {"|   |   |\n| <r> |", "|   |   |\n| <r> |   |"},
    };
    for (const auto& c : cases) {
        std::string once = realigned(c.input);
        EXPECT_EQ(once, c.expected) << c.input;
        // The second pass starts from the first one's output. Any padding or indentation that was
        // measured again as content would make the table grow here.
        EXPECT_EQ(realigned(once), once) << c.input;
    }
}

TEST(OrgOpsTables, RealignPlacesTheCursorAtTheStartOfTheTargetField) {
    // The data give widths 3 and 2, and the "<r>" row aligns column 0 to the right, so "1" ends up
    // with two padding blanks before it.
    const std::string text = "x\n| <r> |  |\n|-\n| 1 | 22 |\n| 333 | x |";
    auto extent = find_table_extent(text, 3);
    ASSERT_TRUE(extent);
    // Row and column name the field in which the cursor should end up. The row counts every line
    // of the extent, so the rule is row 1.
    auto at = [&](std::size_t row, std::size_t column) {
        EditResult r = realign_table(text, extent->start, extent->end, extent->lines, row, column);
        return mark_cursor(r.text, r.cursor);
    };
    // The lines below the cookie row are the same wherever the cursor goes in that row, so only
    // the first expectation can share them.
    const std::string rest = "\n|-----+----|\n|   1 | 22 |\n| 333 | x  |";
    // In an empty field the cursor goes after the blank that follows the bar, where typed text
    // would begin.
    EXPECT_EQ(at(0, 1), "x\n| <r> | ‸   |" + rest);
    EXPECT_EQ(at(2, 0), "x\n| <r> |    |\n|-----+----|\n| ‸  1 | 22 |\n| 333 | x  |");  // before the blanks
    // A rule row has no fields, so the wanted column is ignored and the cursor goes directly
    // behind the first bar.
    EXPECT_EQ(at(1, 1), "x\n| <r> |    |\n|‸-----+----|\n|   1 | 22 |\n| 333 | x  |");
    EXPECT_EQ(at(9, 9), "x\n| <r> |    |\n|-----+----|\n|   1 | 22 |\n| 333 | ‸x  |");  // both cut to the last
}

TEST(OrgOpsTables, ColumnMapsLeaveRuleRowsAndShortLines) {
    // The last line has fewer cells than the first, so each column index used below lies beyond
    // its end.
    const Strings lines = {"| a | b | c |", "|---+---|", "| d |"};
    // Swapping columns 0 and 2 would need a third cell in "| d |". Lacking one, the line stays as
    // it was instead of being filled up first.
    EXPECT_EQ(swap_table_columns(lines, 0, 2), (Strings{"| c | b | a |", "|---+---|", "| d |"}));
    EXPECT_EQ(remove_table_column(lines, 1), (Strings{"| a | c |", "|---+---|", "| d |"}));
    // An insert beyond the end of a short line is cut to its end, so "| d |" gets its new cell as
    // the second one. The rule keeps its old number of columns here, and it is realigning that
    // draws it anew.
    EXPECT_EQ(insert_table_column(lines, 2), (Strings{"| a | b |  | c |", "|---+---|", "| d |  |"}));
}

// ---- fields

TEST(OrgOpsTables, FieldBounds) {
    // Bounds are byte offsets with the end excluded: "42" takes bytes 3 and 4.
    EXPECT_EQ(field_bounds_for_column("|  42  |", 0), (FieldBounds{3, 5}));
    // An empty field yields an empty range after its first blank, where realigning also puts the
    // cursor. With a single blank, or none, the range sits right behind the bar instead.
    EXPECT_EQ(field_bounds_for_column("|    |", 0), (FieldBounds{2, 2}));
    EXPECT_EQ(field_bounds_for_column("| |", 0), (FieldBounds{1, 1}));
    EXPECT_EQ(field_bounds_for_column("||", 0), (FieldBounds{1, 1}));
    EXPECT_EQ(field_bounds_for_column("| é |", 0), (FieldBounds{2, 4}));  // after the whole character
    EXPECT_EQ(field_bounds_for_column("|\ta b\t|", 0), (FieldBounds{1, 6}));  // tabs are content
    EXPECT_EQ(field_bounds_for_column("|\xE3\x80\x80|", 0), (FieldBounds{1, 1}));  // never inside a blank
    // Column 1 begins behind the bar at offset 4, and the blank at 5 is skipped, so "b" is the
    // range from 6 to 7.
    EXPECT_EQ(field_bounds_for_column("| a | b |", 1), (FieldBounds{6, 7}));
    EXPECT_EQ(field_bounds_for_column("| a | b |", 2), nullopt);

    // Offset 7 is the "c", and the answer covers the whole content "bc" from 6 to 8, not just the
    // part from the offset on.
    EXPECT_EQ(field_content_bounds("| a | bc |", 7), (FieldBounds{6, 8}));
    EXPECT_EQ(field_content_bounds("| a | bc |", 0), (FieldBounds{2, 3}));  // before the first bar
    EXPECT_EQ(field_content_bounds("| a | bc |", 10), nullopt);            // after the last bar
    // A field needs a bar on both sides, so text after the last bar has no bounds even when the
    // offset is on it.
    EXPECT_EQ(field_content_bounds("| a", 2), nullopt);

    // The column is the number of bars before the offset, less one, and never below 0. At 4 only
    // the first bar lies before the offset, at 5 there are two, and at 9 there are three, giving
    // column 2, one past the last field.
    EXPECT_EQ(column_at_char_offset("| a | b |", 0), 0u);
    EXPECT_EQ(column_at_char_offset("| a | b |", 4), 0u);  // on the bar
    EXPECT_EQ(column_at_char_offset("| a | b |", 5), 1u);
    EXPECT_EQ(column_at_char_offset("| a | b |", 9), 2u);
    // The "+" of a rule row is not a bar, so any offset behind its first bar gives column 0.
    EXPECT_EQ(column_at_char_offset("|---+---|", 6), 0u);
}

using Command = std::function<Edit(std::string_view, std::size_t)>;

// One case of a command that edits the text. The marker sits in both strings, so a single
// comparison checks the new text and the new cursor together.
struct RoundTrip {
    const char* name;
    Command command;
    std::string input;     // with the cursor marked
    std::string expected;  // with the cursor marked, or "absent"
};

// Sorting uses the cursor's column as its key and touches only the rows between the rules around
// the cursor. Numbers are read out of the text, so "$1,200" and "300 kg" compare as 1200 and 300,
// but one cell like "1-2" makes the whole column compare as text. Rows already in ascending order
// come out descending, and empty cells go last. The cursor keeps its row and column while the rows
// change under it.
TEST(OrgOpsTables, CommandRoundTrips) {
    // Offsets used below: 2 is "a", 3 the blank after it, 7 the second "b", 12 the dash of the
    // rule, 17 the middle of "ccc" and 22 the "d". Changing this text shifts all of them.
    const std::string t1 = "| a | bb |\n|-\n| ccc | d |\n";
    // The text is taken by value, so the marker goes into a copy and t1 can serve every case.
    auto at = [](std::string text, std::size_t offset) {
        text.insert(offset, test_support::kCursor);
        return text;
    };
    // Even where only the cursor moves, the expected text is the whole table realigned. TAB and
    // RET pass over rule rows and append an empty row when no data row is left below. Going back
    // from the first field, moving a row or column beyond the edge and removing the only one give
    // no edit. Killing the last row of t1 leaves the rule as the last line, so the cursor ends up
    // there. A new column goes in before the cursor's column.
    const RoundTrip cases[] = {
        // TAB
        {"tab to next field", table_next_field, at(t1, 2), "| a   | ‸bb |\n|-----+----|\n| ccc | d  |\n"},
        {"tab over a rule row", table_next_field, at(t1, 7), "| a   | bb |\n|-----+----|\n| ‸ccc | d  |\n"},
        {"tab below the last row adds one", table_next_field, at(t1, 22),
         "| a   | bb |\n|-----+----|\n| ccc | d  |\n| ‸    |    |\n"},
        {"tab on a rule row", table_next_field, at(t1, 12), "| a   | bb |\n|-----+----|\n| ‸ccc | d  |\n"},
        {"tab skips alignment rows", table_next_field, "| ‸x |\n| <r> |\n| 12 |", "|  x |\n| <r> |\n| ‸12 |"},
        {"tab lands on an empty row", table_next_field, "| a‸ |\n|   |\n| b |", "| a |\n| ‸  |\n| b |"},
        {"tab at the end of the text", table_next_field, "| a‸ |", "| a |\n| ‸  |"},
        {"tab keeps the text around", table_next_field, "x\n| a‸ | b |\ny", "x\n| a | ‸b |\ny"},
        {"tab outside a table", table_next_field, "text‸\n| a |", "absent"},
        {"tab in a table of a list item", table_next_field, "- item\n  | ‸a | bb |\n  |-\n  | c | d |",
         "- item\n  | a | ‸bb |\n  |---+----|\n  | c | d  |"},
        // S-TAB
        {"s-tab in the first field", table_previous_field, at(t1, 2), "absent"},
        {"s-tab wraps to the row above", table_previous_field, at(t1, 17),
         "| a   | ‸bb |\n|-----+----|\n| ccc | d  |\n"},
        {"s-tab after the last bar", table_previous_field, "| a | bb |‸", "| a | ‸bb |"},
        {"s-tab within a row", table_previous_field, "| a | b‸b |", "| ‸a | bb |"},
        // RET
        {"ret to the next data row", table_next_row, at(t1, 3), "| a   | bb |\n|-----+----|\n| ‸ccc | d  |\n"},
        {"ret below the last row keeps the column", table_next_row, at(t1, 22),
         "| a   | bb |\n|-----+----|\n| ccc | d  |\n|     | ‸   |\n"},
        // rows
        {"insert row", table_insert_row, at(t1, 17), "| a   | bb |\n|-----+----|\n| ‸    |    |\n| ccc | d  |\n"},
        {"kill the last row", table_kill_row, at(t1, 17), "| a | bb |\n|‸---+----|\n"},
        {"kill the only row", table_kill_row, "| a‸ |", "absent"},
        {"move row up", table_move_row_up, at(t1, 17), "| a   | bb |\n| ‸ccc | d  |\n|-----+----|\n"},
        {"move the first row up", table_move_row_up, "| ‸a |\n| b |", "absent"},
        {"move row down", table_move_row_down, "| ‸a |\n| bb |", "| bb |\n| ‸a  |"},
        {"move the last row down", table_move_row_down, at(t1, 17), "absent"},
        // As Org does: a row moves over a rule row like over any other line.
        {"move row down over a rule", table_move_row_down, at(t1, 2), "|-----+----|\n| ‸a   | bb |\n| ccc | d  |\n"},
        {"move row up keeps its column", table_move_row_up, "| a | b |\n| c | ‸d |", "| c | ‸d |\n| a | b |"},
        // columns
        {"insert column", table_insert_column, at(t1, 17), "|   | a   | bb |\n|---+-----+----|\n| ‸  | ccc | d  |\n"},
        {"insert column on a rule row", table_insert_column, at(t1, 12),
         "|   | a   | bb |\n|‸---+-----+----|\n|   | ccc | d  |\n"},
        {"delete column", table_delete_column, at(t1, 17), "| bb |\n|----|\n| ‸d  |\n"},
        {"delete the only column", table_delete_column, "| a‸ |\n| b |", "absent"},
        {"move column right", table_move_column_right, at(t1, 17), "| bb | a   |\n|----+-----|\n| d  | ‸ccc |\n"},
        {"move the last column right", table_move_column_right, "| a | ‸bb |", "absent"},
        {"move column left", table_move_column_left, at(t1, 22), "| bb | a   |\n|----+-----|\n| ‸d  | ccc |\n"},
        {"move the first column left", table_move_column_left, at(t1, 17), "absent"},
        {"move a middle column right", table_move_column_right, "| a | ‸b | c |\n| 1 | 2 | 3 |",
         "| a | c | ‸b |\n| 1 | 3 | 2 |"},
        // transpose
        {"transpose with a header", table_transpose, at(t1, 17), "| ‸a  | ccc |\n|----+-----|\n| bb | d   |\n"},
        {"transpose drops cookies and other rules", table_transpose,
         "| h1 | h2 |\n|-\n| a | 1 |\n| <r> |  |\n| b | 2‸ |\n|-",
         "| ‸h1 | a | b |\n|----+---+---|\n| h2 | 1 | 2 |"},
        {"transpose ragged rows", table_transpose, "| a |\n| b | c‸ |", "| ‸a | b |\n|   | c |"},
        {"transpose without data rows", table_transpose, "|-‸\n|-", "absent"},
        // sort
        {"sort numerically", table_sort_lines_auto, "| ‸10 |\n| 9 |\n| 100 |", "| ‸9   |\n| 10  |\n| 100 |"},
        {"sort by the numbers in the text", table_sort_lines_auto, "| ‸$1,200 |\n| 300 kg |",
         "| ‸300 kg |\n| $1,200 |"},
        {"an unreadable key makes the column text", table_sort_lines_auto, "| ‸b |\n| 1-2 |\n| a |",
         "| ‸1-2 |\n| a   |\n| b   |"},
        {"text sorts without case", table_sort_lines_auto, "| ‸B |\n| a |\n| C |", "| ‸a |\n| B |\n| C |"},
        {"text compares UTF-8 bytes", table_sort_lines_auto, "| ‸É |\n| z |", "| ‸z |\n| É |"},
        {"sorted rows reverse", table_sort_lines_auto, "| ‸1 |\n| 2 |\n| 3 |", "| ‸3 |\n| 2 |\n| 1 |"},
        {"empty cells sort last", table_sort_lines_auto, "| ‸2 |\n|   |\n| 1 |", "| ‸1 |\n| 2 |\n|   |"},
        // Org sorts the rows between the rule rows around the cursor only.
        {"header and rules stay, rows keep to their group", table_sort_lines_auto,
         "| n | v |\n|-\n| x | ‸2 |\n| y | 1 |\n|-\n| z | 0 |",
         "| n | v |\n|---+---|\n| y | ‸1 |\n| x | 2 |\n|---+---|\n| z | 0 |"},
        {"a sum footer stays below its rule", table_sort_lines_auto,
         "| ‸b | 2 |\n| a | 1 |\n|-\n| Sum | 3 |\n#+TBLFM: @3$2=vsum(@1..@2)",
         "| ‸a   | 1 |\n| b   | 2 |\n|-----+---|\n| Sum | 3 |\n#+TBLFM: @3$2=vsum(@1..@2)"},
        {"the group below the cursor's rule", table_sort_lines_auto,
         "| h |\n|-\n| 3 |\n| 1 |\n|-\n| 9 |\n| ‸8 |", "| h |\n|---|\n| 3 |\n| 1 |\n|---|\n| 8 |\n| ‸9 |"},
        {"sort on a rule row", table_sort_lines_auto, "| 2 |\n|‸-\n| 1 |", "absent"},
        {"sort without data rows", table_sort_lines_auto, "| ‸<r> |", "absent"},
    };
    for (const auto& c : cases) {
        // The marker must be taken out before the command runs, or it would be measured as part of
        // a cell.
        auto [text, cursor] = split_cursor(c.input);
        // An edit that did not happen is turned into "absent", so it can be compared like any
        // other result.
        EXPECT_EQ(marked(c.command(text, cursor)), c.expected) << c.name;
    }
}

// The second call gets the cursor of the first, so this also checks that a command leaves the
// cursor where it can be repeated. Transposing restores these tables because their rows are
// equally long, they have no cookies, and a header rule is written again below the first new row.
// The sort case first gives a, b, c and then, finding the rows in order, c, b, a.
TEST(OrgOpsTables, TwiceIsAToggleOrARestore) {
    struct Case { Command command; std::string input; std::string after_two; };
    const Case cases[] = {
        // Sorting twice gives the descending order, transposing twice the original table.
        {table_sort_lines_auto, "| ‸b | 2 |\n| a | 1 |\n| c | 3 |", "| c | 3 |\n| b | 2 |\n| a | 1 |"},
        {table_transpose, "| a | b |\n|-\n| c‸ | d |\n| e | f |", "| a | b |\n|---+---|\n| c | d |\n| e | f |"},
        {table_transpose, "| a | b | c |\n| d‸ | e | f |", "| a | b | c |\n| d | e | f |"},
    };
    for (const auto& c : cases) {
        auto [text, cursor] = split_cursor(c.input);
        auto once = c.command(text, cursor);
        // This must be an ASSERT, since the next line reads through the optional.
        ASSERT_TRUE(once) << c.input;
        auto twice = c.command(once->text, once->cursor);
        ASSERT_TRUE(twice) << c.input;
        EXPECT_EQ(twice->text, c.after_two) << c.input;
    }
}

TEST(OrgOpsTables, BeginningAndEndOfField) {
    using Jump = std::function<std::optional<std::size_t>(std::string_view, std::size_t)>;
    // The lines start at 0, 11 and 14. "d" is at 16 with two blanks behind it, and its content
    // ends at 17, which is where the end jump must stop rather than at the bar. These jumps return
    // only an offset and edit nothing.
    const std::string text = "| ab | c |\n|-\n| d  | e |\ntext";
    struct Case { const char* name; Jump jump; std::size_t from; std::optional<std::size_t> to; };
    // A jump that already stands at its goal goes on to the neighbouring field and passes the rule
    // row: from 16, the start of "d", back to 7, and from 8, the end of "c", on to 17.
    const Case cases[] = {
        {"beginning from inside", table_beginning_of_field, 3, 2},
        {"beginning from the start goes back a field", table_beginning_of_field, 7, 2},
        {"beginning of the first field", table_beginning_of_field, 2, nullopt},
        {"beginning wraps to the last field above", table_beginning_of_field, 16, 7},
        {"beginning on a rule row", table_beginning_of_field, 12, nullopt},
        {"end from inside", table_end_of_field, 2, 4},
        {"end from the end goes to the next field", table_end_of_field, 4, 8},
        {"end wraps to the first field below", table_end_of_field, 8, 17},
        {"end of the last field of the table", table_end_of_field, 22, nullopt},
        {"end outside a table", table_end_of_field, 26, nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.jump(text, c.from), c.to) << c.name;
    }
}

}  // namespace

namespace {

// Random small tables (multi-byte cells, CR LF ends, rule and cookie rows,
// ragged rows) under random commands: every result keeps the cursor on a
// character boundary and leaves an aligned table that realigns to itself.
TEST(OrgOpsTables, RandomCommandsKeepTablesAligned) {
    // Pieces are joined without regard to sense, so bars, rule beginnings and cookies also turn up
    // in the middle of a line and give rows of unequal length.
    const std::vector<std::string> pieces = {"| ", " |", "|", "a", "é", "12", "-3", " ", "\t", "<r>", "<c5>",
                                             "x y", "|-", "|---+--|"};
    const std::vector<Command> commands = {
        table_next_field,     table_previous_field,    table_next_row,          table_insert_row,
        table_kill_row,       table_move_row_up,       table_move_row_down,     table_insert_column,
        table_delete_column,  table_move_column_left,  table_move_column_right, table_transpose,
        table_sort_lines_auto,
    };
    // The fixed seed makes every run try the same tables in the same order, so a failure can be
    // repeated. The unsigned arithmetic below wraps around by definition.
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits are dropped because they repeat quickly: with an odd factor and an odd
        // addend the lowest bit simply alternates, and next(2) would do the same. The bound must
        // not be 0.
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 2000; ++step) {
        // Chosen once per text, so a table never mixes the two kinds of line end.
        const bool crlf = next(4) == 0;
        std::string text = next(3) == 0 ? "text\n" : "";
        const std::size_t rows = 1 + next(4);
        for (std::size_t r = 0; r < rows; ++r) {
            // Each line begins with a bar, indented or not, so all generated lines belong to one
            // table.
            std::string line = next(5) == 0 ? "  |" : "|";
            for (std::size_t p = next(6); p > 0; --p) line += pieces[next(static_cast<std::uint32_t>(pieces.size()))];
            if (line.find('|') == std::string::npos) line = "|" + line;
            text += line + (crlf ? "\r\n" : "\n");
        }
        if (next(2) == 0) text += "after";
        // The extra 1 lets the cursor stand at the very end of the text too.
        std::size_t cursor = next(static_cast<std::uint32_t>(text.size() + 1));
        // Moves back to a place where a cursor may stand: out of the middle of "é", and from
        // between CR and LF to before the CR. It ends at offset 0 at the latest.
        while (!platform::unicode::is_char_boundary(text, cursor) ||
               (cursor > 0 && cursor < text.size() && text[cursor - 1] == '\r' && text[cursor] == '\n')) {
            --cursor;
        }
        const Command& command = commands[next(static_cast<std::uint32_t>(commands.size()))];
        Edit result = command(text, cursor);
        // No edit is a valid answer, for example when the cursor is in the "text" line before the
        // table.
        if (!result) continue;
        const std::string context = test_support::mark_cursor(text, cursor);
        // The range is checked first because the following checks use the cursor as an offset.
        // ASSERT ends the test at the first bad table, and the context shows the input that led to
        // it.
        ASSERT_LE(result->cursor, result->text.size()) << context;
        ASSERT_TRUE(platform::unicode::is_char_boundary(result->text, result->cursor)) << context;
        ASSERT_TRUE(platform::unicode::is_valid_utf8(result->text)) << context;
        // The cursor must still be inside a table after the edit, and its extent is what gets
        // realigned next.
        auto extent = find_table_extent(result->text, result->cursor);
        ASSERT_TRUE(extent) << context;
        EditResult again = realign_table(result->text, extent->start, extent->end, extent->lines, 0, 0);
        ASSERT_EQ(again.text, result->text) << context;
    }
}

}  // namespace

}  // namespace org_ops_tables_test
