#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "actions/actions.hpp"
#include "component/theme/theme.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "toggles/toggle_handlers.hpp"
#include "view_harness.hpp"

namespace toggles_test {

namespace {

using namespace std::chrono_literals;

class TogglesTest : public ::testing::Test, public ViewHarness {
public:
    template <class A>
    void act() {
        window->dispatch_action(A{});
        t.run_until_parked();
    }
    void set_animations(bool on) {
        read().minibuffer().update(t.app, [&](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx&) { m.animations = on; });
    }
    bool labels_have(const std::string& item) { return menu_labels().find(item + "|") != std::string::npos; }
    // The editor's display flags.
    const auto& shown() { return editor().input().read(t.app).view; }
    CapturedLogs logs;
};

// One animated pane: the action that flips it, its flags and its drawn pane.
struct Pane {
    const char* name;
    void (TogglesTest::*toggle)();
    bool AppView::*shown;
    quorvel::ClosingFlag AppView::*closing;
    const char* id;
};
const Pane panes[] = {
    {"preview", &TogglesTest::act<quorvel::TogglePreview>, &AppView::show_preview, &AppView::preview_closing, "preview-pane"},
    {"sidebar", &TogglesTest::act<sidebar::ToggleSidebar>, &AppView::show_sidebar, &AppView::sidebar_closing, "sidebar-pane"},
    {"backlinks", &TogglesTest::act<quorvel::ToggleBacklinks>, &AppView::show_backlinks, &AppView::backlinks_closing,
     "backlinks-pane"},
};

TEST_F(TogglesTest, HidingAPaneClosesFor150MsWithAnimationsAndAtOnceWithout) {
    for (const Pane& p : panes) {
        for (bool animations : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (animations ? " animated" : " still"));
            set_animations(animations);
            (this->*p.toggle)();
            EXPECT_TRUE(read().*p.shown);
            EXPECT_TRUE(window->bounds_of(p.id));
            (this->*p.toggle)();
            EXPECT_FALSE(read().*p.shown);
            EXPECT_EQ((read().*p.closing).on(), animations);
            EXPECT_EQ(bool(window->bounds_of(p.id)), animations);
            t.advance_clock(140ms);
            EXPECT_EQ(bool(window->bounds_of(p.id)), animations);
            t.advance_clock(20ms);
            EXPECT_FALSE((read().*p.closing).on());
            EXPECT_FALSE(window->bounds_of(p.id));
        }
    }
}

TEST_F(TogglesTest, AToggleDuringTheClosingShowsThePaneAndASecondHidingPlaysWhole) {
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.name);
        set_animations(true);
        (this->*p.toggle)();
        (this->*p.toggle)();  // closing from 0 ms
        t.advance_clock(100ms);
        (this->*p.toggle)();  // shown again at once
        EXPECT_TRUE(read().*p.shown);
        EXPECT_FALSE((read().*p.closing).on());
        (this->*p.toggle)();  // closing from 100 ms
        t.advance_clock(60ms);  // the first timer fires and must leave this closing alone
        EXPECT_TRUE((read().*p.closing).on());
        EXPECT_TRUE(window->bounds_of(p.id));
        t.advance_clock(100ms);
        EXPECT_FALSE((read().*p.closing).on());
        EXPECT_FALSE(window->bounds_of(p.id));
    }
}

// With animations a side pane slides open from no width and shut again:
// the sidebar over 120 ms to its panes and divider, the backlinks pane over
// 150 ms to its share of the window. Without them it has its width at once.
TEST_F(TogglesTest, SidePanesSlideOpenAndShut) {
    struct Slide {
        const char* name;
        void (TogglesTest::*toggle)();
        const char* wrapper;
        const char* pane;
        std::chrono::milliseconds duration;
        float full;
    };
    const Slide slides[] = {
        {"sidebar", &TogglesTest::act<sidebar::ToggleSidebar>, "sidebar-slide", "sidebar-pane", 120ms, 140 + 240 + 1},
        {"backlinks", &TogglesTest::act<quorvel::ToggleBacklinks>, "backlinks-slide", "backlinks-pane", 150ms, 0.33f * 900},
    };
    auto width = [&](const char* id) {
        auto b = window->bounds_of(id);
        return b ? b->size.width : -1.0f;
    };
    for (const Slide& s : slides) {
        SCOPED_TRACE(s.name);
        set_animations(true);
        (this->*s.toggle)();
        EXPECT_NEAR(width(s.wrapper), 0, 1);
        t.advance_clock(s.duration / 2);
        EXPECT_NEAR(width(s.wrapper), s.full / 2, 2);
        // The pane keeps its width inside the wrapper: uncovered, not squeezed.
        EXPECT_NEAR(width(s.pane), s.pane == std::string("sidebar-pane") ? s.full - 1 : s.full, 1);
        t.advance_clock(s.duration);
        EXPECT_NEAR(width(s.wrapper), s.full, 1);
        (this->*s.toggle)();
        EXPECT_NEAR(width(s.wrapper), s.full, 1);
        t.advance_clock(s.duration / 2);
        EXPECT_NEAR(width(s.wrapper), s.full / 2, 2);
        t.advance_clock(150ms);
        EXPECT_FALSE(window->bounds_of(s.wrapper));

        set_animations(false);
        (this->*s.toggle)();
        EXPECT_FALSE(window->bounds_of(s.wrapper));
        EXPECT_NEAR(width(s.pane), s.pane == std::string("sidebar-pane") ? s.full - 1 : s.full, 1);
        (this->*s.toggle)();
        EXPECT_FALSE(window->bounds_of(s.pane));
    }
}

