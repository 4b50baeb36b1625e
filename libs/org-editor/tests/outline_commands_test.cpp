// Outline commands through the editor: heading edits and moves with their
// "nothing to do" cases, folds carried across moves, the global visibility
// cycle, startup visibility, sparse trees and the mark ring.

#include "commands_fixture.hpp"

#include "org_core/org_ops.hpp"
#include "org_editor/outline_commands.hpp"
#include "org_editor/table_commands.hpp"

namespace outline_commands_test {

namespace {

using namespace org_editor;
using Folds = std::vector<input::FoldRange>;

// Drives the outline commands through the editor and checks text, cursor, undo depth, folds and
// marks after them. Most tests load a buffer, place the cursor or a fold, run a handler and read
// the state back; the visibility and sparse tree tests also call the editor directly. A fold is a
// pair of line numbers: the heading that stays visible and the line just after the last hidden
// one. Folds and visibility belong to the view, so commands that only change them must leave the
// text and the undo history alone.
class OutlineCommands : public CommandsTest {
protected:
    void redo() {
        input().update(t.app, [&](Input& s, Input::Cx& cx) { s.edit(cx, [&](input::InputCore& c) { c.redo(); }); });
        t.run_until_parked();
    }
    GlobalVisibility visibility() { return editor->read(t.app).global_visibility(); }
};

// Plain promote and demote change only the heading at point, while the subtree forms shift its
// children too: with B promoted, C stays at three stars in one case and drops to two in the other.
TEST_F(OutlineCommands, EditsAndMovesOnTheHeadingAtPoint) {
    const std::string tree = "* A\n** B\n*** C\n* D\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;
        ActionHandler handler;
        std::string expected;  // empty: unchanged
        std::size_t expected_cursor;
    };
    // Cursors stay with their character. A's subtree is 15 bytes and D's is 4, so moving A down
    // takes the cursor from 2 to 6 and moving D up takes it from 17 to 2. A new heading goes after
    // the whole subtree, at byte 15, with the cursor behind its star and space at 17.
    const std::vector<Case> cases = {
        {"promote", tree, 7, handle_promote_heading, "* A\n* B\n*** C\n* D\n", 6},
        {"promote at level 1", tree, 2, handle_promote_heading, "", 2},
        {"demote", tree, 7, handle_demote_heading, "* A\n*** B\n*** C\n* D\n", 8},
        {"demote off a heading", "text\n", 2, handle_demote_heading, "", 2},
        {"promote subtree", tree, 7, handle_promote_subtree, "* A\n* B\n** C\n* D\n", 6},
        {"promote subtree at level 1", tree, 1, handle_promote_subtree, "", 1},
        {"demote subtree", tree, 7, handle_demote_subtree, "* A\n*** B\n**** C\n* D\n", 8},
        {"move down", tree, 2, handle_move_subtree_down, "* D\n* A\n** B\n*** C\n", 6},
        {"move up", tree, 17, handle_move_subtree_up, "* D\n* A\n** B\n*** C\n", 2},
        {"move up the first sibling", tree, 2, handle_move_subtree_up, "", 2},
        {"move down the last sibling", tree, 17, handle_move_subtree_down, "", 17},
        {"move up the only child", tree, 7, handle_move_subtree_up, "", 7},
        {"insert in a list item", "- one\n- two\n", 5, handle_insert_heading, "- one\n- \n- two\n", 8},
        {"insert on a heading", tree, 2, handle_insert_heading, "* A\n** B\n*** C\n* \n* D\n", 17},
        {"insert in plain text", "text\n", 2, handle_insert_heading, "text\n* \n", 7},
    };
    for (const auto& c : cases) {
        load(c.text, c.cursor);
        run(c.handler);
        const std::string expected = c.expected.empty() ? c.text : c.expected;
        EXPECT_EQ(text(), expected) << c.name;
        EXPECT_EQ(cursor(), c.expected_cursor) << c.name;
        EXPECT_EQ(undo_depth(), c.expected.empty() ? 0u : 1u) << c.name;
    }
}

TEST_F(OutlineCommands, NavigationMovesTheCursorOnly) {
    const std::string tree = "* A\n** B\n*** C\n* D\n";
    struct Case {
        const char* name;
        std::size_t cursor;
        ActionHandler handler;
        std::size_t expected;
    };
    // Headings start at bytes 0, 4, 9 and 15. A successful move lands on the start of a heading,
    // but with nowhere to go the cursor keeps its exact offset, such as 17, and does not snap to
    // the line's start.
    const std::vector<Case> cases = {
        {"next visible", 2, handle_next_visible_heading, 4},
        {"next visible from the last", 17, handle_next_visible_heading, 17},
        {"previous visible", 12, handle_previous_visible_heading, 4},
        {"forward same level", 2, handle_forward_heading_same_level, 15},
        {"forward same level from the last", 17, handle_forward_heading_same_level, 17},
        {"backward same level", 17, handle_backward_heading_same_level, 0},
        {"up", 12, handle_outline_up_heading, 4},
        {"up at the top", 2, handle_outline_up_heading, 2},
    };
    load(tree);
    for (const auto& c : cases) {
        select(c.cursor, c.cursor);
        run(c.handler);
        EXPECT_EQ(cursor(), c.expected) << c.name;
    }
    EXPECT_EQ(text(), tree);
    EXPECT_EQ(undo_depth(), 0u);
    // Moving between headings adds no marks, unlike following a link.
    EXPECT_TRUE(marks().empty());
}

TEST_F(OutlineCommands, AFoldedSubtreeStaysFoldedWhereItLands) {
    load("* A\na1\na2\n* B\nb1\n* C\n", 1);
    fold(0);
    run(handle_move_subtree_down);
    EXPECT_EQ(text(), "* B\nb1\n* A\na1\na2\n* C\n");
    EXPECT_EQ(folds(), (Folds{{2, 5}}));
    EXPECT_EQ(undo_depth(), 1u);
    undo();
    EXPECT_EQ(text(), "* A\na1\na2\n* B\nb1\n* C\n");
    // Undo brings back the fold as it was before the move, along with the text.
    EXPECT_EQ(folds(), (Folds{{0, 3}}));
    redo();
    EXPECT_EQ(folds(), (Folds{{2, 5}})) << "the carried folds are the edit's view";
}

TEST_F(OutlineCommands, FoldsFollowTheirHeadingLines) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;
        std::size_t folded_line;
        ActionHandler handler;
        std::string expected;
        Folds folds;
    };
    const std::vector<Case> cases = {
        // Another heading reads "* A" above the new place: the fold goes there.
        {"onto an earlier line of the same text", "* A\nx\n* B\nb\n* A\na1\na2\n* C\nc\n", 15, 4,
         handle_move_subtree_down, "* A\nx\n* B\nb\n* C\nc\n* A\na1\na2\n", {{0, 3}}},
        {"alt-up off a table", "* A\na\n* B\nb1\nb2\n", 7, 2, handle_table_move_row_up, "* B\nb1\nb2\n* A\na\n",
         {{0, 3}}},
        {"alt-down off a table", "* A\na1\na2\n* B\nb\n", 1, 0, handle_table_move_row_down, "* B\nb\n* A\na1\na2\n",
         {{2, 5}}},
        {"a new heading after a folded subtree", "* A\na1\na2\n* B\n", 1, 0, handle_insert_heading,
         "* A\na1\na2\n* \n* B\n", {{0, 3}}},
    };
    for (const auto& c : cases) {
        load(c.text, c.cursor);
        fold(c.folded_line);
        run(c.handler);
        EXPECT_EQ(text(), c.expected) << c.name;
        EXPECT_EQ(folds(), c.folds) << c.name;
    }
}

