/*
 * Follows a column view from its format string to the written table: the format is parsed into
 * columns, headings become rows of values, summaries are rolled up into the parents, and the
 * result is written as an Org table or a dynamic block. Rows must be built before the summaries
 * are applied, since that step changes the rows in place, and the same columns have to be passed
 * to every step because values are matched to them by position.
 */
#include "org_core/properties.hpp"

#include <gtest/gtest.h>

#include <string>

namespace properties_column_view_test {

namespace {

using namespace properties;
using Strings = std::vector<std::string>;

TEST(ColumnFormat, Parse) {
    // The parts come in the order width, name, title in parentheses, summary in braces. Only the
    // name is required, and an omitted part stays unset instead of getting a default.
    const auto cols = parse_column_format("%25ITEM(Task) %Effort(Time){:} %done{X/}");
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0], (ColumnDef{25, "ITEM", "Task", std::nullopt}));
    EXPECT_EQ(cols[1], (ColumnDef{std::nullopt, "Effort", "Time", SummaryType{SummaryType::Time, {}}}));
    EXPECT_EQ(cols[2], (ColumnDef{std::nullopt, "done", std::nullopt, SummaryType{SummaryType::CheckboxFraction, {}}}));

    // An unknown or empty summary is dropped while its column stays. "+;" is known, though, and
    // stands for a sum with an empty number format.
    EXPECT_EQ(parse_column_format("%ITEM{sum}").at(0).summary, std::nullopt);
    EXPECT_EQ(parse_column_format("%ITEM{}").at(0).summary, std::nullopt);
    EXPECT_EQ(parse_column_format("%ITEM{+;}").at(0).summary, (SummaryType{SummaryType::SumFormat, ""}));
    // An empty title is still a title, different from an absent one, and it later replaces the
    // name in the table head.
    EXPECT_EQ(parse_column_format("%ITEM()").at(0).title, "");
    // The name ends at the first character that cannot belong to it, here the "-", and the rest is
    // ignored.
    EXPECT_EQ(parse_column_format("%EXPORT-FOO").at(0).property, "EXPORT");
    // A "%" with no name behind it makes no column, even when a width follows.
    EXPECT_EQ(parse_column_format("% %% x %1").size(), 0u);
    // A width too large to hold is left unset, but the column itself survives.
    EXPECT_EQ(parse_column_format("%99999999999999999999999ITEM").at(0).width, std::nullopt);

    const std::vector<std::pair<std::string, SummaryType::Kind>> kinds = {
        {"+", SummaryType::Sum},        {"$", SummaryType::Currency},       {"min", SummaryType::Min},
        {"max", SummaryType::Max},      {"mean", SummaryType::Mean},        {"X", SummaryType::Checkbox},
        {"X/", SummaryType::CheckboxFraction}, {"X%", SummaryType::CheckboxPercent}, {":", SummaryType::Time},
        {":min", SummaryType::TimeMin}, {":max", SummaryType::TimeMax},     {":mean", SummaryType::TimeMean},
        {"@min", SummaryType::AtMin},   {"@max", SummaryType::AtMax},       {"@mean", SummaryType::AtMean},
        {"est+", SummaryType::Estimate},
    };
    for (const auto& [text, kind] : kinds) EXPECT_EQ(parse_summary_type(text), (SummaryType{kind, {}})) << text;
    // Summary names are matched with their case, so "x" is not "X".
    EXPECT_FALSE(parse_summary_type("x"));
    EXPECT_FALSE(parse_summary_type("MIN"));
}

