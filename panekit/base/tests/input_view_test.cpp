/*
 * Drives a real input view in a headless window and checks what keystrokes, mouse events and clock
 * ticks do to it. View builds the app, the window and one input entity; PointerView adds points
 * taken from the painted layout, and EditorView adds language providers that answer at once. A
 * test sends events through the window, lets the app run until it is parked, then reads the entity
 * back, so layout and offsets come from the last paint. Effects that wait on a timer need the test
 * clock moved forward as well. Selections are byte ranges that exclude their end.
 */
#include <gtest/gtest.h>

#include "base/init.hpp"
#include "base/input/actions.hpp"
#include "base/input/key_bindings.hpp"
#include "base/input/state.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input {
namespace {

using namespace platform;

// An input view in a headless window, focused, with the default bindings.
template <class M>
struct View {
    using State = InputBaseState<M>;
    // Declared first and so destroyed last: the window, the entity and the subscription are
    // released while the app they belong to still exists.
    TestApp t;
    std::unique_ptr<Window> window;
    // Optional because the window is opened before the entity is made; until it is filled, the
    // root builder returns an empty div.
    std::optional<Entity<State>> state;
    std::vector<InputEvent> events;
    Subscription events_sub;

    // The order matters: the entity is made from the window, so the window opens first and the
    // root builder has to cope with a missing state. The draw follows once the state is set, which
    // puts the input in the tree before it gets the focus.
    View() {
        state::init(t.app);
        // The callback captures this, so a View has to stay where it was built for as long as its
        // window lives.
        window = t.open_window([this](Window&, App&) -> AnyElement {
            if (!state) return div();
            return div().size_full().child(platform::view(*state));
        });
        state = t.app.new_entity<State>([this](typename State::Cx& cx) { return State::make(*window, cx); });
        // Keeps the events in the order they arrive, so a test can look at the latest one with
        // back().
        events_sub = t.app.subscribe<InputEvent>(state->id(), [this](const InputEvent& e, App&) {
            events.push_back(e);
            return true;
        });
        window->draw();
        window->focus(state->read(t.app).focus_handle);
        t.run_until_parked();
    }
    // Replaces the text and then the selection, in two separate updates. The offsets are bytes in
    // the new text and have to lie within it.
    void set(std::string_view text, ByteRange selection) {
        // The selection is placed once the text is painted, as a user would find it.
        state->update(t.app, [&](State& s, typename State::Cx& cx) { s.set_value(text, cx); });
        t.run_until_parked();
        state->update(t.app, [&](State& s, typename State::Cx& cx) {
            s.edit(cx, [&](InputCore& c) { c.set_selected_range(selection); });
        });
        // Lets whatever the selection change queued run before the caller checks events, clipboard
        // or layout.
        t.run_until_parked();
    }
    // Changes settings on the core directly and then notifies by hand, so that the view is
    // rendered with the new flags before the next key or click is sent.
    template <class F>
    void configure(F f) {
        state->update(t.app, [&](State& s, typename State::Cx& cx) {
            f(s.configure());
            cx.notify();
        });
        t.run_until_parked();
    }
    // True when some handler took the keystroke.
    bool press(std::string_view keys) {
        auto k = Keystroke::parse(keys);
        EXPECT_TRUE(k) << keys;
        // The result is taken from the dispatch itself; the wait after it only lets the effects
        // finish, so text and selection can be read straight after press().
        bool handled = window->dispatch_keystroke(*k);
        t.run_until_parked();
        return handled;
    }
    const InputCore& core() { return state->read(t.app).core(); }
    std::string text() { return core().text.to_string(); }
    ByteRange selection() { return core().selections.active().range(); }
};

// keystroke → action → effect, in the mode the row names.
struct KeyRow {
    // One keystroke in the form Keystroke::parse reads, such as "cmd-shift-up".
    const char* keys;
    const char* before;
    // Set before the key is pressed. Equal ends mean a bare caret: {5, 5} in "hello" is the caret
    // after the last letter.
    ByteRange selection;
    const char* after;
    // Holds the ordered range without its direction, so {1, 2} after "shift-left" from 2 does not
    // tell which end is the moving one.
    ByteRange selection_after;
    // What press() has to return. False stands for a key the input lets go on to others, which is
    // checked apart from the text staying the same.
    bool handled = true;
};

// Each row gets a view of its own, so undo history, clipboard and selection cannot leak from one
// row into the next. The messages name the key and the text because all rows fail on the same
// source lines.
template <class M>
void run_rows(std::initializer_list<KeyRow> rows) {
    for (const KeyRow& r : rows) {
        View<M> v;
        v.set(r.before, r.selection);
        EXPECT_EQ(v.press(r.keys), r.handled) << r.keys << " on \"" << r.before << "\"";
        EXPECT_EQ(v.text(), r.after) << r.keys << " on \"" << r.before << "\"";
        EXPECT_EQ(v.selection(), r.selection_after) << r.keys << " on \"" << r.before << "\"";
    }
}

// Rows marked false must leave both text and selection alone as well as report the key as not
// taken. With a selection, "left" at offset 0 still has work to do: {0, 3} collapses to {0, 0}, so
// that one counts as handled while a bare caret at 0 does not.
TEST(InputViewKeys, SingleLine) {
    run_rows<InputMode>({
        {"backspace", "hello", {5, 5}, "hell", {4, 4}},
        {"shift-backspace", "hello", {1, 3}, "hlo", {1, 1}},
        {"backspace", "hello", {0, 0}, "hello", {0, 0}, false},  // nothing before the caret
        {"delete", "hello", {0, 0}, "ello", {0, 0}},
        {"cmd-backspace", "hello world", {5, 5}, " world", {0, 0}},
        {"cmd-delete", "hello world", {5, 5}, "hello", {5, 5}},
        {"alt-backspace", "hello world", {11, 11}, "hello ", {6, 6}},
        {"alt-delete", "hello world", {0, 0}, " world", {0, 0}},
        {"left", "hello", {0, 0}, "hello", {0, 0}, false},
        {"left", "hello", {0, 3}, "hello", {0, 0}},  // a selection at 0 collapses
        {"right", "hello", {5, 5}, "hello", {5, 5}, false},
        {"shift-right", "hello", {2, 2}, "hello", {2, 3}},
        {"shift-left", "hello", {2, 2}, "hello", {1, 2}},
        {"home", "hello world", {7, 7}, "hello world", {0, 0}},
        {"ctrl-e", "hello world", {2, 2}, "hello world", {11, 11}},
        {"cmd-left", "hello world", {7, 7}, "hello world", {0, 0}},
        {"shift-end", "hello world", {6, 6}, "hello world", {6, 11}},
        {"alt-right", "hello world", {0, 0}, "hello world", {5, 5}},
        {"alt-left", "hello world", {11, 11}, "hello world", {6, 6}},
        {"alt-shift-right", "hello world", {0, 0}, "hello world", {0, 5}},
        {"cmd-a", "hello", {2, 2}, "hello", {0, 5}},
        {"cmd-down", "hello", {0, 0}, "hello", {5, 5}},
        {"cmd-shift-up", "hello", {3, 3}, "hello", {0, 3}},
        {"tab", "ab", {1, 1}, "ab", {1, 1}, false},      // no indenting in a single line
        {"up", "ab", {1, 1}, "ab", {1, 1}, false},       // nor rows
        {"pagedown", "ab", {1, 1}, "ab", {1, 1}, false},
        {"cmd-alt-down", "ab", {1, 1}, "ab", {1, 1}, false},
        {"cmd-.", "ab", {1, 1}, "ab", {1, 1}, false},
    });
}

// Vertical moves keep the column: in "abc\ndef" the caret at 2 goes down to 4 + 2 = 6, as the
// second row starts at byte 4. With shift the old end stays: from 4 in "ab\ncd", column 1, the
// head goes to 1 and the range is {1, 4}. A page move is cut to the first or last row but keeps
// its column too, so 3 in "a\nb" becomes 1.
TEST(InputViewKeys, TextArea) {
    run_rows<TextareaMode>({
        {"enter", "ab", {1, 1}, "a\nb", {2, 2}},
        {"shift-enter", "ab", {0, 2}, "\n", {1, 1}},
        {"cmd-up", "a\nb", {3, 3}, "a\nb", {0, 0}},
        {"cmd-shift-down", "a\nbc", {1, 1}, "a\nbc", {1, 4}},
        {"pageup", "a\nb", {3, 3}, "a\nb", {1, 1}},  // a page is more than the text
        {"pagedown", "a\nb", {0, 0}, "a\nb", {2, 2}},
        {"down", "abc\ndef", {2, 2}, "abc\ndef", {6, 6}},
        {"shift-up", "ab\ncd", {4, 4}, "ab\ncd", {1, 4}},
        {"cmd-.", "ab", {1, 1}, "ab", {1, 1}, false},
    });
}

// The event and the propagation are separate results: in a single line, enter is announced to
// subscribers and still reported as not taken. The first argument of press_enter is true for cmd,
// the second for shift.
TEST(InputViewKeys, EnterEventsAndPropagation) {
    View<InputMode> single;
    single.set("ab", {1, 1});
    EXPECT_FALSE(single.press("shift-enter"));  // a single line inserts nothing and lets it go on
    EXPECT_EQ(single.text(), "ab");
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(single.events.empty());
    EXPECT_EQ(single.events.back(), InputEvent::press_enter(false, true));
    single.press("cmd-enter");
    EXPECT_EQ(single.events.back(), InputEvent::press_enter(true, false));

    View<TextareaMode> area;
    area.set("ab", {2, 2});
    area.press("enter");
    // In a text area enter also edits the text, so this holds only if the enter event comes after
    // any event caused by the inserted line break.
    EXPECT_EQ(area.events.back(), InputEvent::press_enter(false, false));
}

// One level is two spaces here, and shift-tab takes off exactly what tab put in.
TEST(InputViewKeys, TabIndentsATextArea) {
    View<TextareaMode> v;
    v.set("ab", {0, 0});
    EXPECT_TRUE(v.press("tab"));
    EXPECT_EQ(v.text(), "  ab");
    EXPECT_TRUE(v.press("shift-tab"));
    EXPECT_EQ(v.text(), "ab");
}

// The cut leaves the caret at 0, so the paste restores the text. Undo then takes back the paste
// alone, giving " world" and not the text before the cut, and redo puts it in again.
TEST(InputViewKeys, ClipboardUndoAndTheMask) {
    View<InputMode> v;
    v.set("hello world", {0, 5});
    v.press("cmd-x");
    EXPECT_EQ(v.text(), " world");
    EXPECT_EQ(v.t.clipboard().read_text(), "hello");
    v.press("cmd-e");  // unbound: nothing
    v.press("cmd-v");
    EXPECT_EQ(v.text(), "hello world");
    EXPECT_TRUE(v.press("cmd-z"));
    EXPECT_EQ(v.text(), " world");
    v.press("cmd-shift-z");
    EXPECT_EQ(v.text(), "hello world");

    // A masked input never hands its text out: copy and cut leave the clipboard and the text.
    v.configure([](InputCore& c) { c.masked = true; });
    v.set("secret", {0, 6});
    // A known value in the clipboard shows that neither key writes to it; an empty clipboard could
    // not tell a refused copy from an overwritten one that was cleared.
    v.t.clipboard().write_text("before");
    v.press("cmd-c");
    v.press("cmd-x");
    EXPECT_EQ(v.t.clipboard().read_text(), "before");
    EXPECT_EQ(v.text(), "secret");
    // The same text can be asked for through the handler's range query, so the mask has to hold
    // there too: the query for all six characters returns nothing.
    InputStateHandler<InputMode> handler(v.t.app, *v.state);
    std::optional<platform::Utf16Range> adjusted;
    EXPECT_FALSE(handler.text_for_range({0, 6}, &adjusted));
    EXPECT_TRUE(handler.is_masked());
}

// The refused keys must leave the selection at {0, 5}, because the later steps build on it: copy
// yields "hello", shift-left moves the head from 5 to 4, and right collapses {0, 4} to its end, 4.
TEST(InputViewKeys, ReadOnlyAndDisabledKeepOnlyTheNonEditingListeners) {
    for (bool disabled : {false, true}) {
        View<TextareaMode> v;
        v.set("hello", {0, 5});
        // The conditional yields the field itself, not a copy, so the assignment sets exactly one
        // of the two flags.
        v.configure([&](InputCore& c) { (disabled ? c.disabled : c.read_only) = true; });
        for (const char* k : {"backspace", "delete", "cmd-v", "cmd-x", "enter", "tab", "cmd-z"})
            EXPECT_FALSE(v.press(k)) << k;
        EXPECT_EQ(v.text(), "hello");
        EXPECT_TRUE(v.press("cmd-c"));
        EXPECT_EQ(v.t.clipboard().read_text(), "hello");
        EXPECT_TRUE(v.press("shift-left"));
        EXPECT_EQ(v.selection(), (ByteRange{0, 4}));
        EXPECT_TRUE(v.press("right"));
        EXPECT_EQ(v.selection(), (ByteRange{4, 4}));
    }
}

// Escape has an order of precedence: extra cursors go first, even with clean_on_escape on, and
// only a press with a single cursor empties the text. With neither to do, the key is passed on.
TEST(InputViewKeys, EscapeWithSeveralCursorsKeepsTheFirst) {
    View<TextareaMode> v;
    v.set("one\ntwo", {1, 1});
    v.configure([](InputCore& c) {
        c.clean_on_escape = true;
        // The new cursor takes its id from the same collection. Offset 5 is after the "t" of
        // "two", on another line than the first cursor at 1.
        c.selections.add(Selection::cursor(c.selections.take_id(), 5));
    });
    EXPECT_TRUE(v.press("escape"));
    EXPECT_EQ(v.core().selections.size(), 1u);
    EXPECT_EQ(v.text(), "one\ntwo");
    EXPECT_TRUE(v.press("escape"));  // one cursor left: the text is cleaned
    EXPECT_EQ(v.text(), "");
    v.configure([](InputCore& c) { c.clean_on_escape = false; });
    EXPECT_FALSE(v.press("escape"));
}

// The last entry of the path is the innermost context around the focus, so this fails if the input
// is not focused or if something inside it declares a context of its own without "Input".
TEST(InputView, RootDeclaresTheInputContextAndTracksFocus) {
    View<EditorMode> v;
    auto path = v.window->context_path();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.back().contains("Input"));
    EXPECT_TRUE(v.window->bounds_of("input-state"));
}

}  // namespace
}  // namespace input

