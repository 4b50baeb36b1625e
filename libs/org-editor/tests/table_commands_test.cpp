// Table commands through the editor: moves with their recalculation as a
// second undo step, the outline fallbacks outside a table, the prefix
// argument, the formula-line icon and the row-swap animation.

#include "commands_fixture.hpp"

#include "org_editor/editor_messages.hpp"
#include "org_editor/outline_commands.hpp"
#include "org_editor/prefix_arg.hpp"
#include "org_editor/table_commands.hpp"

namespace table_commands_test {

namespace {

using namespace org_editor;
using Folds = std::vector<input::FoldRange>;

class TableCommands : public CommandsTest {
protected:
    // Puts a whole new argument in the app's globals, as a command finds it there. The reader
    // below shows whether a command has used it up.
    void set_prefix(std::uint32_t state) { t.app.set_global(PrefixArg{state, 4}); }
    std::uint32_t prefix_state() { return t.app.global<PrefixArg>().state; }
};

// The move and the recalculation are two entries in the history, so one undo must give back the
// moved table with its old values. Without a formula line there is just the move and a single
// entry.
TEST_F(TableCommands, TabAndReturnRecalculateAsASecondUndoStep) {
    const std::string with_formula = "| a | b |\n|---+---|\n| 1 | 0 |\n#+TBLFM: $2=$1*2\n";
    const std::string plain = "| a | b |\n|---+---|\n| 1 | 0 |\n";
    struct Case {
        const char* name;
        std::string text;
        std::string cursor_at;
        ActionHandler handler;
        // Looked at only where two undo steps are expected, so the case without a formula leaves
        // it empty.
        std::string moved;       // after the move alone
        std::string expected;    // after the move and the recalculation
        std::size_t undo_steps;
    };
    // The formula doubles the first column: the row with 1 gets 2, and the row just added has an
    // empty first field, which counts as zero and gives 0. That new 0 tells a recalculation after
    // the move from one before it.
    const std::vector<Case> cases = {
        {"tab in the last field adds a row", with_formula, "0 |", handle_table_tab,
         "| a | b |\n|---+---|\n| 1 | 0 |\n|   |   |\n#+TBLFM: $2=$1*2\n",
         "| a | b |\n|---+---|\n| 1 | 2 |\n|   | 0 |\n#+TBLFM: $2=$1*2\n", 2},
        {"tab without a formula line", plain, "0 |", handle_table_tab, "",
         "| a | b |\n|---+---|\n| 1 | 0 |\n|   |   |\n", 1},
        {"return adds a row", with_formula, "1 |", handle_table_return,
         "| a | b |\n|---+---|\n| 1 | 0 |\n|   |   |\n#+TBLFM: $2=$1*2\n",
         "| a | b |\n|---+---|\n| 1 | 2 |\n|   | 0 |\n#+TBLFM: $2=$1*2\n", 2},
    };
    for (const auto& c : cases) {
        load(c.text);
        const std::size_t cursor_at = at(c.cursor_at);
        select(cursor_at, cursor_at);
        run(c.handler);
        EXPECT_EQ(text(), c.expected) << c.name;
        EXPECT_EQ(undo_depth(), c.undo_steps) << c.name;
        if (c.undo_steps == 2) {
            undo();
            EXPECT_EQ(text(), c.moved) << c.name << ": undo takes the recalculation back first";
        }
    }
}

// A formula left on a deleted column: TAB moves, writes no result, and says why.
TEST_F(TableCommands, AFormulaOnADeletedColumnWritesNothingAndSaysSo) {
    std::vector<std::string> said;
    // Messages are collected instead of shown, so the test can count them as well as read them.
    t.app.set_global(EditorMessages{[&](std::string text, platform::App&) { said.push_back(std::move(text)); }});
    load("| 2 | 3 | 0 |\n#+TBLFM: $3=$1*$2\n");
    select(at("3 |"), at("3 |"));
    // The cursor is in the second column. With that gone, the formula's target moves from $3 to
    // $2, $1 stays as it is, and the reference to the deleted column turns into $INVALID.
    run(handle_table_delete_column);
    EXPECT_EQ(text(), "| 2 | 0 |\n#+TBLFM: $2=$1*$INVALID\n");
    select(at("2 |"), at("2 |"));
    run(handle_table_tab);
    EXPECT_EQ(text(), "| 2 | 0 |\n#+TBLFM: $2=$1*$INVALID\n");
    // Exactly one message over both commands. The count is asserted first because the next line
    // indexes the vector.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Formula $2=$1*$INVALID refers to a deleted column; the table is not recalculated");
}

TEST_F(TableCommands, OutsideATable) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;
        ActionHandler handler;
        std::string expected;  // empty: unchanged
        Folds folds;
    };
    // Cursors are byte offsets. In the case of a table's first line, "* A\na\n* B\n" takes 10
    // bytes, so 13 lies in the row "| x |"; with no row above to trade with, the command acts on
    // the subtree.
    const std::vector<Case> cases = {
        {"return does nothing", "* A\ntext\n", 6, handle_table_return, "", {}},
        {"tab folds a heading", "* A\ntext\n* B\n", 1, handle_table_tab, "", {{0, 2}}},
        {"tab on a body line", "* A\ntext\n* B\n", 6, handle_table_tab, "", {}},
        {"alt-left promotes", "** A\nx\n", 3, handle_table_move_column_left, "* A\nx\n", {}},
        {"alt-right demotes", "* A\nx\n", 2, handle_table_move_column_right, "** A\nx\n", {}},
        {"alt-left on level 1", "* A\nx\n", 2, handle_table_move_column_left, "", {}},
        {"alt-up moves the subtree", "* A\na\n* B\nb\n", 9, handle_table_move_row_up, "* B\nb\n* A\na\n", {}},
        {"alt-up on a table's first line moves its subtree", "* A\na\n* B\n| x |\n| y |\n", 13,
         handle_table_move_row_up, "* B\n| x |\n| y |\n* A\na\n", {}},
        {"alt-down on a table's last line moves its subtree", "* A\n| x |\n| y |\n* B\nb\n", 12,
         handle_table_move_row_down, "* B\nb\n* A\n| x |\n| y |\n", {}},
        {"shift-tab off a table with no folds", "plain\n", 1, handle_global_cycle, "", {}},
        {"alt-a off a table", "plain\n", 2, handle_table_beginning_of_field, "", {}},
        {"delete column off a table", "plain\n", 2, handle_table_delete_column, "", {}},
        {"recalculate off a table", "plain\n", 2, handle_table_recalculate_all, "", {}},
    };
    for (const auto& c : cases) {
        load(c.text, c.cursor);
        run(c.handler);
        EXPECT_EQ(text(), c.expected.empty() ? c.text : c.expected) << c.name;
        // A command that falls through must leave no entry in the history, and one that changes
        // the outline exactly one.
        EXPECT_EQ(undo_depth(), c.expected.empty() ? 0u : 1u) << c.name;
        EXPECT_EQ(folds(), c.folds) << c.name;
        // The cursor is compared only where the text stayed the same, as an edit may carry it
        // along.
        if (c.expected.empty()) {
            EXPECT_EQ(cursor(), c.cursor) << c.name;
        }
    }
}