TEST(ColumnFormat, FormatInForce) {
    const std::string line = "#+COLUMNS: %ITEM %A\n";
    // The position is that of the child heading, so a format set in the drawer of "P" is found
    // only by looking upwards from there.
    auto at_child = [](const std::string& text) { return resolve_columns_format(text, text.find("** C")); };
    // The drawer of the parent wins over the keyword line, which has two columns.
    EXPECT_EQ(at_child(line + "* P\n:PROPERTIES:\n:COLUMNS: %B\n:END:\n** C\n").at(0).property, "B");
    // "nil" in the drawer cancels nothing beyond itself: the search falls back to the keyword line
    // and its two columns.
    EXPECT_EQ(at_child(line + "* P\n:PROPERTIES:\n:COLUMNS: nil\n:END:\n** C\n").size(), 2u);
    EXPECT_EQ(resolve_columns_format("#+PROPERTY: COLUMNS %Z\n" + line, 0).at(0).property, "Z");
    // With no format anywhere, a built-in one with four columns applies.
    EXPECT_EQ(resolve_columns_format("* H\n", 0).size(), 4u);
    // A keyword without a format does not take the next line.
    EXPECT_EQ(resolve_columns_format("#+COLUMNS:\n%X\n", 0).size(), 4u);
}

TEST(ColumnSummaries, Compute) {
    struct Case {
        Strings values;
        SummaryType summary;
        std::string result;
    };
    // Values that cannot be read are skipped, so "1", "2.5" and "x" add up to 3.5. Currency drops
    // trailing zeros, and the "@" mean rounds to one decimal: 5 / 3 gives 1.7. A mean of times
    // loses its half minute: 25 / 2 gives 0:12. A box counts as checked only with a capital X,
    // which may stand anywhere in the value. Estimates add low and high ends separately, so 1-3
    // and 2-4 give 3-7. For no values the result depends on the kind.
    const std::vector<Case> cases = {
        {{"1", "2.5", "x"}, {SummaryType::Sum, {}}, "3.5"},
        {{"1", "2"}, {SummaryType::Sum, {}}, "3"},
        {{"0.1", "0.2"}, {SummaryType::Sum, {}}, "0.30000000000000004"},
        {{"x"}, {SummaryType::Sum, {}}, "0"},
        {{"1", "2"}, {SummaryType::SumFormat, "%.2f"}, "3.00"},
        {{"1", "2"}, {SummaryType::SumFormat, "%2f"}, "3"},
        {{"1", "1.5"}, {SummaryType::SumFormat, ""}, "2.5"},
        {{"1.005", "2"}, {SummaryType::Currency, {}}, "3.01"},
        {{"12.5"}, {SummaryType::Currency, {}}, "12.5"},
        {{"4", "1"}, {SummaryType::Currency, {}}, "5"},
        {{"3", "-1", "x"}, {SummaryType::Min, {}}, "-1"},
        {{"3", "-1"}, {SummaryType::Max, {}}, "3"},
        {{"x"}, {SummaryType::Max, {}}, "0"},
        {{"1", "2"}, {SummaryType::Mean, {}}, "1.5"},
        {{"1", "2", "2"}, {SummaryType::AtMean, {}}, "1.7"},
        {{"2", "4"}, {SummaryType::AtMean, {}}, "3"},
        {{"2.5"}, {SummaryType::AtMax, {}}, "2.5"},
        {{"[X]", "[x]"}, {SummaryType::Checkbox, {}}, "[ ]"},
        {{"[X]", "a [X]"}, {SummaryType::Checkbox, {}}, "[X]"},
        {{"[X]", "[ ]", "[X]"}, {SummaryType::CheckboxFraction, {}}, "[2/3]"},
        {{"[X]", "[ ]", "[ ]"}, {SummaryType::CheckboxPercent, {}}, "[33%]"},
        {{"[X]", "[X]", "[ ]"}, {SummaryType::CheckboxPercent, {}}, "[67%]"},
        {{"1:30", "0:45"}, {SummaryType::Time, {}}, "2:15"},
        {{"0:10", "0:15"}, {SummaryType::TimeMean, {}}, "0:12"},
        {{"x", "y"}, {SummaryType::TimeMin, {}}, "0:00"},
        {{"1:00", "-2:30"}, {SummaryType::TimeMin, {}}, "-1:30"},
        {{"0:10", "-1:20"}, {SummaryType::Time, {}}, "0:30"},
        {{"1-3", "2-4"}, {SummaryType::Estimate, {}}, "3-7"},
        {{"5"}, {SummaryType::Estimate, {}}, "0-0"},
        {{"0.5-1", "1-3", "-2-4"}, {SummaryType::Estimate, {}}, "1.5-4"},
        {{}, {SummaryType::Time, {}}, "0:00"},
        {{}, {SummaryType::CheckboxFraction, {}}, ""},
        {{}, {SummaryType::Estimate, {}}, "0-0"},
        {{}, {SummaryType::Mean, {}}, "0"},
    };
    for (const auto& c : cases) {
        // The first value is read only if there is one, as some cases have an empty list.
        EXPECT_EQ(compute_summary(c.values, c.summary), c.result)
            << c.summary.kind << " over " << (c.values.empty() ? "" : c.values[0]);
    }
}

