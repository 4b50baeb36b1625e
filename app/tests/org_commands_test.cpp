// The Org commands of the main window on the headless backend: the real
// minibuffer and editor inside the main view, the commands started by their
// keys, answers typed into the minibuffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.hpp"
#include "base/input/input_core.hpp"
#include "llm/llm_action.hpp"
#include "org_editor/actions.hpp"
#include "commands/org_command_listeners.hpp"
#include "org_commands/emphasis_command.hpp"
#include "org_commands/link_insertion.hpp"
#include "org_commands/org_command_context.hpp"
#include "view_harness.hpp"

namespace org_commands_test {

namespace {

using quorvel::Minibuffer;

// The place where "|" stands in `marked`, and the text without it.
struct Marked {
    // The bar itself is cut out, so offsets taken in this text are the ones the editor uses.
    std::string text;
    // A byte offset into `text`. It stays 0 when no bar is given, which puts the cursor at the
    // start of the note.
    std::size_t cursor = 0;
};
// Splits at the first bar only: "ab|c" gives the text "abc" and the cursor 2. A second bar would
// stay in the text, so a test string holds at most one.
Marked marked(const std::string& s) {
    const std::size_t at = s.find('|');
    if (at == std::string::npos) return {s, 0};
    return {s.substr(0, at) + s.substr(at + 1), at};
}

const char* const set_key = "ctrl-c ctrl-x p";
// "ctrl-c ctrl-x d" is also the footnote deletion's key, which the key table binds later.
const char* const delete_key = "delete-property";
const char* const delete_all_key = "ctrl-c ctrl-x D";
// Begins with the whole of `sparse_key`, so after "ctrl-c /" the key table has to wait for one
// more key before it can tell the two commands apart.
const char* const search_key = "ctrl-c / p";
const char* const tags_key = "ctrl-c ctrl-q";
const char* const sparse_key = "ctrl-c /";
const char* const link_key = "ctrl-c ctrl-l";
const char* const emphasis_key = "ctrl-c ctrl-x ctrl-f";

// Joins the gtest fixture to the view harness. The helpers below act on the editor or the window
// and then run the app until it is parked, so an assertion placed after them sees the settled
// state. `mb`, `label`, `input`, `offered` and `said` only read, and they look the minibuffer or
// message up again on each call.
class OrgCommandsTest : public ::testing::Test, public ViewHarness {
protected:
    void SetUp() override { install_keys(); }

    // Opens notes/NAME holding `text` ("|" marks the cursor).
    Path note(const std::string& name, const std::string& text_with_cursor) {
        // The steps depend on their order: the old note is saved, the new text reaches the disk,
        // `open` shows it, and only then can the cursor be set, because its offset belongs to the
        // new text.
        Marked m = marked(text_with_cursor);
        // The note shown is saved first, so opening does not save it over the new text.
        read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
            // A note without a path has nowhere to be saved to and is left alone, as is a note
            // that has no unsaved edits.
            if (e.document().dirty && e.document_path()) {
                ASSERT_TRUE(e.save(cx).ok());
            }
        });
        Path p = home.write("notes/" + name, m.text);
        open(p);
        cursor(m.cursor);
        return p;
    }
    void cursor(std::size_t at) {
        read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.move_cursor_to(at, *window, cx); });
        t.run_until_parked();
    }
    // Puts the cursor on `start` and extends the selection one step to the right for each offset
    // up to `end`. Offsets are bytes while a step is a character, so the two agree only for plain
    // ASCII text such as the notes used here.
    void select(std::size_t start, std::size_t end) {
        cursor(start);
        read().editor().read(t.app).input().update(t.app, [&](auto& s, auto& cx) {
            s.edit(cx, [&](input::InputCore& c) {
                for (std::size_t i = start; i < end; ++i) c.select_right();
            });
        });
        t.run_until_parked();
    }
    // Presses the keys of `k`, except for `delete_key`, which is a marker and not a key sequence:
    // it sends the DeleteProperty action straight to the window. The comparison is by content,
    // since `k` is a std::string.
    void keys(const std::string& k) {
        if (k == delete_key) window->dispatch_action(org_editor::DeleteProperty{});
        else window->simulate_keystrokes(k);
        t.run_until_parked();
    }
    void type(const std::string& s) {
        window->simulate_input(s);
        t.run_until_parked();
    }
    // Types the answer after emptying the input, then confirms it.
    void answer(const std::string& s) {
        // The size is read once, before the first backspace, and one backspace is sent per byte: a
        // prefilled "1:00" takes four. An empty `s` types nothing, so the enter confirms an empty
        // input, which is how the tests give an empty answer.
        for (std::size_t n = mb().input_text(t.app).size(); n > 0; --n) window->simulate_keystrokes("backspace");
        if (!s.empty()) type(s);
        keys("enter");
    }
    const Minibuffer& mb() { return read().minibuffer().read(t.app); }
    // The text for an inactive minibuffer is one no command uses as its label, so a test can
    // compare with it to show that no prompt is open.
    std::string label() { return mb().active() ? mb().prompt_label() : std::string("(no prompt)"); }
    std::string input() { return mb().input_text(t.app); }
    // A prompt without completions and a prompt with an empty list look the same here: both give
    // an empty vector.
    std::vector<std::string> offered() { return mb().custom_completions().value_or(std::vector<std::string>{}); }
    bool offers(const std::string& c) {
        auto list = offered();
        return std::find(list.begin(), list.end(), c) != list.end();
    }
    // Counts the entries of the undo stack. Tests compare it before and after a command: the same
    // number means no edit was made, and one more means that the whole change is a single undo
    // step.
    std::size_t undo_depth() {
        return editor().input().read(t.app).core().undo_manager.undo_stack().size();
    }
    // Calls undo on the input core directly, so the result does not depend on a key binding or on
    // where the focus is.
    void undo() {
        editor().input().update(t.app, [](auto& s, auto& cx) { s.edit(cx, [](input::InputCore& c) { c.undo(); }); });
        t.run_until_parked();
    }
    // No message and an empty message both read as "", so comparing with "" checks that the user
    // was told nothing.
    std::string said() { return message().value_or(""); }
    // Edits through the editor without pressing a key. That makes it usable while a prompt holds
    // the keyboard, which is how the tests change a note behind an open prompt.
    void replace(std::size_t start, std::size_t end, const std::string& with) {
        read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.replace_range(start, end, with, *window, cx); });
        t.run_until_parked();
    }
};

