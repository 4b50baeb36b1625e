// The editor's view and events: the context menu's enabling rules and the
// drawn menu of a right click, the command listeners, typed text synced
// once, and the timestamp prompt with its commit, its guarded restore and
// its ways of closing, headless and drawn with the kit's date picker.

#include "editor_fixture.hpp"
#include "org_editor/line_limit.hpp"
#include "org_editor/editor_messages.hpp"
#include "base/input/actions.hpp"

#include "base/input/highlight_composition.hpp"
#include "component/init.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/context_menu.hpp"
#include "org_editor/timestamp.hpp"

namespace editor_view_test {

namespace {

using org_editor::CalendarDate;
using org_editor::ContextMenuItem;

// The table spells out three rules: Cut needs a selection that is neither masked nor read-only,
// Copy needs an unmasked selection, and Paste needs a filled clipboard and an editable text. Row
// four shows them apart: selected, read-only, clipboard filled gives Copy alone.
TEST(ContextMenu, EnablingFollowsSelectionMaskEditsAndClipboard) {
    struct Case {
        bool selection, masked, read_only, clipboard;
        bool cut, copy, paste;
    };
    const std::vector<Case> cases{
        {false, false, false, false, false, false, false},
        {true, false, false, false, true, true, false},
        {true, true, false, true, false, false, true},
        {true, false, true, true, false, true, false},
        {false, false, false, true, false, false, true},
        {false, true, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        input::RightClickMenuRequest request;
        request.has_selection = c.selection;
        request.masked = c.masked;
        request.read_only = c.read_only;
        request.code_editor = true;
        const auto items = org_editor::code_editor_menu_items(request, c.clipboard);
        // A fatal check, because the lines below index up to items[4].
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0], (ContextMenuItem{"Cut", "input::Cut", c.cut}));
        EXPECT_EQ(items[1], (ContextMenuItem{"Copy", "input::Copy", c.copy}));
        EXPECT_EQ(items[2], (ContextMenuItem{"Paste", "input::Paste", c.paste}));
        EXPECT_TRUE(items[3].separator());
        // Select All is expected enabled in all six rows, with or without a selection and in a
        // read-only text too.
        EXPECT_EQ(items[4], (ContextMenuItem{"Select All", "input::SelectAll", true}));
    }
}

// 2028 is a leap year, so February 29 gets a stamp, while the same day in 2027 and a thirteenth
// month give nullopt instead of rolling over to a neighbouring date. March 7 checks that month and
// day are padded to two digits.
TEST(Timestamp, ActiveTimestampsWithWeekdayAndLeadingZeros) {
    struct Case {
        CalendarDate date;
        std::optional<std::string> stamp;
    };
    const std::vector<Case> cases{
        {{2028, 2, 29}, "<2028-02-29 Tue>"},
        {{2024, 3, 7}, "<2024-03-07 Thu>"},
        {{2025, 12, 31}, "<2025-12-31 Wed>"},
        {{2027, 2, 29}, std::nullopt},
        {{2024, 13, 1}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(org_editor::active_timestamp(c.date), c.stamp);
}

class EditorView : public EditorTest {
protected:
    // Replaces the whole text and leaves the cursor at byte `at`. Parking afterwards lets the work
    // queued by the edit finish, so a test starts from a settled editor.
    void set_text(const std::string& text, std::size_t at) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(text, at, *window, cx); });
        t.run_until_parked();
    }
    // A window of its own, 600 by 400, showing only the editor, which has its keys.
    std::unique_ptr<platform::Window> open_tall_window() {
        // The window draws the same editor entity as the fixture's own window, so text(), select()
        // and input_state() keep working on what is shown here.
        auto tall = t.open_window(
            [this](platform::Window&, platform::App&) {
                return platform::AnyElement(platform::div().size_full().flex_col().child(platform::view(*editor)));
            },
            platform::WindowOptions{.size = {600, 400}});
        // Actions dispatched to this window reach the editor's listeners through the focused
        // input; without this focus a CycleTodo or Paste sent to it would find none.
        tall->focus(input_state().focus_handle);
        return tall;
    }
    static calendar::Day day(CalendarDate d) {
        return calendar::Day{std::chrono::year(d.year), std::chrono::month(d.month), std::chrono::day(d.day)};
    }
    // Opens the prompt, then moves the picker to `date` without an event (as
    // the calendar's keys do before Enter).
    void open_picker(CalendarDate date) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.open_date_picker(*window, cx); });
        // The date is assigned to the field directly. Going through update_date with its flag set
        // would count as a pick and insert a timestamp at once, leaving nothing for the later
        // Enter to commit.
        picker().update(t.app, [&](component::DatePickerState& s, component::DatePickerState::Cx&) {
            s.date = calendar::Date::single(day(date));
        });
        t.run_until_parked();
    }
    const platform::Entity<component::DatePickerState>& picker() { return editor->read(t.app).date_picker(); }
    template <class F>
    void with_picker(F&& f) {
        // Parking after the change gives the editor its turn to react to what the picker emitted
        // or notified, so callers can check the text straight away.
        picker().update(t.app, [&](component::DatePickerState& s, component::DatePickerState::Cx& cx) { f(s, cx); });
        t.run_until_parked();
    }
    // Enter in the input: its line break, then its enter event.
    void press_enter() {
        // The break really goes into the text before the editor hears of the key. A commit
        // therefore has to take that one break out again, which is what the tests on Enter check.
        input().update(t.app, [](Input& s, Input::Cx& cx) { s.enter(false, false, cx); });
        t.run_until_parked();
    }
    // Collapses the selection at `at` and replaces it, so the cursor ends just behind the typed
    // text. A commit that follows works from that new cursor.
    void type_at(std::size_t at, std::string_view what) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) {
                c.set_selected_range(input::ByteRange{at, at});
                c.replace_text_in_range(std::nullopt, what);
            });
        });
        t.run_until_parked();
    }
    bool picker_open() { return editor->read(t.app).date_picker_open(); }
    // Kept apart from picker_open() because the two can differ: after a picked date the prompt is
    // closed and the snapshot still there, after Escape both are gone.
    bool has_snapshot() { return editor->read(t.app).date_picker_snapshot().has_value(); }
};

