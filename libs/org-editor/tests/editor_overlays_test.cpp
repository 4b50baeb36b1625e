// The editor drawn with the kit, as in the main window: the find bar (opened
// on the selection, counting, closing back to the text), Org keys typed in its
// fields leaving the note alone, and the Org completion menu drawn below the
// cursor, taken with Enter or Tab and closed with Escape.

#include "editor_fixture.hpp"

#include <random>

#include "component/init.hpp"
#include "component/input/overlay.hpp"
#include "component/input/popovers/completion_menu.hpp"
#include "component/input/search_panel.hpp"
#include "component/root.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/completion.hpp"
#include "platform/keymap.hpp"
#include "platform/unicode.hpp"

namespace editor_overlays_test {

namespace {

using Registry = component::InputOverlayRegistry<input::EditorMode>;

class Overlays : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        component::init(t.app);
        // The keys of the application's table that meet the overlays.
        for (auto [keys, action] : {std::pair<const char*, const platform::Action*>{"tab", &table_tab},
                                    {"shift-tab", &global_cycle}})
            t.app.keymap().add(platform::KeyBinding::make(keys, *action, "Input").value());
        draw = [this](platform::Window& w, platform::App& a) -> platform::AnyElement {
            if (!root) root = component::Root::create(*editor, w, a);
            return platform::view(*root);
        };
        window->activate();
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.focus(*window, cx); });
        frame();
    }
    void TearDown() override {
        root.reset();
        EditorTest::TearDown();
    }
    void frame() {
        window->draw();
        t.run_until_parked();
        window->draw();
    }
    void keys(std::string_view keystrokes) {
        window->simulate_keystrokes(keystrokes);
        t.run_until_parked();
        frame();
    }
    // One typed insertion per character, as the keyboard gives them.
    void typed(std::string_view text) {
        for (char c : text) {
            window->simulate_input(std::string(1, c));
            t.run_until_parked();
        }
        frame();
    }
    void set_text(const std::string& text, std::size_t at) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(text, at, *window, cx); });
        frame();
    }
    const component::InputOverlayHost<input::EditorMode>* host() { return Registry::host_of(t.app, input().id()); }
    std::string find_label() {
        const auto* h = host();
        if (!h || !h->search_panel.read(t.app).session().open) return "closed";
        return h->search_panel.read(t.app).session().matcher.label();
    }
    bool focused(const platform::Entity<component::SingleLineState>& field) {
        return field.read(t.app).focus_handle.is_focused(*window);
    }
    bool editor_focused() { return input_state().focus_handle.is_focused(*window); }
    std::vector<std::string> completions() {
        std::vector<std::string> out;
        const auto* h = host();
        if (!h || !h->lsp || !h->lsp->completion_menu.read(t.app).is_open()) return out;
        for (const auto& item : h->lsp->completion_menu.read(t.app).delegate(t.app).items()) out.push_back(item->label);
        return out;
    }

    org_editor::TableTab table_tab;
    org_editor::GlobalCycle global_cycle;
    std::optional<platform::Entity<component::Root>> root;
};

TEST_F(Overlays, TheFindBarOpensOnTheSelectionCountsAndEscapeGivesTheKeysBack) {
    set_text("cat\ncat two\nCat three\n", 0);
    select(0, 3);
    keys("cmd-f");
    ASSERT_TRUE(window->bounds_of("search-panel")) << "the find bar is drawn above the text";
    const auto* h = host();
    ASSERT_TRUE(h);
    const auto& panel = h->search_panel.read(t.app);
    EXPECT_EQ(panel.query_input().read(t.app).core().text.to_string(), "cat");
    EXPECT_TRUE(focused(panel.query_input()));
    EXPECT_EQ(find_label(), "1/3") << "matched in any case";
    keys("enter");
    EXPECT_EQ(find_label(), "2/3");
    keys("escape");
    EXPECT_EQ(find_label(), "closed");
    EXPECT_FALSE(window->bounds_of("search-panel"));
    EXPECT_TRUE(editor_focused());
    typed("x");
    EXPECT_EQ(text().find("cat\ncat two\nCat three\n"), std::string::npos) << "the typed key reached the note";
    EXPECT_NE(text().find('x'), std::string::npos);
}

// Tab and Shift-Tab are Org commands in the editor; in the bar's fields they
// move between the fields and leave the note as it is.
TEST_F(Overlays, OrgKeysInTheFindBarLeaveTheNoteAlone) {
    const std::string note = "* A\n| a | b |\ncat\n";
    set_text(note, 6);
    keys("alt-%");
    const auto* h = host();
    ASSERT_TRUE(h);
    const auto& panel = h->search_panel.read(t.app);
    ASSERT_TRUE(panel.session().replace_mode) << "Alt+% opens the bar with its replace field";
    ASSERT_TRUE(window->bounds_of("replace-all"));
    ASSERT_TRUE(focused(panel.query_input()));
    keys("tab");
    EXPECT_TRUE(focused(panel.replace_input()));
    keys("shift-tab");
    EXPECT_TRUE(focused(panel.query_input()));
    EXPECT_EQ(text(), note);
    EXPECT_EQ(undo_depth(), 1u) << "only the fixture's edit is in the history";
}

