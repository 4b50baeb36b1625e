#include "org_core/org_ops/outline.hpp"
#include "org_core/org_ops/todo_keywords.hpp"

#include "org_ops_test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace org_ops_outline_test {

namespace {

using namespace org_ops;
using org_ops_test::edit_is_sound;
using Op = Edit (*)(std::string_view, std::size_t);

struct Case {
    const char* name;
    std::string text;
    std::size_t cursor;
    std::optional<EditResult> expected;
};

// Text and cursor are compared together through EditResult, so an edit that is right but leaves
// the cursor in the wrong place fails.
void run_table(Op op, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        Edit got = op(c.text, c.cursor);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(edit_is_sound(got)) << c.name;
    }
}

// The added star pushes the cursor along even from the heading's first byte, 0 to 1.
// demote_subtree differs here and leaves such a cursor at 0.
TEST(OrgOpsOutline, DemoteHeading) {
    run_table(demote_heading, {
        {"at start", "* A", 0, EditResult{"** A", 1}},
        {"in body", "* A\nbody", 6, EditResult{"** A\nbody", 7}},
        {"no heading", "text\n* A", 1, std::nullopt},
    });
}

// The cursor moves back by the removed star, except at the heading's first byte, where moving back
// would put it on the line before.
TEST(OrgOpsOutline, PromoteHeading) {
    run_table(promote_heading, {
        {"level 2", "** A", 3, EditResult{"* A", 2}},
        {"cursor at start stays", "x\n** A", 2, EditResult{"x\n* A", 2}},
        {"level 1", "* A", 1, std::nullopt},
        {"no heading", "text", 1, std::nullopt},
    });
}

// Only headings changed before the cursor shift it. With the cursor at 10, in the body of B, one
// star is added before it and the result is 11. Starred lines inside a block are treated as
// headings here, unlike in compute_org_line_indents.
TEST(OrgOpsOutline, DemoteSubtree) {
    run_table(demote_subtree, {
        {"cursor at start stays", "* A\n** B\n* C", 0, EditResult{"** A\n*** B\n* C", 0}},
        {"cursor in child body", "* A\n** B\nx\n* C", 10, EditResult{"* A\n*** B\nx\n* C", 11}},
        {"headings in blocks change too", "* A\n#+begin_src\n** x\n#+end_src\n", 1,
         EditResult{"** A\n#+begin_src\n*** x\n#+end_src\n", 2}},
        {"no heading", "x", 0, std::nullopt},
    });
}

// The heading at the cursor decides: at level 1 nothing changes, even if its children could go up.
// The next heading of the same level is outside the subtree and keeps its stars.
TEST(OrgOpsOutline, PromoteSubtree) {
    run_table(promote_subtree, {
        {"two levels", "** A\n*** B\n", 3, EditResult{"* A\n** B\n", 2}},
        {"stops at sibling", "** A\n** B\n", 1, EditResult{"* A\n** B\n", 0}},
        {"level 1", "* A\n** B\n", 0, std::nullopt},
    });
}

// The cursor keeps its distance from the start of the moved subtree: 10 is 4 bytes into B, which
// starts at 6, and becomes 4 when B starts at 0. Without a final line feed the separator moves
// too, so the two parts do not run together and the text still ends without one. A shallower
// heading in between blocks the move.
TEST(OrgOpsOutline, MoveSubtreeUp) {
    run_table(move_subtree_up, {
        {"no final line feed", "* A\na\n* B\nb", 10, EditResult{"* B\nb\n* A\na", 4}},
        {"with children", "* A\n* B\n** b\n", 6, EditResult{"* B\n** b\n* A\n", 2}},
        {"first child", "* P\n** A\n** B\n", 5, std::nullopt},
        {"sibling before a parent level", "** A\n* P\n** B\n", 10, std::nullopt},
        {"no heading", "x\n* A\n", 0, std::nullopt},
    });
}