namespace input {
namespace {

// Pointer gestures through the window, at points taken from the painted layout.
struct PointerView : View<EditorMode> {
    // Adds up the parts of a position: the left edge of the bounds, the gutter, and the column's
    // place within its line; downward, the line's top and its wrapped row. The 1 and 2 px move the
    // point off the border into the character and row. The line must have been painted, and a
    // point taken before an edit or a scroll may no longer match its column afterwards.
    platform::Point at(std::size_t line, std::size_t column) {
        const auto& s = state->read(t.app);
        const LastLayout& l = *s.view.last_layout;
        auto k = l.index_of(line);
        EXPECT_TRUE(k);
        auto p = (*l.lines)[*k].position_for_index(column, l.metrics(), false);
        EXPECT_TRUE(p);
        return {s.view.last_bounds->left() + l.gutter_width + p->x + 1, s.view.last_bounds->top() + l.line_top(*k) + p->y + 2};
    }
    // Press and release carry the same count, and the app runs only after both. Tests that need to
    // see the state between them call the window directly.
    void click(platform::Point p, int count = 1, Modifiers m = {}) {
        window->simulate_mouse_down(p, MouseButton::left, m, count);
        window->simulate_mouse_up(p, MouseButton::left, m, count);
        t.run_until_parked();
    }
};

TEST(InputViewPointer, ClicksDragsAndAltClicks) {
    PointerView v;
    v.set("alpha beta\ngamma delta\nomega", {0, 0});
    ASSERT_TRUE(v.state->read(v.t.app).view.last_layout);
    v.click(v.at(1, 2));
    EXPECT_EQ(v.selection(), (ByteRange{13, 13}));
    v.click(v.at(0, 7), 2);
    EXPECT_EQ(v.selection(), (ByteRange{6, 10}));
    v.click(v.at(2, 1), 3);
    EXPECT_EQ(v.selection(), (ByteRange{23, 28}));

    // A drag with the button held extends the selection, also past the input.
    v.window->simulate_mouse_down(v.at(0, 1));
    v.window->simulate_mouse_move(v.at(1, 3), MouseButton::left);
    v.t.run_until_parked();
    EXPECT_EQ(v.selection(), (ByteRange{1, 14}));
    // Far below the last line a point counts as the end of the text, so the head goes to 28 while
    // the anchor stays at 1.
    v.window->simulate_mouse_move({v.at(0, 0).x, 5000}, MouseButton::left);
    v.t.run_until_parked();
    EXPECT_EQ(v.selection(), (ByteRange{1, 28}));
    v.window->simulate_mouse_up({v.at(0, 0).x, 5000});
    v.t.run_until_parked();
    EXPECT_FALSE(v.state->read(v.t.app).pointer.selecting);

    Modifiers alt;
    alt.alt = true;
    // The plain click first brings the selection back to one caret, so that the alt click has
    // exactly one to add to. The added cursor, at 23 + 2 = 25, is the second in the list.
    v.click(v.at(0, 2));
    v.click(v.at(2, 2), 1, alt);
    ASSERT_EQ(v.core().selections.size(), 2u);
    EXPECT_EQ(v.core().selections.all()[1].range(), (ByteRange{25, 25}));
}

// As in X text fields: what is selected, by drag, double click or keys,
// becomes the primary selection (a masked field's never does), and a middle
// click pastes the primary selection where it is, moving the cursor there.
TEST(InputViewPointer, SelectionsGoToThePrimarySelectionAndAMiddleClickPastesIt) {
    PointerView v;
    v.set("alpha beta\ngamma delta\nomega", {0, 0});
    auto& clipboard = v.t.clipboard();
    EXPECT_FALSE(clipboard.primary) << "a cursor selects nothing";
    v.click(v.at(0, 7), 2);
    EXPECT_EQ(clipboard.primary, "beta");
    v.window->simulate_mouse_down(v.at(1, 0));
    v.window->simulate_mouse_move(v.at(1, 5), MouseButton::left);
    v.window->simulate_mouse_up(v.at(1, 5));
    v.t.run_until_parked();
    EXPECT_EQ(clipboard.primary, "gamma");
    v.click(v.at(2, 2));
    EXPECT_EQ(clipboard.primary, "gamma") << "a click that selects nothing keeps it";
    EXPECT_EQ(clipboard.read_text(), std::nullopt) << "the clipboard is left alone";

    clipboard.primary = "X ";
    v.window->simulate_mouse_down(v.at(1, 6), MouseButton::middle);
    v.window->simulate_mouse_up(v.at(1, 6), MouseButton::middle);
    v.t.run_until_parked();
    EXPECT_EQ(v.text(), "alpha beta\ngamma X delta\nomega");
    EXPECT_EQ(v.selection(), (ByteRange{19, 19}));
    EXPECT_TRUE(v.press("cmd-z"));
    EXPECT_EQ(v.text(), "alpha beta\ngamma delta\nomega") << "one undo step";

    // The mask goes on before the new text is set and selected, since the test wants a selection
    // made while masked. The primary selection still holds the "X " put there earlier.
    v.state->update(v.t.app, [](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.masked = true; }); });
    v.set("secret", {0, 6});
    EXPECT_EQ(clipboard.primary, "X ") << "a masked field's selection stays its own";
}