TEST_F(EditorView, EachTypedCharacterIsSyncedAndCountedOnce) {
    for (const char* c : {"a", "b", "c"}) type(c);
    EXPECT_EQ(doc().text(), "abc");
    // One count for each character. A sync that also counted its own echo back from the document
    // would give more than 3.
    EXPECT_EQ(editor->read(t.app).edit_count(), 3u);
}

// Enter at byte 4 first makes "* A\n\nbody\n"; the commit removes that break and puts the stamp in
// its place, so the expected text has no empty line.
TEST_F(EditorView, EnterCommitsOneTimestampAtTheSnapshotCursor) {
    set_text("* A\nbody\n", 4);
    open_picker({2028, 2, 29});
    ASSERT_TRUE(picker_open());
    press_enter();
    EXPECT_EQ(text(), "* A\n<2028-02-29 Tue>body\n");
    // The stamp is 16 bytes long: two brackets, ten for the date, a blank and three for the
    // weekday. The cursor ends right behind it, at 20.
    EXPECT_EQ(cursor(), 4u + 16u);
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(has_snapshot());
    EXPECT_EQ(doc().text(), text());
}

TEST_F(EditorView, EnterKeepsWhatWasTypedSinceThePickerOpened) {
    set_text("* A\nbody\n", 4);
    open_picker({2024, 3, 7});
    // Byte 8 is the line break after "body", so the cursor moves to 9. Putting the snapshot's text
    // back would lose the "Z", and using its cursor would put the stamp at 4; the commit must do
    // neither.
    type_at(8, "Z");  // typed at the end of "body" while the picker is open
    press_enter();
    EXPECT_EQ(text(), "* A\nbodyZ<2024-03-07 Thu>\n");
    EXPECT_FALSE(picker_open());
}