TEST_F(Overlays, TheCompletionMenuIsDrawnBelowTheCursorAndEnterOrTabTakesTheItem) {
    for (const char* accept : {"enter", "tab"}) {
        SCOPED_TRACE(accept);
        set_text("* A\n", 4);
        typed("#+ti");
        EXPECT_EQ(completions(), std::vector<std::string>{"#+TITLE:"});
        const auto menu = window->bounds_of("completion-menu");
        const auto& layout = input_state().view.last_layout;
        ASSERT_TRUE(menu && layout && layout->cursor_bounds);
        EXPECT_GE(menu->top(), layout->cursor_bounds->bottom()) << "below the cursor";
        keys(accept);
        EXPECT_EQ(text(), "* A\n#+TITLE: ");
        EXPECT_TRUE(completions().empty());
        EXPECT_FALSE(window->bounds_of("completion-menu"));
    }
}

TEST_F(Overlays, EscapeClosesTheCompletionMenuAndEditsNothing) {
    set_text("* A\n", 4);
    typed(":");
    EXPECT_EQ(completions(), (std::vector<std::string>{":END:", ":PROPERTIES:", ":LOGBOOK:"}));
    keys("escape");
    EXPECT_TRUE(completions().empty());
    EXPECT_FALSE(input_state().extras.context_menu.completion_open) << "the editor's own flag closes too";
    EXPECT_EQ(text(), "* A\n:");
    keys("down");
    EXPECT_EQ(text(), "* A\n:") << "after the menu, the keys move the cursor again";
}

TEST_F(Overlays, ReturnAfterAWordTypedInFullBreaksTheLine) {
    set_text("* A\n#+begin_src c\nx\n", 20);
    typed("#+end_src");
    EXPECT_EQ(completions(), std::vector<std::string>{"#+END_SRC"});
    keys("enter");
    EXPECT_EQ(text(), "* A\n#+begin_src c\nx\n#+end_src\n");
    EXPECT_TRUE(completions().empty());
}

// Keys typed fast while the completion menu opens, a frame drawn between
// them or not: none is lost, reordered or doubled; a Return pressed before
// the menu caught up takes the first row fitting the word typed by then, or
// breaks the line when the word is complete.
TEST_F(Overlays, KeysTypedWhileTheMenuOpensAreKeptInOrder) {
    std::mt19937 rng(20261218);
    // A key as the keyboard gives it, with no frame after it.
    auto press = [&](std::string c) {
        platform::Keystroke k;
        k.key = c;
        if (c != "enter") k.key_char = std::move(c);
        window->dispatch_keystroke(k);
    };
    const std::string alphabet = ":#+_ abdeinoprstxEINOPRST";
    for (int trial = 0; trial < 150; ++trial) {
        set_text("* A\n", 4);
        std::string sent;
        for (std::size_t i = 0, n = 1 + rng() % 12; i < n; ++i) {
            sent += alphabet[rng() % alphabet.size()];
            press(sent.substr(sent.size() - 1));
            if (rng() % 2) frame();
        }
        frame();
        ASSERT_EQ(text(), "* A\n" + sent) << "trial " << trial;
    }
    for (int trial = 0; trial < 150; ++trial) {
        const auto context = trial % 2 ? org_editor::OrgCompletionContext::Drawer : org_editor::OrgCompletionContext::Keyword;
        const auto& rows = org_editor::completion_rows(context);
        const std::string label(rows[rng() % rows.size()].label);
        // The menu opens once ":" or "#+" is typed and a frame drawn; the rest
        // of a shorter word than the label comes in one burst with Return.
        const std::size_t opens = label[0] == ':' ? 1 : 2;
        std::string word = label.substr(0, opens + rng() % (label.size() - opens));
        for (char& c : word)
            if (rng() % 2) c = char(std::tolower(static_cast<unsigned char>(c)));
        set_text("* A\n", 4);
        const std::size_t framed = opens + rng() % (word.size() - opens + 1);
        for (std::size_t i = 0; i < word.size(); ++i) {
            press(word.substr(i, 1));
            if (i < framed) frame();
            if (i + 1 == opens) ASSERT_FALSE(completions().empty()) << word;
        }
        press("enter");
        frame();
        const auto fitting = org_editor::OrgCompletionProvider::items_at(platform::Rope("* A\n" + word), 4 + word.size());
        std::string expected = "* A\n" + word + "\n";
        if (!fitting.empty() && platform::unicode::ascii_upper(word) != fitting.front().label)
            expected = "* A\n" + std::get<lsp::TextEdit>(*fitting.front().text_edit).new_text;
        ASSERT_EQ(text(), expected) << "trial " << trial << ": " << word << " framed " << framed;
    }
}

}  // namespace

}  // namespace editor_overlays_test