// A pane open from the start (shown without a toggle, as the first frame
// finds it) is simply there: it does not slide open on that frame.
TEST_F(TogglesTest, APaneOpenAtStartUpIsThereAtOnce) {
    struct Case {
        const char* name;
        bool AppView::*shown;
        const char* wrapper;
        float full;
    };
    const Case cases[] = {
        {"sidebar", &AppView::show_sidebar, "sidebar-slide", 140 + 240 + 1},
        {"backlinks", &AppView::show_backlinks, "backlinks-slide", 0.33f * 900},
    };
    set_animations(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->update(t.app, [&](AppView& v, AppView::Cx& cx) {
            v.*c.shown = true;
            cx.notify();
        });
        window->draw();
        auto b = window->bounds_of(c.wrapper);
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->size.width, c.full, 1);
        view->update(t.app, [&](AppView& v, AppView::Cx& cx) {
            v.*c.shown = false;
            cx.notify();
        });
        t.run_until_parked();
    }
}

// The preview cross-fades over the editor, which stays in place under it
// while animations are on and leaves the tree without them.
TEST_F(TogglesTest, ThePreviewCoversTheEditorWhichStaysOnlyWithAnimations) {
    for (bool animations : {true, false}) {
        SCOPED_TRACE(animations);
        set_animations(animations);
        act<quorvel::TogglePreview>();
        EXPECT_TRUE(window->bounds_of("preview-container"));
        EXPECT_EQ(bool(window->bounds_of("editor")), animations);
        act<quorvel::TogglePreview>();
        t.advance_clock(160ms);
        EXPECT_TRUE(window->bounds_of("editor"));
        EXPECT_FALSE(window->bounds_of("preview-container"));
    }
}

// The editor under the preview is hidden (not drawn without animations, faded
// out with them), so the keys go to the preview: the commands reach the main
// view from there (the preview's toggle, a new note, a prompt and its
// cancelling) and typed text, BackSpace and Return change nothing. Whatever
// hands the editor the keys meanwhile (the animations turned off, a new note,
// a prompt that ends) is caught; hiding the preview gives them back to the
// editor at once.
TEST_F(TogglesTest, ThePreviewTakesTheKeysTheHiddenEditorCannot) {
    install_keys();
    static_cast<platform::FakeFileDialogs&>(*t.app.services().file_dialogs).unavailable = true;
    edit("* A\n");
    const auto keys = [&](const char* k) {
        window->simulate_keystrokes(k);
        t.run_until_parked();
    };
    const auto editor_keys = [&] { return editor().input().read(t.app).focus_handle.is_focused(*window); };
    const auto preview_keys = [&] { return preview->has_focus(*window, t.app); };

    set_animations(false);
    keys("cmd-shift-p");
    ASSERT_TRUE(read().show_preview);
    EXPECT_TRUE(preview_keys());
    keys("q");
    EXPECT_EQ(text(), "* A\n");
    keys("cmd-shift-p");
    EXPECT_FALSE(read().show_preview);
    EXPECT_TRUE(editor_keys());

    set_animations(true);
    keys("cmd-shift-p");
    EXPECT_TRUE(preview_keys()) << "faded out under the preview, the editor has no keys";
    for (const char* k : {"q", "backspace", "enter", "space"}) keys(k);
    EXPECT_EQ(text(), "* A\n");
    keys("cmd-shift-p");
    EXPECT_TRUE(editor_keys()) << "the editor has the keys while the preview fades out";
    t.advance_clock(160ms);
    keys("cmd-shift-p");
    act<quorvel::ToggleAnimations>();
    EXPECT_FALSE(read().minibuffer().read(t.app).animations);
    EXPECT_TRUE(preview_keys());

    auto first = read().editor();
    act<quorvel::NewFile>();
    EXPECT_FALSE(read().editor() == first);
    EXPECT_TRUE(preview_keys()) << "the new note's editor is not drawn either";

    keys("ctrl-x ctrl-f");
    EXPECT_TRUE(read().minibuffer().read(t.app).active()) << "the prompt has the keys";
    keys("escape");
    EXPECT_FALSE(read().minibuffer().read(t.app).active());
    EXPECT_TRUE(preview_keys());

    keys("cmd-shift-p");
    EXPECT_FALSE(read().show_preview);
    EXPECT_TRUE(editor_keys());
    keys("q");
    EXPECT_EQ(text(), "q");
}

