/*
 * Pins down how headings are located in Org text and how the property drawer below a heading is
 * found, read and edited. The functions under test work on the whole text plus, where a place
 * matters, a byte offset into it, and edits hand back a result instead of changing their input.
 * Lookups come first because the insert, set and delete tests build on the same idea of where a
 * drawer starts and ends. Edited texts are compared byte for byte, so blanks, line ends and key
 * spelling are part of what is checked.
 */
#include "org_core/properties.hpp"

#include <gtest/gtest.h>

#include <string>

namespace properties_drawers_test {

namespace {

using namespace properties;

// The body spans bytes 4 to 8 and the second heading starts at 9, so offset 5 still belongs to
// heading 0. Text before the first heading has no owner, and an offset equal to the text's length
// is accepted, as 8 is for the eight bytes of the last text.
TEST(PropertiesHeadings, OwningHeadingAndAncestors) {
    const std::string t = "* A\nbody\n* B\n";
    EXPECT_EQ(find_heading_at_offset(t, 5), (Heading{0, 1}));
    EXPECT_EQ(find_heading_at_offset(t, 9), (Heading{9, 1}));
    EXPECT_FALSE(find_heading_at_offset("intro\n* A\n", 2));
    EXPECT_EQ(find_heading_at_offset("* A\n** B", 8), (Heading{4, 2}));

    const std::string tree = "* A\n** A1\n* B\n** B1\n*** X\ntext\n";
    // The heading that owns the offset, X, is left out. The others come nearest first, B1 and then
    // B; A and A1 belong to a branch that B has closed.
    const auto ancestors = ancestor_headings(tree, tree.find("text"));
    ASSERT_EQ(ancestors.size(), 2u);
    EXPECT_EQ(ancestors[0], (Heading{tree.find("** B1"), 2}));
    EXPECT_EQ(ancestors[1], (Heading{tree.find("* B"), 1}));
    EXPECT_TRUE(ancestor_headings(tree, 1).empty());

    // The line ends at 4, before its line feed. A tab after the star does not make a heading for
    // this lookup.
    EXPECT_EQ(find_heading_line("** T\nx", 2), (HeadingLine{0, 4, 2}));
    EXPECT_FALSE(find_heading_line("*\tT", 0));
    EXPECT_EQ(collect_heading_offsets_and_levels(tree).size(), 5u);
}

TEST(PropertiesDrawers, FoundAfterPlanningAndBodyButNotPastNextStarLine) {
    const std::string t = "* H\nSCHEDULED: <2024-01-05 Fri>\n:PROPERTIES:\n:ID: abc\n:END:\nBody\nSCHEDULED: x\n";
    const auto d = find_property_drawer_for_heading(t, 0);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->properties.size(), 1u);
    EXPECT_EQ(d->properties[0].key, "ID");
    EXPECT_EQ(d->properties[0].value, "abc");
    EXPECT_EQ(d->start, t.find(":PROPERTIES:"));
    // The end lies just past :END:, so the line feed after the drawer is outside the span, and
    // code that cuts the drawer out has to handle it.
    EXPECT_EQ(d->end, t.find("\nBody"));

