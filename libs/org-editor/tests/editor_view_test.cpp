// The editor's view and events: the context menu's enabling rules, the
// command listeners, typed text synced once, and the timestamp prompt with
// its commit, its guarded restore and its ways of closing.

#include "editor_fixture.hpp"

#include "base/input/highlight_composition.hpp"
#include "component/theme/theme.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/context_menu_port.hpp"
#include "org_editor/timestamp.hpp"

namespace {

using org_editor::CalendarDate;
using org_editor::ContextMenuItem;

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
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0], (ContextMenuItem{"Cut", "input::Cut", c.cut}));
        EXPECT_EQ(items[1], (ContextMenuItem{"Copy", "input::Copy", c.copy}));
        EXPECT_EQ(items[2], (ContextMenuItem{"Paste", "input::Paste", c.paste}));
        EXPECT_TRUE(items[3].separator());
        EXPECT_EQ(items[4], (ContextMenuItem{"Select All", "input::SelectAll", true}));
    }
}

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
    void set_text(const std::string& text, std::size_t at) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(text, at, *window, cx); });
        t.run_until_parked();
    }
    void open_picker(CalendarDate date) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.open_date_picker(*window, cx); });
        picker().set_date(date);
        t.run_until_parked();
    }
    org_editor::SimpleDatePicker& picker() {
        return static_cast<org_editor::SimpleDatePicker&>(editor->read(t.app).date_picker());
    }
    // Enter in the input: its line break, then its enter event.
    void press_enter() {
        input().update(t.app, [](Input& s, Input::Cx& cx) { s.enter(false, false, cx); });
        t.run_until_parked();
    }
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
    bool has_snapshot() { return editor->read(t.app).date_picker_snapshot().has_value(); }
};

TEST_F(EditorView, EachTypedCharacterIsSyncedAndCountedOnce) {
    for (const char* c : {"a", "b", "c"}) type(c);
    EXPECT_EQ(doc().text(), "abc");
    EXPECT_EQ(editor->read(t.app).edit_count(), 3u);
}

TEST_F(EditorView, EnterCommitsOneTimestampAtTheSnapshotCursor) {
    set_text("* A\nbody\n", 4);
    open_picker({2028, 2, 29});
    ASSERT_TRUE(picker_open());
    press_enter();
    EXPECT_EQ(text(), "* A\n<2028-02-29 Tue>body\n");
    EXPECT_EQ(cursor(), 4u + 16u);
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(has_snapshot());
    EXPECT_EQ(doc().text(), text());
}

TEST_F(EditorView, EnterKeepsWhatWasTypedSinceThePickerOpened) {
    set_text("* A\nbody\n", 4);
    open_picker({2024, 3, 7});
    type_at(8, "Z");  // typed at the end of "body" while the picker is open
    press_enter();
    EXPECT_EQ(text(), "* A\nbodyZ<2024-03-07 Thu>\n");
    EXPECT_FALSE(picker_open());
}

TEST_F(EditorView, APickedDateInsertsAndFocusesTheInput) {
    set_text("x\n", 1);
    open_picker({2028, 2, 29});
    picker().choose({2024, 1, 5}, t.app);
    t.run_until_parked();
    EXPECT_EQ(text(), "x<2024-01-05 Fri>\n");
    EXPECT_FALSE(picker_open());
    EXPECT_TRUE(has_snapshot()) << "kept until the next opening";
    EXPECT_TRUE(input_state().focus_handle.is_focused(*window));
    // Clearing the picker inserts nothing.
    open_picker({2028, 2, 29});
    picker().clear(t.app);
    t.run_until_parked();
    EXPECT_EQ(text(), "x<2024-01-05 Fri>\n");
}

TEST_F(EditorView, EscapeDropsTheSnapshot) {
    set_text("x\n", 1);
    open_picker({2028, 2, 29});
    ASSERT_TRUE(has_snapshot());
    picker().dismiss(t.app);
    t.run_until_parked();
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(has_snapshot());
    // A commit without a date closes and inserts nothing.
    open_picker({2028, 2, 29});
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.commit_date_picker(*window, cx); });
    EXPECT_FALSE(picker_open());
}

TEST_F(EditorView, TheDrawnEditorColoursHeadingStarsFromTheTheme) {
    theme::init(t.app);
    draw_editor = true;
    set_text("* A\nbody\n", 0);
    window->draw();
    t.run_until_parked();
    const Input& s = input_state();
    ASSERT_NE(s.view.editor_style.highlight_styles, nullptr) << "the view took the theme's resolver";
    auto coloured = [&](std::size_t start, std::size_t end) {
        for (const auto& entry : input::highlighter_styles(s.view.highlighter, {start, end},
                                                           s.view.editor_style.highlight_styles.get()))
            if (entry.style.color && entry.range.start < end && entry.range.end > start) return true;
        return false;
    };
    EXPECT_TRUE(coloured(0, 1)) << "the stars";
    EXPECT_FALSE(coloured(4, 8)) << "body text";
}

TEST_F(EditorView, AnActionReachesItsListenerOnlyWithTheInputFocused) {
    draw_editor = true;
    set_text("* A\n", 2);
    window->draw();
    window->focus(other_panel);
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

TEST_F(EditorView, TheContextMenuShowsTheInputsFlags) {
    draw_editor = true;
    set_text("some text", 0);
    auto menu = std::make_shared<org_editor::RecordingContextMenu>();
    with_editor([&](OrgEditor& e, OrgEditor::Cx&) { e.set_context_menu(menu); });
    select(0, 4);
    t.clipboard().write_text("clip");
    input::RightClickMenuRequest request;
    request.has_selection = true;
    request.code_editor = true;
    (*input_state().right_click_handler)(request, *window, t.app);
    t.run_until_parked();
    ASSERT_EQ(menu->items().size(), 5u);
    EXPECT_TRUE(menu->items()[0].enabled);
    EXPECT_TRUE(menu->items()[2].enabled);
    window->focus(input_state().focus_handle);
    window->draw();
    EXPECT_TRUE(menu->choose("Select All", t.app));
    t.run_until_parked();
    EXPECT_EQ(editor->read(t.app).selected_byte_range(t.app), (std::pair<std::size_t, std::size_t>{0, 9}));
}

}  // namespace