// The unsaved dot grows in with the first edit and shrinks away after a save.
TEST_F(TogglesTest, TheUnsavedDotGrowsInAndShrinksAway) {
    set_animations(true);
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    edit("* A\nmore\n");
    auto slot = [&] {
        auto b = window->bounds_of("dirty-dot-slot");
        return b ? b->size.width : -1.0f;
    };
    EXPECT_NEAR(slot(), 0, 0.5);
    t.advance_clock(75ms);
    EXPECT_NEAR(slot(), 4, 0.5);
    t.advance_clock(100ms);
    EXPECT_NEAR(slot(), 8, 0.1);
    act<quorvel::Save>();
    EXPECT_FALSE(editor().document().dirty);
    EXPECT_NEAR(slot(), 8, 0.1);
    t.advance_clock(75ms);
    EXPECT_NEAR(slot(), 4, 0.5);
    t.advance_clock(100ms);
    EXPECT_FALSE(window->bounds_of("dirty-dot"));
}

TEST_F(TogglesTest, ShowingPanesFeedsThemAndTheMenuNamesTheirState) {
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    log.calls.clear();
    act<quorvel::TogglePreview>();
    EXPECT_TRUE(log.has("preview.update_content * A\n"));
    EXPECT_TRUE(labels_have("Turn Off Preview"));
    act<sidebar::ToggleSidebar>();
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_TRUE(labels_have("Turn Off Sidebar"));

    // The backlinks pane takes the preview's place at once, without its closing.
    set_animations(true);
    act<quorvel::ToggleBacklinks>();
    EXPECT_FALSE(read().show_preview);
    EXPECT_FALSE(read().preview_closing.on());
    EXPECT_TRUE(read().show_backlinks);
    EXPECT_TRUE(log.has("backlinks.set_active_file a.org"));
    EXPECT_TRUE(labels_have("Turn On Preview"));
    EXPECT_TRUE(labels_have("Turn Off Backlinks"));
    EXPECT_TRUE(window->bounds_of("backlinks-pane"));
    EXPECT_FALSE(window->bounds_of("preview-pane"));
}

TEST_F(TogglesTest, TheGraphFollowsTheNoteOnlyWhenItHasAFile) {
    act<graph_view::ToggleGraphView>();
    EXPECT_TRUE(read().show_graph);
    EXPECT_TRUE(window->bounds_of("graph-pane"));
    EXPECT_FALSE(log.has("graph.follow_file untitled"));
    for (const std::string& c : log.calls) EXPECT_EQ(c.find("graph.follow_file"), std::string::npos) << c;
    EXPECT_TRUE(labels_have("Turn Off Graph View"));
    act<graph_view::ToggleGraphView>();
    EXPECT_FALSE(window->bounds_of("graph-pane"));  // no closing
    EXPECT_TRUE(labels_have("Turn On Graph View"));

    open(home.write("notes/b.org", "* B\n"));
    act<graph_view::ToggleGraphView>();
    EXPECT_TRUE(log.has("graph.follow_file b.org"));
}