TEST(OrgOpsOutline, MoveSubtreeDown) {
    run_table(move_subtree_down, {
        {"swap", "* A\n* B\n", 0, EditResult{"* B\n* A\n", 4}},
        {"last", "* A\n* B\n", 5, std::nullopt},
        {"next has smaller level", "** A\n* B\n", 1, std::nullopt},
        {"no final line feed", "* A\n* B", 1, EditResult{"* B\n* A", 5}},
    });
}

// B starts at 12 and the cursor is 5 bytes into it. Moving up gives cursor 5, and moving down past
// the 12 bytes of A's subtree gives 17 again.
TEST(OrgOpsOutline, MoveUpThenDownRestores) {
    const std::string text = "* A\na\n** a1\n* B\nb\n* C\n";
    auto up = move_subtree_up(text, 17);
    ASSERT_TRUE(up);
    auto down = move_subtree_down(up->text, up->cursor);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->text, text);
    EXPECT_EQ(down->cursor, 17u);
}

// The new heading goes after the whole subtree, not after the cursor's line: A ends at 9, and two
// more bytes put the cursor at 11. Without a heading it goes after the current line at level 1. A
// line feed is added after the new heading only when text follows.
TEST(OrgOpsOutline, InsertHeadingSameLevel) {
    run_table(insert_heading_same_level, {
        {"on heading line", "* A\nbody\n* B\n", 1, EditResult{"* A\nbody\n* \n* B\n", 11}},
        {"in body", "* A\nbody\n* B\n", 5, EditResult{"* A\nbody\n* \n* B\n", 11}},
        {"last subtree", "** A\nx", 2, EditResult{"** A\nx\n** ", 10}},
        {"last subtree ending in line feed", "* A\n", 1, EditResult{"* A\n* ", 6}},
        {"no heading", "one\ntwo", 1, EditResult{"one\n* \ntwo", 6}},
        {"empty text", "", 0, EditResult{"\n* ", 3}},
    });
}

TEST(OrgOpsOutline, CycleTodoKeyword) {
    run_table(cycle_todo_keyword, {
        {"plain to TODO", "* Task\n", 6, EditResult{"* TODO Task\n", 11}},
        {"TODO to DONE", "* TODO Task\n", 3, EditResult{"* DONE Task\n", 3}},
        {"DONE to plain", "* DONE Task\n", 11, EditResult{"* Task\n", 6}},
        {"cursor inside removed DONE", "* DONE Task\n", 4, EditResult{"* Task\n", 2}},
        {"keyword needs a space after it", "* TODO", 0, EditResult{"* TODO TODO", 0}},
        {"lower case is no keyword", "* todo x", 8, EditResult{"* TODO todo x", 13}},
        // The heading the cursor is in, not the top of its tree.
        {"nested heading", "* A\n** B\n", 7, EditResult{"* A\n** TODO B\n", 12}},
        {"cursor on the space after the stars stays", "* A\n** B\n", 6, EditResult{"* A\n** TODO B\n", 6}},
        {"body under nested heading", "* A\n** B\nbody\n", 10, EditResult{"* A\n** TODO B\nbody\n", 15}},
        {"end of text", "* A", 3, EditResult{"* TODO A", 8}},
        {"before first heading", "x\n* A", 0, std::nullopt},
        // A file's own keywords: open states, then done states, then none.
        {"declared: plain to the first state", "#+TODO: NEXT WAIT | DONE CANCELLED\n* x\n", 37,
         EditResult{"#+TODO: NEXT WAIT | DONE CANCELLED\n* NEXT x\n", 42}},
        {"declared: NEXT to WAIT", "#+TODO: NEXT WAIT | DONE\n* NEXT x\n", 32,
         EditResult{"#+TODO: NEXT WAIT | DONE\n* WAIT x\n", 32}},
        {"declared: last done state to plain", "#+TODO: NEXT | DONE X\n* X x\n", 26,
         EditResult{"#+TODO: NEXT | DONE X\n* x\n", 24}},
        {"an undeclared TODO is a word", "#+TODO: NEXT | DONE\n* TODO x\n", 22,
         EditResult{"#+TODO: NEXT | DONE\n* NEXT TODO x\n", 27}},
        {"a longer keyword keeps the cursor inside it", "#+SEQ_TODO: A WAITING | B\n* A x\n", 29,
         EditResult{"#+SEQ_TODO: A WAITING | B\n* WAITING x\n", 29}},
    });
}

