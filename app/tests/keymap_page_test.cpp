// The Keymap page of the settings window on the headless backend with a
// temporary HOME: key sequences recorded for a binding and what they leave in
// the banner, the table and keymap.json; resets; the filter; the snapshot
// kept between frames; and the recording taking its keys in front of the
// application's interceptor and bindings.
#include "settings_panel/keymap_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "keymap/universal_argument.hpp"
#include "org_core/keymap_utils.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "globals/app_globals.hpp"
#include "kit/kit_init.hpp"
#include "test_support/temp_home.hpp"

namespace keymap_page_test {

namespace {

using keymap_utils::DisplayBinding;
using quorvel::KeymapPage;

// A keystroke of the key-binding text, or a modifier pressed on its own.
platform::Keystroke key(const std::string& text) {
    platform::Modifiers m;
    if (text == "shift") m.shift = true;
    else if (text == "ctrl") m.control = true;
    else if (text == "alt") m.alt = true;
    else if (text == "cmd") m.platform = true;
    else return *platform::Keystroke::parse(text);
    return platform::Keystroke{m, text, std::nullopt};
}

std::filesystem::path keymap_file(const test_support::TempHome& home) { return home.config_dir() / "keymap.json"; }

// Every entry of keymap.json as "[context:]keystroke=action" (null for a
// disabled keystroke), sorted; none when the file is missing.
std::optional<std::set<std::string>> keymap_entries(const test_support::TempHome& home) {
    auto text = test_support::TempHome::read(keymap_file(home));
    if (!text) return std::nullopt;
    auto sections = keymap_utils::parse_keymap_sections(*text);
    EXPECT_TRUE(sections) << *text;
    std::set<std::string> out;
    if (!sections) return out;
    for (const auto& s : *sections)
        for (const auto& [k, a] : s.bindings)
            out.insert((s.context ? *s.context + ":" : std::string()) + k + "=" + a.value_or("null"));
    return out;
}

// The page alone in a window tall enough to show every row.
struct PageWindow {
    explicit PageWindow(platform::TestApp& t, float height = 3400) : t(t) {
        window = t.open_window(
            [this](platform::Window& w, platform::App& app) {
                if (!page) page = app.new_entity<KeymapPage>([&](KeymapPage::Cx& cx) { return KeymapPage(w, cx); });
                return platform::AnyElement(platform::div().size_full().child(platform::view(*page)));
            },
            platform::WindowOptions{.size = {900, height}});
        draw();
    }
    void draw() {
        t.run_until_parked();
        window->refresh();
        window->draw();
        t.run_until_parked();
    }
    void press(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) window->dispatch_keystroke(key(k));
        draw();
    }
    void click(const std::string& id) {
        auto b = window->bounds_of(id);
        ASSERT_TRUE(b) << id;
        window->simulate_click(b->center());
        draw();
    }
    bool shown(const std::string& id) { return window->bounds_of(id).has_value(); }
    template <class F>
    auto with(F f) {
        return page->update(t.app, [&](KeymapPage& p, KeymapPage::Cx& cx) { return f(p, cx); });
    }
    const KeymapPage& read() { return page->read(t.app); }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto* run : window->scene().all<platform::GlyphRun>()) out.push_back(run->text);
        return out;
    }
    // Drawn as one run, or as runs that follow each other (a symbol of
    // another font starts a run of its own).
    bool drawn(const std::string& text) {
        auto all = texts();
        if (std::find(all.begin(), all.end(), text) != all.end()) return true;
        std::string joined;
        for (const std::string& run : all) joined += run;
        return joined.find(text) != std::string::npos;
    }
    // The row of the current table with this keystroke and action.
    std::optional<DisplayBinding> row(const std::string& keystroke, const std::string& action) {
        auto snap = with([](KeymapPage& p, KeymapPage::Cx&) { return p.snapshot(); });
        for (const DisplayBinding& r : snap->all)
            if (r.keystroke == keystroke && r.action == action) return r;
        return std::nullopt;
    }
    // What the row's Source column says ("Default", "User", "Disabled"), or
    // "missing" when the table has no such row.
    std::string source(const std::string& keystroke, const std::string& action) {
        auto r = row(keystroke, action);
        if (!r) return "missing";
        return !r->is_user ? "Default" : r->disabled ? "Disabled" : "User";
    }
    // Through the row's edit button, or straight for a row that may lie below the window.
    void record(const std::string& keystroke, const std::string& action, bool by_click = true) {
        auto r = row(keystroke, action);
        ASSERT_TRUE(r) << keystroke << " " << action;
        if (by_click) return click("edit-" + keystroke + "-" + action);
        with([&](KeymapPage& page, KeymapPage::Cx& cx) { page.start_recording(*r, *window, cx); });
        draw();
    }
    std::optional<std::string> banner() {
        const auto& rec = read().recording();
        if (!rec) return std::nullopt;
        return quorvel::recording_banner_text(*rec);
    }

    platform::TestApp& t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<KeymapPage>> page;
};

class KeymapPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        quorvel::init_widget_kit(t.app);
        platform::log::set_sink([this](platform::log::Level, std::string_view, std::string_view m) {
            logs.emplace_back(m);
        });
    }
    void TearDown() override { platform::log::set_sink({}); }

    std::filesystem::path keymap() const { return keymap_file(home); }
    std::optional<std::string> file() const { return test_support::TempHome::read(keymap()); }
    std::optional<std::set<std::string>> entries() const { return keymap_entries(home); }

    test_support::TempHome home;
    platform::TestApp t;
    std::vector<std::string> logs;
};

TEST_F(KeymapPageTest, RecordedKeySequences) {
    using Entries = std::set<std::string>;
    struct Case {
        const char* name;
        const char* keymap;  // keymap.json before, or none
        const char* keystroke;
        const char* action;  // the row recorded
        std::vector<std::string> keys;
        std::optional<std::string> banner;  // none: the recording has ended
        std::optional<Entries> after;       // none: keymap.json untouched
    };
    const std::string captured_tail = "  — Press another key for chord, Enter to confirm, Escape to cancel";
    const Case cases[] = {
        {"two keystrokes wait for more", nullptr, "cmd-s", "Save", {"cmd-k", "cmd-s"},
         "Captured: Ctrl+Alt+K Ctrl+Alt+S" + captured_tail, std::nullopt},
        {"Enter writes the chord joined by one blank", nullptr, "cmd-s", "Save", {"cmd-k", "cmd-s", "enter"},
         std::nullopt, Entries{"ctrl-alt-k ctrl-alt-s=Save", "cmd-s=null"}},
        {"a third keystroke finalises", nullptr, "cmd-s", "Save", {"ctrl-x", "ctrl-y", "ctrl-z"}, std::nullopt,
         Entries{"ctrl-x ctrl-y ctrl-z=Save", "cmd-s=null"}},
        {"Escape before any key cancels", nullptr, "cmd-s", "Save", {"escape"}, std::nullopt, std::nullopt},
        {"Enter before any key does nothing", nullptr, "cmd-s", "Save", {"enter"}, "Press a key combination…",
         std::nullopt},
        {"modifiers alone add nothing", nullptr, "cmd-s", "Save", {"shift", "ctrl", "alt", "cmd"},
         "Press a key combination…", std::nullopt},
        {"a chord of another action asks on Enter", nullptr, "cmd-s", "Save", {"cmd-o", "enter"},
         "⚠ Ctrl+Alt+O is already bound to OpenFile. Press Enter to override, Escape to cancel.", std::nullopt},
        {"the conflict then Escape writes nothing", nullptr, "cmd-s", "Save", {"cmd-o", "enter", "escape"},
         std::nullopt, std::nullopt},
        {"the conflict then any other key cancels", nullptr, "cmd-s", "Save", {"cmd-o", "enter", "a"}, std::nullopt,
         std::nullopt},
        {"the conflict then Enter overrides", nullptr, "cmd-s", "Save", {"cmd-o", "enter", "enter"}, std::nullopt,
         Entries{"cmd-o=Save", "cmd-s=null"}},
        {"a third keystroke checks for conflicts too", nullptr, "cmd-o", "OpenFile", {"ctrl-c", "ctrl-x", "ctrl-c"},
         "⚠ Ctrl+C Ctrl+X Ctrl+C is already bound to ToggleColumnView. Press Enter to override, Escape to cancel.",
         std::nullopt},
        // The keys name their modifiers in another order than the table does.
        {"the same keys in another spelling are the binding's own", nullptr, "cmd-shift-s", "SaveAs",
         {"shift-cmd-s", "enter"}, std::nullopt, Entries{"cmd-shift-s=SaveAs"}},
        {"the same keys in another spelling conflict", nullptr, "cmd-s", "Save", {"shift-cmd-s", "enter"},
         "⚠ Ctrl+Shift+Alt+S is already bound to SaveAs. Press Enter to override, Escape to cancel.", std::nullopt},
        {"an override in another spelling replaces the table's keys", nullptr, "cmd-s", "Save",
         {"shift-cmd-s", "enter", "enter"}, std::nullopt, Entries{"cmd-shift-s=Save", "cmd-s=null"}},
        {"the binding's own chord is no conflict", nullptr, "cmd-s", "Save", {"cmd-s", "enter"}, std::nullopt,
         Entries{"cmd-s=Save"}},
        {"a chord of another context is no conflict", nullptr, "ctrl-p", "MoveUp", {"cmd-o", "enter"}, std::nullopt,
         Entries{"Input:cmd-o=MoveUp", "Input:ctrl-p=null"}},
        {"a user binding moves without leaving its old keys", R"([{"bindings": {"cmd-j": "Save"}}])", "cmd-j",
         "Save", {"cmd-u", "enter"}, std::nullopt, Entries{"ctrl-alt-u=Save"}},
    };
    PageWindow p(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(keymap());
        if (c.keymap) home.write_config("keymap.json", c.keymap);
        auto before = entries();
        p.draw();
        // Recording another row drops what the last case left.
        p.record(c.keystroke, c.action, false);
        ASSERT_EQ(p.banner(), std::optional<std::string>("Press a key combination…"));
        EXPECT_TRUE(p.drawn("Press a key combination…"));
        EXPECT_TRUE(p.drawn("…"));  // the recording row's pill
        p.press(c.keys);
        EXPECT_EQ(p.banner(), c.banner);
        if (c.banner) EXPECT_TRUE(p.drawn(*c.banner));
        EXPECT_EQ(p.shown("keymap-recording-banner"), c.banner.has_value());
        EXPECT_EQ(entries(), c.after ? c.after : before);
    }
}

