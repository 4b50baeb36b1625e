/*
 * Runs search replacement and indentation against a small host and checks the text, the
 * selections, the events and the scrolling that result. A command edits through the core, the core
 * reports back to the host, and the host searches the new text again, so a command can pick the
 * next match from fresh results. One command is expected to give one change event and one undo
 * step, however many places it edits.
 */
#include "base/input/editor/editor_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace input {
namespace editor_commands_test {
namespace {

// An editor whose edit path keeps the search matches current, as the input state's does.
struct Editor : InputHost {
    SearchSession search;
    // The core is handed this before events and scrolls are constructed; the text is set in the
    // constructor body, when all members exist.
    InputCore core{FieldKind::Editor, this};
    std::vector<InputEvent> events;
    std::vector<std::pair<std::size_t, ScrollHint>> scrolls;

    explicit Editor(std::string_view text) { core.default_value(text); }
    void emit(const InputEvent& e) override { events.push_back(e); }
    // Without this the matches would keep the offsets of the text before the edit, and undo would
    // not bring them back.
    void on_edits_done(const Rope& text) override { search.matcher.update(text); }
    void scroll_to(std::size_t offset, ScrollHint hint, bool) override { scrolls.emplace_back(offset, hint); }
    std::size_t changes() const { return std::count(events.begin(), events.end(), InputEvent::change()); }
    // Setting the query is followed by an update with the text, so the matches are there before a
    // command is called.
    void find(std::string_view query) {
        search.update_query(query, true);
        search.matcher.update(core.text);
    }
    std::string text() const { return core.text.to_string(); }
};

TEST(EditorSearch, ReplaceAllIsOneUndoableEdit) {
    Editor e("cat cat\ncat CAT cat");
    e.find("cat");
    // All five are replaced, "CAT" included, since this search ignores case.
    EXPECT_EQ(replace_all_search_matches(e.core, e, e.search, "dog", true), 5u);
    EXPECT_EQ(e.text(), "dog dog\ndog dog dog");
    EXPECT_EQ(e.changes(), 1u);
    EXPECT_TRUE(e.core.selections.active().is_empty());
    EXPECT_EQ(e.core.selections.active().head(), e.core.text.len());
    EXPECT_TRUE(e.search.matcher.matches()->empty());
    // The scroll goes to offset 0 although the cursor is left at the end of the text.
    EXPECT_EQ(e.scrolls.back(), std::make_pair(std::size_t(0), ScrollHint::TowardsEnd));
    e.core.undo();
    EXPECT_EQ(e.text(), "cat cat\ncat CAT cat");
    EXPECT_EQ(e.search.matcher.matches()->size(), 5u);
}

TEST(EditorSearch, ReplacingIsRefusedWhereTheUserCannotEdit) {
    Editor e("a a");
    e.find("a");
    // The last argument alone is enough to refuse, even with a writable core; further down
    // read_only refuses although the argument is true.
    EXPECT_EQ(replace_all_search_matches(e.core, e, e.search, "b", false), 0u);
    EXPECT_FALSE(replace_current_search_match(e.core, e, e.search, "b", false));
    e.core.read_only = true;
    EXPECT_EQ(replace_all_search_matches(e.core, e, e.search, "b", true), 0u);
    EXPECT_EQ(e.text(), "a a");
    e.core.read_only = false;
    // An empty query has no matches, so there is nothing to replace even where editing is allowed.
    e.find("");
    EXPECT_EQ(replace_all_search_matches(e.core, e, e.search, "b", true), 0u);
    EXPECT_FALSE(replace_current_search_match(e.core, e, e.search, "b", true));
}

TEST(EditorSearch, ReplaceCurrentMovesToTheNextMatch) {
    Editor e("x1 x2 x3");
    e.find("x");
    // The matches start at 0, 3 and 6, so index 1 is the "x" of "x2". Once it is replaced, 0 and 6
    // remain and index 1 means "x3".
    e.search.matcher.set_current_match_index(1);
    EXPECT_TRUE(replace_current_search_match(e.core, e, e.search, "y", true));
    EXPECT_EQ(e.text(), "x1 y2 x3");
    EXPECT_EQ(e.search.matcher.label(), "2/2");  // the old third is the new second
    EXPECT_EQ(e.scrolls.back().second, ScrollHint::TowardsEnd);
    // The last match: the first becomes current, and the scroll has no hint.
    EXPECT_TRUE(replace_current_search_match(e.core, e, e.search, "y", true));
    EXPECT_EQ(e.text(), "x1 y2 y3");
    EXPECT_EQ(e.search.matcher.label(), "1/1");
    EXPECT_EQ(e.scrolls.back().second, ScrollHint::None);
    // A replacement containing the query keeps the current match inside it.
    Editor f("ab ab");
    f.find("ab");
    EXPECT_TRUE(replace_current_search_match(f.core, f, f.search, "xab", true));
    EXPECT_EQ(f.text(), "xab ab");
    // The new text has matches at 1..3 and 4..6. The one inside the replacement is current, so a
    // repeated call would act on it again and not on the second word.
    EXPECT_EQ(f.search.matcher.current_match(), (ByteRange{1, 3}));
    // Typing elsewhere makes the first match current again.
    f.search.matcher.set_current_match_index(1);
    // The cursor goes to the end of "xab ab", so the typed text leaves both matches where they are
    // and only the current index changes.
    f.core.selections.replace_all({Selection::cursor(0, 6)});
    f.core.replace_text_in_range(std::nullopt, "!");
    EXPECT_EQ(f.search.matcher.current_match_index(), 0u);
}

TEST(EditorIndent, OneUndoRestoresTextAndSelections) {
    Editor e("a\nb\nc");
    // The range 0..3 ends after "b", so it touches the first two lines and leaves "c" alone.
    Selection s{std::nullopt, 0, 0, 3, false};
    e.core.selections.replace_all({s});
    ASSERT_TRUE(apply_indent(e.core, e, {}, true, false, true));
    EXPECT_EQ(e.text(), "  a\n  b\nc");
    // The start moves by one indent of two spaces, 0 to 2; the end has two indents before it and
    // moves from 3 to 7.
    EXPECT_EQ(e.core.selections.active().start, 2u);
    EXPECT_EQ(e.core.selections.active().end, 7u);
    EXPECT_EQ(e.changes(), 1u);
    e.core.undo();
    EXPECT_EQ(e.text(), "a\nb\nc");
    EXPECT_EQ(e.core.selections.active(), s);
}

TEST(EditorIndent, PropagatesWhereItCannotIndent) {
    Editor e("abc");
    // False tells the caller that the key was not used, so it can be handled elsewhere.
    EXPECT_FALSE(apply_indent(e.core, e, {}, false, false, true));  // auto-growing
    e.core.disabled = true;
    EXPECT_FALSE(apply_indent(e.core, e, {}, true, false, true));
    e.core.disabled = false;
    e.core.read_only = true;
    EXPECT_FALSE(apply_indent(e.core, e, {}, true, false, true));
    EXPECT_EQ(e.text(), "abc");
    e.core.read_only = false;
    // Outdenting text without indent still counts as handled, but it must not emit a change.
    EXPECT_TRUE(apply_indent(e.core, e, {}, true, true, true));  // nothing to outdent: no entry
    EXPECT_EQ(e.changes(), 0u);
}

}  // namespace
}  // namespace editor_commands_test
}  // namespace input