// The press lands at offset 2, inside {0, 5}, so the selection is kept and the request can report
// it. Press and release together must make one request, not one each.
TEST(InputViewPointer, RightClickOpensTheMenuHandler) {
    PointerView v;
    v.set("hello world", {0, 5});
    std::vector<RightClickMenuRequest> requests;
    v.state->update(v.t.app, [&](auto& s, auto&) {
        s.right_click_handler = std::make_shared<RightClickHandler>(
            [&](const RightClickMenuRequest& r, Window&, App&) { requests.push_back(r); });
    });
    v.t.run_until_parked();
    platform::Point inside = v.at(0, 2);
    v.window->simulate_mouse_down(inside, MouseButton::right);
    v.window->simulate_mouse_up(inside, MouseButton::right);
    v.t.run_until_parked();
    EXPECT_EQ(v.selection(), (ByteRange{0, 5}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].has_selection);
    EXPECT_TRUE(requests[0].code_editor);
    EXPECT_FLOAT_EQ(requests[0].x, inside.x);
}

TEST(InputViewPointer, WheelScrollsUntilTheEnd) {
    PointerView v;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    v.set(text, {0, 0});
    // Offsets run from 0 at the top to negative values farther down, so "less than" below means
    // scrolled further.
    auto offset = [&] { return v.state->read(v.t.app).view.scroll_handle.offset().y; };
    platform::Point p = v.at(0, 1);
    v.window->simulate_scroll(p, ScrollDelta{{0, -3}, true});
    v.t.run_until_parked();
    float after_one = offset();
    EXPECT_LT(after_one, 0);
    // Goes far past the end on purpose, so that the bottom offset is the clamped one.
    for (int i = 0; i < 200; ++i) v.window->simulate_scroll(p, ScrollDelta{{0, -30}, true});
    v.t.run_until_parked();
    float bottom = offset();
    v.window->simulate_scroll(p, ScrollDelta{{0, -30}, true});
    v.t.run_until_parked();
    EXPECT_EQ(offset(), bottom);  // held at the end
    v.window->simulate_scroll(p, ScrollDelta{{0, 1000}, false});
    v.t.run_until_parked();
    // Holds only if the excess was thrown away at the end. Had the view stored the overshoot, part
    // of these 1000 px would be spent on winding it back. The false in the delta makes the amount
    // count as plain pixels.
    EXPECT_EQ(offset(), bottom + 1000);
    v.window->simulate_scroll(p, ScrollDelta{{0, 9000}, false});
    v.t.run_until_parked();
    EXPECT_EQ(offset(), 0);
}