TEST(OrgOpsOutline, DeclaredTodoKeywords) {
    using Seq = TodoSequence;
    struct Case {
        const char* text;
        std::vector<Seq> sequences;
    } cases[] = {
        {"* x\n", {Seq{{"TODO"}, {"DONE"}}}},
        {"#+TODO: NEXT WAIT | DONE CANCELLED\n", {Seq{{"NEXT", "WAIT"}, {"DONE", "CANCELLED"}}}},
        // Without a bar the last word is the done state; keys and lower-case names count.
        {"#+seq_todo: TODO(t) WAIT(w@/!) DONE(d)\n", {Seq{{"TODO", "WAIT"}, {"DONE"}}}},
        {"#+TYP_TODO: Fred Sara | DONE\n  #+TODO: A | B\r\n",
         {Seq{{"Fred", "Sara"}, {"DONE"}}, Seq{{"A"}, {"B"}}}},
        {"#+TODO: | DONE\n", {Seq{{}, {"DONE"}}}},
        {"#+TODO:\n#+TODOS: X | Y\n", {Seq{{"TODO"}, {"DONE"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_todo_keywords(c.text).sequences, c.sequences) << c.text;
    const TodoKeywords two = parse_todo_keywords("#+TODO: A B | C\n#+TODO: X | Y\n");
    EXPECT_EQ(two.next_after(""), "A");
    // The last state of a sequence leads back to no keyword, not on to the first state of the next
    // sequence.
    EXPECT_EQ(two.next_after("C"), "");
    EXPECT_EQ(two.next_after("X"), "Y") << "a keyword cycles within its own sequence";
    EXPECT_EQ(two.open_states(), (std::vector<std::string>{"A", "B", "X"}));
    EXPECT_EQ(two.done_states(), (std::vector<std::string>{"C", "Y"}));
}

TEST(OrgOpsOutline, RoundTrips) {
    const std::string text = "intro\n* A\n** B\nbody \xC3\xA9\n*** C\n* D\n";
    // Offsets below 6 lie in the intro line, before any heading, where the commands return no
    // edit. The end of the text is included.
    for (std::size_t c = 6; c <= text.size(); ++c) {
        // The body holds a two-byte character, so not every byte offset is a place where a cursor
        // can stand.
        if (!org_ops_test::cursor_is_sound(text, c)) continue;
        // Demoting has to come first, since a level 1 heading cannot be promoted.
        auto d = demote_subtree(text, c);
        ASSERT_TRUE(d);
        auto p = promote_subtree(d->text, d->cursor);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text, text);
        EXPECT_EQ(p->cursor, c);
        auto dh = demote_heading(text, c);
        ASSERT_TRUE(dh);
        auto ph = promote_heading(dh->text, dh->cursor);
        ASSERT_TRUE(ph);
        EXPECT_EQ(ph->text, text);
        EXPECT_EQ(ph->cursor, c);

        std::string t = text;
        std::size_t cur = c;
        for (int i = 0; i < 3; ++i) {
            auto r = cycle_todo_keyword(t, cur);
            ASSERT_TRUE(r);
            EXPECT_TRUE(edit_is_sound(r));
            t = r->text;
            cur = r->cursor;
        }
        EXPECT_EQ(t, text) << c;
        EXPECT_EQ(cur, c);
    }
}

}  // namespace

}  // namespace org_ops_outline_test