// A folded section stays folded while the user writes on the next heading or
// further down; typing in the text it hides opens it.
TEST_F(OutlineCommands, AFoldOpensOnlyForAnEditOfTheTextItHides) {
    const std::string note = "* One\nbody one\n* Two\nbody two\nmore two\n* Three\nbody three\n";
    struct Case {
        const char* name;
        // The search is case-sensitive: "ree\n" first occurs in the heading "* Three", whereas
        // "three\n" is found only in the body below it.
        std::string before;  // the edit goes right before the first occurrence
        std::string inserted;
        Folds folds;
    };
    const Folds kept{{2, 5}};
    const std::vector<Case> cases = {
        {"on the next heading", "ree\n", "x", kept},
        {"at the end of the next heading", "\nbody three", "x", kept},
        {"a new line after the next heading", "\nbody three", "\n", kept},
        {"in the next section's body", "three\n", "x", kept},
        {"on the folded heading itself", "\nbody two", "x", kept},
        {"in the hidden text", "two\nmore", "x", {}},
        {"a new line in the hidden text", "\nmore two", "\n", {}},
    };
    for (const auto& c : cases) {
        load(note);
        fold(2);
        ASSERT_EQ(folds(), kept) << c.name;
        const std::size_t offset = at(c.before);
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& core) {
                // The empty selection makes the replacement a pure insertion: with no range given,
                // the text goes in at the selection.
                core.set_selected_range(input::ByteRange{offset, offset});
                core.replace_text_in_range(std::nullopt, c.inserted);
            });
        });
        t.run_until_parked();
        render();
        EXPECT_EQ(text(), std::string(note).insert(offset, c.inserted)) << c.name;
        EXPECT_EQ(folds(), c.folds) << c.name;
    }
}

