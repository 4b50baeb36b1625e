/*
 * Runs the application's start-up against a temporary home and checks what it leaves behind:
 * config files, theme, menus, the opened window and the restored note. The fixture tests write
 * their config files first, because start() reads them, then inspect the app's globals and what
 * the host recorded. Closing is tested through the hook that start-up gives the host. The rules
 * for theme mode, window placement and delayed geometry writes are also tested by themselves,
 * without a full start.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "actions/actions.hpp"
#include "commands/file_commands.hpp"
#include "app_fixture.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/theme.hpp"
#include "menu/build_menus.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "platform/text_system.hpp"
#include "platform/menu.hpp"
#include "globals/app_globals.hpp"
#include "main_view/app_view.hpp"
#include "window_host/bounds_writer.hpp"
#include "windows/main_window.hpp"
#include "windows/main_window_options.hpp"

namespace start_up_test {

namespace {

using component::ThemeMode;

class StartUpTest : public AppTest {
protected:
    // Needs start() first: the global must exist, and its pointer is followed without a check.
    const quorvel::MainWindow& main() { return *t.app.global<quorvel::MainWindowGlobal>().main; }
    // Gives nullopt while the editor shows a note that has no file, as after a first start.
    std::optional<std::filesystem::path> open_document() {
        return main().view.read(t.app).editor().read(t.app).document_path();
    }
};

TEST_F(StartUpTest, FirstStartWritesBothFilesAndOpensACentredLightWindow) {
    start();
    EXPECT_TRUE(std::filesystem::is_regular_file(home.config_dir() / "settings.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.config_dir() / "keymap.json"));
    EXPECT_EQ(component::Theme::global(t.app).mode, ThemeMode::light);
    // Has to stop the test on failure, since the next line takes element 0.
    ASSERT_EQ(host.opened.size(), 1u);
    const auto& o = host.opened[0];
    EXPECT_EQ(o.window.size, (platform::Size{900, 700}));
    // A first start has no saved position, so the options carry a size but neither an origin nor a
    // display.
    EXPECT_FALSE(o.origin);
    EXPECT_FALSE(o.display_id);
    EXPECT_EQ(o.window.min_size, (platform::Size{380, 300}));
    EXPECT_EQ(open_document(), std::nullopt);
    EXPECT_TRUE(t.app.has_global<quorvel::SettingsWindowGlobal>());
    // The slot for the settings window exists from the start but stays empty, so other code can
    // look at the global before that window was ever opened.
    EXPECT_FALSE(t.app.global<quorvel::SettingsWindowGlobal>().slot.window);
    ASSERT_TRUE(started->main_view_cell->get());
    EXPECT_TRUE(started->main_view_cell->get()->read(t.app, [](const quorvel::MainViewPort&) {}));
}

TEST(ThemeModeChoice, Table) {
    struct Case {
        std::optional<std::string> state;
        std::string settings;
        bool system_dark;
        ThemeMode mode;
    };
    // The saved state decides first, then the settings, and the system only when neither names a
    // mode. The comparison is exact: "Dark" is not "dark", so it follows the system and gives
    // light when system_dark is false. An empty saved mode does not block the settings: "" with
    // "dark" gives dark.
    const Case cases[] = {
        {"dark", "light", false, ThemeMode::dark},   {std::nullopt, "light", true, ThemeMode::light},
        {std::nullopt, "dark", false, ThemeMode::dark}, {std::nullopt, "system", true, ThemeMode::dark},
        {std::nullopt, "system", false, ThemeMode::light}, {std::nullopt, "Dark", true, ThemeMode::dark},
        {std::nullopt, "Dark", false, ThemeMode::light}, {"light", "dark", true, ThemeMode::light},
        {"", "dark", true, ThemeMode::dark},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorvel::choose_theme_mode(c.state, c.settings, c.system_dark), c.mode)
            << c.state.value_or("-") << " " << c.settings << " " << c.system_dark;
}

TEST_F(StartUpTest, StateModeWinsOverSettings) {
    home.write_config("settings.json", R"({"theme": {"mode": "light"}})");
    home.write_config("state.json", R"({"theme_mode": "dark"})");
    start();
    EXPECT_EQ(component::Theme::global(t.app).mode, ThemeMode::dark);
}

TEST_F(StartUpTest, NamedThemesAndBrokenThemeFiles) {
    home.write_config("settings.json", R"({"theme": {"mode": "light", "light": "Paper", "dark": "Nowhere"}})");
    home.write(".config/quorvel/themes/a.json", R"({"themes": [{"name": "Paper", "mode": "light"}]})");
    home.write(".config/quorvel/themes/b.json", R"({"themes": [)");
    home.write(".config/quorvel/themes/c.json", R"({"themes": [{"name": "Ink", "mode": "dark"}]})");
    start();
    EXPECT_EQ(count_logs("Failed to load user theme: "), 1);
    // The bottom line names the file and where its mistake is.
    const std::string said = main().view.read(t.app).minibuffer().read(t.app).line_text(t.app);
    EXPECT_EQ(said.rfind("Theme file themes/b.json not loaded: ", 0), 0u) << said;
    EXPECT_NE(said.find("line 1 column 12"), std::string::npos) << said;
    const auto& registry = theme::ThemeRegistry::global(t.app);
    EXPECT_TRUE(registry.themes.count("Paper"));
    EXPECT_TRUE(registry.themes.count("Ink"));
    const component::Theme& theme = component::Theme::global(t.app);
    ASSERT_TRUE(theme.light_theme);
    EXPECT_EQ(theme.light_theme->name, "Paper");
    // An unknown dark name leaves the registry's default dark theme.
    ASSERT_TRUE(theme.dark_theme);
    EXPECT_EQ(theme.dark_theme->name, registry.default_dark_theme()->name);
}

TEST_F(StartUpTest, MenuBarReflectsTheSavedSettings) {
    home.write_config("settings.json", R"({"focus_mode": true, "line_numbers": false})");
    start();
    // Compares the whole menu bar with one built directly from flags, so the values in the file
    // must have reached the menus by the time start() is done.
    EXPECT_EQ(platform::app_menus(t.app), quorvel::build_menus(true, false, false, false, false, false, true));
}

TEST_F(StartUpTest, KeymapErrorIsLoggedAndStartUpContinues) {
    // JSON that ends in the middle of an object. The error costs the user's key bindings, not the
    // window.
    home.write_config("keymap.json", "[{");
    start();
    EXPECT_EQ(count_logs("Keymap load error: JSON parse error: "), 1);
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(StartUpTest, SettingsFontsReachTheTheme) {
    home.write_config("settings.json",
                      R"({"ui_font_family": "IBM Plex Sans", "ui_font_size": 15, "buffer_font_family": "IBM Plex Mono", "buffer_font_size": 17})");
    // Added before start() so that the fake already lists the family when the settings are applied
    // to the theme.
    static_cast<platform::FakeTextSystem&>(t.app.text_system()).families.push_back("IBM Plex Mono");
    start();
    const component::Theme& theme = component::Theme::global(t.app);
    EXPECT_EQ(theme.font_family, "IBM Plex Sans");
    EXPECT_EQ(theme.mono_font_family, "IBM Plex Mono");
    EXPECT_EQ(theme.font_size, 15.0f);
    EXPECT_EQ(theme.mono_font_size, 17.0f);
}

TEST_F(StartUpTest, MissingBundledFontsAreAWarningNotAStop) {
    const char* old = std::getenv("QUORVEL_FONT_DIR");
    // A later setenv may change or free the text that getenv returned, so the value is copied.
    // From then on the pointer only tells a variable that was set from one that was not.
    const std::string saved = old ? old : "";
    ::setenv("QUORVEL_FONT_DIR", home.path().c_str(), 1);
    start();
    // The environment belongs to the whole process, so later tests would otherwise look for fonts
    // in this test's home. A variable that was unset is removed again, because setting it to ""
    // would not be the same.
    if (old) ::setenv("QUORVEL_FONT_DIR", saved.c_str(), 1); else ::unsetenv("QUORVEL_FONT_DIR");
    EXPECT_EQ(host.opened.size(), 1u) << "the window opens without the bundled fonts";
    EXPECT_EQ(count_logs("The bundled fonts are missing from \"" + home.path().string() + "\""), 1);
}

TEST(MainWindowOptions, BoundsRule) {
    std::vector<platform::DisplayInfo> displays{{"", "No id", {}}, {"display-2", "Second", {}}};
    struct Case {
        const char* name;
        std::optional<std::string> display;
        bool with_position;
        // Origin and display go together: the state needs a position and the id of a display that
        // is present. If either is lacking, neither is used, as a position means little on another
        // screen.
        bool placed;  // origin and display taken from the state
    };
    const Case cases[] = {
        {"display found", "display-2", true, true},
        {"display gone", "display-9", true, false},
        {"no display id", std::nullopt, true, false},
        {"no position", "display-2", false, false},
        {"an empty id never matches a display without one", "", true, false},
    };
    for (const Case& c : cases) {
        settings::AppState state;
        state.window_width = 640;
        state.window_height = 480;
        state.window_display_id = c.display;
        if (c.with_position) {
            state.window_x = 30;
            state.window_y = 40;
        }
        auto o = quorvel::main_window_options(state, displays);
        // The saved size is kept in each case, also when the position is dropped.
        EXPECT_EQ(o.window.size, (platform::Size{640, 480})) << c.name;
        EXPECT_EQ(o.origin.has_value(), c.placed) << c.name;
        EXPECT_EQ(o.display_id.has_value(), c.placed) << c.name;
        if (c.placed) {
            EXPECT_EQ(o.origin->x, 30) << c.name;
            EXPECT_EQ(*o.display_id, "display-2") << c.name;
        }
    }
}

class BoundsWriterTest : public AppTest {
protected:
    std::vector<quorvel::SavedBounds> writes;
    // Declared after writes on purpose: members are destroyed in reverse order, so the vector the
    // callback appends to outlives this handle on the writer.
    std::shared_ptr<quorvel::BoundsWriter> writer =
        quorvel::BoundsWriter::create(t.app, [this](const quorvel::SavedBounds& b) { writes.push_back(b); });
    // Only x varies, so x alone tells which change a recorded write came from.
    static quorvel::SavedBounds at(float x) { return {"display-1", {{x, 10}, {800, 600}}}; }
};

TEST_F(BoundsWriterTest, AHundredMovesInASecondGiveAFewWritesEndingWithTheLast) {
    // The changes are 10 ms apart, so the loop covers one second. Writing each change would give
    // 100 writes, where at most three are allowed.
    for (int i = 1; i <= 100; ++i) {
        writer->changed(at(float(i)), false);
        t.advance_clock(std::chrono::milliseconds(10));
    }
    // The last change is 10 ms old here, and this wait makes it 610 ms, enough for it to be
    // written.
    t.advance_clock(std::chrono::milliseconds(600));
    ASSERT_FALSE(writes.empty());
    EXPECT_LE(writes.size(), 3u);
    EXPECT_EQ(writes.back(), at(100));
    // Nothing more once the geometry rests.
    t.advance_clock(std::chrono::seconds(5));
    EXPECT_LE(writes.size(), 3u);
}

TEST_F(BoundsWriterTest, FullScreenAndEmptySizesWriteNothing) {
    writer->changed(at(5), true);
    // A width of 0 is enough to refuse the geometry, although the height is 600.
    writer->changed({"display-1", {{0, 0}, {0, 600}}}, false);
    t.advance_clock(std::chrono::seconds(2));
    // Flushing after the wait shows that the refused changes were not kept as pending either.
    writer->flush();
    EXPECT_TRUE(writes.empty());
}

TEST_F(BoundsWriterTest, FlushWritesThePendingGeometryAtOnce) {
    writer->changed(at(7), false);
    writer->changed(at(8), true);  // going full screen keeps the windowed geometry
    writer->flush();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], at(7));
    // Lets any timer left from the first change run out: after a flush it must not write the same
    // geometry again.
    t.advance_clock(std::chrono::seconds(2));
    EXPECT_EQ(writes.size(), 1u);
}

TEST_F(StartUpTest, WindowGeometryReachesStateJsonAndCloseFlushes) {
    start();
    window().set_window_bounds({{120, 80}, {700, 500}});
    // Gives the delayed write time to happen. The load that follows reads the state back from
    // disk, not from the running app.
    t.advance_clock(std::chrono::milliseconds(600));
    auto state = settings::AppState::load();
    EXPECT_EQ(state.window_x, 120.0f);
    EXPECT_EQ(state.window_width, 700.0f);
    EXPECT_EQ(state.window_display_id, "display-1");
    // A change just before closing is written by the close request.
    window().set_window_bounds({{130, 80}, {700, 500}});
    ASSERT_TRUE(host.close_hook);
    // A clean note: closing quits at once.
    EXPECT_FALSE(host.close_hook());
    // The hook returns false even though the app quits, so the quit count tells the outcome, not
    // the result of the hook.
    EXPECT_EQ(host.quits, 1);
    // The clock has not moved since the second change, so a delayed write cannot be the source of
    // 130.
    EXPECT_EQ(settings::AppState::load().window_x, 130.0f);
}

// Closing the window runs the quit command: the note is saved, an untitled
// one under its name in the save folder, and a failed save asks first.
TEST_F(StartUpTest, ClosingTheWindowSavesTheNoteLikeQuit) {
    home.write_config("settings.json", R"({"default_save_directory": "~/notes/"})");
    auto note = home.write("notes/a.org", "* A\n");
    // Stored before start(), which reads it to choose the note to open.
    settings::AppState::save_last_file(note);
    start();
    auto editor = main().view.read(t.app).editor();
    // Replaces the whole text and puts the cursor at its end. The lambda holds editor by
    // reference, so assigning another editor to that variable redirects later calls to it.
    auto type = [&](const std::string& text) {
        editor.update(t.app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) {
            e.apply_edit(text, text.size(), window(), cx);
        });
    };
    ASSERT_EQ(open_document(), note);
    type("* A\nclosed with edits\n");
    ASSERT_TRUE(host.close_hook);
    EXPECT_FALSE(host.close_hook());
    EXPECT_EQ(host.quits, 1);
    EXPECT_EQ(home.read(note), "* A\nclosed with edits\n");

    // An untitled note is written into the save folder, never lost.
    host.quits = 0;
    main().view.update(t.app, [&](quorvel::AppView& v, quorvel::AppView::Cx& cx) {
        quorvel::AppViewContext context(cx);
        quorvel::handle_new_file(v, window(), context);
    });
    // The new note has its own editor. Without this line type() would go on editing a.org.
    editor = main().view.read(t.app).editor();
    type("* untitled\n");
    // Read while the note is still untitled, since the file expected below is this name plus
    // ".org".
    const std::string name = editor.read(t.app).display_name();
    EXPECT_FALSE(host.close_hook());
    EXPECT_EQ(host.quits, 1);
    EXPECT_EQ(home.read(home.path() / "notes" / (name + ".org")), "* untitled\n");

    // A save that fails keeps the window and asks.
    host.quits = 0;
    auto opened = main().view.update(t.app, [&](quorvel::AppView& v, quorvel::AppView::Cx& cx) {
        return v.switch_document(note, window(), cx);
    });
    ASSERT_TRUE(opened);
    editor = main().view.read(t.app).editor();
    type("* A\nunsavable\n");
    // The folder is removed and a plain file takes its name, so the save can neither find the
    // folder nor create it again.
    std::filesystem::remove_all(home.path() / "notes");
    home.write("notes", "not a folder");
    EXPECT_FALSE(host.close_hook());
    // Finishes the queued work first, so that a quit still on its way would show up in the count.
    t.run_until_parked();
    EXPECT_EQ(host.quits, 0);
    const auto& mb = main().view.read(t.app).minibuffer().read(t.app);
    EXPECT_TRUE(mb.active());
    // The note went with its folder: it is saved only where the user says.
    EXPECT_EQ(mb.line_text(t.app).rfind("a.org is no longer on disk; save it in:", 0), 0u) << mb.line_text(t.app);
}

TEST(LastFileRestore, OnlyARegularFileOrTheAutosaveOfADeletedOneIsOpened) {
    test_support::TempHome home;
    auto note = home.write("notes/a.org", "* A\n");
    auto fifo = home.path() / "pipe.org";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    (void)home.write("notes/#lost.org#", "* Typed after the note was deleted\n");
    // This file is never created. Only "#lost.org#" exists beside it, so the restore has to look
    // for the autosave name when the note itself is gone.
    const auto lost = home.path() / "notes/lost.org";
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool opened;
    };
    const Case cases[] = {
        {"a note", note, true},
        {"a deleted note", home.path() / "gone.org", false},
        // Edits autosaved after another program deleted the note: their only copy.
        {"a deleted note with its autosave file", lost, true},
        {"a folder", home.path() / "notes", false},
        {"a FIFO, which would block the start", fifo, false},
    };
    (void)home.config_dir();
    for (const Case& c : cases) {
        settings::AppState::save_last_file(c.path);
        std::vector<std::string> warnings;
        // Keeps only warnings that begin with the restore message, so other start-up warnings
        // cannot disturb the count.
        platform::log::set_sink([&](platform::log::Level l, std::string_view, std::string_view m) {
            if (l == platform::log::Level::Warn && m.find("Failed to restore last session file: ") == 0)
                warnings.emplace_back(m);
        });
        {
            // Each path gets a new app. It is destroyed at the end of this block, before the sink
            // is taken away, so what it logs while closing still passes through the filter.
            platform::TestApp t;
            HeadlessHost host(t);
            auto started = quorvel::start_up(t.app, host);
            t.run_until_parked();
            ASSERT_EQ(host.windows.size(), 1u) << c.name;
            const auto& main = *t.app.global<quorvel::MainWindowGlobal>().main;
            const auto& editor = main.view.read(t.app).editor().read(t.app);
            EXPECT_EQ(editor.document_path(), c.opened ? std::optional<std::filesystem::path>(c.path) : std::nullopt)
                << c.name;
            if (c.path == lost) {
                EXPECT_EQ(editor.current_text(t.app), "* Typed after the note was deleted\n");
                // The recovered text exists only in the autosave file, so the note must count as
                // unsaved or closing could lose it.
                EXPECT_TRUE(editor.document().dirty);
            }
        }
        // The sink refers to this round's warnings vector, so it is removed before that vector
        // goes away.
        platform::log::set_sink({});
        // A refused path must be reported exactly once, and an opened one not at all.
        EXPECT_EQ(warnings.size(), c.opened ? 0u : 1u) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(StartUpTest, KeysGoThroughTheInterceptorFirst) {
    start();
    // The prefix takes the 3 as a repeat count before the editor can insert it, so x is typed
    // three times: the text is "xxx", not "3x".
    window().simulate_keystrokes("ctrl-u 3 x");
    t.run_until_parked();
    EXPECT_EQ(main().view.read(t.app).editor().read(t.app).current_text(t.app), "xxx");
}

}  // namespace

}  // namespace start_up_test