// After the one mouse move the pointer stands still, so scrolling further can come only from the
// timer. The 80 px below the bottom is where AutoScroll::compute_delta reaches its largest step.
TEST(InputViewPointer, DragBelowTheEdgeAutoScrollsPerTick) {
    PointerView v;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    v.set(text, {0, 0});
    auto& s0 = v.state->read(v.t.app);
    // Read, like the first point, before the drag starts, so that neither depends on how far the
    // content has scrolled by then.
    float bottom = s0.view.last_bounds->bottom();
    platform::Point first = v.at(0, 1);
    v.window->simulate_mouse_down(first);
    v.window->simulate_mouse_move({first.x, bottom + 80}, MouseButton::left);
    v.t.run_until_parked();
    auto offset = [&] { return v.state->read(v.t.app).view.scroll_handle.offset().y; };
    // Taken after the move has been handled, so that only what the ticks add is compared.
    float start = offset();
    v.t.advance_clock(std::chrono::milliseconds(16));
    float one = offset();
    EXPECT_LT(one, start);
    v.t.advance_clock(std::chrono::milliseconds(16 * 4));
    EXPECT_LT(offset(), one);
    // Each line is 5 bytes with its break, so byte 100 is 20 lines down.
    EXPECT_GT(v.selection().end, 100u);  // the selection follows the text under the pointer
    v.window->simulate_mouse_up({first.x, bottom + 80});
    v.t.run_until_parked();
    float stopped = offset();
    v.t.advance_clock(std::chrono::milliseconds(16 * 4));
    // Four more intervals without any movement show that the release ended the timer and did not
    // just skip a step.
    EXPECT_EQ(offset(), stopped);
}

}  // namespace
}  // namespace input

