/*
 * Checks indent planning, the indent copied to a new row and Enter between brackets on short
 * literal texts, comparing exact text and byte offsets. The indent and outdent tests mostly go
 * through one helper that plans against the unedited rope, applies the edits and returns the
 * planned selections, so expected selections are offsets in the edited text. The newline tests
 * call their functions directly, with language rules built from bracket pairs and an optional
 * decrease pattern. The tests share no state.
 */
#include <gtest/gtest.h>

#include "base/input/editor/indent.hpp"

namespace input {
namespace indent_test {
namespace {

Selection sel(std::size_t id, std::size_t start, std::size_t end, bool reversed = false) {
    return Selection{std::nullopt, id, start, end, reversed};
}

struct Applied {
    std::string text;
    std::vector<Selection> selections;
};

// The plan is made before the rope changes and its selections are returned as they are, so
// plan_indent itself has to shift them past the edits.
Applied run(std::string_view text, std::vector<Selection> selections, bool outdent, bool block, TabSize tab = {}) {
    Rope rope(text);
    auto plan = plan_indent(rope, selections, tab, outdent, block);
    apply_edits(rope, plan.edits);
    return {rope.to_string(), plan.selections};
}

TEST(TabSize, UnitAndIndentCount) {
    EXPECT_EQ((TabSize{2, false}).to_string(), "  ");
    EXPECT_EQ((TabSize{4, true}).to_string(), "\t");
    EXPECT_EQ((TabSize{4, false}).indent_count("\t  x"), 6u);
    EXPECT_EQ((TabSize{4, false}).indent_count("x  "), 0u);
    // A tab adds its full size wherever it stands: one space plus 4 gives 5, not the 4 that
    // rounding up to a tab stop would give.
    EXPECT_EQ((TabSize{4, false}).indent_count(" \t"), 5u);
}

TEST(Indent, LineModeIndentsEveryTouchedRow) {
    // rows: 0 "r0", 1 "r1", 2 "a", 3 "", 4 "b", 5 "c"
    std::string text = "r0\nr1\na\n\nb\nc";
    auto r = run(text, {sel(3, 6, 10)}, false, true);  // row 2 .. row 4 (offset 10 = after "b")
    EXPECT_EQ(r.text, "r0\nr1\n  a\n  \n  b\nc");
    // Three rows gain two bytes each, the empty one too: the start moves by one unit (6 to 8), the
    // end by three (10 to 16).
    EXPECT_EQ(r.selections[0], sel(3, 8, 16));  // starts after the inserted unit, same text covered

    // A selection ending at column 0 of a row also indents that row.
    r = run(text, {sel(1, 0, 3)}, false, false);
    // `block` is false here, yet both rows are indented at their start, because the selection is
    // not empty.
    EXPECT_EQ(r.text, "  r0\n  r1\na\n\nb\nc");
}

// The unit has to match exactly: one space is left alone when the unit is two, and tabs and spaces
// are not traded for each other.
TEST(Indent, OutdentRemovesOnlyAWholeUnit) {
    struct Case {
        std::string_view line;
        std::string_view expected;
        TabSize tab;
    } cases[] = {
        {"  x", "x", {}},
        {"    x", "  x", {}},
        {" x", " x", {}},
        {"\tx", "\tx", {}},
        {"x", "x", {}},
        {"\tx", "x", {4, true}},
        {"    x", "    x", {4, true}},
    };
    for (const auto& c : cases) {
        auto r = run(c.line, {sel(0, 0, c.line.size())}, true, true, c.tab);
        EXPECT_EQ(r.text, c.expected) << c.line;
    }
}

TEST(Indent, OutdentMapsSelectionsInsideTheRemovedUnit) {
    auto r = run("    ab\n  cd", {sel(0, 1, 10, true)}, true, true);
    EXPECT_EQ(r.text, "  ab\ncd");
    // The start, 1, lies in the removed bytes 0 to 2 and falls back to 0. The end, 10, loses both
    // units and becomes 6, still between "c" and "d". The reversed flag survives.
    EXPECT_EQ(r.selections[0], sel(0, 0, 6, true));
}

TEST(Indent, CursorMode) {
    // Between the two letters of a two-letter row.
    auto r = run("ab", {Selection::cursor(0, 1)}, false, false);
    EXPECT_EQ(r.text, "a  b");
    EXPECT_EQ(r.selections[0], Selection::cursor(0, 3));
    r = run("x\nab", {Selection::cursor(0, 2)}, false, false);
    EXPECT_EQ(r.text, "x\n  ab");
    EXPECT_EQ(r.selections[0], Selection::cursor(0, 4));
    // Two cursors on one indented row outdent it once.
    r = run("    abc", {Selection::cursor(0, 5), Selection::cursor(1, 6)}, true, false);
    EXPECT_EQ(r.text, "  abc");
    EXPECT_EQ(r.selections[0], Selection::cursor(0, 3));
    EXPECT_EQ(r.selections[1], Selection::cursor(1, 4));
    // A cursor inside the removed unit goes to the row start.
    r = run("  abc", {Selection::cursor(0, 1)}, true, false);
    EXPECT_EQ(r.selections[0], Selection::cursor(0, 0));
    // Nothing to outdent: no edit.
    EXPECT_TRUE(plan_indent(Rope("abc"), {Selection::cursor(0, 1)}, {}, true, false).edits.empty());
    // Tabs.
    r = run("ab", {Selection::cursor(0, 0)}, false, false, {4, true});
    EXPECT_EQ(r.text, "\tab");
}

LanguageConfig braces() {
    return LanguageConfig::make_default().with_brackets({{"{", "}"}, {"(", ")"}});
}

// Only the decrease pattern is set, so an added level in these cases comes from the bracket pairs.
LanguageConfig with_decrease(std::string_view pattern) {
    auto re = platform::regex::Regex::compile(pattern);
    return braces().with_indentation_rules(IndentationRules::make(std::nullopt, std::move(re).value()));
}

TEST(NextLineIndent, Table) {
    auto config = braces();
    auto closing = with_decrease("^\\s*\\}");
    struct Case {
        std::string_view text;
        std::size_t offset;
        const LanguageConfig* rules;
        std::string_view expected;
    } cases[] = {
        {"  if (x) {", 10, &config, "    "},
        {"  if (x) {", 10, nullptr, "  "},   // comment, string or no auto indent: copied
        {"  foo", 5, &config, "  "},
        {"    x", 2, &config, "    "},        // the whole run, also from inside it
        {"    {}", 5, &closing, "      "},    // opens wins over closes
        {"    x}", 5, &closing, "  "},
        {"\t\tx}", 3, &closing, "\t"},
        {"", 0, &config, ""},
    };
    for (const auto& c : cases) {
        Rope text(c.text);
        // The whole text is passed as the row. In "    x}" at 5 the rest, "}", matches the
        // pattern, so four spaces become two; in "\t\tx}" one tab goes, although the default unit
        // is two spaces.
        EXPECT_EQ(indent_of_next_line(text, c.offset, 0, text.len(), {}, c.rules), c.expected) << c.text;
    }
}

TEST(NextLineIndent, TheRunAtASoftRowEndWinsWhenLonger) {
    Rope text("ab      cd");  // a soft row ending at offset 2
    // The row is passed as bytes 0 to 2 and has no indent of its own, so the six spaces that begin
    // at its end are taken.
    EXPECT_EQ(indent_of_next_line(text, 1, 0, 2, {}, nullptr), "      ");
}

TEST(BracketEnter, OpensAnIndentedMiddleLine) {
    Rope text("  {}");
    auto e = enter_between_brackets(text, 3, 0, {}, braces());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->inserted, "\n    \n  ");
    text.insert(3, e->inserted);
    EXPECT_EQ(text.to_string(), "  {\n    \n  }");
    // The offset is 3, plus one newline and four spaces: the end of the middle line.
    EXPECT_EQ(e->cursor, 8u);
    EXPECT_FALSE(enter_between_brackets(Rope("{x}"), 1, 0, {}, braces()));
    // A pair whose opening and closing text are the same is refused, even when configured as
    // brackets.
    EXPECT_FALSE(enter_between_brackets(Rope("\"\""), 1, 0, {},
                                        LanguageConfig::make_default().with_brackets({{"\"", "\""}})));
}

}  // namespace
}  // namespace indent_test
}  // namespace input