TEST_F(OutlineCommands, GlobalCycleGoesOverviewContentsShowAll) {
    load("* A\na\n** B\nb\n* C\nc\n");
    EXPECT_EQ(visibility(), GlobalVisibility::ShowAll);
    run(handle_global_cycle);
    EXPECT_EQ(visibility(), GlobalVisibility::Overview);
    EXPECT_EQ(folds(), (Folds{{0, 4}, {2, 4}, {4, 6}}));
    run(handle_global_cycle);
    EXPECT_EQ(visibility(), GlobalVisibility::Contents);
    EXPECT_EQ(folds(), (Folds{{0, 2}, {2, 4}, {4, 6}}));
    run(handle_global_cycle);
    EXPECT_EQ(visibility(), GlobalVisibility::ShowAll);
    EXPECT_TRUE(folds().empty());
    EXPECT_EQ(undo_depth(), 0u);
}

// With no heading to fold, the state must not advance to Overview either, or it would claim a view
// that the text cannot show.
TEST_F(OutlineCommands, GlobalCycleWithoutFoldsDoesNothing) {
    load("just text\nand more\n");
    run(handle_global_cycle);
    EXPECT_EQ(visibility(), GlobalVisibility::ShowAll);
    EXPECT_TRUE(folds().empty());
}

// The contents view shows the headings only: a body that starts with a
// drawer or a block is hidden like any other.
TEST_F(OutlineCommands, ContentsHidesABodyThatStartsWithADrawerOrABlock) {
    load("* A\n:PROPERTIES:\n:ID: x\n:END:\ntext\n** A1\na\n* B\n#+begin_quote\nq\n#+end_quote\n* C\nc\n");
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_global_visibility(GlobalVisibility::Contents, cx); });
    const auto& map = input_state().view.map();
    for (std::size_t line : {0u, 5u, 7u, 11u}) EXPECT_TRUE(folded_at(line)) << line;
    for (std::size_t line : {1u, 2u, 3u, 4u, 6u, 8u, 9u, 10u, 12u})
        EXPECT_EQ(map.visible_wrap_row_count_for_line(line), 0u) << "body line " << line << " is hidden";
    EXPECT_EQ(map.visible_wrap_row_count_for_line(5), 1u) << "the child heading shows";
}

TEST_F(OutlineCommands, VisibilityToALevelFoldsTheDeeperHeadings) {
    load("* A\na\n** B\nb\n*** C\nc\n* D\nd\n");
    run(handle_global_cycle);  // overview first: the level view replaces every fold
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_global_visibility_to_level(1, cx); });
    EXPECT_EQ(folds(), (Folds{{2, 6}, {4, 6}}));
    // The level view counts as Contents, which is why the next global cycle goes to ShowAll.
    EXPECT_EQ(visibility(), GlobalVisibility::Contents);
    run(handle_global_cycle);
    EXPECT_EQ(visibility(), GlobalVisibility::ShowAll);
}

TEST_F(OutlineCommands, StartupVisibilityWords) {
    struct Case {
        const char* first_line;
        GlobalVisibility expected;
    };
    // A startup line without a visibility word and a note without any startup line both fall back
    // to Overview.
    const std::vector<Case> cases = {
        {"#+STARTUP: overview\n", GlobalVisibility::Overview},
        {"#+STARTUP: content\n", GlobalVisibility::Contents},
        {"#+STARTUP: showall\n", GlobalVisibility::ShowAll},
        {"#+STARTUP: indent\n", GlobalVisibility::Overview},
        {"", GlobalVisibility::Overview},
    };
    for (const auto& c : cases) {
        load(std::string(c.first_line) + "* A\n** B\nb\n* C\nc\n");
        // Starting from everything open ensures that the folds checked below come from the startup
        // command and not from loading.
        with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_global_visibility(GlobalVisibility::ShowAll, cx); });
        run(handle_set_startup_visibility);
        EXPECT_EQ(visibility(), c.expected) << c.first_line;
        const std::size_t a = std::string_view(c.first_line).empty() ? 0 : 1;
        // A has no body of its own, so Contents has nothing to fold on it and only Overview does.
        // B has a body and is folded in both.
        EXPECT_EQ(folded_at(a), c.expected == GlobalVisibility::Overview) << c.first_line;
        EXPECT_EQ(folded_at(a + 1), c.expected != GlobalVisibility::ShowAll) << c.first_line;
    }
}

