/*
 * Checks how key bindings get from the built-in table and the user's keymap.json into an app's
 * keymap, and how they are looked up there again. The fixtures bind the kit's tables first, then
 * the program's rows and the user's file, and read the outcome from three places: the returned
 * error, the captured logs and the keymap itself. Later bindings outrank earlier ones of equal
 * context, so the order of binding is part of what is checked. The watcher tests add reloading on
 * a test clock. The last group covers plain helpers that need no app: Emacs-style key names,
 * repeatable actions and the text of a pending count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "base/input/actions.hpp"
#include "component/theme/theme.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/keymap_watcher.hpp"
#include "keymap/universal_argument.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_core/keymap_utils.hpp"
#include "org_editor/actions.hpp"
#include "platform/app.hpp"
#include "kit/kit_init.hpp"

namespace key_bindings_test {

namespace {

using platform::Keystroke;

std::vector<platform::KeyContext> input_path() {
    return {platform::KeyContext::parse("Input").value()};
}

// The action the best-ranked binding of `keys` runs at `path`, "(disabled)", or "".
std::string resolved(const platform::App& app, std::string_view keys, const std::vector<platform::KeyContext>& path) {
    // A mistyped key string in a test gives its own answer, so it can't pass for a key that is
    // simply unbound.
    auto parsed = platform::parse_keystrokes(keys);
    if (!parsed) return "bad keys";
    auto match = const_cast<platform::App&>(app).keymap().match(*parsed, path);
    if (match.bindings.empty()) return "";
    // Only the front match is looked at, and the disabled check comes before the action is read: a
    // disabled entry in front hides whatever is ranked below it.
    if (match.bindings.front()->is_disabled()) return "(disabled)";
    return std::string(match.bindings.front()->action->name());
}

TEST(DefaultKeyTable, RowsAndContexts) {
    const auto& rows = quorvel::default_key_table();
    // These totals are pinned on purpose. A new row changes 83 here and in DefaultsAlone, and one
    // without a context changes the 23 as well; the other 60 rows have a context.
    ASSERT_EQ(rows.size(), 83u);
    int global = 0;
    for (const auto& r : rows) {
        if (!r.context) ++global;
        EXPECT_TRUE(quorvel::make_binding(r.keystrokes, r.action, r.context)) << r.keystrokes << " " << r.action;
    }
    EXPECT_EQ(global, 23);
}

// The Keymap page lists every key the program binds by default, in its context.
TEST(DefaultKeyTable, EveryRowIsListedOnTheKeymapPage) {
    const auto& listed = keymap_utils::display_table();
    for (const auto& r : quorvel::default_key_table()) {
        // The check runs one way: each default row must be on the page, but an extra entry on the
        // page goes unnoticed. Both contexts are compared as optional strings, so a row without a
        // context matches only an entry without one.
        const bool found = std::any_of(listed.begin(), listed.end(), [&](const keymap_utils::DisplayBinding& b) {
            return b.keystroke == r.keystrokes && b.action == r.action &&
                   b.context == (r.context ? std::optional<std::string>(*r.context) : std::nullopt);
        });
        EXPECT_TRUE(found) << r.keystrokes << " " << r.action;
    }
}

TEST(MakeBinding, Names) {
    struct Case {
        const char* keys;
        const char* name;
        std::optional<std::string_view> context;
        const char* action;  // empty: no binding
    };
    // The name used in a keymap need not be the action's own name: "CycleFold" builds
    // org_editor::TableTab. That is why UserEntriesLayeredOnTop expects TableTab after binding
    // CycleFold.
    const Case cases[] = {
        {"cmd-s", "Save", {}, "quorvel::Save"},
        {"cmd-1", "ToggleSidebar", {}, "sidebar::ToggleSidebar"},
        {"ctrl-p", "MoveUp", "Input", "input::MoveUp"},
        {"tab", "CycleFold", "Input", "org_editor::TableTab"},
        {"ctrl-x", "Foo", {}, ""},
        {"ctrl-x", "save", {}, ""},           // names are case-sensitive
        {"ctrl-x", "ExportPdf", {}, ""},      // menu-only actions have no keymap name
        {"ctrl-x", "PromoteHeading", {}, ""},
        {"ctrl-", "Save", {}, ""},            // a modifier without a key
        {"ctrl-x", "Save", "Input &&", ""},  // a malformed context
    };
    for (const Case& c : cases) {
        auto b = quorvel::make_binding(c.keys, c.name, c.context);
        // An empty expected name means make_binding must return nothing, whether the fault lies in
        // the name, the keys or the context. The ASSERT further down keeps the dereference from
        // running on an empty result.
        if (!*c.action) {
            EXPECT_FALSE(b) << c.name;
            continue;
        }
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->action->name(), c.action);
    }
}

class KeymapFileTest : public AppTest {
protected:
    void write_keymap(std::string_view text) { home.write_config("keymap.json", text); }
    // What the kit's own start-up logs (its theme's font choice) is not the
    // keymap's: only what binding the key tables logs is kept.
    std::optional<std::string> bind() {
        // The kit's tables go in before the program's own rows, and the log is emptied between the
        // two steps. The keymap itself is not emptied here, so a test that binds more than once in
        // the same app clears it first.
        quorvel::rebind_kit_key_tables(t.app);
        logs.clear();
        return quorvel::register_keybindings(t.app);
    }
};

TEST_F(KeymapFileTest, DefaultsAlone) {
    // The kit's own share is counted in a second app rather than written down as a number, so the
    // sum below holds when the kit gains or loses bindings.
    auto kit = [&] {
        platform::TestApp other;
        quorvel::rebind_kit_key_tables(other.app);
        return other.app.keymap().bindings().size();
    }();
    EXPECT_EQ(bind(), std::nullopt);
    // The table's 83 rows and the eight page keys of the preview.
    EXPECT_EQ(t.app.keymap().bindings().size(), kit + 83 + 8);
    // Row 76 is bound after row 66 with the same keys and context, so it wins.
    EXPECT_EQ(resolved(t.app, "ctrl-c ctrl-x d", input_path()), "org_editor::DeleteFootnote");
    EXPECT_TRUE(logs.empty());
}

// Once the preview's text view has the keys, the editor's page keys (and
// Space) still reach the main view from there; a text view elsewhere keeps only its
// own keys, and a user binding in the preview's context wins.
TEST_F(KeymapFileTest, ThePreviewsTextViewKeepsTheEditorsPageKeys) {
    // The file has to be in place before bind(), which reads it. Its null for "end" comes back as
    // "(disabled)" in the table below, while the other page keys keep their defaults.
    write_keymap(R"([{"context": "AppView > TextView", "bindings": {"end": null}}])");
    EXPECT_EQ(bind(), std::nullopt);
    // Builds a context path from the outermost name to the innermost. "AppView > TextView"
    // therefore matches Root, AppView, TextView but not Root, TextView, where pagedown finds
    // nothing.
    auto path = [](std::initializer_list<const char*> names) {
        std::vector<platform::KeyContext> out;
        for (const char* n : names) out.push_back(platform::KeyContext::parse(n).value());
        return out;
    };
    struct Case {
        const char* keys;
        std::vector<platform::KeyContext> at;
        const char* action;
    };
    const Case cases[] = {
        {"pagedown", path({"Root", "AppView", "TextView"}), "input::MovePageDown"},
        {"pageup", path({"Root", "AppView", "TextView"}), "input::MovePageUp"},
        {"space", path({"Root", "AppView", "TextView"}), "input::MovePageDown"},
        {"shift-space", path({"Root", "AppView", "TextView"}), "input::MovePageUp"},
        {"home", path({"Root", "AppView", "TextView"}), "input::MoveHome"},
        {"cmd-up", path({"Root", "AppView", "TextView"}), "input::MoveToStart"},
        {"cmd-down", path({"Root", "AppView", "TextView"}), "input::MoveToEnd"},
        {"end", path({"Root", "AppView", "TextView"}), "(disabled)"},
        {"pagedown", path({"Root", "TextView"}), ""},
        {"cmd-c", path({"Root", "AppView", "TextView"}), "input::Copy"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(t.app, c.keys, c.at), c.action) << c.keys;
}

TEST_F(KeymapFileTest, EmptyListAndBlankFileBindNothingMore) {
    for (const char* text : {"[]", "", "  \n\t", "// only a comment\n"}) {
        // All rounds share one app, so bindings and log lines of the round before must go first.
        t.app.keymap().clear();
        logs.clear();
        write_keymap(text);
        EXPECT_EQ(bind(), std::nullopt) << text;
        // Text without any entries is neither an error nor worth a log line, even where it is not
        // valid JSON, such as an empty file.
        EXPECT_TRUE(logs.empty()) << text;
    }
}

TEST_F(KeymapFileTest, UserEntriesLayeredOnTop) {
    write_keymap(R"([
  {"bindings": {"cmd-shift-n": "NewFile", "ctrl-x": "Foo", "ctrl-": "Save", "ctrl-c ctrl-o": "CycleFold"}},
  {"context": "Input", "bindings": {"ctrl-c ctrl-t": null}},
  {"context": "Input &&", "bindings": {"ctrl-c z": "Save"}}
])");
    EXPECT_EQ(bind(), std::nullopt);
    // A second key for NewFile; the default one still works.
    auto keys = t.app.keymap().bindings_for_action(quorvel::NewFile{});
    ASSERT_EQ(keys.size(), 2u);
    // The user's key is listed first although it was bound last. "cmd" is held as ctrl plus alt,
    // so cmd-shift-n reads back as ctrl-alt-shift-n.
    EXPECT_EQ(platform::keystrokes_to_string(keys[0]->keystrokes), "ctrl-alt-shift-n");
    EXPECT_EQ(resolved(t.app, "cmd-n", {}), "quorvel::NewFile");
    // A null entry disables the chord inside inputs only.
    EXPECT_EQ(resolved(t.app, "ctrl-c ctrl-t", input_path()), "(disabled)");
    // The entry had no context, so it is found even with an empty path.
    EXPECT_EQ(resolved(t.app, "ctrl-c ctrl-o", {}), "org_editor::TableTab");
    // One warning line lists every skipped entry; the rest was bound.
    ASSERT_EQ(count_logs("Keymap warnings: "), 1);
    EXPECT_EQ(count_logs("Unknown action 'Foo' for key 'ctrl-x'"), 1);
    EXPECT_EQ(count_logs("Invalid key binding 'ctrl-'"), 1);
    // A malformed context is reported under the key it was meant for, in the same words as a
    // malformed key.
    EXPECT_EQ(count_logs("Invalid key binding 'ctrl-c z'"), 1);
    // Of the six entries three are skipped: Foo, "ctrl-" and the one with the bad context. The
    // other three count as loaded, the null one among them, since disabling a key is a binding
    // too.
    EXPECT_EQ(count_logs("Loaded 3 user keybindings from keymap.json"), 1);
}

TEST_F(KeymapFileTest, BrokenFilesKeepTheDefaults) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string error_prefix;
    };
    // The byte 0xff never occurs in UTF-8, so the second file already fails at reading and not at
    // parsing, which its prefix tells apart.
    const Case cases[] = {
        {"invalid JSON", [&] { write_keymap("[{\"bindings\": "); }, "JSON parse error: "},
        {"invalid UTF-8", [&] { write_keymap("[\xff]"); }, "Failed to read keymap file: "},
        {"a folder", [&] { std::filesystem::create_directories(home.config_dir() / "keymap.json"); },
         "Failed to read keymap file: "},
    };
    for (const Case& c : cases) {
        // The path may hold a file from the round before, and create_directories could not make a
        // folder there. remove_all takes files and folders alike and accepts a path that does not
        // exist.
        std::filesystem::remove_all(home.config_dir() / "keymap.json");
        c.make();
        t.app.keymap().clear();
        logs.clear();
        auto error = bind();
        ASSERT_TRUE(error) << c.name;
        // rfind with position 0 can only match at the very start, so this tests for a prefix.
        EXPECT_EQ(error->rfind(c.error_prefix, 0), 0u) << c.name << ": " << *error;
        EXPECT_EQ(count_logs("Keymap error: "), 1) << c.name;
        // The error is returned, yet the defaults are bound all the same.
        EXPECT_EQ(resolved(t.app, "cmd-s", {}), "quorvel::Save") << c.name;
    }
}

// Adds a running watcher to the keymap fixture. The file is written and bound before the watcher
// starts, so the first poll finds nothing changed. bind() also comes after the kit is set up,
// which drops the log lines of that step and lets the counts start from zero.
class KeymapWatcherTest : public KeymapFileTest {
protected:
    void SetUp() override {
        KeymapFileTest::SetUp();
        quorvel::init_widget_kit(t.app);
        write_keymap("[]");
        bind();
        quorvel::start_keymap_watcher(t.app);
    }
    // Moves the test clock on by two seconds instead of waiting, which gives the watcher its next
    // look at the file.
    void poll() { t.advance_clock(std::chrono::seconds(2)); }
    // Successes and failures are added up, and the logs are not cleared between polls, so the
    // number is a running total for the test.
    int reloads() const { return count_logs("Keymap reloaded successfully") + count_logs("Keymap reload failed"); }
    // Sets the file's time stamp ahead of now and leaves its contents alone. Two writes in quick
    // succession could otherwise carry the same stamp; a test that touches twice uses different
    // offsets, such as 3 and then 7.
    void touch(int seconds) {
        std::filesystem::last_write_time(home.config_dir() / "keymap.json",
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }
};

TEST_F(KeymapWatcherTest, OneReloadPerChange) {
    poll();
    EXPECT_EQ(reloads(), 0) << "unchanged";
    // The contents are still "[]", so a new time stamp is enough to cause a reload.
    touch(5);
    poll();
    EXPECT_EQ(reloads(), 1) << "touched";
    poll();
    EXPECT_EQ(reloads(), 1);
    std::filesystem::remove(home.config_dir() / "keymap.json");
    // Polling twice shows that a missing file counts as one change and not as a new one at each
    // look: the total goes from 1 to 2 and stays there.
    poll();
    poll();
    EXPECT_EQ(reloads(), 2) << "deleted";
    write_keymap(R"([{"bindings": {"cmd-shift-n": "NewFile"}}])");
    poll();
    poll();
    EXPECT_EQ(reloads(), 3) << "created again";
    // The default key for NewFile plus the one from the file just created.
    EXPECT_EQ(t.app.keymap().bindings_for_action(quorvel::NewFile{}).size(), 2u);
}

TEST_F(KeymapWatcherTest, AFileThatDoesNotParseKeepsTheBindingsInForceAndSaysWhere) {
    write_keymap(R"([{"bindings": {"cmd-shift-n": "NewFile"}}])");
    touch(3);
    poll();
    ASSERT_EQ(t.app.keymap().bindings_for_action(quorvel::NewFile{}).size(), 2u);
    auto theme_before = component::Theme::global(t.app).mode;
    // The theme is moved off its starting value before the failing reload, so a reload that reset
    // it would show. The later check that the starting mode was not dark keeps this from passing
    // by accident.
    component::Theme::change(component::ThemeMode::dark, nullptr, t.app);
    // A comma too many, as a hand edit leaves it.
    write_keymap("[\n  {\"bindings\": {\"cmd-shift-n\": \"NewFile\",}}\n]\n");
    touch(7);
    poll();
    poll();
    poll();
    // Three polls over the same broken file give one failure line; it is not tried again until it
    // changes.
    EXPECT_EQ(count_logs("Keymap reload failed: JSON parse error: "), 1);
    EXPECT_EQ(component::Theme::global(t.app).mode, component::ThemeMode::dark);
    EXPECT_NE(theme_before, component::ThemeMode::dark);
    // The user's binding and the defaults are still in force.
    EXPECT_EQ(t.app.keymap().bindings_for_action(quorvel::NewFile{}).size(), 2u);
    EXPECT_EQ(resolved(t.app, "cmd-shift-n", {}), "quorvel::NewFile");
    EXPECT_EQ(resolved(t.app, "cmd-s", {}), "quorvel::Save");
    // No main window here: the words wait for its bottom line.
    ASSERT_TRUE(t.app.has_global<quorvel::KeymapProblem>());
    const auto& unsaid = t.app.global<quorvel::KeymapProblem>().unsaid;
    ASSERT_TRUE(unsaid);
    EXPECT_NE(unsaid->find("keymap.json"), std::string::npos) << *unsaid;
    EXPECT_NE(unsaid->find("line 2 column"), std::string::npos) << *unsaid;
    EXPECT_NE(unsaid->find("the keys stay as they were"), std::string::npos) << *unsaid;
}

TEST_F(KeymapFileTest, AtStartAFileThatDoesNotParseIsNamedOnTheBottomLine) {
    write_keymap("[\n  {\"bindings\": {\"cmd-shift-n\" \"NewFile\"}}\n]\n");
    // start() does the binding here, so bind() is not called. With a minibuffer present the
    // message is shown there, where the watcher test above finds it kept in KeymapProblem.
    start();
    ASSERT_TRUE(t.app.has_global<quorvel::MinibufferGlobal>());
    auto minibuffer = t.app.global<quorvel::MinibufferGlobal>().minibuffer.upgrade();
    ASSERT_TRUE(minibuffer);
    const std::optional<std::string>& message = minibuffer->read(t.app).message();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->rfind("keymap.json not used: JSON parse error: ", 0), 0u) << *message;
    EXPECT_NE(message->find("line 2 column"), std::string::npos) << *message;
    EXPECT_EQ(resolved(t.app, "cmd-s", {}), "quorvel::Save");
}

TEST(KeyHelpers, FormatKeystrokeEmacs) {
    struct Case {
        const char* keys;
        const char* emacs;
    };
    // Modifiers come out in the fixed order C, M, s, S, with a small s for super and a capital one
    // for shift. "cmd" gives both C and M, so cmd-shift-p becomes C-M-S-p. Named keys such as tab
    // and left keep their names.
    const Case cases[] = {{"ctrl-x", "C-x"},       {"ctrl-alt-f", "C-M-f"}, {"cmd-shift-p", "C-M-S-p"}, {"super-shift-p", "s-S-p"},
                          {"tab", "tab"},           {"alt-enter", "M-enter"}, {"ctrl-alt-super-shift-left", "C-M-s-S-left"}};
    for (const Case& c : cases) EXPECT_EQ(quorvel::format_keystroke_emacs(Keystroke::parse(c.keys).value()), c.emacs);
}

TEST(KeyHelpers, ResolveRepeatableAction) {
    struct Case {
        const char* keys;
        const char* action;  // empty: none
    };
    // Shift makes no difference: shift-down still gives MoveDown and ctrl-shift-f MoveRight. Ctrl
    // together with alt gives nothing, which also rules out cmd-up, and alt with an arrow has no
    // entry either.
    const Case cases[] = {
        {"up", "input::MoveUp"},           {"shift-down", "input::MoveDown"},   {"left", "input::MoveLeft"},
        {"right", "input::MoveRight"},     {"delete", "input::Delete"},         {"backspace", "input::Backspace"},
        {"ctrl-p", "input::MoveUp"},       {"ctrl-n", "input::MoveDown"},       {"ctrl-b", "input::MoveLeft"},
        {"ctrl-f", "input::MoveRight"},    {"ctrl-a", "input::MoveHome"},       {"ctrl-e", "input::MoveEnd"},
        {"ctrl-d", "input::Delete"},       {"ctrl-h", "input::Backspace"},      {"ctrl-k", "input::DeleteToEndOfLine"},
        {"alt-f", "input::MoveToNextWord"}, {"alt-b", "input::MoveToPreviousWord"},
        {"alt-d", "input::DeleteToNextWordEnd"}, {"ctrl-shift-f", "input::MoveRight"},
        {"ctrl-alt-f", ""},                {"cmd-up", ""},                       {"a", ""},
        {"ctrl-x", ""},                    {"alt-up", ""},
    };
    for (const Case& c : cases) {
        auto a = quorvel::resolve_repeatable_action(Keystroke::parse(c.keys).value());
        std::string got = a ? std::string(a->name()) : "";
        EXPECT_EQ(got, c.action) << c.keys;
    }
}

TEST(KeyHelpers, UniversalArgumentDisplay) {
    using Mode = quorvel::UaState::Mode;
    struct Case {
        Mode mode;
        std::uint32_t value;
        std::optional<std::string> text;
    };
    std::string fifteen;
    // The count is multiplied by four with each press, so 16 shows two and 256 shows four. The
    // largest 32-bit value is one less than 4 to the power 16, so rounding down leaves 15 presses.
    for (int i = 0; i < 15; ++i) fifteen += i ? " C-u" : "C-u";
    const Case cases[] = {
        {Mode::Idle, 4, std::nullopt},
        {Mode::Universal, 4, "C-u-"},
        {Mode::Universal, 16, "C-u C-u-"},
        {Mode::Universal, 64, "C-u C-u C-u-"},
        {Mode::Universal, 256, "C-u C-u C-u C-u-"},
        {Mode::Universal, 0, "C-u-"},  // log of 0 is not a number of presses
        {Mode::Universal, 1, "C-u-"},
        {Mode::Universal, 0xFFFFFFFFu, fifteen + "-"},
        {Mode::Digits, 12, "C-u 12-"},
        {Mode::Digits, 0, "C-u 0-"},
    };
    for (const Case& c : cases) {
        quorvel::UaState s;
        s.mode = c.mode;
        // The mode decides which field is shown, so the value goes into that one. A typed 0 is a
        // real number and prints as "C-u 0-", while a count of 0 or 1 falls back to a single
        // press.
        if (c.mode == Mode::Digits) s.digits = c.value;
        else s.count = c.value;
        EXPECT_EQ(s.display(), c.text) << c.value;
    }
}

}  // namespace

}  // namespace key_bindings_test