TEST(ColumnSummaries, ParseTime) {
    EXPECT_EQ(parse_time_minutes("1:30"), 90);
    EXPECT_EQ(parse_time_minutes("0:45"), 45);
    // Minutes are not limited to 59: 1:75 is 60 + 75 = 135.
    EXPECT_EQ(parse_time_minutes("1:75"), 135);
    EXPECT_EQ(parse_time_minutes("-1:30"), -30);
    // The whole string has to be hours and minutes, so leading blanks, seconds and a missing part
    // are refused, and so is an hour count too large to convert.
    for (const char* bad : {"90", "1:30:00", "1:", "1h", " 1:30", "999999999999999999:00"}) {
        EXPECT_EQ(parse_time_minutes(bad), std::nullopt) << bad;
    }
}

TEST(ColumnView, RollUpThroughLevels) {
    const auto cols = parse_column_format("%ITEM %Effort{:}");
    // Returns the Effort value of the first row, that is, of the top heading after the roll-up.
    auto effort_of = [&](const std::string& text) {
        auto rows = build_column_view_for_buffer(text, cols);
        apply_column_summaries(rows, cols);
        return rows.at(0).values.at(1);
    };
    // A heading without children keeps the value it has.
    EXPECT_EQ(effort_of("* P\n:PROPERTIES:\n:Effort: 9:00\n:END:\n"), "9:00");
    // With a child the sum replaces the parent's own 9:00 and does not add to it.
    EXPECT_EQ(effort_of("* P\n:PROPERTIES:\n:Effort: 9:00\n:END:\n** C\n:PROPERTIES:\n:Effort: 1:00\n:END:\n"), "1:00");
    // Children without their own value inherit the parent's.
    EXPECT_EQ(effort_of("* P\n:PROPERTIES:\n:Effort: 9:00\n:END:\n** A\n** B\n"), "18:00");
    // The lowest level is summed first: 0:20 and 0:40 make 1:00 for A, and with the 2:00 of B the
    // top gets 3:00. Summing from the top down would miss A, which has no value of its own.
    EXPECT_EQ(effort_of("* P\n** A\n*** X\n:PROPERTIES:\n:Effort: 0:20\n:END:\n*** Y\n:PROPERTIES:\n:Effort: 0:40\n:END:\n"
                        "** B\n:PROPERTIES:\n:Effort: 2:00\n:END:\n"),
              "3:00");
    // A grandchild below a missing level is not counted.
    EXPECT_EQ(effort_of("* P\n*** G\n:PROPERTIES:\n:Effort: 1:00\n:END:\n"), "");
}

TEST(ColumnView, SubtreeRows) {
    const std::string t = "* A\n** A1\n* B\n** B1\n*** B2\n* C\n";
    const auto cols = parse_column_format("%ITEM %LEVEL");
    const auto rows = build_column_view(t, t.find("* B"), cols);
    // The subtree of B ends before "* C", the next heading of the same level, leaving B, B1 and
    // B2.
    ASSERT_EQ(rows.size(), 3u);
    // A row holds its values, the heading level and the offset of the heading in the text.
    EXPECT_EQ(rows[0], (ColumnViewRow{{"B", "1"}, 1, t.find("* B")}));
    EXPECT_EQ(rows[2].values, (Strings{"B2", "3"}));
    // Offset 1 is inside the line "* A" and not at its start, so no subtree is found.
    EXPECT_TRUE(build_column_view(t, 1, cols).empty());
    EXPECT_EQ(build_column_view_for_buffer(t, cols).size(), 6u);
}