TEST_F(TableCommands, ShiftTabInATableMovesBackWithoutRecalculating) {
    load("| 1 | 0 |\n| 2 | 0 |\n#+TBLFM: $2=$1*2\n");
    // Two bytes past the bar is the digit itself, in the first field of the second row. Going back
    // from there leads to the last field of the row above.
    const std::size_t second_row = at("| 2") + 2;
    select(second_row, second_row);
    run(handle_global_cycle);
    EXPECT_EQ(text(), "| 1 | 0 |\n| 2 | 0 |\n#+TBLFM: $2=$1*2\n");
    EXPECT_EQ(cursor(), at("0 |") + 0);
    // The same handler cycles the visibility of the whole outline outside a table; the unchanged
    // state shows that the table took the key.
    EXPECT_EQ(editor->read(t.app).global_visibility(), GlobalVisibility::ShowAll);
}

TEST_F(TableCommands, APrefixRecalculatesTheWholeTableOnce) {
    load("| 1 |   |\n| 2 |   |\n#+TBLFM: $2=$1*10\n", 2);
    set_prefix(1);
    run(handle_table_recalculate);
    EXPECT_EQ(text(), "| 1 | 10 |\n| 2 | 20 |\n#+TBLFM: $2=$1*10\n");
    // The prefix is spent by the command, so the next run below works without one.
    EXPECT_EQ(prefix_state(), 0u);

    // Gives both rows new first fields with stale results and puts the cursor in the first row.
    // Without a prefix only that row is computed, 3 * 10 = 30, while the second keeps 20 and not
    // 40.
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) {
        e.apply_edit("| 3 | 10 |\n| 4 | 20 |\n#+TBLFM: $2=$1*10\n", 2, *window, cx);
    });
    t.run_until_parked();
    run(handle_table_recalculate);
    EXPECT_EQ(text(), "| 3 | 30 |\n| 4 | 20 |\n#+TBLFM: $2=$1*10\n") << "only the cursor's row";
}