// Enter's event without a line break of its own (the key taken on the way):
// the line break and blanks before the cursor are the note's, and stay.
TEST_F(EditorView, EnterNeverTakesALineBreakItDidNotPutIn) {
    set_text("a\nb\n", 2);
    open_picker({2024, 3, 7});
    type_at(2, "  ");  // blanks typed at the start of "b" while the picker is open
    // The event is emitted without calling enter(), so the text holds no new break. The cursor is
    // at 4, behind the two typed blanks; a commit that trimmed whitespace before the cursor would
    // join "a" and "b".
    input().update(t.app, [](Input&, Input::Cx& cx) { cx.emit(input::InputEvent::press_enter(false, false)); });
    t.run_until_parked();
    EXPECT_EQ(text(), "a\n  <2024-03-07 Thu>b\n");
    EXPECT_FALSE(picker_open());

    // The same with no change at all since the picker opened.
    set_text("one\ntwo", 4);
    open_picker({2024, 3, 7});
    input().update(t.app, [](Input&, Input::Cx& cx) { cx.emit(input::InputEvent::press_enter(false, false)); });
    t.run_until_parked();
    EXPECT_EQ(text(), "one\n<2024-03-07 Thu>two");
}

TEST_F(EditorView, APickedDateInsertsAndFocusesTheInput) {
    set_text("x\n", 1);
    open_picker({2028, 2, 29});
    // The date handed to update_date counts, not the 2028 one set when the prompt was opened. With
    // its flag set the pick is reported, and the editor commits without waiting for Enter.
    with_picker([&](auto& s, auto& cx) { s.update_date(calendar::Date::single(day({2024, 1, 5})), true, *window, cx); });
    EXPECT_EQ(text(), "x<2024-01-05 Fri>\n");
    EXPECT_FALSE(picker_open());
    EXPECT_TRUE(has_snapshot()) << "kept until the next opening";
    EXPECT_TRUE(input_state().focus_handle.is_focused(*window));
    // Clearing the picker inserts nothing.
    open_picker({2028, 2, 29});
    // A cleared picker has no date to stamp, so the text must still hold the one timestamp from
    // the first half.
    with_picker([&](auto& s, auto& cx) { s.clean(*window, cx); });
    EXPECT_EQ(text(), "x<2024-01-05 Fri>\n");
}

// The prompt opened inside a timestamp changes that timestamp's date (and
// starts at it); its brackets, time and repeater stay.
TEST_F(EditorView, ThePromptOnATimestampEditsIt) {
    struct Case { const char* name; std::string text; std::size_t cursor; std::string expected; };
    // The cursors mark the edges of "inside". In the first row byte 8 is within the year, and in
    // the third byte 20 is the colon of 10:00. Byte 0 is the opening bracket and still belongs to
    // the stamp; byte 16 is one past a 16-byte stamp and does not, so a second stamp goes in
    // there.
    const Case cases[] = {
        {"middle of the date", "Due <2026-12-18 Fri> ok\n", 8, "Due <2027-01-05 Tue> ok\n"},
        {"on the opening bracket", "<2026-12-18 Fri>\n", 0, "<2027-01-05 Tue>\n"},
        {"time and repeater kept", "x [2026-12-18 Fri 10:00 +1w]\n", 20, "x [2027-01-05 Tue 10:00 +1w]\n"},
        {"just after it inserts a new one", "<2026-12-18 Fri>\n", 16, "<2026-12-18 Fri><2027-01-05 Tue>\n"},
    };
    for (const auto& c : cases) {
        set_text(c.text, c.cursor);
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.open_date_picker(*window, cx); });
        t.run_until_parked();
        // Checked for the cursors 8 and 0, where the picker has to start at the stamp's own date.
        // At 16 the cursor is past the stamp, so there is no date to take over.
        if (c.cursor < 16) EXPECT_EQ(picker().read(t.app).date.start(), day({2026, 12, 18})) << c.name;
        with_picker([&](auto& s, auto& cx) { s.update_date(calendar::Date::single(day({2027, 1, 5})), true, *window, cx); });
        // The weekday is worked out again from the new date: Fri becomes Tue, while the bracket
        // kind, the 10:00 and the +1w are carried over unchanged.
        EXPECT_EQ(text(), c.expected) << c.name;
    }
}

