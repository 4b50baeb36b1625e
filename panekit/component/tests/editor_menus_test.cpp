// The completion and code-action menus of a code editor, driven through the
// editor state's menu fields as the overlay host mirrors them: the measured
// row, the highlighted prefix, placement and widths, the keys they take (and
// that a taken key goes no further), applying and closing.

#include "component/input/popovers/code_action_menu.hpp"
#include "component/input/popovers/completion_menu.hpp"

#include <set>

#include <gtest/gtest.h>

#include "base/input/actions.hpp"
#include "component/input/editor.hpp"
#include "component/input/overlay.hpp"
#include "input_test_support.hpp"

namespace editor_menus_test {

namespace {

using component::CompletionMenuItem;
using component::EditorState;
using platform::App;
using platform::Window;

// The shortest item the menus accept for these tests; anything else, such as filter text or
// documentation, is set by the caller.
lsp::CompletionItem item(std::string label, std::optional<std::string> detail = std::nullopt) {
    lsp::CompletionItem i;
    i.label = std::move(label);
    i.detail = std::move(detail);
    return i;
}

// A focused editor inside a parent that listens for Enter, with helpers that change the editor's
// state and let the frames settle. The render closure captures this fixture's address, so it must
// stay where it was built.
struct MenuFixture {
    component_test::RootedWindow w;
    platform::Entity<EditorState> editor = w.make_state<EditorState>();
    // Read on each render. Assigning it notifies nobody, so a test has to refresh the window
    // afterwards.
    float left_margin = 0;
    // Counts the Enter actions that got past the editor and its menus to the parent; zero means
    // they were taken.
    int outer_enters = 0;

