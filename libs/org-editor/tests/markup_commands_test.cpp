// Footnote, property, emphasis, checkbox and TODO commands as one table of
// text × command → text, cursor, undo steps and marks; and the timestamp
// prompt opening on today under the cursor's line.

#include "commands_fixture.hpp"

#include <cstdlib>

#include "base/init.hpp"
#include "org_editor/timestamp.hpp"
#include "org_editor/markup_commands.hpp"
#include "platform/div.hpp"

namespace markup_commands_test {

namespace {

using namespace org_editor;

class MarkupCommands : public CommandsTest {};

TEST_F(MarkupCommands, EditsOnTheTextAtPoint) {
    const std::string notes = "a[fn:2] b[fn:1]\n\n[fn:2] two\n[fn:1] one\n";
    const std::string drawer = "* A\n:PROPERTIES:\n:Status_ALL: todo doing done\n:Status: doing\n:END:\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t anchor, head;  // the selection (equal: a cursor)
        ActionHandler handler;
        // Empty also means that no undo step may appear, so a case whose result really is an empty
        // buffer cannot be written here.
        std::string expected;  // empty: unchanged
        std::size_t cursor;
        std::size_t marks = 0;
    };
    const std::vector<Case> cases = {
        {"renumber goes to the start", notes, 5, 5, handle_renumber_footnotes,
         "a[fn:1] b[fn:2]\n\n[fn:1] two\n[fn:2] one\n", 0},
        {"sort goes to the start", "x[fn:1] y[fn:2]\n\n[fn:2] b\n[fn:1] a\n", 4, 4, handle_sort_footnote_definitions,
         "x[fn:1] y[fn:2]\n\n[fn:1] a\n[fn:2] b\n", 0},
        {"the menu renumbers and sorts", notes, 5, 5, handle_footnote_menu,
         "a[fn:1] b[fn:2]\n\n[fn:1] two\n[fn:2] one\n", 0},
        {"the menu without definitions keeps the cursor", "a[fn:7] b\n", 9, 9, handle_footnote_menu, "a[fn:1] b\n", 9},
        {"the menu with nothing to do", "no notes\n", 3, 3, handle_footnote_menu, "", 3},
        {"jump to the definition", notes, 3, 3, handle_footnote_jump, "", 17, 1},
        {"jump off a footnote", notes, 16, 16, handle_footnote_jump, "", 16, 0},
        {"C-c C-c on a reference jumps", notes, 3, 3, handle_toggle_checkbox, "", 17, 1},
        {"C-c C-c on a checkbox toggles it", "- [ ] task\n", 7, 7, handle_toggle_checkbox, "- [X] task\n", 7},
        {"C-c C-c on plain text", "plain\n", 2, 2, handle_toggle_checkbox, "", 2},
        {"insert a footnote", "text\n", 4, 4, handle_insert_footnote, "text[fn:1]\n\n[fn:1] \n", 19},
        {"delete a footnote", "a[fn:1] b\n\n[fn:1] one\n", 3, 3, handle_delete_footnote, "a b\n", 1},
        {"no footnote at a heading's column 0", "* Standup\n", 0, 0, handle_insert_footnote, "", 0},
        {"cycle a property forward", drawer, 58, 58, handle_cycle_property_value_forward,
         "* A\n:PROPERTIES:\n:Status_ALL: todo doing done\n:Status: done\n:END:\n", 58},
        {"cycle a property backward", drawer, 58, 58, handle_cycle_property_value_backward,
         "* A\n:PROPERTIES:\n:Status_ALL: todo doing done\n:Status: todo\n:END:\n", 58},
        {"cycle off a drawer line", drawer, 1, 1, handle_cycle_property_value_forward, "", 1},
        {"a drawer under the heading", "* A\nbody\n", 6, 6, handle_insert_property_drawer,
         "* A\n:PROPERTIES:\n:END:\nbody\n", 6},
        {"a drawer at buffer level", "intro\n* A\n", 2, 2, handle_insert_property_drawer,
         "intro\n:PROPERTIES:\n:END:\n* A\n", 2},
        {"bold wraps a word", "one two\n", 4, 7, handle_toggle_bold, "one *two*\n", 9},
        {"bold unwraps the same word", "one *two*\n", 5, 8, handle_toggle_bold, "one two\n", 7},
        {"bold unwraps a selection with its markers", "one *two*\n", 4, 9, handle_toggle_bold, "one two\n", 7},
        {"italic without a selection unwraps", "an /italic/ word\n", 6, 6, handle_toggle_italic,
         "an italic word\n", 5},
        {"italic without a selection outside a span", "an /italic/ word\n", 14, 14, handle_toggle_italic, "", 14},
        {"code wraps", "x y\n", 2, 3, handle_toggle_code, "x ~y~\n", 5},
        {"verbatim wraps", "x y\n", 2, 3, handle_toggle_verbatim, "x =y=\n", 5},
        {"underline wraps", "x y\n", 2, 3, handle_toggle_underline, "x _y_\n", 5},
        {"strike-through wraps", "x y\n", 2, 3, handle_toggle_strikethrough, "x +y+\n", 5},
        {"todo", "* Task\n", 3, 3, handle_cycle_todo, "* TODO Task\n", 8},
        {"todo off a heading", "plain\n", 3, 3, handle_cycle_todo, "", 3},
    };
    for (const auto& c : cases) {
        load(c.text);
        select(c.anchor, c.head);
        // Counting from here checks only the marks this command adds, whatever the ring held
        // before.
        const std::size_t marks_before = marks().size();
        run(c.handler);
        EXPECT_EQ(text(), c.expected.empty() ? c.text : c.expected) << c.name;
        EXPECT_EQ(cursor(), c.cursor) << c.name;
        // A command that changes the text is one undo step, even the footnote menu, which may both
        // renumber and sort.
        EXPECT_EQ(undo_depth(), c.expected.empty() ? 0u : 1u) << c.name;
        EXPECT_EQ(marks().size() - marks_before, c.marks) << c.name;
    }
}

TEST_F(MarkupCommands, CycleTodoThreeTimesComesBack) {
    // Offset 9 lies in "body", since the heading line takes bytes 0 to 6. The command therefore
    // has to find the heading above the cursor.
    load("* Task\nbody\n", 9);
    const std::vector<std::string> expected = {"* TODO Task\nbody\n", "* DONE Task\nbody\n", "* Task\nbody\n"};
    for (const auto& step : expected) {
        run(handle_cycle_todo);
        EXPECT_EQ(text(), step);
    }
    // The third run restores the first text by a new edit, not by undoing, so three steps remain.
    EXPECT_EQ(undo_depth(), 3u);
}

TEST_F(MarkupCommands, InsertTimestampOpensThePickerOnTodayUnderTheCursor) {
    const char* old_tz = std::getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer from getenv. Keeping
    // nullopt apart from an empty string lets the end of the test tell an unset variable from an
    // empty one.
    const std::optional<std::string> saved_tz = old_tz ? std::optional<std::string>(old_tz) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    // The state is read anew on each call, so checks after the second opening do not look at the
    // first one's data.
    auto picker = [&]() -> const component::DatePickerState& { return editor->read(t.app).date_picker().read(t.app); };
    auto picked = [&] {
        const auto day = picker().date.start();
        return CalendarDate{static_cast<int>(day->year()), static_cast<unsigned>(day->month()),
                            static_cast<unsigned>(day->day())};
    };

    // Not painted yet: the position stays where it was.
    load("* A\nfirst line\nsecond\n", 9);
    run(handle_insert_timestamp);
    EXPECT_TRUE(editor->read(t.app).date_picker_open());
    // The snapshot keeps the text and the cursor as they were when the prompt opened.
    EXPECT_EQ(editor->read(t.app).date_picker_snapshot(),
              (OrgEditor::DatePickerSnapshot{"* A\nfirst line\nsecond\n", 9}));
    EXPECT_EQ(editor->read(t.app).date_picker_position(), (platform::Point{0, 0}));
    // The deterministic clock starts on 2023-11-14 22:13:20 UTC.
    EXPECT_TRUE(picker().open);
    // This must hold before picked() runs, because that lambda dereferences the start date.
    ASSERT_TRUE(picker().date.start());
    EXPECT_EQ(picked(), (CalendarDate{2023, 11, 14}));

    // Painted in a window: 8 px under the cursor's line, at the cursor's x.
    base::init(t.app);
    auto painted = t.open_window([this](platform::Window&, platform::App&) -> platform::AnyElement {
        return platform::div().size_full().child(platform::view(input()));
    });
    // Drawing fills in the last layout and bounds, from which the cursor's place on screen is
    // worked out.
    painted->draw();
    t.run_until_parked();
    // Two hours after 22:13:20 is 00:13:20 on the next day. The second opening must therefore show
    // the 15th, which proves that the date is taken afresh each time.
    t.advance_clock(std::chrono::hours(2));
    run(handle_insert_timestamp);
    const auto& s = input_state();
    ASSERT_TRUE(s.view.last_layout && s.view.last_bounds);
    const auto where = input::line_and_position_for_offset(s.core(), s.view, 9);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->line, 1u);
    const auto& l = *s.view.last_layout;
    EXPECT_FLOAT_EQ(where->point.y, l.line_top(*l.index_of(1)));
    EXPECT_GT(where->point.x, l.gutter_width) << "the cursor is past the line's start";
    // Positions in the layout are relative to the input, so its origin is added to get the window
    // position the picker uses. The line height then moves from the line's top to its bottom, and
    // 8 more leave the gap.
    const platform::Point origin = s.view.last_bounds->origin;
    EXPECT_EQ(editor->read(t.app).date_picker_position(),
              (platform::Point{origin.x + where->point.x, origin.y + where->point.y + l.line_height + 8.0f}));
    EXPECT_EQ(picked(), (CalendarDate{2023, 11, 15}));

    if (saved_tz) ::setenv("TZ", saved_tz->c_str(), 1);
    else ::unsetenv("TZ");
}

}  // namespace

}  // namespace markup_commands_test