TEST_F(EditorView, EscapeDropsTheSnapshot) {
    set_text("x\n", 1);
    open_picker({2028, 2, 29});
    ASSERT_TRUE(has_snapshot());
    with_picker([&](auto& s, auto& cx) {
        // Changing the field alone would tell nobody; the notify that follows is what lets the
        // editor see that the picker closed without a pick.
        s.open = false;  // as the picker's Escape does
        cx.notify();
    });
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(has_snapshot());
    // A commit without a date closes and inserts nothing.
    open_picker({2028, 2, 29});
    // The picker now holds a single date with no value, the state in which a commit has nothing to
    // format. It must still close the prompt.
    with_picker([&](auto& s, auto&) { s.date = calendar::Date::single(std::nullopt); });
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.commit_date_picker(*window, cx); });
    EXPECT_FALSE(picker_open());
}

TEST_F(EditorView, TheDrawnEditorColoursHeadingStarsFromTheTheme) {
    // The theme has to be in place before the draw, since the resolver that turns highlight names
    // into colours is taken from it while drawing.
    theme::init(t.app);
    draw_editor = true;
    set_text("* A\nbody\n", 0);
    window->draw();
    t.run_until_parked();
    const Input& s = input_state();
    // Fatal, because the lambda below passes this resolver on to look up styles.
    ASSERT_NE(s.view.editor_style.highlight_styles, nullptr) << "the view took the theme's resolver";
    // True when a coloured style overlaps the half-open range from start to end. An entry covering
    // bytes 0 to 1 meets (0, 1), as 0 < 1 and 1 > 0, but not (4, 8), as 1 > 4 fails.
    auto coloured = [&](std::size_t start, std::size_t end) {
        for (const auto& entry : input::highlighter_styles(s.view.highlighter, {start, end},
                                                           s.view.editor_style.highlight_styles.get()))
            if (entry.style.color && entry.range.start < end && entry.range.end > start) return true;
        return false;
    };
    EXPECT_TRUE(coloured(0, 1)) << "the stars";
    EXPECT_FALSE(coloured(4, 8)) << "body text";
}

TEST_F(EditorView, AJumpIntoANoteJustOpenedShowsItsTarget) {
    draw_editor = true;
    // A frame is drawn before the note is opened, so the editor already has a layout of the old
    // text when the jump comes.
    window->draw();
    t.run_until_parked();
    // Long paragraphs wrap into many rows each, far more than a screen holds.
    std::string words;
    // Eighty times five bytes makes paragraphs of 400 bytes. With forty of them before the
    // heading, the target's row lies far below what counting unwrapped lines would suggest.
    for (int i = 0; i < 80; ++i) words += "word ";
    std::string text;
    for (int i = 0; i < 40; ++i) text += words + "\n";
    text += "* Target\nbody\n";
    const Path long_note = note("long.org", text);
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) {
        // The file is opened and the cursor moved in one update, with no frame between them, so
        // the scroll has to wait for a layout of the new text. A failed ASSERT here leaves just
        // the lambda: the move is skipped and the test goes on.
        ASSERT_TRUE(e.open_file(long_note, *window, cx).ok());
        e.move_cursor_to(text.find("* Target"), *window, cx);
    });
    t.run_until_parked();
    window->draw();
    t.run_until_parked();
    // The checks below read the layout of this second frame after the jump, once the work queued
    // by the first has run.
    window->draw();
    const Input& s = input_state();
    ASSERT_TRUE(s.view.last_layout && s.view.last_layout->cursor_bounds);
    const platform::Bounds cursor = *s.view.last_layout->cursor_bounds, shown = s.view.last_element_bounds;
    // The test window gives the editor a line or so: the heading's row must be in it.
    EXPECT_TRUE(cursor.bottom() > shown.top() && cursor.top() < shown.bottom())
        << "cursor rows " << cursor.top() << ".." << cursor.bottom() << ", view " << shown.top() << ".." << shown.bottom();
}