    // A body line above the drawer does not hide it, but a line starting with a star ends the
    // search, even *bold*, which is no heading. Without :END: there is no drawer.
    EXPECT_TRUE(find_property_drawer_for_heading("* H\nNote\n:PROPERTIES:\n:A: 1\n:END:\n", 0));
    EXPECT_FALSE(find_property_drawer_for_heading("* H\n*bold*\n:PROPERTIES:\n:A: 1\n:END:\n", 0));
    EXPECT_FALSE(find_property_drawer_for_heading("* H\n:PROPERTIES:\n:A: 1\n", 0));
    EXPECT_FALSE(find_property_drawer_for_heading("* H", 0));
}

// The drawer of the next heading never belongs to a heading without a body.
TEST(PropertiesDrawers, NextHeadingsDrawerIsNotOwn) {
    const std::string t = "* A\n* B\n:PROPERTIES:\n:X: 1\n:END:\n";
    EXPECT_FALSE(find_property_drawer_for_heading(t, 0));
    EXPECT_TRUE(find_property_drawer_for_heading(t, 4));
    // Setting a property on the first heading has to open a new drawer between the two heading
    // lines; reusing the one below would change the wrong entry.
    EXPECT_EQ(set_property(t, 0, "Y", "2").value(), "* A\n:PROPERTIES:\n:Y: 2\n:END:\n* B\n:PROPERTIES:\n:X: 1\n:END:\n");
}

// A value stays on its line: ":A:" without a value is empty and the next line
// keeps its own key.
TEST(PropertiesDrawers, ValuesNeverSpanLines) {
    const std::string t = "* H\n:PROPERTIES:\n:A:\n:B: 2\n:C:   \n:END:\n";
    const auto d = find_property_drawer_for_heading(t, 0);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->properties.size(), 3u);
    EXPECT_EQ(d->properties[0].key, "A");
    EXPECT_EQ(d->properties[0].value, "");
    EXPECT_EQ(d->properties[1].key, "B");
    EXPECT_EQ(d->properties[1].value, "2");
    EXPECT_EQ(d->properties[2].value, "");

    // Setting A rewrites A's line only.
    EXPECT_EQ(set_property(t, 0, "A", "1").value(), "* H\n:PROPERTIES:\n:A: 1\n:B: 2\n:C:   \n:END:\n");
    // An empty value written by set_property reads back empty.
    const std::string empty = set_property("* H\n", 0, "K", "").value();
    // The blank after the key is written even for an empty value, and reading trims it away.
    // set_property_in_place leaves no such blank when it empties a value.
    EXPECT_EQ(empty, "* H\n:PROPERTIES:\n:K: \n:END:\n");
    EXPECT_EQ(find_property_drawer_for_heading(empty, 0)->properties.at(0).value, "");
    EXPECT_EQ(collect_property_keys(t), (std::vector<std::string>{"A", "B", "C"}));
}

// The carriage return counts as part of the line end, not of the value: it is dropped when A is
// read and must still be there after A is rewritten, or the text would get mixed line ends.
TEST(PropertiesDrawers, CrLfDrawer) {
    const std::string t = "* H\r\n:PROPERTIES:\r\n:A: 1\r\n:END:\r\nBody\r\n";
    const auto d = find_property_drawer_for_heading(t, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->properties.at(0).value, "1");
    EXPECT_EQ(set_property(t, 0, "A", "2").value(), "* H\r\n:PROPERTIES:\r\n:A: 2\r\n:END:\r\nBody\r\n");
}

// A rewritten line keeps its leading blanks or tabs, and a line added to an indented drawer gets
// the same indentation.
TEST(PropertiesDrawers, AnIndentedDrawerKeepsItsIndentation) {
    const std::string t = "* H\n  :PROPERTIES:\n  :A: 1\n  :END:\n  Body\n";
    EXPECT_EQ(set_property(t, 0, "A", "2").value(), "* H\n  :PROPERTIES:\n  :A: 2\n  :END:\n  Body\n");
    EXPECT_EQ(set_property(t, 0, "B", "3").value(), "* H\n  :PROPERTIES:\n  :A: 1\n  :B: 3\n  :END:\n  Body\n");
    const std::string tabs = "* H\n\t:PROPERTIES:\n\t:A: 1\n\t:END:\n";
    EXPECT_EQ(set_property(tabs, 0, "A", "x").value(), "* H\n\t:PROPERTIES:\n\t:A: x\n\t:END:\n");
}

TEST(PropertiesDrawers, PropertyLineAtCursor) {
    const std::string t = "x\n  :Effort: 1:00  \ny";
    // The second line starts at byte 2 and its line feed is at 19, so the span takes in the
    // indentation and the trailing blanks although the value comes back trimmed.
    EXPECT_EQ(property_line_at_cursor(t, 5), (PropertyLine{"Effort", "1:00", 2, 19}));
    // Unlike the drawer parser, this lookup refuses a key without a value. It refuses the two
    // markers as well, and :A:x because no blank follows the key.
    for (const char* line : {":PROPERTIES:", ":END:", ":A:", ":A:   ", ":A:x"}) {
        EXPECT_FALSE(property_line_at_cursor(line, 0)) << line;
    }
    EXPECT_EQ(property_line_at_cursor(":KEY+: v", 0)->key, "KEY+");
}