TEST_F(TableCommands, AFailingFormulaIconIsMarkedUntilTheNextEdit) {
    load("| 1 | 2 |\n#+TBLFM: not a formula\n\n| 5 |   |\n#+TBLFM: $2=$1+1\n");
    // Both offsets are taken once and used to the end. That holds because the only edit before
    // their last use writes 6 over a blank in "| 5 |   |", which changes no length and lies below
    // the failing line.
    const std::size_t failing = at("#+TBLFM"), working = at("#+TBLFM", 1);
    const std::string before = text();
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handle_tblfm_icon_click(e, failing, *window, cx); });
    t.run_until_parked();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(undo_depth(), 0u);
    // A mark is the offset at which the formula line starts, the same value the click was given.
    EXPECT_EQ(editor->read(t.app).failed_formula_lines(), (std::set<std::size_t>{failing}));

    // With the cursor at the top, outside the second table, the click has to find its table from
    // the offset alone and must leave the cursor where it is.
    select(0, 0);
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handle_tblfm_icon_click(e, working, *window, cx); });
    t.run_until_parked();
    EXPECT_NE(text().find("| 5 | 6 |"), std::string::npos);
    EXPECT_EQ(cursor(), 0u);
    // The edit was made in the other table, so a mark goes with any change of the text and not
    // only with one to its own formula.
    EXPECT_TRUE(editor->read(t.app).failed_formula_lines().empty()) << "the edit cleared the mark";

    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handle_tblfm_icon_click(e, failing, *window, cx); });
    t.run_until_parked();
    EXPECT_FALSE(editor->read(t.app).failed_formula_lines().empty());
    type("!");
    EXPECT_TRUE(editor->read(t.app).failed_formula_lines().empty());
}

TEST_F(TableCommands, RowMovesAnimateTheTwoLinesThatTradePlaces) {
    // Switched on before the loop, as the moves below set up an animation only with this value on.
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.set_animations_value(true, cx); });
    struct Case {
        ActionHandler handler;
        const char* row;
        std::string expected;
        std::size_t moved_down, moved_up;
    };
    const std::vector<Case> cases = {
        {handle_table_move_row_up, "| b", "text\n| b |\n| a |\n| c |\n", 2, 1},
        {handle_table_move_row_down, "| b", "text\n| a |\n| c |\n| b |\n", 3, 2},
    };
    for (const auto& c : cases) {
        // Loaded anew for each case, so the second move starts from the same order of rows as the
        // first.
        load("text\n| a |\n| b |\n| c |\n");
        const std::size_t row = at(c.row) + 2;
        select(row, row);
        run(c.handler);
        EXPECT_EQ(text(), c.expected);
        const auto& swap = input_state().view.swap_animation;
        ASSERT_TRUE(swap.has_value());
        EXPECT_EQ(swap->lines_moved_down, std::vector<std::size_t>{c.moved_down});
        EXPECT_EQ(swap->lines_moved_up, std::vector<std::size_t>{c.moved_up});
        EXPECT_EQ(swap->duration, std::chrono::milliseconds(120));
    }
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.set_animations_value(false, cx); });
    // The first row takes 6 bytes, so offset 8 is the b of the second row, which has a row above
    // to trade places with.
    load("| a |\n| b |\n", 8);
    run(handle_table_move_row_up);
    EXPECT_FALSE(input_state().view.swap_animation.has_value()) << "no animation with animations off";
}

}  // namespace

}  // namespace table_commands_test