TEST_F(EditorView, AnActionReachesItsListenerOnlyWithTheInputFocused) {
    draw_editor = true;
    set_text("* A\n", 2);
    window->draw();
    window->focus(other_panel);
    // A frame follows each change of focus before the action is sent, so the dispatch runs along
    // the path of the element that now has the focus.
    window->draw();
    window->dispatch_action(org_editor::CycleTodo{});
    t.run_until_parked();
    EXPECT_EQ(text(), "* A\n") << "another panel focused: no listener on the path";
    window->focus(input_state().focus_handle);
    window->draw();
    window->dispatch_action(org_editor::CycleTodo{});
    t.run_until_parked();
    EXPECT_EQ(text(), "* TODO A\n");
}

TEST_F(EditorView, APasteThatWouldMakeALineTooLongToOpenIsRefusedAndSaid) {
    std::vector<std::string> said;
    // Collects what the editor would tell the user, so the test can check both the wording and
    // that one refusal gives one message.
    t.app.set_global(org_editor::EditorMessages{[&](std::string text, platform::App&) { said.push_back(std::move(text)); }});
    draw_editor = true;
    set_text("* A\nbody\n", 5);
    window->draw();
    window->focus(input_state().focus_handle);
    window->draw();
    // The clipboard by itself is exactly as long as a line may be. It is the line's own text, "b"
    // before the cursor and "ody" after it, that takes the result over the limit, so a check of
    // the clipboard's length alone would let it through.
    t.clipboard().write_text(std::string(org_editor::max_line_bytes, 'x'));
    window->dispatch_action(input::Paste{});
    t.run_until_parked();
    EXPECT_EQ(text(), "* A\nbody\n") << "one byte over with the line's own text";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Not pasted: it would make a line of 1.0 MB; the editor opens lines of up to 1 MB");

    // The refused paste must have left the cursor at 5. This short one splits the line there into
    // "bpasted" and "ody" and adds no second message.
    t.clipboard().write_text("pasted\n");
    window->dispatch_action(input::Paste{});
    t.run_until_parked();
    EXPECT_EQ(text(), "* A\nbpasted\nody\n");
    EXPECT_EQ(said.size(), 1u);
}

// A command far down a long note keeps the view where it was; the text the
// user goes on typing is on screen.
TEST_F(EditorView, ACommandBelowTheFirstScreenKeepsTheViewAndTheCursorInIt) {
    std::string note;
    for (int i = 0; i < 120; ++i) note += "* Heading " + std::to_string(i) + "\n";
    set_text(note, 0);
    auto tall = open_tall_window();
    auto frame = [&] {
        tall->draw();
        t.run_until_parked();
    };
    frame();
    const float lh = input_state().view.last_layout->line_height;
    ASSERT_GT(lh, 0);
    // The cursor will be placed five lines below the top of the view. Room for ten lines makes
    // sure it is in sight before the command runs, so a scroll afterwards would be the command's
    // doing.
    ASSERT_GE(input_state().view.scroll_handle.bounds().size.height, 10 * lh) << "room for ten lines";
    input().update(t.app, [&](Input& s, Input::Cx& cx) {
        s.view.pending_scroll = input::ScrollOffset{0, -40 * lh};
        cx.notify();
    });
    frame();
    const float before = input_state().view.scroll_handle.offset().y;
    ASSERT_FLOAT_EQ(before, -40 * lh) << "the view shows line 40 at its top";
    const std::size_t line_45 = note.find("* Heading 45\n");
    // Two bytes past the line's start is just behind the star and blank, inside the heading that
    // the command changes.
    select(line_45 + 2, line_45 + 2);
    frame();
    tall->dispatch_action(org_editor::CycleTodo{});
    t.run_until_parked();
    frame();
    ASSERT_EQ(text().substr(line_45, 17), "* TODO Heading 45");
    EXPECT_FLOAT_EQ(input_state().view.scroll_handle.offset().y, before) << "the view did not go back to line 1";
    const auto& drawn = input_state().view.last_layout;
    ASSERT_TRUE(drawn);
    EXPECT_GE(45u, drawn->first_line);
    EXPECT_LT(45u, drawn->end_line) << "the cursor's line is drawn";
}