struct EditCase {
    const char* name;
    std::string before;
    std::string after;
};

TEST(PropertiesDrawers, InsertDrawer) {
    // The drawer goes below the heading line, or below its planning lines, and a missing line feed
    // is added first. An unterminated drawer counts as none, so a complete one is put above it. An
    // existing drawer or an offset that is no heading leaves the text unchanged.
    const std::vector<EditCase> cases = {
        {"heading without line feed", "* H", "* H\n:PROPERTIES:\n:END:\n"},
        {"heading with line feed", "* H\n", "* H\n:PROPERTIES:\n:END:\n"},
        {"after planning", "* H\nDEADLINE: <2024-01-05 Fri>\nBody", "* H\nDEADLINE: <2024-01-05 Fri>\n:PROPERTIES:\n:END:\nBody"},
        {"after last planning line", "* H\nCLOSED: [2024-01-05 Fri]", "* H\nCLOSED: [2024-01-05 Fri]\n:PROPERTIES:\n:END:\n"},
        {"has drawer", "* H\n:PROPERTIES:\n:END:\n", "* H\n:PROPERTIES:\n:END:\n"},
        {"above unterminated", "* H\n:PROPERTIES:\n:A: 1\n", "* H\n:PROPERTIES:\n:END:\n:PROPERTIES:\n:A: 1\n"},
        {"not a heading", "text\n", "text\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(insert_property_drawer(c.before, 0), c.after) << c.name;
}

TEST(PropertiesDrawers, InsertBufferLevelDrawer) {
    const std::vector<EditCase> cases = {
        {"between keyword and heading", "#+TITLE: T\n* H\n", "#+TITLE: T\n:PROPERTIES:\n:END:\n* H\n"},
        {"heading first", "* H\n", ":PROPERTIES:\n:END:\n* H\n"},
        {"empty", "", ":PROPERTIES:\n:END:\n"},
        {"no line feed", "abc", "abc\n:PROPERTIES:\n:END:\n"},
        {"already there", ":PROPERTIES:\n:END:\n* H\n", ":PROPERTIES:\n:END:\n* H\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(insert_property_drawer_buffer_level(c.before), c.after) << c.name;
        // A second run must find the drawer the first one wrote, also behind a keyword line or
        // plain text, or each run would add another.
        EXPECT_EQ(insert_property_drawer_buffer_level(c.after), c.after) << c.name << " twice";
    }
}

TEST(PropertiesDrawers, SetProperty) {
    // Keys match in any letter case, but the spelling passed in is what gets written, so :id:
    // becomes :ID:. Of two equal keys the first alone changes. A new line goes above the line with
    // the first :END: text, which in the NOTE case is inside a value.
    const std::vector<EditCase> cases = {
        {"new drawer", "* H", "* H\n:PROPERTIES:\n:ID: abc\n:END:\n"},
        // The line keeps the blanks it began with.
        {"replace other case", "* H\n:PROPERTIES:\n  :id: old  \n:END:\n", "* H\n:PROPERTIES:\n  :ID: abc\n:END:\n"},
        {"first of two", "* H\n:PROPERTIES:\n:ID: 1\n:ID: 2\n:END:\n", "* H\n:PROPERTIES:\n:ID: abc\n:ID: 2\n:END:\n"},
        {"appended last", "* H\n:PROPERTIES:\n:A: 1\n:END:\n", "* H\n:PROPERTIES:\n:A: 1\n:ID: abc\n:END:\n"},
        {"before first end marker", "* H\n:PROPERTIES:\n  :NOTE: see :END: here\n:END:\n",
         "* H\n:PROPERTIES:\n:ID: abc\n  :NOTE: see :END: here\n:END:\n"},
        {"not a heading", "text", "text"},
    };
    for (const auto& c : cases) EXPECT_EQ(set_property(c.before, 0, "ID", "abc").value(), c.after) << c.name;
    // Reading ends the drawer at the line that holds nothing but :END:, so the marker inside the
    // value stays part of the value.
    const auto note = find_property_drawer_for_heading("* H\n:PROPERTIES:\n  :NOTE: see :END: here\n:END:\n", 0);
    EXPECT_EQ(note->properties.at(0).value, "see :END: here");
}

// A table cell edited in place: the value alone changes, so a drawer whose
// values line up keeps them lined up, and the edit spans no more than what changed.
TEST(PropertiesDrawers, SetPropertyInPlace) {
    struct Case {
        const char* name;
        std::string before, key, value, after;
    };
    const std::string aligned = "* H\n:PROPERTIES:\n:EFFORT:   1:00\n:OWNER:    bob\n:END:\nBody\n";
    // In contrast to set_property, the key keeps the spelling of the file: asked for Effort, the
    // edit leaves :EFFORT: alone. A line without a value gains one blank before the new one, and
    // emptying a value removes the blanks in front of it too.
    const std::vector<Case> cases = {
        {"aligned value", aligned, "Effort", "12:30",
         "* H\n:PROPERTIES:\n:EFFORT:   12:30\n:OWNER:    bob\n:END:\nBody\n"},
        {"tab before the value, blanks after it", "* H\n:PROPERTIES:\n  :A:\t1  \n:END:\n", "a", "2",
         "* H\n:PROPERTIES:\n  :A:\t2  \n:END:\n"},
        {"CR LF line", "* H\r\n:PROPERTIES:\r\n:A:  1\r\n:END:\r\n", "A", "22",
         "* H\r\n:PROPERTIES:\r\n:A:  22\r\n:END:\r\n"},
        {"a line without a value gets one", "* H\n:PROPERTIES:\n:A:\n:B: x\n:END:\n", "A", "7",
         "* H\n:PROPERTIES:\n:A: 7\n:B: x\n:END:\n"},
        {"emptied", aligned, "OWNER", "", "* H\n:PROPERTIES:\n:EFFORT:   1:00\n:OWNER:\n:END:\nBody\n"},
        {"a key not in the drawer is appended", aligned, "Cost", "5",
         "* H\n:PROPERTIES:\n:EFFORT:   1:00\n:OWNER:    bob\n:Cost: 5\n:END:\nBody\n"},
        {"no drawer yet", "* H\nBody\n", "A", "1", "* H\n:PROPERTIES:\n:A: 1\n:END:\nBody\n"},
        {"multi-byte values", "* H\n:PROPERTIES:\n:A: \xC3\xA9t\xC3\xA9\n:END:\n", "A", "\xC3\xA9t\xC3\xA0",
         "* H\n:PROPERTIES:\n:A: \xC3\xA9t\xC3\xA0\n:END:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto edit = set_property_in_place(c.before, 0, c.key, c.value);
        ASSERT_TRUE(edit.ok());
        std::string after = c.before;
        after.replace(edit->start, edit->end - edit->start, edit->replacement);
        EXPECT_EQ(after, c.after);
        // Never more than the line it changes, never splitting a character.
        EXPECT_LE(edit->end - edit->start, c.before.size() - c.before.find(":PROPERTIES:"));
        // The mask finds UTF-8 continuation bytes, 10xxxxxx. In the multi-byte case the values end
        // in C3 A9 and C3 A0, so an edit starting at the first differing byte would begin inside a
        // character.
        EXPECT_NE(static_cast<unsigned char>(c.before[edit->start]) & 0xC0, 0x80);
    }
    // The old value's span exactly, in the aligned drawer.
    const std::size_t at = aligned.find("1:00");
    // The value starts at 28: 4 bytes of heading line, 13 of opening marker, 8 of key and 3
    // blanks. The edit runs from 28 to 32 and covers the whole value although just its first digit
    // differs.
    EXPECT_EQ(set_property_in_place(aligned, 0, "EFFORT", "2:00").value(), (PropertyEdit{at, at + 4, "2:00"}));
    // Unchanged: an empty edit; a line break: refused as by set_property.
    EXPECT_EQ(set_property_in_place(aligned, 0, "Effort", "1:00").value(), PropertyEdit{});
    EXPECT_EQ(set_property_in_place(aligned, 0, "Effort", "a\nb").error().message(), "A property value cannot span lines");
}

// A line break in a value would split the drawer: the rest of the value became
// a stray line or a property of its own.
TEST(PropertiesDrawers, ValueWithALineBreakIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string value;
    };
    // Written as it stands, the first value would read back as A with the value a, plus a second
    // property B. A lone carriage return is refused as well, even at the end of a value.
    const std::vector<Case> cases = {
        {"new drawer, LF", "* H\n", "a\n:B: b"},
        {"replaced value, LF", "* H\n:PROPERTIES:\n:A: 1\n:END:\n", "x\ny"},
        {"appended value, CR LF", "* H\n:PROPERTIES:\n:Z: 1\n:END:\n", "x\r\ny"},
        {"replaced value, lone CR", "* H\r\n:PROPERTIES:\r\n:A: 1\r\n:END:\r\n", "x\r"},
        {"line break only", "* H", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = set_property(c.text, 0, "A", c.value);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error().message(), "A property value cannot span lines");
    }
    // Blanks and tabs inside a value are fine.
    EXPECT_EQ(set_property("* H\n", 0, "A", "a\tb c").value(), "* H\n:PROPERTIES:\n:A: a\tb c\n:END:\n");
}

TEST(PropertiesDrawers, DeleteProperty) {
    // Deleting the last property removes the two markers with it, so no empty drawer stays behind.
    // Keys match in any case: asking for A removes :a:.
    const std::vector<EditCase> cases = {
        {"only property", "* H\n:PROPERTIES:\n:A: 1\n:END:\nBody", "* H\nBody"},
        {"one of two", "* H\n:PROPERTIES:\n:B: 2\n:a: 1\n:END:\nBody", "* H\n:PROPERTIES:\n:B: 2\n:END:\nBody"},
        {"missing key", "* H\n:PROPERTIES:\n:B: 2\n:END:\n", "* H\n:PROPERTIES:\n:B: 2\n:END:\n"},
        {"no drawer", "* H\nBody", "* H\nBody"},
    };
    for (const auto& c : cases) EXPECT_EQ(delete_property(c.before, 0, "A"), c.after) << c.name;

    const std::string t =
        ":PROPERTIES:\n:A: top\n:END:\n* H1\n:PROPERTIES:\n:A: 1\n:END:\n** H2\n:PROPERTIES:\n:A: 2\n:B: 3\n:END:\n";
    // The drawer above the first heading is not touched and keeps its A. H1 loses its whole
    // drawer, H2 just one line.
    EXPECT_EQ(delete_property_globally(t, "a"),
              ":PROPERTIES:\n:A: top\n:END:\n* H1\n** H2\n:PROPERTIES:\n:B: 3\n:END:\n");
}

TEST(PropertiesBuffer, ParseBufferProperties) {
    // A key ending in a plus appends to the earlier value after one blank, or starts the value if
    // there is none. Without the plus the later line wins, and a plus inside a key, as in A+B, is
    // an ordinary character.
    EXPECT_EQ(parse_buffer_properties("#+PROPERTY: VAR a\n#+PROPERTY: VAR+ b\n"), (BufferProperties{{"VAR", "a b"}}));
    EXPECT_EQ(parse_buffer_properties("#+property: x 1\n#+PROPERTY: x 2"), (BufferProperties{{"x", "2"}}));
    EXPECT_EQ(parse_buffer_properties("#+PROPERTY: NEW+ v"), (BufferProperties{{"NEW", "v"}}));
    EXPECT_EQ(parse_buffer_properties("#+PROPERTY: A+B c  \r\n"), (BufferProperties{{"A+B", "c"}}));
    // A key without a value, or the keyword alone, does not take the next line.
    EXPECT_EQ(parse_buffer_properties("#+PROPERTY: K\nother line\n#+PROPERTY:\nfoo bar\n"), BufferProperties{});
}

}  // namespace

}  // namespace properties_drawers_test
