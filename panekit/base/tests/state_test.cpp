/*
 * Drives a whole input state inside a test window and checks text, events, history, blinking and
 * the clipboard. Scenario opens the window, creates the state in it, records the events it emits
 * and draws once; the tests then act through the input method handler, through edit or through
 * update. Events and blink changes may arrive as queued work, so run_until_parked comes between an
 * action and its checks. Text that is typed while composing, clamped or set by the program differs
 * in which events and undo steps it leaves.
 */
#include "base/input/state.hpp"

#include <gtest/gtest.h>

#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input {
namespace state_test {
namespace {

using namespace platform;
using std::chrono::milliseconds;

// Member order matters: the app comes first because other is built from it, and members are
// destroyed in reverse, so the subscription ends before the events vector its callback writes to.
template <class M>
struct Scenario {
    using State = InputBaseState<M>;
    TestApp t;
    // A second focus target. Focusing it is how the tests take the focus away from the input.
    FocusHandle other{t.app};
    std::unique_ptr<Window> window;
    std::optional<Entity<State>> state;
    std::vector<InputEvent> events;
    Subscription events_sub;

    Scenario() {
        window = t.open_window([this](Window&, App&) -> AnyElement {
            auto root = div().track_focus(other);
            // The window opens before the state exists, because State::make needs the window;
            // until then the root has no input child.
            if (state) root = std::move(root).child(div().track_focus(state->read(t.app).focus_handle));
            return root;
        });
        state = t.app.new_entity<State>([this](typename State::Cx& cx) { return State::make(*window, cx); });
        events_sub = t.app.subscribe<InputEvent>(state->id(), [this](const InputEvent& e, App&) {
            events.push_back(e);
            return true;
        });
        // Draws with the state in place, so that the input's focus handle is part of the tree
        // before a test focuses it.
        window->draw();
        t.run_until_parked();
    }
    InputStateHandler<M> handler() { return InputStateHandler<M>(t.app, *state); }
    template <class F>
    void edit(F f) {
        state->update(t.app, [&](State& s, typename State::Cx& cx) { s.edit(cx, f); });
        t.run_until_parked();
    }
    const InputCore& core() { return state->read(t.app).core(); }
    std::string text() { return core().text.to_string(); }
    bool cursor_visible() { return state->read(t.app).blink_cursor.read(t.app).visible(); }
    std::size_t count(InputEvent e) { return std::count(events.begin(), events.end(), e); }
};

TEST(InputState, TypedIntoComposedInSelectedUndoneAndRedone) {
    Scenario<TextareaMode> s;
    auto h = s.handler();
    h.replace_text_in_range(std::nullopt, "hello");
    s.t.run_until_parked();
    EXPECT_EQ(s.text(), "hello");
    EXPECT_EQ(s.count(InputEvent::change()), 1u);
    h.replace_and_mark_text_in_range(std::nullopt, "k", std::nullopt);
    h.replace_and_mark_text_in_range(std::nullopt, "ka", std::nullopt);
    s.t.run_until_parked();
    EXPECT_EQ(s.count(InputEvent::change()), 1u);  // none while composing
    // The range is in UTF-16 units: five for "hello", then "ka", which replaced the earlier "k"
    // instead of following it.
    EXPECT_EQ(h.marked_text_range(), (platform::Utf16Range{5, 7}));
    h.replace_text_in_range(std::nullopt, "\xE3\x81\x8B");
    s.t.run_until_parked();
    EXPECT_EQ(s.text(), "hello\xE3\x81\x8B");
    EXPECT_EQ(s.count(InputEvent::change()), 2u);
    s.edit([](InputCore& c) { c.select_all(); });
    // The committed character takes three bytes in UTF-8 but one unit in UTF-16, so the selection
    // ends at 6 and not at 8.
    EXPECT_EQ(h.selected_text_range(false)->range, (platform::Utf16Range{0, 6}));
    // One undo takes back the whole composition, although three calls built it up.
    s.edit([](InputCore& c) { c.undo(); });
    EXPECT_EQ(s.text(), "hello");
    s.edit([](InputCore& c) { c.undo(); });
    EXPECT_EQ(s.text(), "");
    s.edit([](InputCore& c) { c.redo(); });
    EXPECT_EQ(s.text(), "hello");
}

TEST(InputState, FocusStartsBlinkAndBlurStopsIt) {
    Scenario<InputMode> s;
    EXPECT_FALSE(s.cursor_visible());
    s.window->focus(s.state->read(s.t.app).focus_handle);
    s.t.run_until_parked();
    EXPECT_EQ(s.count(InputEvent::focus()), 1u);
    EXPECT_TRUE(s.cursor_visible());
    s.t.advance_clock(milliseconds(500));
    EXPECT_FALSE(s.cursor_visible());
    s.handler().replace_text_in_range(std::nullopt, "a");  // typing pauses the blink
    s.t.run_until_parked();
    EXPECT_TRUE(s.cursor_visible());
    s.window->focus(s.other);
    s.t.run_until_parked();
    EXPECT_EQ(s.count(InputEvent::blur()), 1u);
    s.t.advance_clock(milliseconds(2000));
    EXPECT_TRUE(s.cursor_visible());  // stopped: the stale step only shows it
}

TEST(InputState, SetValueEmitsNothingAndLeavesNoHistory) {
    Scenario<InputMode> s;
    s.state->update(s.t.app, [](auto& st, auto& cx) {
        // Disabling the field does not block set_value, and the flag is still set afterwards.
        st.configure().disabled = true;
        st.set_value("value", cx);
    });
    s.t.run_until_parked();
    EXPECT_EQ(s.text(), "value");
    EXPECT_TRUE(s.core().disabled);
    EXPECT_TRUE(s.events.empty());
    EXPECT_TRUE(s.core().undo_manager.undo_stack().empty());
    EXPECT_EQ(s.core().cursor(), 5u);
}

TEST(InputState, BlurClampsANumberFieldToItsBounds) {
    Scenario<InputMode> s;
    s.state->update(s.t.app, [](auto& st, auto&) {
        st.configure().mask_pattern = MaskPattern::number(std::nullopt, std::nullopt);
        // Step 1 with bounds 0 and 10. The bounds are not applied while typing, so 25 stands until
        // the blur turns it into 10.
        st.number_step = NumberStep{1.0, 0.0, 10.0};
    });
    s.window->focus(s.state->read(s.t.app).focus_handle);
    s.handler().replace_text_in_range(std::nullopt, "25");
    s.t.run_until_parked();
    // Drops the events of focusing and typing, so that the two checked below come from the blur
    // alone.
    s.events.clear();
    s.window->focus(s.other);
    s.t.run_until_parked();
    EXPECT_EQ(s.text(), "10");
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0], InputEvent::change());  // before the blur event
    EXPECT_EQ(s.events[1], InputEvent::blur());
}

TEST(InputState, EnterInASingleLineEmitsPressEnter) {
    Scenario<InputMode> s;
    s.state->update(s.t.app, [](auto& st, auto& cx) { st.enter_single_line(false, true, cx); });
    s.t.run_until_parked();
    // Both flags travel unchanged into the event, and no line break is added to the text.
    EXPECT_EQ(s.count(InputEvent::press_enter(false, true)), 1u);
    EXPECT_EQ(s.text(), "");
}

TEST(InputState, CopyAndPasteThroughTheClipboard) {
    Scenario<TextareaMode> s;
    s.handler().replace_text_in_range(std::nullopt, "abc");
    s.edit([](InputCore& c) {
        c.select_all();
        c.copy();
    });
    EXPECT_EQ(s.t.clipboard().read_text(), "abc");
    s.edit([](InputCore& c) {
        // Collapses the selection to the end; pasting over the selected text would give "abc"
        // again.
        c.move_to_with_affinity(3, false);
        c.paste();
    });
    EXPECT_EQ(s.text(), "abcabc");
    EXPECT_FALSE(s.state->read(s.t.app).presentation().is_code_editor);
}

}  // namespace
}  // namespace state_test
}  // namespace input