// After a paste of many lines, at the end of a note shown whole or on its
// last screen, the view follows the cursor to the end of the pasted text.
TEST_F(EditorView, AfterAPasteOfManyLinesTheCursorIsOnScreen) {
    struct Case {
        const char* name;
        int note_lines, pasted_lines;
    };
    // Three notes shorter than, longer than and again shorter or about as long as the paste needs:
    // 3 lines fit the window, 120 do not, and 20000 pasted lines move the cursor very far in one
    // edit.
    for (const Case& c : {Case{"a short note", 3, 180}, Case{"a long note", 120, 180}, Case{"a huge paste", 10, 20000}}) {
        SCOPED_TRACE(c.name);
        std::string note;
        for (int i = 0; i < c.note_lines; ++i) note += "line " + std::to_string(i) + "\n";
        set_text(note, note.size());
        auto tall = open_tall_window();
        auto frame = [&] {
            tall->draw();
            t.run_until_parked();
        };
        frame();
        // Set again after a first frame, so the cursor is placed with a layout at hand and the
        // next frame shows the note's last screen before the paste.
        select(note.size(), note.size());
        frame();
        std::string pasted;
        for (int i = 0; i < c.pasted_lines; ++i) pasted += "pasted " + std::to_string(i) + "\n";
        // The closing "end" has no line break, so the cursor stops behind text on the last line
        // and not on an empty one.
        t.clipboard().write_text(pasted + "end");
        tall->dispatch_action(input::Paste{});
        t.run_until_parked();
        frame();
        frame();
        ASSERT_EQ(text(), note + pasted + "end");
        const std::size_t cursor_line = std::size_t(c.note_lines + c.pasted_lines);
        ASSERT_EQ(input_state().core().text.offset_to_line(input_state().core().cursor()), cursor_line);
        const auto& drawn = input_state().view.last_layout;
        ASSERT_TRUE(drawn);
        EXPECT_GE(cursor_line, drawn->first_line);
        EXPECT_LT(cursor_line, drawn->end_line) << "the cursor's line is drawn";
        ASSERT_TRUE(drawn->cursor_bounds);
        const platform::Bounds view = input_state().view.scroll_handle.bounds();
        // Stricter than the line range above, since a drawn line may be partly outside the view.
        // Half a pixel is allowed for rounding in the float positions.
        EXPECT_LE(drawn->cursor_bounds->bottom(), view.bottom() + 0.5f) << "the cursor is inside the view";
        EXPECT_GE(drawn->cursor_bounds->top(), view.top() - 0.5f);
    }
}

// The kit's picker drawn in the prompt: the calendar takes the focus, Enter
// there inserts today's timestamp at the cursor and gives the input back the
// focus; Escape drops the snapshot; a release in the picker's popup keeps the
// prompt, one outside it closes the prompt and keeps the snapshot.
class DrawnPrompt : public EditorView {
protected:
    // The base sets up the app that component::init needs, and the kit is set up before the first
    // frame draws its parts. That frame also gives the editor a layout before a prompt is opened.
    void SetUp() override {
        EditorView::SetUp();
        component::init(t.app);
        draw_editor = true;
        set_text("* A\nbody\n", 4);
        frame();
    }
    void frame() {
        window->draw();
        t.run_until_parked();
    }
    // The popup's bounds and the calendar's focus can be checked after this: the queued work runs
    // first, then a frame puts the popup on screen.
    void open() {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.open_date_picker(*window, cx); });
        t.run_until_parked();
        frame();
    }
    // Empty when the last frame drew no popup, so the tests use it both as a position and as a
    // sign that the prompt is visible.
    std::optional<platform::Bounds> popup() { return window->bounds_of("date-picker-popup"); }
    bool calendar_focused() { return picker().read(t.app).calendar.read(t.app).focus_handle.is_focused(*window); }
};

