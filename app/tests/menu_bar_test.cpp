#include <algorithm>
#include <gtest/gtest.h>

#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "base/input/actions.hpp"
#include "base/input/state.hpp"
#include "menu/menu_bar.hpp"
#include "menu/menu_list.hpp"
#include "org_core/keymap_utils.hpp"
#include "org_core/state.hpp"
#include "main_view/app_view.hpp"
#include "windows/main_window.hpp"

namespace menu_bar_test {

namespace {

class MenuBarTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto note = home.write("notes/a.org", "* Heading one\nSome text\n");
        (void)home.config_dir();
        settings::AppState::save_last_file(note);
        start();
    }
    const quorvel::MainWindow& main() { return *t.app.global<quorvel::MainWindowGlobal>().main; }
    void click(const std::string& id) {
        auto b = window().bounds_of(platform::ElementId(id));
        ASSERT_TRUE(b) << id;
        window().simulate_click({b->origin.x + b->size.width / 2, b->origin.y + b->size.height / 2});
        t.run_until_parked();
    }
    std::optional<std::string> open_menu() { return main().menu_bar.read(t.app).open_menu; }
};

TEST_F(MenuBarTest, FileListsItsItemsWithTheirCurrentKeys) {
    ASSERT_TRUE(window().bounds_of("menu-bar"));
    EXPECT_EQ(window().bounds_of("menu-bar")->size.height, quorvel::MenuBar::height);
    click("menu.File");
    EXPECT_EQ(open_menu(), "File");
    EXPECT_TRUE(window().bounds_of("popup-menu"));
    // Five items and the three of the Export submenu.
    const std::string hints = main().menu_bar.read(t.app).open_menu_hints();
    EXPECT_EQ(std::count(hints.begin(), hints.end(), '|'), 8) << hints;
    struct Case {
        std::shared_ptr<platform::Action> action;
        std::string hint;
    };
    const Case cases[] = {
        {std::make_shared<quorvel::NewFile>(), keymap_utils::format_key_display("cmd-n")},
        // The chord bound last is shown.
        {std::make_shared<quorvel::Save>(), keymap_utils::format_key_display("ctrl-x ctrl-s")},
        {std::make_shared<quorvel::ExportHtml>(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorvel::menu_key_hint(t.app, *c.action, window().context_path()), c.hint) << c.action->name();
    // A second click on the title closes the list.
    click("menu.File");
    EXPECT_EQ(open_menu(), std::nullopt);
}

// Each menu shows the keys that reach its action from the focused element:
// the find keys only where a text input has the focus; focus mode's key and
// Replace's are two keys, so both work in the editor too.
TEST_F(MenuBarTest, KeyHintsAreTheKeysThatReachTheActionFromTheFocus) {
    const std::vector<platform::KeyContext> in_editor = window().context_path();
    ASSERT_FALSE(in_editor.empty());
    ASSERT_TRUE(in_editor.back().contains("Input")) << "the editor has the focus";
    const std::vector<platform::KeyContext> nothing_focused;
    struct Case {
        std::shared_ptr<platform::Action> action;
        std::string in_editor, elsewhere;
    };
    const Case cases[] = {
        {std::make_shared<input::Search>(), "Ctrl+Alt+F", ""},
        {std::make_shared<input::Replace>(), "Alt+%", ""},
        {std::make_shared<quorvel::ToggleFocusMode>(), "Ctrl+Shift+Alt+F", "Ctrl+Shift+Alt+F"},
        {std::make_shared<quorvel::ToggleLineNumbers>(), "Ctrl+Shift+Alt+L", "Ctrl+Shift+Alt+L"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quorvel::menu_key_hint(t.app, *c.action, in_editor), c.in_editor) << c.action->name();
        EXPECT_EQ(quorvel::menu_key_hint(t.app, *c.action, nothing_focused), c.elsewhere) << c.action->name();
    }
}

TEST_F(MenuBarTest, EditCopyCopiesTheFocusedEditorsSelection) {
    auto input = main().view.read(t.app).editor().read(t.app).input();
    input.update(t.app, [](org_editor::OrgEditor::Input& s, org_editor::OrgEditor::Input::Cx& cx) {
        s.edit(cx, [](input::InputCore& c) { c.set_selected_range({2, 9}); });
    });
    t.run_until_parked();
    click("menu.Edit");
    ASSERT_EQ(open_menu(), "Edit");
    // Undo, Redo, (a rule), Cut, Copy.
    window().simulate_keystrokes("down down down down enter");
    t.run_until_parked();
    EXPECT_EQ(open_menu(), std::nullopt);
    ASSERT_FALSE(t.clipboard().writes.empty());
    EXPECT_EQ(t.clipboard().writes.back(), "Heading");
}

TEST_F(MenuBarTest, AClickElsewhereClosesTheList) {
    click("menu.View");
    ASSERT_EQ(open_menu(), "View");
    click("editor");
    EXPECT_EQ(open_menu(), std::nullopt);
}

TEST_F(MenuBarTest, EscapeClosesTheListAndGoesNoFurther) {
    auto editor_text = [&] { return main().view.read(t.app).editor().read(t.app).current_text(t.app); };
    const std::string before = editor_text();
    click("menu.Org");
    ASSERT_EQ(open_menu(), "Org");
    window().simulate_keystrokes("escape");
    t.run_until_parked();
    EXPECT_EQ(open_menu(), std::nullopt);
    // With the list closed, keys reach the editor again; Escape no longer stops there.
    window().simulate_keystrokes("x");
    t.run_until_parked();
    EXPECT_EQ(editor_text().size(), before.size() + 1);
}

// The heading commands of the Org list are reached through the table keys,
// which act on the heading outside a table: their items show those keys.
TEST_F(MenuBarTest, OrgHeadingCommandsShowTheKeysThatReachThem) {
    click("menu.Org");
    ASSERT_EQ(open_menu(), "Org");
    const std::string all = main().menu_bar.read(t.app).open_menu_hints();
    std::vector<std::string> hints;
    for (std::size_t start = 0, bar; (bar = all.find('|', start)) != std::string::npos; start = bar + 1)
        hints.push_back(all.substr(start, bar - start));
    ASSERT_GT(hints.size(), 10u) << all;
    const std::pair<std::size_t, const char*> expected[] = {
        {1, "Alt+Left"},  {2, "Alt+Right"}, {3, "Shift+Alt+Left"}, {4, "Shift+Alt+Right"},
        {5, "Alt+Up"},    {6, "Alt+Down"},  {10, "Tab"},
    };
    for (const auto& [at, keys] : expected) EXPECT_EQ(hints[at], keys) << at << ": " << all;
}

// The lists from the keyboard: F10 opens the first, Left and Right go to the
// lists beside (round the ends), Down moves, Right opens the Export submenu,
// Enter runs the item there and the list closes; a list taller than the
// window scrolls inside it.
TEST_F(MenuBarTest, TheListsAreDrivenByKeys) {
    auto selected = [&] { return main().menu_bar.read(t.app).selected_label(t.app); };
    auto press = [&](const char* keys) {
        window().simulate_keystrokes(keys);
        t.run_until_parked();
    };
    press("f10");
    EXPECT_EQ(open_menu(), "Quorvel");
    EXPECT_EQ(selected(), "About Quorvel");
    press("left");
    EXPECT_EQ(open_menu(), "Org");
    const auto list = window().bounds_of("popup-menu");
    ASSERT_TRUE(list);
    EXPECT_LE(list->origin.y + list->size.height, window().viewport_size().height) << "the Org list stays inside the window";
    press("right right");
    EXPECT_EQ(open_menu(), "File");
    EXPECT_EQ(selected(), "New");
    // New, Open…, Import Markdown…, (a rule), Save, Save As…, (a rule), Export.
    press("down down down down down right");
    EXPECT_EQ(open_menu(), "File");
    EXPECT_EQ(selected(), "HTML");
    press("escape");
    EXPECT_EQ(open_menu(), std::nullopt);
    EXPECT_TRUE(main().view.read(t.app).editor().read(t.app).input().read(t.app).focus_handle.is_focused(window()))
        << "the editor has the keys again";
    press("f10");
    press("f10");
    EXPECT_EQ(open_menu(), std::nullopt) << "F10 again closes the list";
}

}  // namespace

}  // namespace menu_bar_test
