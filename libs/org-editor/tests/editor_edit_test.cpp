// The edit contract and the handler pattern: whole-text edits as one undo
// step, ranged replacements, cursor moves, the mark ring, and commands that
// find nothing to do.

#include "editor_fixture.hpp"

#include "org_editor/action_handlers.hpp"

namespace editor_edit_test {

namespace {

// Checks what an edit through the editor leaves behind: text, cursor, undo depth, edit count and
// dirty flag. `set_text` stands for a whole-text edit and `run` for a command, and both let the
// executor finish before the test looks at the result. Setting up with `set_text` is itself an
// undo step and a counted edit, so tests of commands that change nothing record the depth after it
// and compare with that. The fold test types through the input's handler instead, because the
// folds live in the input's view.
class EditorEdit : public EditorTest {
protected:
    void set_text(const std::string& text, std::size_t cursor_at) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(text, cursor_at, *window, cx); });
        t.run_until_parked();
    }
    void run(org_editor::ActionHandler handler) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handler(e, *window, cx); });
        t.run_until_parked();
    }
};

// Offset 4 is the start of "body", just past the four bytes of "* A\n". One undo has to bring back
// the empty text of the new editor and clear the dirty flag with it, so the flag may not simply
// stay set after a first edit.
TEST_F(EditorEdit, ApplyEditIsOneUndoStepSyncedAndCounted) {
    set_text("* A\nbody\n", 4);
    EXPECT_EQ(text(), "* A\nbody\n");
    EXPECT_EQ(cursor(), 4u);
    EXPECT_EQ(undo_depth(), 1u);
    EXPECT_EQ(doc().text(), "* A\nbody\n");
    EXPECT_TRUE(doc().dirty);
    EXPECT_EQ(editor->read(t.app).edit_count(), 1u);
    undo();
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(doc().dirty);
}

TEST_F(EditorEdit, ReplaceRangeLeavesTheCursorAfterTheReplacement) {
    set_text("abcdef", 0);
    struct Case {
        std::size_t start, end;
        std::string replacement;
        std::string text;
        std::size_t cursor;
    };
    // The cases run in order on one text, each starting from the result of the one before.
    // Inserting at 3 leaves the cursor at 3 + 3 = 6; in the last case the end 99 is cut to the
    // length 6, so "ef" gives way to "!" and the cursor stands at 4 + 1 = 5.
    const std::vector<Case> cases = {
        {3, 3, "xyz", "abcxyzdef", 6},
        {0, 3, "", "xyzdef", 0},
        {4, 99, "!", "xyzd!", 5},
    };
    for (const auto& c : cases) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.replace_range(c.start, c.end, c.replacement, *window, cx); });
        t.run_until_parked();
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(cursor(), c.cursor);
    }
}

TEST_F(EditorEdit, InsertTextReplacesTheSelection) {
    set_text("one two", 0);
    select(4, 7);
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.insert_text("2", *window, cx); });
    t.run_until_parked();
    EXPECT_EQ(text(), "one 2");
    EXPECT_EQ(cursor(), 5u);
    EXPECT_EQ(doc().text(), "one 2");
}

TEST_F(EditorEdit, MoveCursorToClampsToTheEndAndEditsNothing) {
    // Offsets are bytes: 4 for the heading line, 2 + 1 + 2 for the accented word and 1 for the
    // line feed make 10, the place where 1000 ends up. Offset 6 lies just behind the first
    // two-byte letter.
    set_text("* A\n\xc3\xa9t\xc3\xa9\n", 0);
    const std::size_t depth = undo_depth();
    const std::uint64_t edits = editor->read(t.app).edit_count();
    for (auto [offset, expected] : std::vector<std::pair<std::size_t, std::size_t>>{{6, 6}, {0, 0}, {1000, 10}}) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.move_cursor_to(offset, *window, cx); });
        t.run_until_parked();
        EXPECT_EQ(cursor(), expected) << offset;
        EXPECT_TRUE(input_state().core().selections.active().is_empty());
    }
    EXPECT_EQ(undo_depth(), depth);
    EXPECT_EQ(editor->read(t.app).edit_count(), edits);
    EXPECT_TRUE(input_state().focus_handle.is_focused(*window));
}