// Taking another action's keys says what that action is left with.
TEST_F(KeymapPageTest, AnOverriddenClashSaysWhatTheOtherActionKeeps) {
    struct Case {
        const char* name;
        const char* keystroke;
        const char* action;
        std::vector<std::string> keys;
        std::string notice;
    };
    const Case cases[] = {
        {"the other action's only key", "cmd-s", "Save", {"shift-cmd-s", "enter", "enter"},
         "Ctrl+Shift+Alt+S now runs Save; SaveAs has no key left"},
        {"the other action keeps its second key", "cmd-s", "Save", {"cmd-o", "enter", "enter"},
         "Ctrl+Alt+O now runs Save; OpenFile keeps Ctrl+X Ctrl+F"},
    };
    PageWindow p(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(keymap());
        p.draw();
        p.record(c.keystroke, c.action, false);
        p.press(c.keys);
        ASSERT_FALSE(p.read().recording());
        EXPECT_EQ(p.read().notice(), std::optional<std::string>(c.notice));
        EXPECT_TRUE(p.shown("keymap-notice"));
        EXPECT_TRUE(p.drawn(c.notice));
    }
    // The next recording takes its place; a change without a clash says nothing more.
    p.record("cmd-n", "NewFile", false);
    EXPECT_FALSE(p.shown("keymap-notice"));
    p.press({"cmd-j", "enter"});
    EXPECT_FALSE(p.read().notice());
    EXPECT_FALSE(p.shown("keymap-notice"));
}