TEST_F(TogglesTest, ShowingTheColumnViewRefreshesItWithTextAndCursor) {
    edit("* One\n");
    act<column_view::ToggleColumnView>();
    EXPECT_TRUE(read().show_column_view);
    EXPECT_TRUE(log.has("columns.refresh * One\n@6"));
    log.calls.clear();
    act<column_view::ToggleColumnView>();
    EXPECT_FALSE(read().show_column_view);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(TogglesTest, TheThemeToggleStoresTheModeAndKeepsTheFonts) {
    settings::AppSettings chosen;
    chosen.ui_font_size = 17;
    chosen.buffer_font_size = 19;
    chosen.buffer_font_family = "Chosen Mono";
    ASSERT_TRUE(chosen.save());
    static_cast<platform::FakeTextSystem&>(t.app.text_system()).families.push_back("Chosen Mono");
    std::string settings_mode = settings::AppSettings::load().theme.mode;
    bool dark = component::Theme::global(t.app).mode == component::ThemeMode::dark;
    for (int round = 0; round < 2; ++round) {
        act<quorvel::ToggleTheme>();
        dark = !dark;
        const component::Theme& theme = component::Theme::global(t.app);
        EXPECT_EQ(theme.mode == component::ThemeMode::dark, dark);
        EXPECT_EQ(settings::AppState::load_theme_mode(), dark ? "dark" : "light");
        EXPECT_EQ(theme.font_size, 17);
        EXPECT_EQ(theme.mono_font_size, 19);
        EXPECT_EQ(theme.mono_font_family, "Chosen Mono");
        EXPECT_EQ(settings::AppSettings::load().theme.mode, settings_mode);
    }
}

TEST_F(TogglesTest, DisplayOptionsAreStoredSavedAndNamedInTheMenu) {
    act<quorvel::ToggleFocusMode>();
    EXPECT_TRUE(shown().focus_mode);
    EXPECT_TRUE(t.app.global<quorvel::SettingsGlobal>().settings.focus_mode);
    EXPECT_TRUE(settings::AppSettings::load().focus_mode);
    EXPECT_TRUE(labels_have("Turn Off Focus Mode"));
    act<quorvel::ToggleFocusMode>();
    EXPECT_FALSE(settings::AppSettings::load().focus_mode);
    EXPECT_TRUE(labels_have("Turn On Focus Mode"));

    bool highlighting = shown().syntax_highlighting;
    act<quorvel::ToggleSyntaxHighlighting>();
    EXPECT_EQ(shown().syntax_highlighting, !highlighting);
    EXPECT_EQ(settings::AppSettings::load().syntax_highlighting, !highlighting);
    EXPECT_TRUE(labels_have(highlighting ? "Turn On Syntax Colours" : "Turn Off Syntax Colours"));
    act<quorvel::ToggleSyntaxHighlighting>();
    EXPECT_TRUE(labels_have(highlighting ? "Turn Off Syntax Colours" : "Turn On Syntax Colours"));

    // A settings file that cannot be replaced: logged, the new value kept.
    bool numbers = editor().line_numbers();
    std::filesystem::remove_all(home.config_dir() / "settings.json");
    std::filesystem::create_directories(home.config_dir() / "settings.json" / "x");
    act<quorvel::ToggleLineNumbers>();
    EXPECT_EQ(logs.count("Failed to save line_numbers setting: "), 1);
    EXPECT_EQ(editor().line_numbers(), !numbers);
    EXPECT_EQ(t.app.global<quorvel::SettingsGlobal>().settings.line_numbers, !numbers);
}

TEST_F(TogglesTest, TheAnimationsToggleFlipsTheViewsFlagsAndSavesNothing) {
    bool before = read().minibuffer().read(t.app).animations;
    bool editor_before = shown().animations;
    auto file = home.config_dir() / "settings.json";
    auto saved = test_support::TempHome::read(file);
    act<quorvel::ToggleAnimations>();
    EXPECT_EQ(read().minibuffer().read(t.app).animations, !before);
    EXPECT_EQ(shown().animations, !editor_before);
    EXPECT_EQ(t.app.global<quorvel::SettingsGlobal>().settings.animations, settings::AppSettings{}.animations);
    EXPECT_EQ(test_support::TempHome::read(file), saved);
}

TEST_F(TogglesTest, ThePopOutOpensOnceWithASnapshotOfTheNote) {
    edit("* A\n* B\n");
    log.calls.clear();
    // Twice in one turn, before the window has opened.
    window->dispatch_action(quorvel::PopOutPreview{});
    window->dispatch_action(quorvel::PopOutPreview{});
    t.run_until_parked();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].window.size, (platform::Size{800, 600}));
    EXPECT_EQ(host.opened[0].window.min_size, (platform::Size{400, 300}));
    EXPECT_EQ(host.windows.at(0)->title(), "Preview");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "preview.update_content * A\n"), 2)
        << "both previews start on the first slide";
    // Asked again: the open window comes to the front.
    act<quorvel::PopOutPreview>();
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.activations, 1);
    // A snapshot: later edits do not reach it.
    log.calls.clear();
    edit("* C\n");
    EXPECT_FALSE(log.has("preview.update_content * C\n"));
    // Closed, then asked again: a new window with the text of now.
    host.close_window(*host.windows.at(0));
    act<quorvel::PopOutPreview>();
    EXPECT_EQ(host.opened.size(), 2u);
    EXPECT_TRUE(log.has("preview.update_content * C\n"));
}

}  // namespace

}  // namespace toggles_test