TEST_F(EditorEdit, TheMarkRingKeepsTheSixteenNewest) {
    set_text(std::string(40, 'x'), 0);
    // Twenty marks go into a ring of sixteen: those at 1 to 4 fall out, and 5 to 20 remain with
    // the oldest first.
    for (std::size_t i = 1; i <= 20; ++i) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) {
            e.move_cursor_to(i, *window, cx);
            e.push_mark_ring(cx);
        });
    }
    std::vector<org_editor::Mark> expected;
    for (std::size_t i = 5; i <= 20; ++i) expected.push_back({std::nullopt, i});
    EXPECT_EQ(editor->read(t.app).mark_ring(), expected);
}

TEST_F(EditorEdit, CycleTodoEditsTheHeadingAtPoint) {
    // Offset 9 is inside "body", so the command has to find the heading above the cursor, not one
    // on its own line.
    set_text("* Task\nbody\n", 9);
    run(org_editor::handle_cycle_todo);
    EXPECT_EQ(text(), "* TODO Task\nbody\n");
    run(org_editor::handle_cycle_todo);
    EXPECT_EQ(text(), "* DONE Task\nbody\n");
    // One step from `set_text` and one from each of the two cycles.
    EXPECT_EQ(undo_depth(), 3u);
}

TEST_F(EditorEdit, AnOperationGivingNothingChangesNothing) {
    set_text("plain text\nno heading\n", 3);
    const std::size_t depth = undo_depth();
    run(org_editor::handle_cycle_todo);
    run(org_editor::handle_next_visible_heading);
    // An operation that returns an empty `Edit` must end like the two commands above, without an
    // undo step or a cursor move.
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) {
        org_editor::run_edit_op(e, *window, cx, [](std::string_view, std::size_t) { return org_ops::Edit{}; });
    });
    t.run_until_parked();
    EXPECT_EQ(undo_depth(), depth);
    EXPECT_EQ(text(), "plain text\nno heading\n");
    EXPECT_EQ(cursor(), 3u);
}

TEST_F(EditorEdit, NextVisibleHeadingMovesWithoutTheMarkRing) {
    // "** B" starts at 4 + 5 = 9 and "* C" at 9 + 5 = 14; the plain line between the headings is
    // skipped.
    set_text("* A\ntext\n** B\n* C\n", 1);
    run(org_editor::handle_next_visible_heading);
    EXPECT_EQ(cursor(), 9u);
    run(org_editor::handle_next_visible_heading);
    EXPECT_EQ(cursor(), 14u);
    EXPECT_TRUE(editor->read(t.app).mark_ring().empty());
}

// A fold hides its section to the end of the note even without a final line
// feed, and typed text never lands unseen in what a fold hides: the folds
// over it open first; typing on a folded heading's own line keeps the fold.
TEST_F(EditorEdit, TypedTextNeverGoesIntoAFold) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t fold_line;
        std::size_t hidden_line;  // hidden by the fold
        std::size_t cursor;       // where the key is typed
        bool stays_folded;
    };
    const std::string open_end = "* A\na1\n* B\nb1\nb3";  // no final line feed
    const std::string nested = "* A\n** B\nb1\n* C\n";
    const std::vector<Case> cases = {
        {"the note's last line, no final line feed", open_end, 2, 4, open_end.size(), false},
        {"the middle of a hidden line", open_end, 2, 3, open_end.find("b1") + 1, false},
        {"a hidden heading's stars", nested, 0, 1, nested.find("** B"), false},
        {"the end of the folded heading itself", open_end, 2, 4, open_end.find("* B") + 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text, 0);
        render();
        input().update(t.app, [&](Input& s, Input::Cx&) { s.view.map().set_folded(c.fold_line, true); });
        render();
        // Stops here if the fold did not take, as the later checks would then prove nothing.
        ASSERT_TRUE(folded_at(c.fold_line));
        EXPECT_FALSE(input_state().view.map().buffer_line_to_display_row_range(c.hidden_line).has_value())
            << "line " << c.hidden_line << " is drawn under the fold";
        select(c.cursor, c.cursor);
        input::InputStateHandler<input::EditorMode>(t.app, input()).replace_text_in_range(std::nullopt, "Z");
        t.run_until_parked();
        render();
        EXPECT_EQ(text(), std::string(c.text).insert(c.cursor, "Z"));
        EXPECT_EQ(folded_at(c.fold_line), c.stays_folded);
        // "Z" holds no line feed, so the offset where it was typed still names its line.
        const std::size_t typed_line = input_state().core().text.offset_to_line(c.cursor);
        EXPECT_TRUE(input_state().view.map().buffer_line_to_display_row_range(typed_line).has_value())
            << "the typed key is hidden";
    }
}

}  // namespace

}  // namespace editor_edit_test