TEST_F(OutlineCommands, SparseTreesOpenMatchesAndAncestorsAndMarkThem) {
    const std::string content =
        "* A :x:\n** B\nbody *bold*\n* C\n** D :x:\ntext [[https://e.org][l]]\n* E\ne\n";
    struct Case {
        const char* tag;
        std::size_t matches;
        std::vector<std::size_t> open;
        std::vector<std::size_t> folded;
        std::vector<std::size_t> marked_lines;
    };
    // For "x" the matches are A, B and D. C is open only as the parent of D, so it is neither
    // counted nor marked. With no match at all, each heading is folded.
    const std::vector<Case> cases = {
        // B inherits the tag of A.
        {"x", 3, {0, 1, 3, 4}, {6}, {0, 1, 4}},
        {"nope", 0, {}, {0, 1, 3, 4, 6}, {}},
    };
    for (const auto& c : cases) {
        load(content);
        const std::size_t count =
            with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return apply_sparse_tree_for_tag(e, c.tag, cx); });
        t.run_until_parked();
        EXPECT_EQ(count, c.matches) << c.tag;
        for (std::size_t line : c.open) EXPECT_FALSE(folded_at(line)) << c.tag << " line " << line;
        for (std::size_t line : c.folded) EXPECT_TRUE(folded_at(line)) << c.tag << " line " << line;

        // The order matters in this comparison: the text's own bold and link styles come first,
        // then one background per matching heading. With no match the first two must still be
        // there.
        input::HighlightList expected;
        platform::HighlightStyle bold;
        bold.font_weight = 700.0f;
        expected.push_back({{at("*bold*"), at("*bold*") + 6}, bold});
        platform::HighlightStyle link;
        link.color = platform::hsla(210.0f / 360.0f, 0.8f, 0.55f, 1.0f);
        link.underline = platform::UnderlineStyle{1.0f, platform::hsla(210.0f / 360.0f, 0.8f, 0.55f, 0.6f), false};
        expected.push_back({{at("[[https"), at("]]") + 2}, link});
        const auto lines = org_ops::split_lines(content);
        for (std::size_t line : c.marked_lines) {
            platform::HighlightStyle match;
            match.background_color = platform::hsla(50.0f / 360.0f, 0.8f, 0.5f, 0.3f);
            expected.push_back({{lines[line].start, lines[line].end}, match});
        }
        EXPECT_EQ(input_state().view.extra_highlights, expected) << c.tag;
        EXPECT_EQ(text(), content);
    }
}

TEST_F(OutlineCommands, APropertySparseTree) {
    load("* A\n:PROPERTIES:\n:K: v\n:END:\n* B\nb\n");
    const std::size_t count =
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return apply_sparse_tree_for_property(e, "K", "v", cx); });
    t.run_until_parked();
    EXPECT_EQ(count, 1u);
    EXPECT_FALSE(folded_at(0));
    EXPECT_TRUE(folded_at(1));
    EXPECT_TRUE(folded_at(4));
}

TEST_F(OutlineCommands, CycleFoldTogglesTheFoldOnTheCursorsLine) {
    load("* A\na\n* B\nb\n", 1);
    run(handle_cycle_fold);
    EXPECT_TRUE(folded_at(0));
    run(handle_cycle_fold);
    EXPECT_FALSE(folded_at(0));
    // Toggling here must not close the enclosing heading "* A" either; only a fold that starts on
    // the cursor's own line counts.
    select(4, 4);  // "a": no fold starts here
    run(handle_cycle_fold);
    EXPECT_TRUE(folds().empty());
}

// Tab right after a note opens, before the editor was drawn again, folds the
// heading all the same.
TEST_F(OutlineCommands, TabOnAHeadingOfANoteNotYetDrawnFolds) {
    const Path path = note("fresh.org", "* A\na\nmore\n* B\nb\n");
    ASSERT_TRUE(open(path).ok());
    select(1, 1);
    // Tab is the table command; on a heading outside a table it toggles the fold. No render comes
    // between opening and this call, so the folding must not depend on a finished draw.
    run(handle_table_tab);
    EXPECT_TRUE(folded_at(0));
}

TEST_F(OutlineCommands, MarkRingBackReturnsOnceAfterAFollowedLink) {
    load("* A\nsee [[*B][b]]\n* B\nb\n", 0);
    // Three bytes in is the "B" of the target, so the cursor is inside the link and not at its
    // edge.
    const std::size_t link = at("[[*B") + 3;
    select(link, link);
    run(handle_follow_link_at_point);
    EXPECT_EQ(cursor(), at("* B"));
    run(handle_mark_ring_back);
    EXPECT_EQ(cursor(), link);
    // Going back uses up the mark. The second call finds the ring empty and leaves the cursor at
    // 2.
    EXPECT_TRUE(marks().empty());
    select(2, 2);
    run(handle_mark_ring_back);
    EXPECT_EQ(cursor(), 2u);
}

}  // namespace

}  // namespace outline_commands_test