namespace input {
namespace {

// The origin kept by a double click is what holds the word covered during a drag, so it has to be
// cleared along with the selecting flag wherever the button is let go.
TEST(InputViewPointer, AReleaseOutsideTheInputEndsTheWordGesture) {
    View<EditorMode> v;
    v.set("one two three", {0, 0});
    // The input fills the window; shrink nothing, release far outside it.
    const auto& s = v.state->read(v.t.app);
    const LastLayout& l = *s.view.last_layout;
    // Five blanks to the right of the text's start is column 5 when letters are as wide as blanks,
    // which falls in "two", {4, 7}.
    platform::Point two{s.view.last_bounds->left() + l.gutter_width + 5 * l.space_width, s.view.last_bounds->top() + 3};
    v.window->simulate_mouse_down(two, MouseButton::left, {}, 2);
    v.t.run_until_parked();
    EXPECT_EQ(v.selection(), (ByteRange{4, 7}));
    v.window->simulate_mouse_up({-50, -50}, MouseButton::left, {}, 2);
    v.t.run_until_parked();
    EXPECT_FALSE(v.state->read(v.t.app).pointer.word_selection_origin);
    EXPECT_FALSE(v.state->read(v.t.app).pointer.selecting);
}

}  // namespace
}  // namespace input

namespace input {
namespace {

using std::chrono::milliseconds;

// "alpha" is defined at "beta" in the same buffer.
struct LinkDefinitions final : DefinitionProvider {
    ProviderTask<std::vector<lsp::LocationLink>> definitions(const Rope&, std::size_t, Window&, App&) override {
        // The answer ignores the text and the offset asked for: the target is always characters 6
        // to 10 of the first line. No source range is given, so the {0, 5} the tests expect for
        // the link is the word under the pointer.
        lsp::LocationLink link{std::nullopt, "", {{0, 6}, {0, 10}}, {{0, 6}, {0, 10}}};
        return ready_task(platform::Result<std::vector<lsp::LocationLink>>(std::vector<lsp::LocationLink>{link}));
    }
};

// Counts the requests and answers at once, so any delay a test sees is the editor's own wait.
struct CountingHover final : HoverProvider {
    int asked = 0;
    ProviderTask<std::optional<lsp::Hover>> hover(const Rope&, std::size_t, Window&, App&) override {
        ++asked;
        return ready_task(platform::Result<std::optional<lsp::Hover>>(lsp::Hover{"docs", std::nullopt}));
    }
};

// Offers the same action for any range. The id comes back as provider_id on the menu item, which
// ties the item to the provider it came from.
struct OneCodeAction final : CodeActionProvider {
    std::string id() const override { return "fixer"; }
    ProviderTask<std::vector<lsp::CodeAction>> code_actions(const AnyEntity&, ByteRange, Window&, App&) override {
        lsp::CodeAction a;
        a.title = "Fix";
        return ready_task(platform::Result<std::vector<lsp::CodeAction>>(std::vector<lsp::CodeAction>{a}));
    }
    ProviderTask<void> perform_code_action(const AnyEntity&, const lsp::CodeAction&, bool, Window&, App&) override {
        return ready_task(platform::Result<void>());
    }
};

// A code editor with a band of padding above its text, so the pointer can
// be over the input and still outside its text.
struct EditorView : PointerView {
    // Shared with the editor, so a test can read the count while the editor uses the provider.
    std::shared_ptr<CountingHover> hover = std::make_shared<CountingHover>();
    // The base class has already drawn the input, so the providers and the padding arrive by an
    // update. The notify and the wait get the padding painted before points are taken from the
    // layout.
    EditorView() {
        state->update(t.app, [&](auto& s, auto& cx) {
            s.extras.lsp.definition_provider = std::make_shared<LinkDefinitions>();
            s.extras.lsp.hover_provider = hover;
            s.extras.lsp.code_action_providers = {std::make_shared<OneCodeAction>()};
            s.view.padding.top = 20;
            cx.notify();
        });
        t.run_until_parked();
        set("alpha beta", {0, 0});
    }
    const EditorExtras& extras() { return state->read(t.app).extras; }
    void move(platform::Point p, Modifiers m = {}) {
        // No button is passed, which makes this a hover and not a drag.
        window->simulate_mouse_move(p, std::nullopt, m);
        t.run_until_parked();
    }
};

// Filled by position, so it relies on the order of the fields in Modifiers; only the fourth is
// set.
const Modifiers command{false, false, false, true, false};

TEST(InputViewEditor, PointerHoverShowsTheLinkAndACommandClickFollowsIt) {
    EditorView v;
    v.move(v.at(0, 2), command);
    ASSERT_TRUE(v.extras().hover_definition.shown());
    EXPECT_EQ(v.extras().hover_definition.range, (ByteRange{0, 5}));
    v.click(v.at(0, 2), 1, command);
    EXPECT_EQ(v.selection(), (ByteRange{6, 10}));  // the target, not a caret at the click

    // A plain move drops the link and asks for the hover once the wait is over.
    v.move(v.at(0, 7));
    EXPECT_FALSE(v.extras().hover_definition.shown());
    v.t.advance_clock(milliseconds(150));
    // Exactly one, so the earlier move with command held left no hover request behind.
    EXPECT_EQ(v.hover->asked, 1);
    ASSERT_TRUE(v.extras().hover_popover);

    // Over the input's padding, outside its text: the hover goes.
    const auto& s = v.state->read(v.t.app);
    // The padding is 20 px high, so 10 px above the text's bounds is still over the input.
    v.move({s.view.last_bounds->left() + 10, s.view.last_bounds->top() - 10});
    EXPECT_FALSE(v.extras().hover_popover);

    // Without command a click is a plain click, also over a shown link.
    v.move(v.at(0, 2), command);
    ASSERT_TRUE(v.extras().hover_definition.shown());
    v.click(v.at(0, 2));
    EXPECT_EQ(v.selection(), (ByteRange{2, 2}));
}

// The click without command only puts the caret at 3, inside "alpha". The action must then reach
// "beta" at {6, 10} from the caret, without a command click.
TEST(InputViewEditor, DefinitionAndCodeActionCommands) {
    EditorView v;
    v.move(v.at(0, 2), command);  // remembers the link of "alpha"
    v.move(v.at(0, 2));
    v.click(v.at(0, 3));
    EXPECT_TRUE(v.window->dispatch_action(GoToDefinition{}));
    v.t.run_until_parked();
    EXPECT_EQ(v.selection(), (ByteRange{6, 10}));

    EXPECT_TRUE(v.press("cmd-."));
    ASSERT_TRUE(v.extras().context_menu.code_action_menu.open);
    EXPECT_EQ(v.extras().context_menu.code_action_menu.items.at(0).provider_id, "fixer");

    // Not a code editor: no such commands.
    View<TextareaMode> area;
    // False means that no handler took the action, so it stays free for others.
    EXPECT_FALSE(area.window->dispatch_action(GoToDefinition{}));
    EXPECT_FALSE(area.press("cmd-."));
}

TEST(InputViewEditor, TheRightClickMenuKnowsTheEditorsProviders) {
    EditorView v;
    std::vector<RightClickMenuRequest> requests;
    v.state->update(v.t.app, [&](auto& s, auto&) {
        s.right_click_handler = std::make_shared<RightClickHandler>(
            [&](const RightClickMenuRequest& r, Window&, App&) { requests.push_back(r); });
    });
    v.window->simulate_mouse_down(v.at(0, 2), MouseButton::right);
    v.window->simulate_mouse_up(v.at(0, 2), MouseButton::right);
    v.t.run_until_parked();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].can_go_to_definition);
    EXPECT_TRUE(requests[0].has_code_actions);
    // The release asks for the definition under it, so the menu's command finds it.
    EXPECT_TRUE(v.extras().hover_definition.shown());
    EXPECT_EQ(v.extras().hover_definition.range, (ByteRange{0, 5}));
}

