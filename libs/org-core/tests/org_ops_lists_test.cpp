/*
 * Checks the list commands: adding an item after the current one, finding where items end, and
 * toggling a checkbox. The two editing commands return the whole new text with the new cursor, or
 * nullopt when the line does not qualify. Indentation, blank lines and headings decide which item
 * a line belongs to, so most of the texts vary just these.
 */
#include "org_core/org_ops/lists.hpp"

#include "org_ops_test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace org_ops_lists_test {

namespace {

using namespace org_ops;
using org_ops_test::edit_is_sound;

// The expected value is the complete text after the edit, so a change outside the intended line
// fails the case as well.
struct ListCase {
    const char* name;
    std::string text;
    std::size_t cursor;
    std::optional<EditResult> expected;
};

// The new item copies the indentation and bullet style but not the checkbox, and the cursor lands
// after its bullet. In the first case the old line takes 13 bytes, the line feed one and the new
// bullet five, which gives 19. Later numbers go up only within the same list and level: nested
// items are skipped, and two blank lines, a paragraph or an unordered item stop the renumbering.
TEST(OrgOpsLists, InsertListItemSibling) {
    const ListCase cases[] = {
        {"ordered with checkbox", "  3) [ ] task", 5, EditResult{"  3) [ ] task\n  4) ", 19}},
        {"dash", "- x", 1, EditResult{"- x\n- ", 6}},
        {"plus, text after the cursor stays", "+ ab\nnext", 3, EditResult{"+ ab\n+ \nnext", 7}},
        {"dot", "9. x", 0, EditResult{"9. x\n10. ", 9}},
        {"too large restarts", "99999999999999999999999. x", 0,
         EditResult{"99999999999999999999999. x\n2. ", 30}},
        {"largest number does not wrap", "18446744073709551615. x", 0,
         EditResult{"18446744073709551615. x\n18446744073709551615. ", 46}},
        {"tab after bullet", "-\tx", 0, EditResult{"-\tx\n- ", 6}},
        {"no space after bullet", "-x", 0, std::nullopt},
        {"star bullet", "* x", 0, std::nullopt},
        {"indented star bullet", "  * x", 0, std::nullopt},
        {"plain line", "text", 0, std::nullopt},
        // The items after a new one are numbered on, as Org does.
        {"renumbers the items after", "1. a\n2. b\n3. c\n", 2, EditResult{"1. a\n2. \n3. b\n4. c\n", 8}},
        {"parenthesis bullets", "1) a\n2) b\n", 2, EditResult{"1) a\n2) \n3) b\n", 8}},
        {"nested items keep their numbers", "1. a\n   1. x\n2. b\n", 10,
         EditResult{"1. a\n   1. x\n   2. \n2. b\n", 19}},
        {"past nested items", "1. a\n2. b\n   1. x\n3. c\n", 2, EditResult{"1. a\n2. \n3. b\n   1. x\n4. c\n", 8}},
        {"across one blank line", "1. a\n\n2. b\n", 2, EditResult{"1. a\n2. \n\n3. b\n", 8}},
        {"two blank lines end the list", "1. a\n\n\n2. b\n", 2, EditResult{"1. a\n2. \n\n\n2. b\n", 8}},
        {"a paragraph ends the list", "1. a\ntext\n2. b\n", 2, EditResult{"1. a\n2. \ntext\n2. b\n", 8}},
        {"an unordered item ends it", "1. a\n- b\n2. c\n", 2, EditResult{"1. a\n2. \n- b\n2. c\n", 8}},
    };
    for (const auto& c : cases) {
        Edit got = insert_list_item_sibling(c.text, c.cursor);
        EXPECT_EQ(got, c.expected) << c.name;
        // This runs for the cases without an edit too, so edit_is_sound has to accept nullopt.
        EXPECT_TRUE(edit_is_sound(got)) << c.name;
    }
}

// Items are listed by start, a parent before its children, and an end is the first offset no
// longer in the item. The nested item and its parent both end at 31, where the next item of the
// outer level starts.
TEST(OrgOpsLists, ScanListItemsEnds) {
    const std::string text =
        "- a\n"          // 0
        "  more a\n"     // 4
        "  - b\n"        // 13
        "\n"             // 19
        "    b cont\n"   // 20
        "- c\n"          // 31
        "\n"             // 35
        "\n"             // 36
        "  after\n";     // 37
    auto items = scan_list_items(text);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].start, 0u);
    EXPECT_EQ(items[0].end, 31u);
    EXPECT_EQ(items[1].start, 13u);
    EXPECT_EQ(items[1].end, 31u);  // one blank line does not end it
    EXPECT_EQ(items[2].start, 31u);
    EXPECT_EQ(items[2].end, 35u);  // two blank lines do
}

// A partial box becomes open, not done, and a lower-case x is not taken as a checkbox. One
// character replaces another, so the cursor never moves. An item without a box gives no edit, even
// if its parent has one.
TEST(OrgOpsLists, ToggleCheckbox) {
    // The child's line covers 13 to 27, so cursor 30 lies in the text after it. That text is
    // indented like the child's bullet, not beyond it, and so belongs to the parent. Toggling the
    // child leaves the parent's box alone.
    const std::string nested = "- [ ] parent\n  - [ ] child\n  parent text\n";
    const ListCase cases[] = {
        {"open to done", "- [ ] a", 3, EditResult{"- [X] a", 3}},
        {"done to open", "- [X] a", 0, EditResult{"- [ ] a", 0}},
        {"partial to open", "- [-] a", 7, EditResult{"- [ ] a", 7}},
        {"lower-case x", "- [x] a", 0, std::nullopt},
        {"no checkbox", "- a", 0, std::nullopt},
        {"not a list", "[ ] a", 0, std::nullopt},
        {"ordered with counter", "1. [@3] [ ] a", 0, EditResult{"1. [@3] [X] a", 0}},
        // The item whose own line holds the cursor, not the outermost one.
        {"child line", nested, 16, EditResult{"- [ ] parent\n  - [X] child\n  parent text\n", 16}},
        {"parent line", nested, 2, EditResult{"- [X] parent\n  - [ ] child\n  parent text\n", 2}},
        {"parent text after child", nested, 30, EditResult{"- [X] parent\n  - [ ] child\n  parent text\n", 30}},
        {"child without checkbox", "- [ ] p\n  - c\n", 10, std::nullopt},
        {"continuation after a blank line", "- [ ] a\n\n  more\n", 10, EditResult{"- [X] a\n\n  more\n", 10}},
        {"after two blank lines", "- [ ] a\n\n\n  more\n", 11, std::nullopt},
        {"heading ends the item", "- [ ] a\n* H\n", 9, std::nullopt},
        {"CR LF", "- [ ] a\r\n- [X] b\r\n", 10, EditResult{"- [ ] a\r\n- [ ] b\r\n", 10}},
        {"cursor at end of text", "- [ ] a", 7, EditResult{"- [X] a", 7}},
    };
    for (const auto& c : cases) {
        Edit got = toggle_checkbox(c.text, c.cursor);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(edit_is_sound(got)) << c.name;
    }
}

}  // namespace

}  // namespace org_ops_lists_test