TEST_F(KeymapPageTest, RowsFollowTheFileAndResetsBringTheDefaultsBack) {
    PageWindow p(t);
    EXPECT_FALSE(p.shown("reset-all-keymap"));
    EXPECT_TRUE(p.drawn("83 keybindings"));

    p.record("cmd-s", "Save");
    p.press({"cmd-k", "enter"});
    // The old default keys stay listed, disabled; the new ones are the user's.
    EXPECT_EQ(p.source("cmd-s", "Save"), "Disabled");
    EXPECT_EQ(p.source("ctrl-alt-k", "Save"), "User");
    EXPECT_EQ(p.row("ctrl-alt-k", "Save")->category, "User");
    EXPECT_TRUE(p.drawn("Disabled"));
    EXPECT_TRUE(p.drawn("User"));
    EXPECT_FALSE(p.shown("edit-cmd-s-Save"));  // a disabled row cannot be recorded
    EXPECT_TRUE(p.shown("reset-cmd-s-Save"));
    EXPECT_TRUE(p.shown("reset-all-keymap"));
    EXPECT_TRUE(p.drawn("84 keybindings"));

    // Resetting the disabled default removes its null entry: the default returns.
    p.click("reset-cmd-s-Save");
    EXPECT_EQ(entries(), (std::set<std::string>{"ctrl-alt-k=Save"}));
    EXPECT_EQ(p.source("cmd-s", "Save"), "Default");
    EXPECT_FALSE(p.shown("reset-cmd-s-Save"));

    // Resetting a user row of its own removes the row.
    p.click("reset-ctrl-alt-k-Save");
    EXPECT_EQ(file(), "[]\n");
    EXPECT_EQ(p.source("ctrl-alt-k", "Save"), "missing");
    EXPECT_FALSE(p.shown("reset-all-keymap"));

    // The binding's own chord turns a default row into a user row.
    p.record("cmd-s", "Save");
    p.press({"cmd-s", "enter"});
    EXPECT_EQ(p.source("cmd-s", "Save"), "User");
    EXPECT_EQ(p.row("cmd-s", "Save")->category, "File");

    // Reset All leaves an empty list where the user's stood.
    home.write_config("keymap.json", R"(// mine
[{"bindings": {"cmd-s": null, "cmd-j": "Quit"}},
        {"context": "Input", "bindings": {"ctrl-p": null}}])");
    p.draw();
    p.click("reset-all-keymap");
    EXPECT_EQ(file(), "// mine\n[]");
    EXPECT_FALSE(p.shown("reset-all-keymap"));
    EXPECT_TRUE(p.drawn("83 keybindings"));
}

// Two rows of one key in one context say so, whichever order their text gives
// the modifiers; a capital letter is shown with its Shift; the commands bound
// outside the editor's table are listed too.
TEST_F(KeymapPageTest, SharedKeysAreMarkedAndCapitalsShowTheirShift) {
    PageWindow p(t);
    struct Case {
        const char* row;    // the row's element id after "keyrow-"
        const char* keys;   // its key pill
        const char* clash;  // what it says of a shared key; empty: nothing
    };
    const Case cases[] = {
        {"shift-alt-left-PromoteSubtree-Input", "Shift+Alt+Left", "Same key as TableDeleteColumn"},
        {"alt-shift-left-TableDeleteColumn-Input", "Shift+Alt+Left", "Same key as PromoteSubtree"},
        {"ctrl-c ctrl-x d-DeleteProperty-Input", "Ctrl+C Ctrl+X D", "Same key as DeleteFootnote"},
        {"ctrl-c ctrl-x D-DeletePropertyGlobally-Input", "Ctrl+C Ctrl+X Shift+D", ""},
        {"alt-left-TableMoveColumnLeft-Input", "Alt+Left", ""},
        {"ctrl-c ctrl-a-LlmAction-Input", "Ctrl+C Ctrl+A", ""},
        {"ctrl-c ctrl-i m-ImportMarkdown", "Ctrl+C Ctrl+I M", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_TRUE(p.shown(std::string("keyrow-") + c.row));
        EXPECT_TRUE(p.drawn(c.keys));
        EXPECT_EQ(p.shown("clash-" + std::string(c.row)), *c.clash != 0);
        if (*c.clash) EXPECT_TRUE(p.drawn(c.clash));
    }
    // A binding the user disabled clashes with nothing.
    home.write_config("keymap.json", R"([{"context": "Input", "bindings": {"alt-shift-left": null}}])");
    p.draw();
    EXPECT_FALSE(p.shown("clash-shift-alt-left-PromoteSubtree-Input"));
}

// A click in another field ends the recording: the letters typed there are
// the field's, not a chord finished without Enter.
TEST_F(KeymapPageTest, ARecordingEndsWhenThePageLosesTheFocus) {
    PageWindow p(t);
    p.record("cmd-s", "Save");
    ASSERT_TRUE(p.read().recording());
    p.click("keymap-filter");
    EXPECT_FALSE(p.read().recording());
    EXPECT_FALSE(p.shown("keymap-recording-banner"));
    p.press({"s", "a", "v"});
    EXPECT_EQ(p.read().keymap_filter(), "sav");
    EXPECT_EQ(entries(), std::nullopt);
    // Recording again takes the focus back to the page, and its keys again.
    p.record("cmd-s", "Save");
    p.press({"cmd-k", "enter"});
    EXPECT_EQ(entries(), (std::set<std::string>{"ctrl-alt-k=Save", "cmd-s=null"}));
}

// One binding in two contexts is two rows, each with ids of its own.
TEST_F(KeymapPageTest, OneBindingInTwoContextsHasTwoRows) {
    home.write_config("keymap.json", R"([{"bindings": {"cmd-j": "Save"}},
        {"context": "Input", "bindings": {"cmd-j": "Save"}}])");
    PageWindow p(t);
    auto global = p.window->bounds_of("keyrow-cmd-j-Save");
    auto input = p.window->bounds_of("keyrow-cmd-j-Save-Input");
    ASSERT_TRUE(global && input);
    EXPECT_NE(global->origin.y, input->origin.y);
    p.click("reset-cmd-j-Save-Input");
    EXPECT_EQ(entries(), (std::set<std::string>{"cmd-j=Save"}));
    EXPECT_TRUE(p.shown("keyrow-cmd-j-Save"));
    EXPECT_FALSE(p.shown("keyrow-cmd-j-Save-Input"));
}