// The base depends on M, so its members are found only through this->.
template <class M>
struct DragView : View<M> {
    void drag_below_edge() {
        std::string text;
        for (int i = 0; i < 200; ++i) text += "line\n";
        this->set(text, {0, 0});
        const auto& s = this->state->read(this->t.app);
        platform::Point first{s.view.last_bounds->left() + 5, s.view.last_bounds->top() + 3};
        this->window->simulate_mouse_down(first);
        // Returns with the button still down and the auto-scroll running; the caller has to send
        // the release.
        this->window->simulate_mouse_move({first.x, s.view.last_bounds->bottom() + 80}, MouseButton::left);
        this->t.run_until_parked();
    }
    bool hook_says_active() {
        const auto& s = this->state->read(this->t.app);
        // Without hooks the answer is false.
        return s.view.hooks && s.view.hooks->auto_scroll_active();
    }
};

// The caret follow of the text element leaves the vertical offset to a running edge auto-scroll.
template <class M>
void expect_hook_follows_auto_scroll() {
    DragView<M> v;
    EXPECT_FALSE(v.hook_says_active());
    v.drag_below_edge();
    // Checked on the state first, so that a failure of the next line points to the hook and not to
    // a drag that never started scrolling.
    ASSERT_TRUE(v.state->read(v.t.app).auto_scroll.is_active());
    EXPECT_TRUE(v.hook_says_active());
    v.window->simulate_mouse_up({0, 0});
    v.t.run_until_parked();
    EXPECT_FALSE(v.hook_says_active());
}