    explicit MenuFixture(std::string_view text = "pri", platform::Size size = {800, 600}) {
        w.window->resize(size);
        editor.update(w.t.app, [&](EditorState& s, EditorState::Cx& cx) { s.set_value(text, cx); });
        w.show([this](Window&, App&) {
            return platform::AnyElement(
                platform::div()
                    .on_action<input::Enter>([this](const input::Enter&, Window&, App&) { ++outer_enters; })
                    .style([this](platform::StyleRefinement& s) { s.padding_left = platform::px(left_margin); })
                    .child(component::Editor(editor).height(platform::px(200)).into_element()));
        });
        // Dispatched actions start from the focused element, so without this the editor would not
        // receive them.
        editor.read(w.t.app).focus_handle.focus(*w.window);
        w.t.run_until_parked();
    }
    // Writing the state's fields directly tells no one, so the helper notifies after the change
    // and then waits. On return the overlay host has mirrored the new state and drawn it.
    void edit(const std::function<void(EditorState&, EditorState::Cx&)>& f) {
        editor.update(w.t.app, [&](EditorState& s, EditorState::Cx& cx) {
            f(s, cx);
            cx.notify();
        });
        w.t.run_until_parked();
    }
    // The start and the query go in before the answer is applied, since they describe the word it
    // answers. The default query equals the fixture's default text.
    void open_completion(std::vector<lsp::CompletionItem> items, std::string query = "pri") {
        edit([&](EditorState& s, EditorState::Cx&) {
            s.extras.context_menu.completion_start = 0;
            s.extras.context_menu.completion_query = query;
            s.extras.context_menu.apply_answer(std::move(items));
        });
    }
    // Titles count from zero, "Fix 0" onwards, and each action names the provider "p", the id that
    // Performer reports.
    void open_code_actions(std::size_t n) {
        edit([&](EditorState& s, EditorState::Cx&) {
            std::vector<input::CodeActionItem> items;
            for (std::size_t i = 0; i < n; ++i) {
                lsp::CodeAction action;
                action.title = "Fix " + std::to_string(i);
                items.push_back({action, "p"});
            }
            s.extras.context_menu.code_action_menu.show(std::move(items));
        });
    }
    // Needs an editor whose menu has been opened: the registry can return null for one that has
    // not, and the result is dereferenced here.
    const component::LspOverlays& lsp() {
        return *component::InputOverlayRegistry<input::EditorMode>::host_of(w.t.app, editor.id())->lsp;
    }
    const component::CompletionMenu& completion() { return lsp().completion_menu.read(w.t.app); }
    const component::CodeActionMenu& code_actions() { return lsp().code_action_menu.read(w.t.app); }
    // Returns whether something handled the action, after its effects have settled.
    bool dispatch(const platform::Action& action) {
        bool handled = w.window->dispatch_action(action);
        w.t.run_until_parked();
        return handled;
    }
    std::string text() { return editor.read(w.t.app).core().text.to_string(); }
};

TEST(CompletionMenu, TheLongestRowIsMeasuredTheLaterOfEqualsWinning) {
    // Label and detail count together: "ab" with "cd" ties with "abcd" at four, and the later row,
    // index 1, wins. An empty list also gives 0, so that answer alone does not prove there is a
    // row.
    EXPECT_EQ(component::CompletionMenu::row_to_measure({item("ab", "cd"), item("abcd"), item("a")}), 1u);
    EXPECT_EQ(component::CompletionMenu::row_to_measure({item("abcdef"), item("ab")}), 0u);
    EXPECT_EQ(component::CompletionMenu::row_to_measure({}), 0u);
}

TEST(CompletionMenu, TheHighlightEndsOnACharacterBoundary) {
    struct Case {
        lsp::CompletionItem item;
        std::string query;
        std::size_t coloured;
    };
    // Six bytes of query against two of filter text: the shorter length, 2, is coloured even
    // though the label matches further.
    lsp::CompletionItem filtered = item("print_line");
    filtered.filter_text = "pr";
    // The "é" takes two bytes, the "a" one and the "…" three. A query of one byte falls inside the
    // "é" and goes back to 0, three bytes end right after the "a", and four fall inside the "…"
    // and go back to 3.
    const Case cases[] = {
        {item("pri"), "printer", 3},       // a query longer than the label covers it all
        {filtered, "print_", 2},           // the filter text's length, not the query's
        {item("\xc3\xa9" "a\xe2\x80\xa6"), "x", 0},  // "éa…": one byte would split the é
        {item("\xc3\xa9" "a\xe2\x80\xa6"), "xyz", 3},
        {item("\xc3\xa9" "a\xe2\x80\xa6"), "wxyz", 3},  // inside the …
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompletionMenuItem::highlight_length(c.item, c.query), c.coloured) << c.item.label << " " << c.query;
}

TEST(CompletionMenu, TheStartIsKeptWhileTyping) {
    MenuFixture f;
    f.open_completion({item("print")}, "p");
    EXPECT_EQ(f.completion().start(), 0u);
    // A second answer arrives while the menu is open and names start 2. The menu takes its query
    // but keeps the start it opened with, 0.
    f.edit([](EditorState& s, EditorState::Cx&) {
        s.extras.context_menu.completion_start = 2;
        s.extras.context_menu.completion_query = "pri";
        s.extras.context_menu.apply_answer({item("print")});
    });
    EXPECT_EQ(f.completion().start(), 0u);
    EXPECT_EQ(f.completion().query(), "pri");
}

TEST(CompletionMenu, OpensBelowTheCursorWithinItsWidthLimits) {
    MenuFixture f;
    f.open_completion({item("print", "builtin"), item("private")});
    const platform::Bounds menu = f.w.at("completion-menu");
    // The layout of the last frame exists because opening the menu has already let the frames
    // settle.
    const auto& layout = *f.editor.read(f.w.t.app).view.last_layout;
    EXPECT_GT(menu.top(), layout.cursor_bounds->bottom());
    // The panel starts 4 px left of the cursor.
    EXPECT_NEAR(menu.left(), layout.cursor_bounds->left() - 4, 0.5f);
    EXPECT_GE(menu.size.width, 120.0f);
    EXPECT_LE(menu.size.width, f.editor.read(f.w.t.app).extras.lsp.completion_menu_width);
}

// The menu is placed by the editor's last frame: typing moves the cursor, and
// the menu follows it once the frames settle.
TEST(CompletionMenu, FollowsTheCursorWhileTyping) {
    MenuFixture f;
    // Puts the cursor after "pri", so the typed letters extend the word instead of landing
    // elsewhere.
    f.edit([](EditorState& s, EditorState::Cx& cx) { s.edit(cx, [](input::InputCore& c) { c.set_selected_range({3, 3}); }); });
    f.open_completion({item("print"), item("private")});
    for (std::string_view typed : {"n", "t"}) {
        SCOPED_TRACE(typed);
        // Taken anew for each letter, so every single one has to move the menu, not just the
        // first.
        const float before = f.w.at("completion-menu").left();
        // Typing goes through the platform's input path. Without a range the text lands at the
        // selection, here an empty one at the cursor.
        input::InputStateHandler<input::EditorMode>(f.w.t.app, f.editor).replace_text_in_range(std::nullopt, typed);
        f.w.t.run_until_parked();
        ASSERT_TRUE(f.w.has("completion-menu"));
        const auto& layout = *f.editor.read(f.w.t.app).view.last_layout;
        EXPECT_GT(f.w.at("completion-menu").left(), before);
        EXPECT_NEAR(f.w.at("completion-menu").left(), layout.cursor_bounds->left() - 4, 0.5f);
    }
    EXPECT_EQ(f.text(), "print");
}

// The panel is as wide as the editor's completion_menu_width, short rows or
// long, and no label wraps onto a second line over the row below.
TEST(CompletionMenu, ThePanelHasTheEditorsWidth) {
    MenuFixture f;
    // Read from the editor instead of written as a number, so the test follows the setting.
    const float width = f.editor.read(f.w.t.app).extras.lsp.completion_menu_width;
    const std::string long_label = "print_the_whole_long_label";
    f.open_completion({item("pri"), item(long_label), item("prim")});
    EXPECT_NEAR(f.w.at("completion-menu").size.width, width, 0.5f);
    // The long label's row: the runs of its text (its highlighted prefix is one of them) all on one line.
    std::set<float> lines;
    // The size test leaves out the editor's own "pri" and the short row with that text, and "prim"
    // is not part of the long label. What remains is grouped by its vertical position, so a
    // wrapped label would give two entries.
    for (auto* g : f.w.window->scene().all<platform::GlyphRun>())
        if (g->text.size() > 3 && long_label.find(g->text) != std::string::npos) lines.insert(g->origin.y);
    EXPECT_EQ(lines.size(), 1u) << "the long label is drawn on one line";
    f.open_completion({item("pr"), item("pri")});
    EXPECT_NEAR(f.w.at("completion-menu").size.width, width, 0.5f) << "short rows keep the set width";
}

TEST(CompletionMenu, NearTheRightEdgeTheDocumentationGoesBelowWithItsFirstLine) {
    MenuFixture f("pri", {600, 400});
    lsp::CompletionItem documented = item("print");
    // The line break matters: beside the list there is no room, and below it only the part before
    // the break is drawn.
    documented.documentation = "Prints a value.\nMore about it.";
    f.open_completion({documented});
    // 600 px is less than the cursor's x plus two 320 px panels.
    ASSERT_TRUE(f.w.has("completion-doc"));
    // At or past the list's bottom edge, so the two panels do not overlap.
    EXPECT_GE(f.w.at("completion-doc").top(), f.w.at("completion-menu").bottom());
    bool first = false, second = false;
    for (auto* g : f.w.window->scene().all<platform::GlyphRun>()) {
        if (g->text.find("Prints a value.") != std::string::npos) first = true;
        if (g->text.find("More about it") != std::string::npos) second = true;
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);

    // The room left to the window's edge bounds the list panel.
    f.left_margin = 360;
    // The margin is a plain field, so the frame has to be asked for. With 360 of 600 px used up,
    // less than 240 px is left to the right, which is narrower than a 320 px panel and makes the
    // limit bite.
    f.w.window->refresh();
    f.w.t.run_until_parked();
    const platform::Bounds menu = f.w.at("completion-menu");
    EXPECT_LE(menu.size.width, 600 - menu.left() + 0.5f);
    // The lower limit still holds in the narrowed space.
    EXPECT_GE(menu.size.width, 120.0f);
}

TEST(CompletionMenu, UpAndDownWrapAndEscapeWhileClosedIsNotTaken) {
    MenuFixture f;
    f.open_completion({item("print"), item("private"), item("prime")});
    // Looks the menu up on each call, so it reads the selection as it is after the latest key.
    auto selected = [&] { return f.completion().delegate(f.w.t.app).selected_ix(); };
    // From the first row Up goes round to the last, index 2, and Down from there returns to 0.
    f.dispatch(input::MoveUp());
    EXPECT_EQ(selected(), 2u);
    f.dispatch(input::MoveDown());
    EXPECT_EQ(selected(), 0u);
    // Taken while the menu is open, so the closed menu can still be examined without going back
    // through the registry.
    const auto menu = f.lsp().completion_menu;
    f.dispatch(input::Escape());
    EXPECT_FALSE(menu.read(f.w.t.app).is_open());
    // Closing has to reach both sides, the menu itself and the editor's state it mirrors.
    EXPECT_FALSE(f.editor.read(f.w.t.app).extras.context_menu.completion_open);
    // Closed, the menu takes nothing.
    menu.update(f.w.t.app, [&](component::CompletionMenu& m, component::CompletionMenu::Cx& cx) {
        // Asks the menu directly, as a dispatched Escape could also be handled elsewhere and would
        // not show who took it.
        EXPECT_FALSE(m.handle_action(input::Escape(), input::MenuKeyContext{}, *f.w.window, cx));
    });
}

TEST(CompletionMenu, EnterInsertsTheItemAndGoesNoFurther) {
    MenuFixture f;
    // The cursor goes to the end of "pri", so the accepted item replaces the whole word.
    f.edit([](EditorState& s, EditorState::Cx& cx) {
        s.edit(cx, [](input::InputCore& c) { c.move_to_with_affinity(c.text.len(), false); });
    });
    f.open_completion({item("print"), item("private")});
    // Opening selects row 0, so one Down reaches "private".
    f.dispatch(input::MoveDown());
    f.dispatch(input::Enter(false, false));
    EXPECT_EQ(f.text(), "private");
    // Had the key travelled on after the insertion, the parent would have counted it.
    EXPECT_EQ(f.outer_enters, 0);
    EXPECT_FALSE(f.editor.read(f.w.t.app).extras.context_menu.completion_open);
    // With the menu closed, Enter is the editor's again and still stops there.
    f.dispatch(input::Enter(false, false));
    EXPECT_EQ(f.text(), "private\n");
}

// Return takes the first row that still fits the word typed by now (the rows
// may be of an earlier frame's word); when the word already reads as it
// (letter case aside), or no row fits, the menu closes and Return is a line
// break.
TEST(CompletionMenu, EnterTakesARowFittingTheTypedWordElseBreaksTheLine) {
    struct Case {
        const char* name;
        std::string text;  // typed; the menu's query
        std::vector<std::string> labels;
        std::string expected;
    };
    // Equality ends the search: the word "c" already reads as the first row, so Return breaks the
    // line and does not move on to "cpp". With "cs" typed, neither "c" nor "cpp" starts with the
    // word, and "css" is the first that does.
    const std::vector<Case> cases = {
        {"the whole word in another case", "#+end_src", {"#+END_SRC"}, "#+end_src\n"},
        {"the last word of the query", "#+begin_src c", {"c", "cpp", "css"}, "#+begin_src c\n"},
        {"a prefix still completes", "#+end_s", {"#+END_SRC"}, "#+END_SRC"},
        {"a word no row fits any more", "#+begin_src abc", {"c"}, "#+begin_src abc\n"},
        {"the first row still fitting", "#+begin_src cs", {"c", "cpp", "css"}, "#+begin_src css"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per row, so text, menu state and the Enter count start afresh.
        MenuFixture f(c.text);
        f.edit([](EditorState& s, EditorState::Cx& cx) {
            s.edit(cx, [](input::InputCore& c) { c.move_to_with_affinity(c.text.len(), false); });
        });
        std::vector<lsp::CompletionItem> items;
        // The word starts after the last space, or at 0 without one. For "#+begin_src cs" the
        // space is at 11, so the edit covers columns 12 to 14 and leaves "#+begin_src " in place.
        const std::size_t word = c.text.rfind(' ') == std::string::npos ? 0 : c.text.rfind(' ') + 1;
        for (const std::string& label : c.labels) {
            lsp::CompletionItem i = item(label);
            // Byte offsets can serve as columns because the texts are plain ASCII on a single
            // line.
            i.text_edit = lsp::TextEdit{{{0, std::uint32_t(word)}, {0, std::uint32_t(c.text.size())}}, label};
            items.push_back(std::move(i));
        }
        // The query is the whole typed text, while the edits cover its last word only; the rows
        // are meant to be matched against that word.
        f.open_completion(std::move(items), c.text);
        // Without an open menu Return would break the line anyway, and the rows expecting a line
        // break would pass without testing anything.
        ASSERT_TRUE(f.completion().is_open());
        f.dispatch(input::Enter(false, false));
        EXPECT_EQ(f.text(), c.expected);
        EXPECT_FALSE(f.editor.read(f.w.t.app).extras.context_menu.completion_open);
        // Holds for both outcomes: whether the menu or the editor used the key, the parent must
        // not see it.
        EXPECT_EQ(f.outer_enters, 0);
    }
}

TEST(CompletionMenu, AnEmptyListClosesTheEditorsMenuToo) {
    MenuFixture f;
    // Opens the menu by its flag alone, with no items supplied, and bumps the revision with it.
    // The notification that follows lets the host find the list empty and clear the flag.
    f.edit([](EditorState& s, EditorState::Cx&) {
        s.extras.context_menu.completion_open = true;
        ++s.extras.context_menu.completion_revision;
    });
    EXPECT_FALSE(f.editor.read(f.w.t.app).extras.context_menu.completion_open);
    EXPECT_FALSE(f.w.has("completion-menu"));
    // With nothing to show, no overlay host is left registered for this editor.
    EXPECT_EQ(component::InputOverlayRegistry<input::EditorMode>::host_of(f.w.t.app, f.editor.id()), nullptr);
}

// ---------------------------------------------------------------- code actions

struct Performer final : input::CodeActionProvider {
    // Titles in the order they were performed, so a test can see both which action ran and how
    // often.
    std::vector<std::string> performed;
    // Has to equal the id that open_code_actions() gives its items, or a chosen action would not
    // find this provider.
    std::string id() const override { return "p"; }
    input::ProviderTask<std::vector<lsp::CodeAction>> code_actions(const platform::AnyEntity&, input::ByteRange,
                                                                   Window&, App& app) override {
        // Offers nothing of its own; the tests put the actions into the menu directly.
        return app.spawn([](App&) { return platform::Result<std::vector<lsp::CodeAction>>(std::vector<lsp::CodeAction>{}); });
    }
    input::ProviderTask<void> perform_code_action(const platform::AnyEntity&, const lsp::CodeAction& action, bool,
                                                  Window&, App& app) override {
        // Recorded at the call itself, not in the spawned task, which merely reports success.
        performed.push_back(action.title);
        return app.spawn([](App&) { return platform::Result<void>(); });
    }
};

TEST(CodeActionMenu, WidthAndHeightLimits) {
    MenuFixture f;
    // Far more rows than fit, so the height limit decides the panel's size.
    f.open_code_actions(60);
    const platform::Bounds menu = f.w.at("code-action-menu");
    EXPECT_GE(menu.size.width, 120.0f);
    EXPECT_LE(menu.size.width, 320.0f);
    EXPECT_GT(menu.size.height, 400.0f);  // sixty rows fill the list to its limit
    // The sum is 490: 480 for the list, 4 of padding above and below, and 2 for the borders.
    EXPECT_LE(menu.size.height, 480.0f + 2 * 4 + 2);  // the list, the box's padding and border
}

TEST(CodeActionMenu, KeysWrapAClickPerformsAndReopeningStartsAtTheTop) {
    MenuFixture f;
    // Shared, because the editor keeps the provider while the test reads its record afterwards.
    auto performer = std::make_shared<Performer>();
    // Registered before the menu opens and a row is clicked, as the action is carried out through
    // this list.
    f.edit([&](EditorState& s, EditorState::Cx&) { s.extras.lsp.code_action_providers = {performer}; });
    f.open_code_actions(3);
    auto selected = [&] { return f.code_actions().delegate(f.w.t.app).selected_ix(); };
    f.dispatch(input::MoveUp());
    EXPECT_EQ(selected(), 2u);
    f.dispatch(input::MoveDown());
    EXPECT_EQ(selected(), 0u);
    f.dispatch(input::MoveDown());
    EXPECT_EQ(selected(), 1u);

    // The middle number is the row counted from zero, so this is the second row, "Fix 1".
    const platform::ElementId row("list-item-" + base::IndexPath{0, 1, 0}.to_string());
    ASSERT_TRUE(f.w.has(row));
    // Row ids say nothing about which list they belong to, so the position shows that this row
    // lies in the code-action menu.
    EXPECT_TRUE(f.w.at("code-action-menu").contains(f.w.at(row).center()));
    f.w.window->simulate_click(f.w.at(row).center());
    f.w.t.run_until_parked();
    // Comparing the whole list also rules out the action being performed twice.
    EXPECT_EQ(performer->performed, (std::vector<std::string>{"Fix 1"}));
    EXPECT_FALSE(f.editor.read(f.w.t.app).extras.context_menu.code_action_menu.open);
    EXPECT_FALSE(f.w.has("code-action-menu"));

    f.open_code_actions(3);
    // Row 1 was selected when the menu closed, so 0 here means the selection was reset and not
    // carried over.
    EXPECT_EQ(selected(), 0u);
    // Kept from before the Escape, so the menu can be asked for its state once it has closed.
    const auto menu = f.lsp().code_action_menu;
    EXPECT_EQ(f.dispatch(input::Escape()), true);
    EXPECT_FALSE(menu.read(f.w.t.app).is_open());
}

}  // namespace

}  // namespace editor_menus_test