TEST_F(KeymapPageTest, FilterInAnyCaseWithItsCount) {
    struct Case {
        const char* filter;
        const char* footer;
        std::vector<std::string> rows;  // "keyrow-" ids that must be shown
    };
    const Case cases[] = {
        {"save", "3 keybindings", {"keyrow-cmd-s-Save", "keyrow-cmd-shift-s-SaveAs", "keyrow-ctrl-x ctrl-s-Save"}},
        {"SAVE", "3 keybindings", {"keyrow-cmd-s-Save"}},
        {"sAvE", "3 keybindings", {"keyrow-cmd-shift-s-SaveAs"}},
        {"ctrl+shift+alt+s", "1 keybinding", {"keyrow-cmd-shift-s-SaveAs"}},  // the key display text
        {"zzzz", "0 keybindings", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        PageWindow p(t);
        p.click("keymap-filter");
        p.window->simulate_input(c.filter);
        p.draw();
        EXPECT_EQ(p.read().keymap_filter(), c.filter);
        EXPECT_TRUE(p.drawn(c.footer));
        for (const std::string& id : c.rows) EXPECT_TRUE(p.shown(id)) << id;
        EXPECT_FALSE(p.shown("keyrow-cmd-o-OpenFile"));
        EXPECT_EQ(p.drawn("No keybindings found"), c.rows.empty());
    }
}

TEST_F(KeymapPageTest, TheSnapshotIsReadAgainOnlyWhenTheFileChanges) {
    PageWindow p(t);
    auto reads = [&] { return p.read().snapshot_cache().reads(); };
    std::size_t first = reads();
    p.draw();
    p.draw();
    EXPECT_EQ(reads(), first);
    // Another program writes the file: the next frame shows it.
    home.write_config("keymap.json", R"([{"bindings": {"cmd-j": "Quit"}}])");
    p.draw();
    EXPECT_EQ(reads(), first + 1);
    EXPECT_TRUE(p.row("cmd-j", "Quit"));
    EXPECT_TRUE(p.shown("keyrow-cmd-j-Quit"));
}

TEST_F(KeymapPageTest, AShortWindowBuildsTheRowsInViewAndScrollsToTheLast) {
    home.write_config("keymap.json", R"([{"bindings": {"cmd-j": "Quit"}}])");
    PageWindow p(t, 556);
    EXPECT_TRUE(p.shown("keyrow-cmd-o-OpenFile"));
    EXPECT_FALSE(p.shown("keyrow-cmd-j-Quit"));
    EXPECT_TRUE(p.drawn("84 keybindings"));  // the footer stays below the list
    p.window->simulate_scroll(p.window->bounds_of("keyrow-cmd-o-OpenFile")->center(), platform::ScrollDelta{{0, -100000}});
    p.draw();
    EXPECT_TRUE(p.shown("keyrow-cmd-j-Quit"));
    EXPECT_FALSE(p.shown("keyrow-cmd-o-OpenFile"));
    auto last = p.window->bounds_of("keyrow-cmd-j-Quit");
    auto footer = p.window->bounds_of("keymap-footer");
    ASSERT_TRUE(last && footer);
    EXPECT_LE(last->origin.y + last->size.height, footer->origin.y + 0.5f);
    EXPECT_LE(footer->origin.y + footer->size.height, 556.0f);
}

TEST_F(KeymapPageTest, OpenKeymapFileWritesTheTemplateAndOpensOnlyThatFile) {
    PageWindow p(t);
    ASSERT_FALSE(std::filesystem::exists(keymap()));
    p.click("open-keymap");
    EXPECT_EQ(file(), std::string(keymap_utils::keymap_template()));
    auto* opener = dynamic_cast<platform::FakeUrlOpener*>(t.app.services().url_opener.get());
    ASSERT_TRUE(opener);
    EXPECT_EQ(opener->opened, std::vector<std::string>{keymap().string()});
}

TEST_F(KeymapPageTest, AFailedWriteIsLoggedAndEndsTheRecording) {
    PageWindow p(t);
    // The configuration folder is a file: keymap.json can be neither read nor written.
    std::filesystem::remove_all(home.config_dir());
    home.write(".config/quorvel", "not a folder");
    p.record("cmd-s", "Save");
    p.press({"cmd-k", "enter"});
    EXPECT_FALSE(p.read().recording());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs[0].starts_with("Failed to rebind action: ")) << logs[0];
    // The page says so as well, where the user looks.
    ASSERT_TRUE(p.read().notice());
    EXPECT_TRUE(p.read().notice()->starts_with("The key was not changed: ")) << *p.read().notice();
    p.with([](KeymapPage& page, KeymapPage::Cx& cx) { page.reset_all_bindings(cx); });
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_TRUE(logs[1].starts_with("Failed to reset all bindings: Failed to write keymap: ")) << logs[1];
    ASSERT_TRUE(p.read().notice());
    EXPECT_TRUE(p.read().notice()->starts_with("The keys were not reset: ")) << *p.read().notice();
}

