/*
 * Checks what Enter does to the text, cursor, undo history and events in the single-line, text
 * area and code editor modes. A table of cases runs through one template that builds a fresh
 * state, prepares it without leaving traces in the checks, presses Enter once and compares the
 * outcome. Separate tests cover several cursors, an open menu that takes the key, and the
 * indentation query on its own.
 */
#include <gtest/gtest.h>

#include "editor_scenario.hpp"

namespace input {
namespace enter_test {
namespace {

using testing::StateScenario;

// Everything in the context of a comment: automatic indentation stays off.
struct CommentContext final : SyntaxContextProvider {
    SyntaxContext context_at(const Rope&, std::size_t) const override { return SyntaxContext::Comment; }
};
struct CommentLanguages final : LanguageProvider {
    // The default configuration, so the reported context is what sets these cases apart from the
    // ones without a provider.
    std::shared_ptr<const LanguageConfig> config_ = std::make_shared<const LanguageConfig>(LanguageConfig::make_default());
    std::shared_ptr<const LanguageConfig> config(std::string_view) const override { return config_; }
    std::shared_ptr<const SyntaxContextProvider> syntax_context_provider(std::string_view) const override {
        return std::make_shared<CommentContext>();
    }
};
// Decreases before a closing brace.
struct BraceLanguages final : LanguageProvider {
    // The first pattern matches a line that ends in "{", blanks allowed after it, and the second a
    // line whose first character after any blanks is "}".
    std::shared_ptr<const LanguageConfig> config_ = std::make_shared<const LanguageConfig>(
        LanguageConfig::make_default().with_indentation_rules(IndentationRules::make(
            platform::regex::Regex::compile("\\{\\s*$").value(), platform::regex::Regex::compile("^\\s*\\}").value())));
    std::shared_ptr<const LanguageConfig> config(std::string_view) const override { return config_; }
};

enum class Kind { SingleLine, Textarea, Editor };
enum class Language { Default, Comment, Brace };

struct EnterCase {
    const char* name;
    Kind kind;
    const char* text;
    // Byte offsets into `text`; equal values mean a plain cursor.
    std::size_t start, end;  // the selection before Enter
    bool submit_on_enter;
    bool shift;
    Language language;
    const char* expected;
    std::size_t cursor;
};

template <class M>
void run(const EnterCase& c) {
    StateScenario<M> s;
    // Set on the scenario's own app before the text goes in. Each case builds a new scenario, so a
    // provider does not carry over to the next one.
    if (c.language == Language::Comment) set_language_provider(std::make_shared<CommentLanguages>(), s.t.app);
    if (c.language == Language::Brace) set_language_provider(std::make_shared<BraceLanguages>(), s.t.app);
    s.with([&](auto& st, auto& cx) {
        st.submit_on_enter = c.submit_on_enter;
        st.edit(cx, [&](InputCore& core) {
            core.replace_text_in_range_silent(std::nullopt, c.text);
            core.set_selected_range({c.start, c.end});
        });
    });
    // Drops what the setup emitted, so the checks below see the events of Enter alone.
    s.events.clear();
    // The setup may have left history entries, so the check compares against this count and not
    // against zero.
    std::size_t undo_before = s.core().undo_manager.undo_stack().size();
    s.with([&](auto& st, auto& cx) { st.enter(false, c.shift, cx); });
    EXPECT_EQ(s.text(), c.expected) << c.name;
    EXPECT_EQ(s.core().cursor(), c.cursor) << c.name;
    EXPECT_EQ(s.core().selections.size(), 1u) << c.name;
    ASSERT_FALSE(s.events.empty()) << c.name;
    // The key press is reported last, and also when nothing was edited, as in the single-line and
    // submit cases.
    EXPECT_EQ(s.events.back(), InputEvent::press_enter(false, c.shift)) << c.name;
    // A line break is one history entry of its own.
    std::size_t expected_entries = undo_before + (std::string(c.expected) != c.text ? 1 : 0);
    EXPECT_EQ(s.core().undo_manager.undo_stack().size(), expected_entries) << c.name;
}

TEST(Enter, PerMode) {
    // One indentation level is two blanks. For "  foo {" the new line gets 2 + 2 blanks, so the
    // cursor lands at 7 + 1 + 4 = 12. Inside the leading blanks of "    x" at offset 2, the whole
    // run of four is copied in front of the two blanks and "x" that remain, which makes six blanks
    // and puts the cursor at 3 + 4 = 7.
    const EnterCase cases[] = {
        {"single line never edits", Kind::SingleLine, "ab", 1, 1, false, false, Language::Default, "ab", 1},
        {"text area breaks the line", Kind::Textarea, "ab", 1, 1, false, false, Language::Default, "a\nb", 2},
        {"text area keeps no indentation", Kind::Textarea, "  {", 3, 3, false, false, Language::Default, "  {\n", 4},
        {"text area submit: no edit", Kind::Textarea, "ab", 1, 1, true, false, Language::Default, "ab", 1},
        {"text area submit with shift breaks", Kind::Textarea, "ab", 1, 1, true, true, Language::Default, "a\nb", 2},
        {"text area replaces the selection", Kind::Textarea, "abc", 1, 2, false, false, Language::Default, "a\nc", 2},
        {"editor copies indentation", Kind::Editor, "  x", 3, 3, false, false, Language::Default, "  x\n  ", 6},
        {"editor indents after an opener", Kind::Editor, "  foo {", 7, 7, false, false, Language::Default,
         "  foo {\n    ", 12},
        {"editor between brackets", Kind::Editor, "  {}", 3, 3, false, false, Language::Default, "  {\n    \n  }", 8},
        {"editor in a comment keeps indentation", Kind::Editor, "  foo {", 7, 7, false, false, Language::Comment,
         "  foo {\n  ", 10},
        {"editor inside leading blanks copies the whole run", Kind::Editor, "    x", 2, 2, false, false,
         Language::Default, "  \n      x", 7},
        {"editor outdents before a closer", Kind::Editor, "    }", 4, 4, false, false, Language::Brace, "    \n  }",
         7},
        {"editor replaces the selection", Kind::Editor, "  abc", 3, 4, false, false, Language::Default, "  a\n  c", 6},
        {"editor submit: no edit", Kind::Editor, "ab", 2, 2, true, false, Language::Default, "ab", 2},
    };
    for (const auto& c : cases) {
        // The mode is a template argument fixed at compile time, so the case's runtime kind has to
        // be mapped to it here.
        switch (c.kind) {
            case Kind::SingleLine: run<InputMode>(c); break;
            case Kind::Textarea: run<TextareaMode>(c); break;
            case Kind::Editor: run<EditorMode>(c); break;
        }
    }
}

TEST(Enter, SeveralCursorsBreakEveryLineInOneEdit) {
    StateScenario<EditorMode> s;
    s.edit([](InputCore& c) {
        c.replace_text_in_range_silent(std::nullopt, "  a\n  b");
        // Offsets 3 and 7 are the ends of the two lines, so each cursor copies the two blanks of
        // its own line.
        c.selections.replace_all({Selection::cursor(0, 3), Selection::cursor(1, 7)});
    });
    s.events.clear();
    s.with([](auto& st, auto& cx) { st.enter(false, false, cx); });
    EXPECT_EQ(s.text(), "  a\n  \n  b\n  ");
    // One change event and, below, one undo for both breaks: the cursors are handled as a single
    // edit.
    EXPECT_EQ(s.count(InputEvent::change()), 1u);
    s.edit([](InputCore& c) { c.undo(); });
    EXPECT_EQ(s.text(), "  a\n  b");
}

TEST(Enter, AnOpenMenuTakesTheKey) {
    StateScenario<EditorMode> s;
    struct Dummy final : platform::Action {
        std::string_view name() const override { return "test::Enter"; }
        std::unique_ptr<Action> boxed_clone() const override { return std::make_unique<Dummy>(); }
        bool equals(const Action&) const override { return true; }
    } enter_action;
    int handled = 0;
    s.with([&](auto& st, auto&) {
        // Opened by hand, so the test needs no completion provider.
        st.extras.context_menu.completion_open = true;
        st.context_menu_action_handler = [&](int kind, const platform::Action&, const input::MenuKeyContext&,
                                             platform::Window&, platform::App&) {
            EXPECT_EQ(kind, 0);
            ++handled;
            return true;
        };
    });
    s.events.clear();
    s.with([&](auto& st, auto& cx) { st.enter(false, false, cx, &enter_action); });
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(s.text(), "");
    // Unlike a submit without an edit, a key taken by the menu does not even report the key press.
    EXPECT_TRUE(s.events.empty());
    EXPECT_FALSE(s.read().extras.context_menu.completion_open);  // the primary Enter closes it
}

TEST(IndentOfNextLine, OnlyTheCodeEditorFollowsTheLanguage) {
    StateScenario<TextareaMode> area;
    area.edit([](InputCore& c) { c.replace_text_in_range_silent(std::nullopt, "  if {"); });
    // Offset 6 is the end of "  if {". The text area repeats the two blanks, while the editor
    // below adds a level for the open brace and gets four.
    EXPECT_EQ(area.read().indent_of_next_line_at(6), "  ");
    StateScenario<EditorMode> editor;
    editor.edit([](InputCore& c) { c.replace_text_in_range_silent(std::nullopt, "  if {"); });
    EXPECT_EQ(editor.read().indent_of_next_line_at(6), "    ");
    // Turning automatic indentation off does not remove the indentation; the editor falls back to
    // copying the current line's two blanks.
    editor.with([](auto& st, auto&) { st.view.mode.code_editor()->auto_indent = false; });
    EXPECT_EQ(editor.read().indent_of_next_line_at(6), "  ");
}

}  // namespace
}  // namespace enter_test
}  // namespace input
