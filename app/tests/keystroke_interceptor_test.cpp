/*
 * Drives the universal-argument key handling from end to end: simulated keystrokes pass through
 * the installed interceptor into an editor and a minibuffer on a test app, and the outcome is read
 * back. Harness wires this up in its constructor; a test then sets the text, sends keys and
 * compares text, cursor, minibuffer contents and globals. Those globals hold the count being
 * typed, the argument handed to a chord and its display text, so tables build a new Harness per
 * row to keep one row's state out of the next. The helpers drain pending work with
 * run_until_parked before the checks read anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "component/init.hpp"
#include "interceptor/keystroke_interceptor.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/universal_argument.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_core/settings.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/prefix_arg.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"
#include "globals/app_globals.hpp"
#include "test_support/temp_home.hpp"

namespace keystroke_interceptor_test {

namespace {

using org_editor::OrgEditor;
using quorvel::Minibuffer;
using quorvel::UaState;

// The main window's parts the interceptor works with: the editor above the
// minibuffer, the globals start-up creates, the default key bindings, and
// the pending-keys observer the main view registers.
struct Harness {
    // The order matters: globals first, then bindings and interceptor, then the window, then the
    // two entities, whose make functions need that window. Focus comes last, since keystrokes
    // simulated on the window are meant for the editor.
    Harness() {
        component::init(t.app);
        org_highlight::register_language();
        settings::AppSettings s;
        s.animations = false;
        t.app.set_global(quorvel::SettingsGlobal{s});
        t.app.set_global(quorvel::UaGlobal{});
        t.app.set_global(org_editor::PrefixArg{});
        (void)quorvel::register_keybindings(t.app);
        // Installed on the app rather than on a window, so it also handles keys sent to windows
        // opened later. The subscription is kept in a member for as long as the harness lives.
        interceptor = quorvel::install_keystroke_interceptor(t.app);
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                // The window is opened before the editor exists, so a first draw can find the
                // optional empty and gets a plain div instead.
                if (!editor) return platform::AnyElement(platform::div());
                auto root = platform::div().size_full().flex_col().child(
                    platform::AnyElement(platform::div().flex_grow(1).min_h(platform::px(0)).child(platform::view(*editor))));
                // Records the outline commands the interceptor dispatches; they go on to the editor.
                root = std::move(root)
                           .capture_action<org_editor::GlobalCycle>([this](const auto&, platform::Window&, platform::App& a) {
                               dispatched.push_back("GlobalCycle");
                               // Without propagate the capture handler would end the dispatch
                               // here, and the editor would not carry out the command.
                               a.propagate();
                           })
                           .capture_action<org_editor::SetStartupVisibility>(
                               [this](const auto&, platform::Window&, platform::App& a) {
                                   dispatched.push_back("SetStartupVisibility");
                                   a.propagate();
                               });
                return platform::AnyElement(std::move(root).child(platform::view(*mb)));
            },
            platform::WindowOptions{.size = {700, 400}});
        editor = t.app.new_entity<OrgEditor>([&](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
        mb = t.app.new_entity<Minibuffer>([&](Minibuffer::Cx& cx) { return Minibuffer::make(*window, cx); });
        // The globals get downgraded handles, so the strong ones stay with the harness members.
        t.app.set_global(quorvel::MinibufferGlobal{mb->downgrade(), editor->downgrade()});
        t.app.update_global<quorvel::UaGlobal>([&](quorvel::UaGlobal& g, platform::App&) { g.editor = editor->downgrade(); });
        // Joins two sources into one line: the keys the window holds for an unfinished chord and
        // the prefix text in UaGlobal. For C-u 12 C-c the minibuffer receives "C-u 12 C-c-".
        pending_observer = window->observe_pending_input([this](platform::Window& w, platform::App& a) {
            auto text = quorvel::pending_keys_text(w.pending_keystrokes(), a.global<quorvel::UaGlobal>().prefix_text);
            mb->update(a, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.set_pending_keys(text, cx); });
        });
        editor->update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.focus(*window, cx); });
        t.run_until_parked();
    }

    // The cursor is a byte offset into the new text. It is set again after the edit so that a test
    // starts exactly there.
    void set_text(const std::string& text, std::size_t cursor) {
        editor->update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
            e.apply_edit(text, cursor, *window, cx);
            e.move_cursor_to(cursor, *window, cx);
        });
        t.run_until_parked();
    }
    void keys(std::string_view k) {
        window->simulate_keystrokes(k);
        t.run_until_parked();
    }
    std::string text() { return editor->read(t.app).current_text(t.app); }
    std::size_t cursor() { return editor->read(t.app).cursor_offset(t.app); }
    const UaState& ua() { return t.app.global<quorvel::UaGlobal>().state; }
    org_editor::PrefixArg prefix_arg() { return t.app.global<org_editor::PrefixArg>(); }
    const Minibuffer& minibuffer() { return mb->read(t.app); }
    // Compares against the focus handle of the editor's inner input, which is what holds the
    // keyboard focus, not the editor entity.
    bool editor_focused() {
        return window->is_focused(editor->read(t.app).input().read(t.app).focus_handle.id());
    }
    // The callback captures the harness, so the harness must outlive the prompt it is passed to. A
    // cancelled prompt leaves answers untouched, which is how tests detect it.
    quorvel::PromptCallback record() {
        return [this](std::string_view a, platform::Window&, platform::App&) { answers.push_back(std::string(a)); };
    }

    // Members are destroyed in reverse order: entities, window and subscriptions go before the app
    // they belong to, and the temporary home goes last.
    test_support::TempHome home;
    platform::TestApp t;
    platform::Subscription interceptor;
    platform::Subscription pending_observer;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<OrgEditor>> editor;
    std::optional<platform::Entity<Minibuffer>> mb;
    std::vector<std::string> dispatched;
    std::vector<std::string> answers;
};

// The text is a borrowed pointer, so strings passed through c_str() must live as long as the
// table.
struct KeyCase {
    const char* name;
    const char* text;
    std::size_t cursor;
    const char* keys;
    std::string expected_text;
    std::size_t expected_cursor;
    std::vector<std::string> dispatched;
};

// The rows fix the arithmetic of the count. A bare C-u means 4 and a second one multiplies, 4 * 4
// = 16; digits replace that value, so C-u 1 2 means 12. Once digits are typed, another C-u does
// not reset them: C-u 5 C-u 3 gives 53. A count of 0 still moves once.
TEST(KeystrokeInterceptor, UniversalArgumentTable) {
    const std::string line = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string outline = "* A\n** B\n*** C\n";
    const KeyCase cases[] = {
        {"C-u C-u C-f moves sixteen", line.c_str(), 0, "ctrl-u ctrl-u ctrl-f", line, 16, {}},
        {"C-u 3 C-f moves three", line.c_str(), 0, "ctrl-u 3 ctrl-f", line, 3, {}},
        {"C-u 0 C-f moves one", line.c_str(), 0, "ctrl-u 0 ctrl-f", line, 1, {}},
        {"C-u 1 C-f moves one", line.c_str(), 0, "ctrl-u 1 ctrl-f", line, 1, {}},
        {"C-u backspace deletes four", "abcdef", 6, "ctrl-u backspace", "ab", 2, {}},
        {"C-u a types four", "", 0, "ctrl-u a", "aaaa", 4, {}},
        {"C-u 1 2 a types twelve", "", 0, "ctrl-u 1 2 a", std::string(12, 'a'), 12, {}},
        {"C-u shift-a types four capitals", "", 0, "ctrl-u A", "AAAA", 4, {}},
        {"C-u space types blanks", "x", 1, "ctrl-u space", "x    ", 5, {}},
        {"C-u 5 C-u 3 x types 53", "", 0, "ctrl-u 5 ctrl-u 3 x", std::string(53, 'x'), 53, {}},
        {"shift-tab after C-u inserts nothing and is consumed", "ab", 1, "ctrl-u shift-tab b", "abb", 2, {}},
        {"C-u C-g drops the count", "ab", 1, "ctrl-u ctrl-g b", "abb", 2, {}},
        {"C-u C-x is consumed: no chord starts", "ab", 0, "ctrl-u ctrl-x ctrl-f", "ab", 1, {}},
        {"C-u TAB cycles globally", outline.c_str(), 0, "ctrl-u tab", outline, 0, {"GlobalCycle"}},
        {"C-u C-u TAB sets the startup visibility", outline.c_str(), 0, "ctrl-u ctrl-u tab", outline, 0,
         {"SetStartupVisibility"}},
        {"C-u 2 TAB dispatches nothing", outline.c_str(), 0, "ctrl-u 2 tab", outline, 0, {}},
        {"the count ends with its key", "", 0, "ctrl-u x x", "xxxxx", 5, {}},
    };
    // A consumed key also ends the count: after C-u shift-tab, "b" is typed once, not four times.
    // In the same way C-u x x gives 4 + 1 = 5 letters.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.set_text(c.text, c.cursor);
        h.keys(c.keys);
        EXPECT_EQ(h.text(), c.expected_text);
        EXPECT_EQ(h.cursor(), c.expected_cursor);
        EXPECT_EQ(h.dispatched, c.dispatched);
        // Whatever the row did, the count must be spent and no chord may be left waiting, or the
        // next key would be misread.
        EXPECT_EQ(h.ua().mode, UaState::Mode::Idle);
        EXPECT_TRUE(h.window->pending_keystrokes().empty());
    }
}

// Complements the table row for the same keys, which records no outline command: the level takes
// another path, and its effect shows in the editor's visibility.
TEST(KeystrokeInterceptor, NumericTabShowsHeadingsToThatLevel) {
    Harness h;
    h.set_text("* A\n** B\n*** C\n", 0);
    h.keys("ctrl-u 2 tab");
    EXPECT_EQ(h.editor->read(h.t.app).global_visibility(), org_editor::GlobalVisibility::Contents);
}

// The key runs stop before any command, so the count is still there to inspect. Four to the 16th
// is 2^32, one more than 32 bits hold, so repeated C-u has to stop at max_universal_count, and the
// display stops growing with it. Typed digits stop at 4294967295: ending in 6 is one too many and
// is held there, while ending in 5 just fits.
TEST(KeystrokeInterceptor, CountsSaturate) {
    struct Case {
        const char* keys;
        UaState::Mode mode;
        std::uint32_t value;
        std::string display;
    };
    const Case cases[] = {
        {"ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u ctrl-u "
         "ctrl-u ctrl-u",
         UaState::Mode::Universal, quorvel::max_universal_count,
         "C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u-"},
        {"ctrl-u 9 9 9 9 9 9 9 9 9 9 9 9", UaState::Mode::Digits, 4294967295u, "C-u 4294967295-"},
        {"ctrl-u 4 2 9 4 9 6 7 2 9 6", UaState::Mode::Digits, 4294967295u, "C-u 4294967295-"},
        {"ctrl-u 4 2 9 4 9 6 7 2 9 5", UaState::Mode::Digits, 4294967295u, "C-u 4294967295-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        h.keys(c.keys);
        EXPECT_EQ(h.ua().mode, c.mode);
        // The mode decides which field carries the value: digits once a number was typed, count
        // for plain C-u presses.
        EXPECT_EQ(c.mode == UaState::Mode::Digits ? h.ua().digits : h.ua().count, c.value);
        EXPECT_EQ(h.ua().display(), c.display);
    }
}

// With 20 characters the cursor stops at 20 for either count, 123456 or 10000, so the message is
// what proves the cap.
TEST(KeystrokeInterceptor, ARepeatedActionIsCappedAndSaysSo) {
    Harness h;
    h.set_text(std::string(20, 'a'), 0);
    h.keys("ctrl-u 1 2 3 4 5 6 ctrl-f");
    EXPECT_EQ(h.cursor(), 20u);
    EXPECT_EQ(h.minibuffer().message(), "Count limited to 10000");
}

// The argument has to outlive the interceptor's own count, because the command runs only when the
// chord is complete. It is therefore copied into the PrefixArg global at C-c; the 4 in it is the
// value of one C-u.
TEST(KeystrokeInterceptor, CUCHandsThePrefixArgumentToTheChord) {
    Harness h;
    h.set_text("* a\n", 2);
    h.keys("ctrl-u ctrl-c");
    EXPECT_EQ(h.prefix_arg(), (org_editor::PrefixArg{1, 4}));
    EXPECT_EQ(h.minibuffer().pending_keys(), "C-u C-c-");
    h.keys("ctrl-t");  // the chord's command runs with the argument
    EXPECT_EQ(h.text(), "* TODO a\n");
    // Still set after the command has run: clearing happens on a later key, not when the chord
    // ends.
    EXPECT_EQ(h.prefix_arg(), (org_editor::PrefixArg{1, 4}));
    EXPECT_EQ(h.minibuffer().pending_keys(), std::nullopt);
    h.keys("right");  // the next key with no chord pending clears it
    EXPECT_EQ(h.prefix_arg(), org_editor::PrefixArg{});
    // The display text must go together with the argument, or the next chord would be shown with a
    // stale "C-u " in front.
    EXPECT_EQ(h.t.app.global<quorvel::UaGlobal>().prefix_text, std::nullopt);
}

// The trailing dash marks an unfinished sequence. The prefix text brings its own trailing space,
// so "C-u 12 " and "C-c C-x-" are simply joined.
TEST(KeystrokeInterceptor, PendingKeysTexts) {
    struct Case {
        const char* keys;
        std::string shown;
    };
    const Case cases[] = {
        {"ctrl-c", "C-c-"},
        {"ctrl-u ctrl-c", "C-u C-c-"},
        {"ctrl-u 1 2 ctrl-c", "C-u 12 C-c-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        h.keys(c.keys);
        EXPECT_EQ(h.minibuffer().pending_keys(), c.shown);
        EXPECT_EQ(h.minibuffer().line_text(h.t.app), c.shown);
    }
    auto parse = [](const char* k) { return platform::parse_keystrokes(k).value(); };
    EXPECT_EQ(quorvel::pending_keys_text(parse("ctrl-c ctrl-x"), std::nullopt), "C-c C-x-");
    EXPECT_EQ(quorvel::pending_keys_text(parse("ctrl-c ctrl-x"), std::string("C-u 12 ")), "C-u 12 C-c C-x-");
    EXPECT_EQ(quorvel::pending_keys_text(parse("ctrl-alt-x"), std::nullopt), "C-M-x-");
    // With no keys waiting there is nothing to show, even if a prefix text is still set.
    EXPECT_EQ(quorvel::pending_keys_text({}, std::string("C-u ")), std::nullopt);
}

// Offset 10 is the end of the text, after "x" at 9. The cursor moving up shows that the pending
// chord got C-u; had the interceptor taken it, the mode would not be Idle.
TEST(KeystrokeInterceptor, CUAsTheSecondKeyOfAChordIsNoArgument) {
    Harness h;
    h.set_text("* A\n** B\nx", 10);
    h.keys("ctrl-c ctrl-u");  // outline up heading
    EXPECT_EQ(h.ua().mode, UaState::Mode::Idle);
    EXPECT_LT(h.cursor(), 10u);
    EXPECT_EQ(h.text(), "* A\n** B\nx");
}

// While a text prompt is open, keys belong to it: C-u starts no count and the digits land in the
// input.
TEST(KeystrokeInterceptor, WithAPromptOpen) {
    Harness h;
    // Gives TAB exactly one thing to complete: "~/Doc" becomes "~/Documents/", with a slash
    // because it is a directory.
    std::filesystem::create_directories(h.home.path() / "Documents");
    h.mb->update(h.t.app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.prompt("File:", std::nullopt, h.record(), *h.window, cx); });
    h.t.run_until_parked();
    h.keys("ctrl-u 1 2");  // typed into the prompt, no count
    EXPECT_EQ(h.minibuffer().input_text(h.t.app), "12");
    EXPECT_EQ(h.ua().mode, UaState::Mode::Idle);
    h.mb->update(h.t.app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.prompt("File:", "~/Doc", h.record(), *h.window, cx); });
    h.t.run_until_parked();
    h.keys("tab");
    EXPECT_EQ(h.minibuffer().input_text(h.t.app), "~/Documents/");
    EXPECT_FALSE(h.editor_focused());
    h.keys("escape");
    EXPECT_FALSE(h.minibuffer().active());
    EXPECT_TRUE(h.editor_focused());
    // Neither prompt reported an answer: the first was replaced by the second, and the second was
    // cancelled with escape.
    EXPECT_TRUE(h.answers.empty());
    EXPECT_EQ(h.text(), "");
}

// Keys outside the list, and listed keys held with cmd or alt, are swallowed: the prompt stays
// open and ctrl-f does not reach the editor. An accepted key is reported in its listed form, so
// "Y" comes back as "y".
TEST(KeystrokeInterceptor, SingleKeyPrompt) {
    Harness h;
    h.set_text("ab", 0);
    h.mb->update(h.t.app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
        m.prompt_single_key("Delete a? (y/n)", {"y", "n"}, h.record(), *h.window, cx);
    });
    h.t.run_until_parked();
    h.keys("x cmd-y alt-y ctrl-f tab");
    EXPECT_TRUE(h.minibuffer().active());
    EXPECT_TRUE(h.answers.empty());
    EXPECT_EQ(h.cursor(), 0u);
    h.keys("Y");  // shift is ignored
    EXPECT_FALSE(h.minibuffer().active());
    EXPECT_EQ(h.answers, (std::vector<std::string>{"y"}));
    EXPECT_EQ(h.text(), "ab");
}

// An empty key list accepts whatever is pressed and reports it as typed. With no list to match
// against, "Y" and "y" stay different answers.
TEST(KeystrokeInterceptor, AnyKeyPromptTellsShiftApart) {
    Harness h;
    h.set_text("ab", 0);
    for (const char* key : {"Y", "y", "q"}) {
        h.mb->update(h.t.app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
            m.prompt_single_key("Delete a? (y/n)", {}, h.record(), *h.window, cx);
        });
        h.t.run_until_parked();
        h.keys(key);
        EXPECT_FALSE(h.minibuffer().active()) << key;
    }
    EXPECT_EQ(h.answers, (std::vector<std::string>{"Y", "y", "q"}));
    EXPECT_EQ(h.text(), "ab");
}

TEST(KeystrokeInterceptor, AnyKeyClearsAMessage) {
    Harness h;
    h.set_text("ab", 0);
    h.mb->update(h.t.app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message("Wrote a.org", cx); });
    h.keys("right");
    EXPECT_EQ(h.minibuffer().message(), std::nullopt);
    EXPECT_EQ(h.cursor(), 1u);  // the key still went on
}

// A repeated action goes to the window where the keys were pressed, but repeated text goes to the
// editor named in UaGlobal. So C-f moves the field's cursor by three, while the three "x" appear
// in the main editor.
TEST(KeystrokeInterceptor, AnotherWindowRepeatsThereAndTypesIntoTheMainEditor) {
    Harness h;
    h.set_text("", 0);
    using Field = input::InputBaseState<input::InputMode>;
    // Declared before the window, whose draw callback refers to it, and filled afterwards because
    // make needs that window.
    std::optional<platform::Entity<Field>> field;
    auto other = h.t.open_window([&](platform::Window&, platform::App&) {
        return field ? platform::view(*field) : platform::AnyElement(platform::div());
    });
    field = h.t.app.new_entity<Field>([&](Field::Cx& cx) { return Field::make(*other, cx); });
    field->update(h.t.app, [&](Field& f, Field::Cx& cx) {
        f.set_value("0123456789", cx);
        // Starts the cursor at 0, so that three steps forward end at exactly 3.
        f.edit(cx, [](input::InputCore& c) { c.set_selected_range({0, 0}); });
    });
    h.t.run_until_parked();
    other->focus(field->read(h.t.app).focus_handle);
    h.t.run_until_parked();
    other->simulate_keystrokes("ctrl-u 3 ctrl-f");
    h.t.run_until_parked();
    EXPECT_EQ(field->read(h.t.app).core().cursor(), 3u);
    other->simulate_keystrokes("ctrl-u 3 x");
    h.t.run_until_parked();
    EXPECT_EQ(h.text(), "xxx");
    EXPECT_EQ(field->read(h.t.app).core().text.to_string(), "0123456789");
}

// An empty global holds no minibuffer to show the count in; counting and repeating must not depend
// on one.
TEST(KeystrokeInterceptor, WithoutTheMinibufferGlobalTheArgumentStillWorks) {
    Harness h;
    h.t.app.set_global(quorvel::MinibufferGlobal{});
    h.keys("ctrl-u x");
    EXPECT_EQ(h.text(), "xxxx");
}

}  // namespace

}  // namespace keystroke_interceptor_test