TEST(InputViewDrag, TheTextElementSeesTheEdgeAutoScroll) {
    expect_hook_follows_auto_scroll<TextareaMode>();
    expect_hook_follows_auto_scroll<EditorMode>();
}

// The overlay scrollbar of the multi-line modes: drawn from the record the
// text element leaves, its thumb scrolls the input.
template <class M>
void expect_scrollbar_drives_the_input() {
    View<M> v;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    v.set(text, {0, 0});
    auto offset = [&] { return v.state->read(v.t.app).view.scroll_handle.offset().y; };
    const auto& s = v.state->read(v.t.app);
    ASSERT_TRUE(s.view.scrollbar);
    platform::Bounds viewport = s.view.scrollbar->viewport;
    // A scroll shows the bar; its thumb is the last thing drawn, at the viewport's right edge.
    v.window->simulate_scroll({viewport.left() + 20, viewport.top() + 20}, ScrollDelta{{0, -40}, false});
    v.t.run_until_parked();
    v.window->refresh();
    // The forced redraw brings the scene up to date with the new offset before the thumb is looked
    // up in it.
    v.t.run_until_parked();
    float scrolled = offset();
    ASSERT_LT(scrolled, 0);
    // Relies on paint order: anything drawn over the scrollbar would be taken for the thumb. The
    // three checks below guard against that by its place at the right edge and its height.
    const Quad& thumb = *v.window->scene().template all<Quad>().back();
    EXPECT_LE(thumb.bounds.right(), viewport.right());
    EXPECT_GT(thumb.bounds.left(), viewport.right() - 16);
    EXPECT_LT(thumb.bounds.size.height, viewport.size.height / 2);

    platform::Point grip{thumb.bounds.left() + thumb.bounds.size.width / 2, thumb.bounds.top() + thumb.bounds.size.height / 2};
    v.t.advance_clock(milliseconds(20));  // past the scrollbar's drag interval
    v.window->simulate_mouse_down(grip);
    v.window->simulate_mouse_move({grip.x, grip.y + 100}, MouseButton::left);
    v.window->simulate_mouse_up({grip.x, grip.y + 100});
    v.t.run_until_parked();
    // The thumb has a shorter way to go than the 201 rows of content, so 100 px of thumb must move
    // the content by more than 100 px.
    EXPECT_LT(offset(), scrolled - 100);  // the content moves further than the thumb
    EXPECT_EQ(v.selection(), (ByteRange{0, 0}));  // the drag selected nothing
}