// `Owner_ALL` lists the values allowed for `Owner`, a key the drawer itself does not hold. The
// cursor stands in the body of "Task", so the commands have to find the heading above it. "Other"
// has no drawer.
const std::string tasks_note =
    "* Task\n:PROPERTIES:\n:Effort: 1:00\n:Owner_ALL: ann bob\n:END:\nbody|\n* Other\nmore\n";

// ---- properties

TEST_F(OrgCommandsTest, ThePromptsOfThePropertyCommands) {
    struct Case {
        const char* what;
        const char* key;
        std::vector<std::string> answers;  // before the prompt looked at
        const char* label;
        const char* initial;
        std::vector<std::string> must_offer;
    };
    // Each row answers the earlier prompts and then looks at the one that follows. Typing "effort"
    // finds the stored `Effort` whatever its case, so "1:00" is filled in, yet the label repeats
    // the key as it was typed. `Owner` gets the marker "(allowed)" and two offers because of
    // `Owner_ALL`.
    const Case cases[] = {
        {"set: the key prompt", set_key, {}, "Property: ", "", {"Effort", "Owner_ALL", "CATEGORY"}},
        {"set: the stored value, key as typed", set_key, {"effort"}, "Value for effort: ", "1:00", {}},
        {"set: a new key", set_key, {"Size"}, "Value for Size: ", "", {}},
        {"set: allowed values", set_key, {"Owner"}, "Value for Owner (allowed): ", "", {"ann", "bob"}},
        {"delete: the drawer's keys", delete_key, {}, "Delete property: ", "", {"Effort", "Owner_ALL"}},
        {"delete globally", delete_all_key, {}, "Delete property globally: ", "", {"Effort", "Owner_ALL"}},
        {"search: the key prompt", search_key, {}, "Property: ", "", {"Effort", "CATEGORY"}},
        {"search: the literal braces", search_key, {"EFFORT"}, "Value for EFFORT ({}: regex): ", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The note is written and opened anew for each row, so no row depends on what an earlier
        // one left in the text.
        note("a.org", tasks_note);
        keys(c.key);
        for (const std::string& a : c.answers) answer(a);
        EXPECT_EQ(label(), c.label);
        EXPECT_EQ(input(), c.initial);
        for (const std::string& o : c.must_offer) EXPECT_TRUE(offers(o)) << o << " in " << testing::PrintToString(offered());
        // An empty `must_offer` is a check of its own: the prompt must then offer nothing at all.
        // Rows that name offers accept further ones beside them.
        if (c.must_offer.empty()) {
            EXPECT_TRUE(offered().empty());
        }
        keys("escape");
        t.advance_clock(std::chrono::milliseconds(200));
        // A cancel at any step changes nothing.
        EXPECT_EQ(text(), marked(tasks_note).text);
        EXPECT_EQ(said(), "");
    }
}

// Runs the command four times on one note, so each step starts from the text and the cursor that
// the step before it left.
TEST_F(OrgCommandsTest, SetPropertyWritesOnlyANewValue) {
    note("a.org", tasks_note);
    const std::string before = text();
    // Taken before the first command, since confirming an unchanged value must leave no entry
    // behind: an empty undo step would make the next undo seem to do nothing.
    const std::size_t depth = undo_depth();
    // The stored value again: no edit, the undo history as it was.
    keys(set_key);
    answer("Effort");
    // Enter alone confirms the value that was filled in. `answer` would first erase it and type it
    // again.
    keys("enter");
    EXPECT_EQ(text(), before);
    EXPECT_EQ(undo_depth(), depth);
    EXPECT_EQ(said(), "");
    // Allowed values are offered, not enforced.
    keys(set_key);
    answer("Owner");
    answer("carol");
    EXPECT_NE(text().find(":Owner: carol\n"), std::string::npos) << text() << label() << said();
    // The replacement left the cursor at the end, under "* Other".
    EXPECT_EQ(editor().cursor_offset(t.app), text().size());
    // Back into the "Task" section. From the end of the text the next command would work on
    // "Other", which has no `Effort` to replace.
    cursor(0);
    // An empty value ends the command.
    keys(set_key);
    answer("Effort");
    answer("");
    // The old value is still there, so an empty answer neither deletes the property nor blanks it.
    EXPECT_NE(text().find(":Effort: 1:00\n"), std::string::npos);
    keys(set_key);
    answer("Effort");
    answer("2:30");
    EXPECT_NE(text().find(":Effort: 2:30\n"), std::string::npos);
    // Together with the check before it, this shows that the value was replaced and not added as a
    // second `Effort` line.
    EXPECT_EQ(text().find(":Effort: 1:00"), std::string::npos) << text();
    // The answered prompt gave the keys back to the editor.
    const std::string now = text();
    // One byte more in the note means that the key landed in the editor and not in a minibuffer
    // that was still listening.
    keys("x");
    EXPECT_EQ(text().size(), now.size() + 1);
}

TEST_F(OrgCommandsTest, DeletingProperties) {
    note("a.org", "* A\n:PROPERTIES:\n:EFFORT: 1\n:Owner: ann\n:END:\n|* B\n:PROPERTIES:\n:EFFORT: 2\n:END:\n"
                  "* C\n:PROPERTIES:\n:EFFORT: 3\n:END:\n");
    // "* A" and its line break take four bytes, so offset 5 is the second character of A's drawer.
    // The deletions below therefore concern A, although the note opened with the cursor at B.
    cursor(5);
    const std::string before = text();
    keys(delete_key);
    answer("Size");
    EXPECT_EQ(said(), "Property not found: Size");
    EXPECT_EQ(text(), before);
    keys(delete_key);
    // The drawer holds `Owner`. The key is matched without regard to case, and the message repeats
    // it as it was typed.
    answer("owner");
    EXPECT_EQ(said(), "Deleted property: owner");
    EXPECT_EQ(text().find(":Owner:"), std::string::npos);

    // Counted after `Owner` was deleted, so the comparison below covers the global deletion alone.
    const std::size_t depth = undo_depth();
    const std::string before_all = text();
    keys(delete_all_key);
    EXPECT_EQ(label(), "Delete property globally: ") << mb().line_text(t.app);
    answer("EFFORT");
    EXPECT_EQ(said(), "Deleted :EFFORT: from all headings");
    EXPECT_EQ(text().find("EFFORT"), std::string::npos) << text();
    // Three drawers change but the stack grows by one entry, which is what allows the single undo
    // below to restore the whole text.
    EXPECT_EQ(undo_depth(), depth + 1);
    undo();
    EXPECT_EQ(text(), before_all);  // one undo brings all three back
    // The undo has put the three `EFFORT` lines back, so the buffer has properties again and the
    // prompt opens. In a buffer without any, the command would stop with "No properties in buffer"
    // before asking.
    keys(delete_all_key);
    answer("Missing");
    EXPECT_EQ(said(), "Property not found: Missing");
}

// A command that has nothing to work on says so at once, without opening a prompt whose answer
// could not be used.
TEST_F(OrgCommandsTest, RefusalsBeforeAnyPrompt) {
    struct Case {
        const char* what;
        std::string text;
        const char* key;
        const char* message;
    };
    // The set and tags commands need a heading above the cursor, and so does the deletion of one
    // property, which also needs a key in that heading's drawer: an empty drawer counts as no
    // drawer. The global deletion looks at the whole buffer.
    const Case cases[] = {
        {"set before the first heading", "intro|\n* A\n", set_key, "Not on a heading"},
        {"delete before the first heading", "intro|\n* A\n", delete_key, "Not on a heading"},
        {"tags before the first heading", "intro|\n* A\n", tags_key, "Not on a heading"},
        {"a heading without a drawer", "* A|\nbody\n", delete_key, "No properties to delete"},
        {"an empty drawer", "* A|\n:PROPERTIES:\n:END:\n", delete_key, "No properties to delete"},
        {"no key in the buffer", "* A|\n", delete_all_key, "No properties in buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        note("a.org", c.text);
        keys(c.key);
        EXPECT_EQ(label(), "(no prompt)");
        EXPECT_EQ(said(), c.message);
        EXPECT_EQ(text(), marked(c.text).text);
        // Several rows expect the same words. The clock moves on between them so that a message
        // left over from one row does not make the next one pass.
        t.advance_clock(std::chrono::seconds(3));
    }
}

TEST_F(OrgCommandsTest, PropertySearchCounts) {
    // The cursor stands in "intro", where the set and delete commands refuse to run. The three
    // headings share the key `EFFORT` with different values, and only C has a `CATEGORY` of its
    // own.
    const std::string text_ = "intro|\n* A\n:PROPERTIES:\n:EFFORT: 1:00\n:END:\n* B\n:PROPERTIES:\n:EFFORT: 1:30\n:END:\n"
                              "* C\n:PROPERTIES:\n:EFFORT: 1:45\n:CATEGORY: home\n:END:\n";
    struct Case {
        const char* key;
        const char* value;
        const char* message;
    };
    // A plain value is compared as it is, while braces make it a regular expression: `{1:.*}` fits
    // 1:00, 1:30 and 1:45 and counts three. The message says "match" for one hit and "matches"
    // otherwise, zero included.
    const Case cases[] = {
        {"CATEGORY", "home", "1 match for CATEGORY=home"},
        {"CATEGORY", "work", "0 matches for CATEGORY=work"},
        {"EFFORT", "{1:.*}", "3 matches for EFFORT={1:.*}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Before the first heading the search still runs.
        note("a.org", text_);
        keys(search_key);
        // The search asks twice, first for the key and then for the value, and reports only after
        // the second answer.
        answer(c.key);
        answer(c.value);
        EXPECT_EQ(said(), c.message);
        t.advance_clock(std::chrono::seconds(3));
    }
}

// ---- tags

TEST_F(OrgCommandsTest, SetTagsToggles) {
    // `work` has the shortcut w, `home` and `urgent` have none, and the braces make `office` and
    // `remote` exclude each other.
    const std::string defs = "#+TAGS: work(w) home urgent\n#+TAGS: { office(o) remote(r) }\n";
    struct Case {
        const char* what;
        std::string heading;  // the note's heading line
        const char* label;
        const char* answer;
        std::vector<std::string> tags;  // afterwards
    };
    // An answer may be a whole offered row, a shortcut or a bare tag name. "w" toggles `work` and
    // so empties the heading's tags, while "z" is nobody's shortcut and becomes a tag itself.
    // Choosing `remote` drops `office`, since both are in one group. Blanks leave the tags as they
    // are.
    const Case cases[] = {
        {"a row with [x] removes", "* Plan :work:urgent:", "Tags (:work:urgent:): toggle/add:", "[x] work (w)", {"urgent"}},
        {"a row with [ ] adds", "* Plan :work:urgent:", "Tags (:work:urgent:): toggle/add:", "[ ] home", {"work", "urgent", "home"}},
        {"a shortcut key", "* Plan :work:", "Tags (:work:): toggle/add:", "w", {}},
        {"a one-letter tag without a shortcut", "* Plan", "Set tags:", "z", {"z"}},
        {"an exclusive group", "* Plan :office:", "Tags (:office:): toggle/add:", "remote", {"remote"}},
        {"blanks only", "* Plan :work:", "Tags (:work:): toggle/add:", "   ", {"work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting is not what aligns the tags here.
        t.app.update_global<quorvel::SettingsGlobal>([](quorvel::SettingsGlobal& g, platform::App&) { g.settings.tags_column = 60; });
        note("a.org", defs + c.heading + "|\nbody\n");
        keys(tags_key);
        EXPECT_EQ(label(), c.label);
        EXPECT_TRUE(offers(std::string("[ ] home")) || std::string(c.heading).find("home") != std::string::npos);
        answer(c.answer);
        const std::string t_ = text();
        const std::size_t start = defs.size();
        // The definitions come first in the note, so the heading starts at `defs.size()` and runs
        // up to the next line break. The command may change its length, which is why the end is
        // searched for anew.
        const std::string line = t_.substr(start, t_.find('\n', start) - start);
        EXPECT_EQ(tags::extract_tags(line), c.tags) << line;
        // The width is checked only where tags were written. A heading left without tags has
        // nothing to align, and one whose tags did not change keeps its own spacing. The result is
        // 77 bytes wide although `tags_column` is set to 60 above.
        if (!c.tags.empty() && c.tags != tags::extract_tags(c.heading)) {
            EXPECT_EQ(line.size(), 77u) << line;
        }
        EXPECT_TRUE(t_.ends_with("\nbody\n"));
    }
}

TEST_F(OrgCommandsTest, TagSparseTree) {
    struct Case {
        const char* answer;
        const char* message;
    };
    // The blanks around "work" are dropped before the search, as the message shows. A tag that no
    // heading carries is no error: it counts zero matches.
    const Case cases[] = {{"  work  ", "2 matches for tag :work:"}, {"home", "1 match for tag :home:"}, {"none", "0 matches for tag :none:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        note("a.org", "|* A :work:\n* B :home:\n* C :work:\n");
        keys(sparse_key);
        // "ctrl-c /" also begins "ctrl-c / p": the next key decides.
        keys("space");
        EXPECT_EQ(label(), "Match tag: ");
        // `work` stands on two headings but is offered once, and the list is sorted: in the note
        // `work` comes before `home`.
        EXPECT_EQ(offered(), (std::vector<std::string>{"home", "work"}));
        answer(c.answer);
        EXPECT_EQ(said(), c.message);
        t.advance_clock(std::chrono::seconds(3));
    }
}

// ---- column view

TEST_F(OrgCommandsTest, ColumnViewCapture) {
    const std::vector<properties::ColumnDef> cols = properties::parse_column_format("%ITEM %Effort");
    const std::vector<properties::ColumnViewRow> rows = {{{"A", "1:00"}, 1, 0}};
    // The expected block comes from the same generator with the same rows and columns, so this
    // test checks where the block is put and leaves its format alone.
    const std::string block = properties::generate_columnview_dblock(cols, rows, std::nullopt, std::nullopt);
    struct Case {
        const char* what;
        bool shown;
        bool with_rows, with_columns;
        const char* message;
    };
    const Case cases[] = {
        {"hidden", false, true, true, "Column view is not active"},
        {"no rows", true, false, true, "No column view data to capture"},
        {"no columns", true, true, false, "No column view data to capture"},
        {"captured mid-line", true, true, true, "Column view captured as dynamic block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        note("a.org", "* A\nab| cd\n");
        // The flag, the rows and the columns are set by hand, apart from each other, so that each
        // of the three refusals can be reached on its own.
        with([&](AppView& v, AppView::Cx&) { v.show_column_view = c.shown; });
        columns->shown_rows = c.with_rows ? rows : std::vector<properties::ColumnViewRow>{};
        columns->shown_columns = c.with_columns ? cols : std::vector<properties::ColumnDef>{};
        keys("ctrl-c ctrl-x i");
        EXPECT_EQ(said(), c.message);
        if (c.shown && c.with_rows && c.with_columns) {
            // The cursor was between "ab" and " cd". The line is broken there first, so that the
            // block starts on a line of its own, and the rest of the line follows it.
            EXPECT_EQ(text(), "* A\nab\n" + block + " cd\n");
            keys("ctrl-c ctrl-x i");
            std::string twice = text();
            std::size_t n = 0;
            // The `++at` steps past the hit just counted. Without it `find` would return the same
            // place forever.
            for (std::size_t at = 0; (at = twice.find("#+BEGIN: columnview", at)) != std::string::npos; ++at) ++n;
            EXPECT_EQ(n, 2u);
        } else {
            EXPECT_EQ(text(), "* A\nab cd\n");
        }
        t.advance_clock(std::chrono::seconds(3));
    }
}

// Plays the panel's part by calling `on_change` with a heading's offset, a key and a value. The
// offset is only as good as the text the table was built from, so the test moves between current
// and outdated offsets and watches which ones write.
TEST_F(OrgCommandsTest, ColumnViewCellEdits) {
    note("a.org", "* A\n:PROPERTIES:\n:Effort: 1:00\n:END:\n* B\n");
    window->dispatch_action(column_view::ToggleColumnView{});
    t.run_until_parked();
    ASSERT_EQ(columns->refreshes, 1);
    // The last call in the panel's log must begin with the note's present text, so a refresh that
    // was handed older text does not count.
    auto shows_the_note = [&] { return columns->log.calls.back().starts_with("columns.refresh " + text() + "@"); };
    const std::string before = text();
    const std::size_t b = before.find("* B");
    ASSERT_TRUE(columns->on_change);
    const std::size_t depth = undo_depth();
    // The value already stored: as in the minibuffer command, no edit is made and the undo history
    // does not grow.
    columns->on_change(0, "Effort", "1:00", *window, t.app);
    t.run_until_parked();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(undo_depth(), depth);
    // B has no drawer yet, so the edit has to create one right under its heading.
    columns->on_change(b, "Effort", "2:00", *window, t.app);
    t.run_until_parked();
    EXPECT_TRUE(text().ends_with("* B\n:PROPERTIES:\n:Effort: 2:00\n:END:\n")) << text();
    // A written value moves the headings after it: the panel reads the text
    // again once the edits pause.
    t.advance_clock(AppView::column_view_typing_pause);
    t.run_until_parked();
    EXPECT_TRUE(shows_the_note()) << columns->log.calls.back();
    // So does any edit in the editor: typing goes on, and the table follows when it pauses.
    const int before_typing = columns->refreshes;
    // One byte here and a line break after it below put the line "x" above "* A": A moves from
    // offset 0 to 2, and B from `b` to `b` + 2.
    replace(0, 0, "x");
    t.advance_clock(AppView::column_view_typing_pause / 2);
    t.run_until_parked();
    EXPECT_EQ(columns->refreshes, before_typing);
    replace(1, 1, "\n");
    // A full pause has now passed since the first edit but only half of one since the second. That
    // nothing was refreshed shows that each edit starts the wait again.
    t.advance_clock(AppView::column_view_typing_pause / 2);
    t.run_until_parked();
    EXPECT_EQ(columns->refreshes, before_typing);
    t.advance_clock(AppView::column_view_typing_pause);
    t.run_until_parked();
    // Exactly one more: the two edits share a single refresh.
    EXPECT_EQ(columns->refreshes, before_typing + 1);
    EXPECT_TRUE(shows_the_note()) << columns->log.calls.back();
    // A row of the table before that edit: its offset no longer opens its
    // heading, and nothing is written.
    std::string kept = text();
    // B has moved on by two bytes, so `b` now points into the end of A's drawer. An edit made
    // there would hit the wrong place, so it is refused with a message.
    columns->on_change(b, "Effort", "3:00", *window, t.app);
    t.run_until_parked();
    EXPECT_EQ(text(), kept);
    EXPECT_EQ(said(), "Buffer changed; command cancelled");
    // An empty value goes to the drawer as it is.
    columns->on_change(2, "Effort", "", *window, t.app);
    t.run_until_parked();
    EXPECT_EQ(text().find(":Effort: 1:00"), std::string::npos) << text();
    // A value that would split the drawer is refused, and the panel shows the note again.
    kept = text();
    // The clock has not moved since the last cell edit, so the refresh counted below comes from
    // the refusal and not from the typing pause.
    const int refreshes = columns->refreshes;
    columns->on_change(2, "Effort", "a\nb", *window, t.app);
    t.run_until_parked();
    EXPECT_EQ(text(), kept);
    EXPECT_EQ(said(), "A property value cannot span lines");
    EXPECT_EQ(columns->refreshes, refreshes + 1);

    // Another note shown meanwhile, even one with the same text: a row of the
    // first note's table never writes into it.
    with([&](AppView& v, AppView::Cx&) { v.show_column_view = false; });
    // The same text is used on purpose: offset 2 opens a heading in this note as well, so looking
    // at the text alone could not tell that the row belongs to another note.
    note("b.org", kept);
    columns->on_change(2, "Effort", "4:00", *window, t.app);
    t.run_until_parked();
    EXPECT_EQ(text(), kept);
    EXPECT_EQ(said(), "Buffer changed; command cancelled");
}

// A cell edit far from the cursor changes the value alone: the cursor stays
// on the character it was on, the lines in view stay in view, one undo takes
// it back, and the drawer keeps its alignment.
TEST_F(OrgCommandsTest, ColumnViewCellEditLeavesTheEditorWhereItWas) {
    // Three hundred headings make the note far longer than the view, and the padded values give
    // the alignment that an edit must keep.
    std::string body = "#+COLUMNS: %ITEM %Effort\n";
    for (int i = 0; i < 300; ++i)
        body += "* Heading " + std::to_string(i) + "\n:PROPERTIES:\n:EFFORT:   1:00\n:OWNER:    ann\n:END:\ntext\n";
    note("a.org", body);
    window->dispatch_action(column_view::ToggleColumnView{});
    t.run_until_parked();
    ASSERT_TRUE(columns->on_change);
    struct Case {
        const char* what;
        int heading;      // whose Effort is edited
        std::string value;
        int cursor_shift;  // how far the cursor's offset moves
    };
    // Four bytes into "* Heading 150" is the "a" of "Heading", so the text from the cursor on
    // reads "ading 150". The test looks for those nine characters after each edit.
    const std::size_t at = body.find("* Heading 150");
    cursor(at + 4);
    window->draw();
    const auto lines_before = editor().input().read(t.app).view.last_layout->first_line;
    ASSERT_GT(lines_before, 100u);
    // The old value "1:00" has four characters. "12:45" is one longer but lies after the cursor,
    // so the cursor's offset stays. "0:5" is one shorter and lies before it, so the offset drops
    // by one while the character under the cursor remains the same.
    for (const Case& c : std::vector<Case>{{"after the cursor", 290, "12:45", 0}, {"before the cursor", 3, "0:5", -1}}) {
        SCOPED_TRACE(c.what);
        const std::string before = text();
        const std::size_t cursor_before = editor().cursor_offset(t.app);
        const std::size_t depth = undo_depth();
        // The line break belongs to the search: without it "* Heading 3" would also fit a heading
        // such as 30.
        const std::size_t heading = before.find("* Heading " + std::to_string(c.heading) + "\n");
        columns->on_change(heading, "Effort", c.value, *window, t.app);
        t.run_until_parked();
        window->draw();
        const std::string after = text();
        EXPECT_NE(after.find("* Heading " + std::to_string(c.heading) + "\n:PROPERTIES:\n:EFFORT:   " + c.value + "\n"),
                  std::string::npos);
        EXPECT_EQ(after.size(), before.size() + c.value.size() - 4);
        EXPECT_EQ(editor().cursor_offset(t.app), cursor_before + c.cursor_shift);
        EXPECT_EQ(after.substr(editor().cursor_offset(t.app), 9), "ading 150");
        // The new value contains no line break, so no line above the view is added or removed and
        // the first visible line must be the same number.
        EXPECT_EQ(editor().input().read(t.app).view.last_layout->first_line, lines_before);
        EXPECT_EQ(undo_depth(), depth + 1);
        undo();
        EXPECT_EQ(text(), before);
        // Made again after the undo, so the next row starts from a note that keeps this change.
        // The offset still fits because the undo gave back the very same text. The clock then runs
        // past the typing pause, so no refresh is left waiting.
        columns->on_change(heading, "Effort", c.value, *window, t.app);
        t.run_until_parked();
        t.advance_clock(AppView::column_view_typing_pause);
        t.run_until_parked();
    }
}

// ---- links

TEST_F(OrgCommandsTest, LinkTargetsOffered) {
    home.write("notes/b.org", "* B\n");
    home.write("notes/notes.ORG", "not ours\n");
    home.write("notes/c.txt", "text\n");
    std::filesystem::create_directories(home.path() / "notes" / "folder.org");
    note("a.org", "* Tasks\n* DONE Old one :x:\n|");
    keys(link_key);
    EXPECT_EQ(label(), "Link target:");
    EXPECT_EQ(offered(), (std::vector<std::string>{"*Tasks", "*Old one", "b.org"}));
    keys("escape");
    t.advance_clock(std::chrono::milliseconds(200));
    // The folder is listed off the UI thread; a prompt opened meanwhile keeps its place.
    const auto context = quorvel::org_command_context(quorvel::AppView::weak_view(view->downgrade()), window->id(), t.app);
    // Called directly, without running the app afterwards: the folder listing has not come back
    // yet, and so no prompt is open at this point.
    quorvel::handle_insert_link(context, t.app);
    EXPECT_EQ(label(), "(no prompt)");
    quorvel::ask(context, "Other:", std::nullopt, std::nullopt, [](std::string, platform::App&) {}, t.app);
    // Now the listing arrives and finds another prompt in the minibuffer. It must give way and not
    // replace a question the user is already answering.
    t.run_until_parked();
    EXPECT_EQ(label(), "Other:");
    keys("escape");
    t.advance_clock(std::chrono::milliseconds(200));
    // So does another note opened meanwhile: the list was for the note left.
    quorvel::handle_insert_link(context, t.app);
    ASSERT_TRUE(with([&](AppView& v, AppView::Cx& cx) { return v.switch_document(home.path() / "notes/b.org", *window, cx); }));
    t.run_until_parked();
    EXPECT_EQ(label(), "(no prompt)");
    // An untitled note offers its headings only.
    auto fresh = t.app.new_entity<OrgEditor>([&](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
    with([&](AppView& v, AppView::Cx& cx) { v.replace_editor(fresh, *window, cx); });
    // The global holds weak handles to the minibuffer and to one editor. After the editor was
    // replaced it is set again, so that it names the new one.
    t.app.set_global(quorvel::MinibufferGlobal{read().minibuffer().downgrade(), read().editor().downgrade()});
    edit("* Only\n");
    t.advance_clock(std::chrono::milliseconds(200));
    keys(link_key);
    EXPECT_EQ(offered(), (std::vector<std::string>{"*Only"}));
    // A folder that cannot be listed because it does not exist gives an empty list and no error.
    EXPECT_EQ(quorvel::sibling_org_files(home.path() / "missing", "a.org"), std::vector<std::string>{});
}

TEST_F(OrgCommandsTest, InsertingAndEditingLinks) {
    struct Case {
        const char* what;
        std::string note;
        const char* target;
        const char* description;
        const char* second_label;
        const char* second_initial;
        std::string after;
    };
    // With the cursor inside a link the whole link is replaced, its old description is filled in,
    // and erasing that gives a link without one. Elsewhere a new link goes in at the cursor.
    // Blanks around the answers are kept, so " t " and " d " become `[[ t ][ d ]]`.
    const Case cases[] = {
        {"no description", "See |here\n", "*Tasks", "", "Description (optional):", "", "See [[*Tasks]]here\n"},
        {"with a description", "See |here\n", "*Tasks", "task list", "Description (optional):", "",
         "See [[*Tasks][task list]]here\n"},
        {"a link under the cursor", "Go [[a.o|rg][old]] now\n", "b.org", "", "Description:", "old", "Go [[b.org]] now\n"},
        {"answers not trimmed", "|x\n", " t ", " d ", "Description (optional):", "", "[[ t ][ d ]]x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        note("a.org", c.note);
        keys(link_key);
        answer(c.target);
        EXPECT_EQ(label(), c.second_label);
        EXPECT_EQ(input(), c.second_initial);
        answer(c.description);
        EXPECT_EQ(text(), c.after);
    }
    // An empty target ends the command.
    note("a.org", "x|\n");
    keys(link_key);
    answer("");
    EXPECT_EQ(label(), "(no prompt)");
    EXPECT_EQ(text(), "x\n");
}

TEST_F(OrgCommandsTest, FootnoteAndIdLinksFromThePreview) {
    home.write("notes/sub/deep.org", "intro\n* Far away\n:PROPERTIES:\n:ID: far-1\n:END:\n");
    Path a = note("a.org", "* Top\nSee[fn:n] and more.\n|\n[fn:n] The note.\n");
    const std::string base = text();
    const std::size_t start = editor().cursor_offset(t.app);
    EXPECT_TRUE(preview->on_link("org-fnote://def/n", *window, t.app));
    t.run_until_parked();
    // The target is the definition line, not the reference in "See[fn:n]", which a search for the
    // bare label would meet first.
    EXPECT_EQ(editor().cursor_offset(t.app), base.find("[fn:n] The"));
    // The place left is pushed on the mark ring before the jump, so the reader can get back to it.
    EXPECT_EQ(editor().mark_ring().back().offset, start);
    EXPECT_TRUE(preview->on_link("org-fnote://ref/n", *window, t.app));
    t.run_until_parked();
    // From the definition the jump goes back to the first "[fn:n]" in the note, the reference.
    EXPECT_EQ(editor().cursor_offset(t.app), base.find("[fn:n]"));

    // An ID elsewhere in the tree: found by the background scan, opened at its heading,
    // the note left saved first.
    edit(base + "unsaved\n");
    // True means that the view has taken the link over, not that the ID was found: the search goes
    // on in the background, and the note changes only after the app has run.
    EXPECT_TRUE(preview->on_link("org-id://far-1", *window, t.app));
    EXPECT_TRUE(editor().id_lookup_pending());  // the scan runs on the pool
    t.run_until_parked();
    EXPECT_EQ(name_of(*editor().document_path()), "deep.org");
    // The cursor lands on the heading line, at offset 6 after "intro", and not on the `:ID:` line
    // that matched.
    EXPECT_EQ(editor().cursor_offset(t.app), std::string("intro\n").size());
    // Read from the disk: the unsaved line was written before the other note took the editor.
    EXPECT_EQ(test_support::TempHome::read(a), base + "unsaved\n");

    // An unknown ID only warns.
    open(a);
    EXPECT_TRUE(preview->on_link("org-id://nowhere", *window, t.app));
    t.run_until_parked();
    EXPECT_EQ(name_of(*editor().document_path()), "a.org");
    // A ".txt" file is the preview's own business.
    home.write("notes/plain.txt", "plain\n");
    // False leaves the link to the preview, and the editor keeps its note.
    EXPECT_FALSE(preview->on_link("file://" + (home.path() / "notes/plain.txt").string(), *window, t.app));
    EXPECT_EQ(name_of(*editor().document_path()), "a.org");
}

TEST_F(OrgCommandsTest, UnknownIdAndMissingNoteAreSaidInTheBottomLine) {
    note("a.org", "* A\n");
    EXPECT_TRUE(preview->on_link("org-id://nowhere", *window, t.app));
    t.run_until_parked();
    EXPECT_EQ(said(), "No note with ID nowhere");
    // The link still counts as handled although the file is missing: the view reports it and keeps
    // the open note, and it opens no empty note under that name.
    EXPECT_TRUE(preview->on_link("file://" + (home.path() / "notes/gone.org").string(), *window, t.app));
    EXPECT_EQ(said(), "No note " + (home.path() / "notes/gone.org").string());
    EXPECT_EQ(name_of(*editor().document_path()), "a.org");
}

// ---- emphasis

TEST_F(OrgCommandsTest, EmphasisOnASelection) {
    note("a.org", "Some words here\n");
    select(5, 10);
    keys(emphasis_key);
    EXPECT_EQ(label(), "Emphasis marker (* / _ ~ = +):");
    // The marker key acts by itself, with no enter after it.
    keys("*");
    EXPECT_EQ(text(), "Some *words* here\n");
    // Seven characters this time, the word with both its stars. Choosing the same marker again
    // takes the stars off.
    select(5, 12);
    keys(emphasis_key);
    keys("*");
    EXPECT_EQ(text(), "Some words here\n");
    select(5, 10);
    keys(emphasis_key);
    // Space stands for no marker: the prompt closes and the text stays as it was.
    keys("space");
    EXPECT_EQ(label(), "(no prompt)");
    EXPECT_EQ(text(), "Some words here\n");
    struct Case {
        const char* key;
        std::optional<org_ops::EmphasisKind> kind;
    };
    using K = org_ops::EmphasisKind;
    const Case kinds[] = {{"*", K::Bold}, {"/", K::Italic}, {"_", K::Underline}, {"~", K::Code},
                          {"=", K::Verbatim}, {"+", K::StrikeThrough}, {"space", std::nullopt}, {"a", std::nullopt}};
    for (const Case& c : kinds) EXPECT_EQ(quorvel::emphasis_kind_for_key(c.key), c.kind) << c.key;
}

// ---- places that went stale while a prompt was open

TEST_F(OrgCommandsTest, StalePlacesCancel) {
    // The two ways a remembered place can go wrong: the offsets move within the same note, or the
    // editor shows another note.
    enum class Meanwhile { EditAbove, OtherNote };
    struct Case {
        const char* what;
        std::string note;
        const char* key;
        std::vector<std::string> answers_before;  // then the change, then the last answer
        const char* last;
        Meanwhile meanwhile;
    };
    const std::string props = "intro\n* A|\n:PROPERTIES:\n:Effort: 1\n:END:\n* B\n";
    // Each row opens a prompt, changes the editor behind it and only then gives the last answer,
    // so the place the command remembered at its start is outdated when it is to be used.
    const Case cases[] = {
        {"set property, edit above", props, set_key, {"Effort"}, "2", Meanwhile::EditAbove},
        {"set property, other note", props, set_key, {"Effort"}, "2", Meanwhile::OtherNote},
        {"delete property, edit above", props, delete_key, {}, "Effort", Meanwhile::EditAbove},
        {"delete globally, other note", props, delete_all_key, {}, "Effort", Meanwhile::OtherNote},
        {"set tags, edit above", "intro\n* A :x:|\n* B\n", tags_key, {}, "y", Meanwhile::EditAbove},
        {"set tags, other note", "intro\n* A :x:|\n* B\n", tags_key, {}, "y", Meanwhile::OtherNote},
        {"link, edit above", "intro\nGo [[a|.org]] now\n", link_key, {"b.org"}, "", Meanwhile::EditAbove},
        {"new link, other note", "intro\n|\n", link_key, {"b.org"}, "", Meanwhile::OtherNote},
        {"emphasis, edit above", "intro\nwords|\n", emphasis_key, {}, "*", Meanwhile::EditAbove},
        {"emphasis, other note", "intro\nwords|\n", emphasis_key, {}, "*", Meanwhile::OtherNote},
    };
    // This note has a tag and an `Effort` of its own, so a command that wrongly worked on the note
    // now shown would find something to change, and the text comparison would notice.
    Path other = home.write("notes/other.org", "other\n* O :x:\n:PROPERTIES:\n:Effort: 1\n:END:\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        note("a.org", c.note);
        keys(c.key);
        for (const std::string& a : c.answers_before) answer(a);
        std::string expected;
        if (c.meanwhile == Meanwhile::EditAbove) {
            // An edit while the prompt is open (a click in the editor, a paste).
            replace(0, 0, "new line\n* Z :q:\n");
            expected = text();
        } else {
            ASSERT_TRUE(with([&](AppView& v, AppView::Cx& cx) { return v.switch_document(other, *window, cx); }));
            t.run_until_parked();
            expected = text();
        }
        // The prompt stays open through the change. The place is checked when the answer comes in,
        // so the refusal has to come from that last step.
        ASSERT_TRUE(mb().active()) << label();
        // The emphasis prompt takes a single key. `answer` would press enter after it, which would
        // then reach the editor and change the note.
        if (std::string(c.key) == emphasis_key) keys(c.last);
        else answer(c.last);
        EXPECT_EQ(text(), expected);
        EXPECT_EQ(said(), "Buffer changed; command cancelled");
        t.advance_clock(std::chrono::seconds(3));
        home.write("notes/other.org", "other\n* O :x:\n:PROPERTIES:\n:Effort: 1\n:END:\n");
    }
}

TEST_F(OrgCommandsTest, StaleColumnViewRowRefreshes) {
    note("a.org", "* A\n* B\n:PROPERTIES:\n:Effort: 1\n:END:\n");
    // Offset 4 at first. After the four bytes of "* A" and its line break are deleted, B starts at
    // 0 and offset 4 is the beginning of its drawer line.
    const std::size_t b = text().find("* B");
    replace(0, 4, "");  // "* A" deleted: B moved up, the row's offset is inside it now
    const std::string before = text();
    // The first offset lies inside the text but not at a heading, the second lies ten bytes past
    // its end. Both must be refused, so the offset has to be checked against the size before any
    // text is read there.
    for (std::size_t offset : {b, before.size() + 10}) {
        columns->on_change(offset, "Effort", "5", *window, t.app);
        t.run_until_parked();
        EXPECT_EQ(text(), before);
    }
    // One refresh for each refused edit, so that the panel replaces its outdated rows. The column
    // view was not opened here, so the count started at zero.
    EXPECT_EQ(columns->refreshes, 2);
}

}  // namespace

// ---- the LLM action from its key

class AnsweringProvider final : public llm::LlmProvider {
public:
    std::string name() const override { return "answering"; }
    // Answers before returning and puts the size of the prompt into the answer, so the test can
    // check how much text was sent by reading the note alone.
    void generate(std::string prompt, llm::Completion done) const override {
        done(llm::GenerateResult("Answer to " + std::to_string(prompt.size()) + " bytes"));
    }
};

TEST_F(OrgCommandsTest, LlmActionFromItsKey) {
    auto services = std::make_shared<quorvel::LlmServices>();
    services->make_provider = [](const settings::AiSettings&) -> platform::Result<std::unique_ptr<llm::LlmProvider>> {
        return std::unique_ptr<llm::LlmProvider>(std::make_unique<AnsweringProvider>());
    };
    // Runs the work at once on the calling thread in place of a worker, which keeps the order of
    // events fixed and leaves no thread to wait for.
    services->start_worker = [](std::function<void()> work) -> platform::Result<void> {
        work();
        return platform::success();
    };
    // Set before the key is pressed, so that the command finds these services when it starts.
    with([&](AppView& v, AppView::Cx&) { v.llm_services = services; });
    note("a.org", "* One|\nbody\n* Two\n");
    keys("ctrl-c ctrl-a");
    EXPECT_EQ(label(), "LLM action:");
    EXPECT_EQ(offered(), (std::vector<std::string>{"Summarize", "Rewrite", "Continue writing", "Fix grammar"}));
    answer("Summarize");
    // The prompt is the instruction followed by the section under the cursor, without "* Two": 41
    // bytes and 11 bytes, so the answer must say 52.
    const std::size_t sent = std::string("Summarize the following org-mode notes:\n\n* One\nbody\n").size();
    // The block goes to the end of the section that was sent, after a blank line and before the
    // next heading.
    EXPECT_EQ(text(), "* One\nbody\n\n#+BEGIN_AI\nAnswer to " + std::to_string(sent) + " bytes\n#+END_AI\n* Two\n");
    EXPECT_EQ(said(), "AI output inserted");
    // The keys reach the editor again.
    keys("x");
    // Neither the note nor the inserted answer contains an "x", so finding one proves that the key
    // arrived in the editor.
    EXPECT_NE(text().find('x'), std::string::npos);
}

}  // namespace org_commands_test