TEST(ColumnView, OrgTableAndDynamicBlock) {
    const std::string t =
        "* Project\n** Write\n:PROPERTIES:\n:Effort: 1:30\n:END:\n** Test\n:PROPERTIES:\n:Effort: 0:45\n:END:\n";
    const auto cols = parse_column_format("%ITEM %Effort{:}");
    auto rows = build_column_view_for_buffer(t, cols);
    apply_column_summaries(rows, cols);
    // Nested headings are indented by two blanks per level in the ITEM column, and the indentation
    // counts for its width. The parent shows 1:30 + 0:45 = 2:15.
    const std::string table =
        "| ITEM    | Effort |\n"
        "|---------+--------|\n"
        "| Project | 2:15   |\n"
        "|   Write | 1:30   |\n"
        "|   Test  | 0:45   |\n";
    EXPECT_EQ(column_view_to_org_table(cols, rows), table);
    EXPECT_EQ(generate_columnview_dblock(cols, rows, std::nullopt, std::nullopt), "#+BEGIN: columnview\n" + table + "#+END:\n");
    EXPECT_EQ(generate_columnview_dblock(cols, rows, "abc", 2),
              "#+BEGIN: columnview :id abc :maxlevel 2\n" + table + "#+END:\n");
    // Without rows even the table head is left out, and only the two block lines remain.
    EXPECT_EQ(generate_columnview_dblock(cols, {}, std::nullopt, 3), "#+BEGIN: columnview :maxlevel 3\n#+END:\n");
    EXPECT_EQ(generate_columnview_dblock({}, {}, std::nullopt, std::nullopt), "#+BEGIN: columnview\n#+END:\n");

    // Titles replace names, even empty; widths are bytes.
    const auto titled = parse_column_format("%ITEM() %X(Long title)");
    const std::vector<ColumnViewRow> one = {{{"é", "1"}, 1, 0}};
    // "é" takes two bytes, so its column has width 2 and the row looks one character shorter than
    // the empty title above it.
    EXPECT_EQ(column_view_to_org_table(titled, one), "|    | Long title |\n|----+------------|\n| é | 1          |\n");
}

// "|" inside a cell or a title would start another column in the captured table.
TEST(ColumnView, BarsInCellsAreWrittenAsVert) {
    // The rows are given directly, so the cases do not depend on how headings and drawers are
    // read.
    struct Case {
        const char* name;
        const char* format;
        std::vector<ColumnViewRow> rows;
        std::string table;
    };
    // The replacement happens before the widths are measured: "a|b" becomes nine characters, so
    // the rule has eleven dashes for that column. Titles go through the same step as values.
    const std::vector<Case> cases = {
        {"value", "%ITEM %A", {{{"H", "a|b"}, 1, 0}},
         "| ITEM | A         |\n|------+-----------|\n| H    | a\\vert{}b |\n"},
        {"heading text, nested", "%ITEM", {{{"P"}, 1, 0}, {{"x | y"}, 2, 4}},
         "| ITEM          |\n|---------------|\n| P             |\n|   x \\vert{} y |\n"},
        {"title", "%A(a|b)", {{{"1"}, 1, 0}},
         "| a\\vert{}b |\n|-----------|\n| 1         |\n"},
        {"only bars", "%A", {{{"||"}, 1, 0}},
         "| A              |\n|----------------|\n| \\vert{}\\vert{} |\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cols = parse_column_format(c.format);
        EXPECT_EQ(column_view_to_org_table(cols, c.rows), c.table);
        EXPECT_EQ(generate_columnview_dblock(cols, c.rows, std::nullopt, std::nullopt),
                  "#+BEGIN: columnview\n" + c.table + "#+END:\n");
    }
    // From the text: a drawer value with a bar keeps the table at two columns.
    const std::string t = "* H\n:PROPERTIES:\n:A: 1|2\n:END:\n";
    const auto cols = parse_column_format("%ITEM %A");
    EXPECT_EQ(column_view_to_org_table(cols, build_column_view_for_buffer(t, cols)),
              "| ITEM | A         |\n|------+-----------|\n| H    | 1\\vert{}2 |\n");
}

}  // namespace

}  // namespace properties_column_view_test
