/*
 * Checks the basic queries on lines and headings that take a text and a byte offset: which line or
 * heading the offset lies in, where a subtree ends, and which heading a move leads to. Offsets
 * past the end are treated as the end of the text, and a line feed belongs to the line it closes.
 * Moves with no target give nullopt instead of the old offset, so a caller can tell them from a
 * move.
 */
#include "org_core/org_ops/lines.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace org_ops_lines_test {

namespace {

using namespace org_ops;
using std::nullopt;

// The stars must start the line and be followed by a space. An empty title is allowed, so three
// stars and a space are level 3, but a tab or carriage return does not stand in for the space.
TEST(OrgOpsLines, HeadingLevelOfLines) {
    struct Case { std::string line; std::optional<std::size_t> level; };
    const Case cases[] = {
        {"* Title", 1}, {"*** ", 3}, {"** TODO x", 2}, {"* Title\r", 1},
        {"*", nullopt}, {"***", nullopt}, {"*\tTitle", nullopt}, {" * Title", nullopt},
        {"*Title", nullopt}, {"*\r", nullopt}, {"", nullopt}, {"- item", nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(org_heading_level(c.line), c.level) << c.line;
}

// A line is returned without its line feed but with its carriage return. Offset 7 is the second of
// two line feeds in a row, so its line is empty. A final line feed opens one more empty line,
// hence the span 2 to 2 for a text of two bytes.
TEST(OrgOpsLines, LineAtOffsetAndSpans) {
    const std::string text = "ab\r\ncd\n\nef";
    EXPECT_EQ(get_line_at_offset(text, 0), "ab\r");
    EXPECT_EQ(get_line_at_offset(text, 3), "ab\r");  // on the line feed
    EXPECT_EQ(get_line_at_offset(text, 4), "cd");
    EXPECT_EQ(get_line_at_offset(text, 7), "");
    EXPECT_EQ(get_line_at_offset(text, 8), "ef");
    EXPECT_EQ(get_line_at_offset(text, 999), "ef");
    EXPECT_EQ(split_lines(text).size(), 4u);
    EXPECT_EQ(split_lines("").size(), 1u);
    EXPECT_EQ(split_lines("a\n").back(), (LineSpan{2, 2}));
}

// Lines and columns count from 0, and columns count characters, not bytes: the first character
// takes two bytes, so offset 2 is column 1.
TEST(OrgOpsLines, OffsetToPositionCountsCharacters) {
    const std::string text = "\xC3\xA9x\nab\r\nc";
    EXPECT_EQ(offset_to_position(text, 2), (Position{0, 1}));
    EXPECT_EQ(offset_to_position(text, 3), (Position{0, 2}));
    EXPECT_EQ(offset_to_position(text, 4), (Position{1, 0}));
    EXPECT_EQ(offset_to_position(text, 7), (Position{1, 3}));  // CR counts
    EXPECT_EQ(offset_to_position(text, 100), (Position{2, 1}));
}

// The result holds the heading's start and its level. The offset right after a final line feed, 9
// here, still belongs to the last heading.
TEST(OrgOpsLines, HeadingAtCursor) {
    const std::string text = "* A\n** B\n";
    EXPECT_EQ(find_heading_at_cursor(text, 0), (HeadingAtCursor{0, 1}));
    EXPECT_EQ(find_heading_at_cursor(text, 3), (HeadingAtCursor{0, 1}));
    EXPECT_EQ(find_heading_at_cursor(text, 4), (HeadingAtCursor{4, 2}));
    EXPECT_EQ(find_heading_at_cursor(text, 9), (HeadingAtCursor{4, 2}));
    EXPECT_EQ(find_heading_at_cursor("intro\n* A\n", 2), nullopt);
}

// A subtree ends at the next heading of the same or a smaller level, or at the end of the text.
// From A the deeper B is passed and C, at 13, ends it; B ends at the same place.
TEST(OrgOpsLines, SubtreeEnds) {
    const std::string text = "* A\nx\n** B\ny\n* C\n";
    EXPECT_EQ(find_subtree_end(text, 0, 1), 13u);
    EXPECT_EQ(find_subtree_end(text, 6, 2), 13u);
    EXPECT_EQ(find_subtree_end(text, 13, 1), 17u);
    EXPECT_EQ(find_subtree_end("no headings", 0, 1), 11u);
}

// A move at the same level passes deeper headings but stops at a shallower one: from B at 4 the
// search meets C, level 1, and never reaches D at 13. Moving up goes to the nearest heading of a
// smaller level, even if a level is skipped, and from body text it starts at the heading above, so
// the result is that heading's parent.
TEST(OrgOpsLines, Moves) {
    const std::string fam = "* A\n** B\n* C\n** D\n";
    struct Case {
        const char* name;
        std::optional<std::size_t> (*op)(std::string_view, std::size_t);
        std::string text;
        std::size_t cursor;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"next from heading start", next_visible_heading, fam, 0, 4},
        {"next on last line", next_visible_heading, "* A\nbody", 5, nullopt},
        {"next none after", next_visible_heading, "* A\nbody\n", 0, nullopt},
        {"previous from mid heading", previous_visible_heading, fam, 6, 0},
        {"previous on first line", previous_visible_heading, fam, 2, nullopt},
        {"forward stops at parent level", forward_heading_same_level, fam, 5, nullopt},
        {"forward sibling", forward_heading_same_level, fam, 0, 9},
        {"forward over deeper", forward_heading_same_level, "* A\n** x\n*** y\n* B\n", 1, 15},
        {"forward last line", forward_heading_same_level, "* A", 1, nullopt},
        {"backward stops at parent level", backward_heading_same_level, fam, 14, nullopt},
        {"backward sibling", backward_heading_same_level, fam, 10, 0},
        {"backward over deeper", backward_heading_same_level, "* A\n** x\n* B\n", 10, 0},
        {"up to level 1 over gap", outline_up_heading, "* A\n*** C\n", 5, 0},
        {"up from level 1", outline_up_heading, "* A\n* B\n", 5, nullopt},
        {"up with no parent", outline_up_heading, "x\n** B\n", 3, nullopt},
        {"up from body", outline_up_heading, "* A\n** B\nbody\n", 10, 0},
        {"moves need a heading", forward_heading_same_level, "intro\n* A\n", 1, nullopt},
        {"up needs a heading", outline_up_heading, "intro\n* A\n", 1, nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.op(c.text, c.cursor), c.expected) << c.name;
}

// The second member is the offset where the extracted text ends. Before the first heading the
// whole text is taken, headings included.
TEST(OrgOpsLines, ExtractSubtree) {
    EXPECT_EQ(extract_subtree_at_cursor("intro\n* A\n", 1), (ExtractedSubtree{"intro\n* A\n", 10}));
    const std::string text = "* A\nx\n** B\ny\n* C\n";
    EXPECT_EQ(extract_subtree_at_cursor(text, 8), (ExtractedSubtree{"** B\ny\n", 13}));
    EXPECT_EQ(extract_subtree_at_cursor(text, 14), (ExtractedSubtree{"* C\n", 17}));
}

// The first known word wins, and lines without one are passed over. The word is matched in any
// case and returned in lower case, but the keyword is accepted only in certain spellings:
// #+StartUp: is not read.
TEST(OrgOpsLines, StartupVisibility) {
    struct Case { std::string text; std::optional<std::string> word; };
    const Case cases[] = {
        {"#+STARTUP: fold SHOWALL", "showall"},
        {"  #+startup:content", "content"},
        {"#+StartUp: overview", nullopt},
        {"#+STARTUP: indent\n#+STARTUP: overview content", "overview"},
        {"#+Startup: content\r\n", "content"},
        {"text", nullopt},
        {"", nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_startup_visibility(c.text), c.word) << c.text;
}

}  // namespace

}  // namespace org_ops_lines_test