TEST(InputViewScrollbar, TheThumbScrollsTheTextAreaAndTheEditor) {
    expect_scrollbar_drives_the_input<TextareaMode>();
    expect_scrollbar_drives_the_input<EditorMode>();
}

// Returns an empty token list, as only the number of requests matters.
struct CountingTokens final : SemanticTokenProvider {
    int asked = 0;
    lsp::SemanticTokensLegend legend() const override { return {{"keyword"}, {}}; }
    ProviderTask<lsp::SemanticTokens> semantic_tokens(const Rope&, ByteRange, Window&, App&) override {
        ++asked;
        return ready_task(platform::Result<lsp::SemanticTokens>(lsp::SemanticTokens{std::nullopt, {}}));
    }
};

TEST(InputViewRender, APendingHighlighterRefreshRunsOnTheNextRender) {
    View<EditorMode> v;
    auto tokens = std::make_shared<CountingTokens>();
    // Provider and flag are set in one update, so the render that acts on the flag already finds
    // the provider.
    v.state->update(v.t.app, [&](auto& s, auto& cx) {
        s.extras.lsp.semantic_token_provider = tokens;
        s.refresh_fold_candidates = true;
        cx.notify();
    });
    v.t.run_until_parked();
    EXPECT_FALSE(v.state->read(v.t.app).refresh_fold_candidates);
    v.t.advance_clock(milliseconds(100));
    EXPECT_EQ(tokens->asked, 1);  // the refresh asks for the language features
    // A flag that was not cleared, or was set again by its own render, would show up here as a
    // second request.
    v.t.advance_clock(milliseconds(500));
    EXPECT_EQ(tokens->asked, 1);  // once
}

}  // namespace
}  // namespace input