// With the whole application started: the recording takes the quit keys,
// the universal argument and a chord prefix before anything else sees them.
class KeymapPageInAppTest : public AppTest {};

TEST_F(KeymapPageInAppTest, RecordingTakesKeysBeforeTheInterceptorAndTheBindings) {
    start();
    int quits = 0;
    // Stands for the quit the main window would run.
    auto quit = t.app.on_action<quorvel::Quit>([&](const quorvel::Quit&, platform::App&) { ++quits; });
    PageWindow p(t);
    auto counting = [&] { return t.app.global<quorvel::UaGlobal>().state.mode != quorvel::UaState::Mode::Idle; };

    // Not recording, the page's window reaches the interceptor and the bindings.
    p.press({"ctrl-u"});
    EXPECT_TRUE(counting());
    t.app.update_global<quorvel::UaGlobal>([](quorvel::UaGlobal& g, platform::App&) { g.state = {}; });
    p.press({"cmd-q"});
    EXPECT_EQ(quits, 1);

    quits = 0;
    p.record("cmd-s", "Save");
    p.press({"ctrl-u"});
    EXPECT_FALSE(counting());
    p.press({"ctrl-x"});
    EXPECT_TRUE(p.window->pending_keystrokes().empty());
    p.press({"cmd-q"});
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(host.quits, 0);
    EXPECT_EQ(keymap_entries(home), (std::set<std::string>{"ctrl-u ctrl-x ctrl-alt-q=Save", "cmd-s=null"}));

    // An application-level toggle is not run either.
    bool line_numbers = quorvel::in_memory_settings(t.app).line_numbers;
    p.record("cmd-shift-l", "ToggleLineNumbers");
    p.press({"cmd-shift-l", "enter"});
    EXPECT_EQ(quorvel::in_memory_settings(t.app).line_numbers, line_numbers);
    EXPECT_FALSE(p.read().recording());
}

}  // namespace

}  // namespace keymap_page_test