TEST_F(DrawnPrompt, EnterInTheCalendarInsertsTodayAtTheCursor) {
    open();
    ASSERT_TRUE(popup()) << "the kit's calendar popup is drawn";
    EXPECT_TRUE(calendar_focused());
    // Taken from the app's clock and not the system's, so the expected stamp follows the time the
    // app itself sees. A real day formats without fail, which makes the dereference sound.
    const std::string stamp = *org_editor::active_timestamp(org_editor::today_at(t.app.clock().now()));
    window->simulate_keystrokes("enter");
    t.run_until_parked();
    frame();
    // The key went to the calendar and not to the input, so there is no line break to take out
    // before "body".
    EXPECT_EQ(text(), "* A\n" + stamp + "body\n");
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(popup());
    EXPECT_TRUE(input_state().focus_handle.is_focused(*window));
}

TEST_F(DrawnPrompt, EscapeDropsTheSnapshot) {
    open();
    ASSERT_TRUE(calendar_focused());
    // Unlike the test that closes the picker by its field, this sends the key itself, so it also
    // covers the way from the focused calendar to the editor.
    window->simulate_keystrokes("escape");
    t.run_until_parked();
    frame();
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(has_snapshot());
    EXPECT_FALSE(popup());
    EXPECT_EQ(text(), "* A\nbody\n");
    EXPECT_TRUE(input_state().focus_handle.is_focused(*window)) << "the text has the keys again";
}

TEST_F(DrawnPrompt, AReleaseInThePopupKeepsThePromptOneOutsideClosesIt) {
    open();
    const auto inside = popup();
    ASSERT_TRUE(inside);
    // A release without a press before it is enough here: the prompt reacts to the button going
    // up. Four pixels in from the corner is within the popup but near its edge.
    window->simulate_mouse_up(platform::Point{inside->left() + 4, inside->top() + 4});
    t.run_until_parked();
    frame();
    EXPECT_TRUE(picker_open()) << "a release on the popup's edge is not outside the prompt";
    ASSERT_TRUE(popup());
    const platform::Point far{inside->right() + 200, inside->bottom() + 100};
    // Guards the test itself: if the point fell inside the popup, the checks below would say
    // nothing about an outside release.
    ASSERT_FALSE(inside->contains(far));
    window->simulate_mouse_up(far);
    t.run_until_parked();
    frame();
    EXPECT_FALSE(picker_open());
    EXPECT_TRUE(has_snapshot()) << "an outside release keeps the snapshot";
    EXPECT_FALSE(popup());
    EXPECT_EQ(text(), "* A\nbody\n");
    EXPECT_TRUE(input_state().focus_handle.is_focused(*window)) << "nothing else took the focus: the text has it";
}

// A right click in the editor of a window with the kit's root opens the drawn
// menu at the pointer; its Select All reaches the input.
TEST_F(EditorView, ARightClickOpensTheDrawnMenu) {
    component::init(t.app);
    set_text("some text", 0);
    auto framed = t.open_window(component::Root::window_root(*editor));
    framed->activate();
    framed->draw();
    t.run_until_parked();
    framed->draw();
    const auto shown = input_state().view.last_bounds;
    ASSERT_TRUE(shown);
    // Measured from where the input was last drawn, so the click lands in the editor wherever the
    // root places it.
    const platform::Point at{shown->left() + 40, shown->top() + 10};
    framed->simulate_mouse_down(at, platform::MouseButton::right);
    framed->simulate_mouse_up(at, platform::MouseButton::right);
    t.run_until_parked();
    framed->draw();
    const auto menu = framed->bounds_of("popup-menu");
    ASSERT_TRUE(menu) << "the root's fallback menu holds the editor's menu";
    EXPECT_NEAR(menu->left(), at.x, 1.0f);
    EXPECT_NEAR(menu->top(), at.y, 1.0f);
    // Select All is the last entry of the editor's menu, so one Up with nothing chosen yet reaches
    // it from the end and Enter runs it.
    framed->simulate_keystrokes("up enter");
    t.run_until_parked();
    framed->draw();
    EXPECT_FALSE(framed->bounds_of("popup-menu"));
    // "some text" is 9 bytes. The cursor started at 0 with nothing selected, so this range can
    // come from the menu's command.
    EXPECT_EQ(editor->read(t.app).selected_byte_range(t.app), (std::pair<std::size_t, std::size_t>{0, 9}));
}

}  // namespace

}  // namespace editor_view_test
