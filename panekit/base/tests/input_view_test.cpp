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
    TestApp t;
    std::unique_ptr<Window> window;
    std::optional<Entity<State>> state;
    std::vector<InputEvent> events;
    Subscription events_sub;

    View() {
        state::init(t.app);
        window = t.open_window([this](Window&, App&) -> AnyElement {
            if (!state) return div();
            return div().size_full().child(platform::view(*state));
        });
        state = t.app.new_entity<State>([this](typename State::Cx& cx) { return State::make(*window, cx); });
        events_sub = t.app.subscribe<InputEvent>(state->id(), [this](const InputEvent& e, App&) {
            events.push_back(e);
            return true;
        });
        window->draw();
        window->focus(state->read(t.app).focus_handle);
        t.run_until_parked();
    }
    void set(std::string_view text, ByteRange selection) {
        state->update(t.app, [&](State& s, typename State::Cx& cx) {
            s.set_value(text, cx);
            s.edit(cx, [&](InputCore& c) { c.set_selected_range(selection); });
        });
        t.run_until_parked();
    }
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
    const char* keys;
    const char* before;
    ByteRange selection;
    const char* after;
    ByteRange selection_after;
    bool handled = true;
};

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

TEST(InputViewKeys, TextArea) {
    run_rows<TextareaMode>({
        {"enter", "ab", {1, 1}, "a\nb", {2, 2}},
        {"shift-enter", "ab", {0, 2}, "\n", {1, 1}},
        {"cmd-up", "a\nb", {3, 3}, "a\nb", {0, 0}},
        {"cmd-shift-down", "a\nbc", {1, 1}, "a\nbc", {1, 4}},
        {"pageup", "a\nb", {3, 3}, "a\nb", {3, 3}},  // nothing before the first paint, but taken
        {"cmd-.", "ab", {1, 1}, "ab", {1, 1}, false},
    });
}

TEST(InputViewKeys, EnterEventsAndPropagation) {
    View<InputMode> single;
    single.set("ab", {1, 1});
    EXPECT_FALSE(single.press("shift-enter"));  // a single line inserts nothing and lets it go on
    EXPECT_EQ(single.text(), "ab");
    ASSERT_FALSE(single.events.empty());
    EXPECT_EQ(single.events.back(), InputEvent::press_enter(false, true));
    single.press("cmd-enter");
    EXPECT_EQ(single.events.back(), InputEvent::press_enter(true, false));

    View<TextareaMode> area;
    area.set("ab", {2, 2});
    area.press("enter");
    EXPECT_EQ(area.events.back(), InputEvent::press_enter(false, false));
}

TEST(InputViewKeys, TabIndentsATextArea) {
    View<TextareaMode> v;
    v.set("ab", {0, 0});
    EXPECT_TRUE(v.press("tab"));
    EXPECT_EQ(v.text(), "  ab");
    EXPECT_TRUE(v.press("shift-tab"));
    EXPECT_EQ(v.text(), "ab");
}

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
    v.t.clipboard().write_text("before");
    v.press("cmd-c");
    v.press("cmd-x");
    EXPECT_EQ(v.t.clipboard().read_text(), "before");
    EXPECT_EQ(v.text(), "secret");
    InputStateHandler<InputMode> handler(v.t.app, *v.state);
    std::optional<platform::Utf16Range> adjusted;
    EXPECT_FALSE(handler.text_for_range({0, 6}, &adjusted));
}

TEST(InputViewKeys, ReadOnlyAndDisabledKeepOnlyTheNonEditingListeners) {
    for (bool disabled : {false, true}) {
        View<TextareaMode> v;
        v.set("hello", {0, 5});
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

TEST(InputViewKeys, EscapeWithSeveralCursorsKeepsTheFirst) {
    View<TextareaMode> v;
    v.set("one\ntwo", {1, 1});
    v.configure([](InputCore& c) {
        c.clean_on_escape = true;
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

TEST(InputView, RootDeclaresTheInputContextAndTracksFocus) {
    View<EditorMode> v;
    auto path = v.window->context_path();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.back().contains("Input"));
    EXPECT_TRUE(v.window->bounds_of("input-state"));
}

}  // namespace
}  // namespace input
