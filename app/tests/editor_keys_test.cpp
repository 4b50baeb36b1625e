// Keys the Org editor shares with the text input or with another Org command,
// pressed in the main view through the real key table: each acts where its
// command applies and leaves the key to the other one everywhere else.
#include <gtest/gtest.h>

#include <string>

#include "base/input/input_core.hpp"
#include "view_harness.hpp"

namespace editor_keys_test {

namespace {

struct Marked {
    std::string text;
    std::size_t cursor = 0;
};
// "^" marks the cursor.
Marked marked(const std::string& s) {
    const std::size_t at = s.find('^');
    if (at == std::string::npos) return {s, 0};
    return {s.substr(0, at) + s.substr(at + 1), at};
}

class EditorKeys : public ::testing::Test, public ViewHarness {
protected:
    void SetUp() override { install_keys(); }

    void show(const std::string& text_with_cursor) {
        const Marked m = marked(text_with_cursor);
        read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
            e.apply_edit(m.text, m.cursor, *window, cx);
            e.focus(*window, cx);
        });
        t.run_until_parked();
        window->draw();
        t.run_until_parked();
    }
    void keys(const std::string& k) {
        window->simulate_keystrokes(k);
        t.run_until_parked();
        window->draw();
        t.run_until_parked();
    }
    // The text with "^" at the cursor, or "[" and "]" around a selection.
    std::string shown() {
        const auto [start, end] = editor().selected_byte_range(t.app);
        std::string out = text();
        if (start == end) return out.insert(start, "^");
        out.insert(end, "]");
        return out.insert(start, "[");
    }
};

TEST_F(EditorKeys, SharedKeysActWhereTheirCommandAppliesAndOtherwisePassOn) {
    struct Case {
        const char* what;
        const char* before;
        const char* keys;
        const char* after;
    };
    const Case cases[] = {
        {"a heading is demoted with its subtree", "* ^A\n** B\n", "shift-alt-right", "** ^A\n*** B\n"},
        {"a heading is promoted with its subtree", "** ^A\n*** B\nbody\n", "shift-alt-left", "* ^A\n** B\nbody\n"},
        {"in a table the same key inserts a column", "| ^a | b |\n", "shift-alt-right", "| ^  | a | b |\n"},
        {"in a table the same key deletes the column", "| a | ^b | c |\n", "shift-alt-left", "| a | ^c |\n"},
        {"shift-right selects in body text", "* A\n^some text\n", "shift-right shift-right", "* A\n[so]me text\n"},
        {"shift-left selects backwards", "* A\nsome^ text\n", "shift-left", "* A\nsom[e] text\n"},
        {"shift-up and shift-down select lines", "one\ntw^o\nthree\n", "shift-up", "on[e\ntw]o\nthree\n"},
        {"shift-right on a property line cycles its value",
         "* T\n:PROPERTIES:\n:Owner_ALL: ann bob\n:Owner: a^nn\n:END:\n", "shift-right",
         "* T\n:PROPERTIES:\n:Owner_ALL: ann bob\n:Owner: b^ob\n:END:\n"},
        {"return in a table moves to the next row", "| a^ | b |\n| c | d |\n", "enter", "| a | b |\n| ^c | d |\n"},
        {"return on a table's last row adds a row", "| a^ | b |\n", "enter", "| a | b |\n| ^  |   |\n"},
        {"return elsewhere breaks the line", "* A\nbo^dy\n", "enter", "* A\nbo\n^dy\n"},
    };
    for (const Case& c : cases) {
        show(c.before);
        keys(c.keys);
        EXPECT_EQ(shown(), c.after) << c.what;
    }
}

// A chord that is a command on its own and the start of a longer one: a key
// that does not continue it runs the shorter chord's command and then counts
// as itself (here, typed into the prompt the command opened).
TEST_F(EditorKeys, AKeyThatBreaksOffAChordRunsTheShorterChordAndThenItself) {
    show("* A :work:\n|body\n");
    keys("ctrl-c /");
    EXPECT_FALSE(read().minibuffer().read(t.app).active()) << "the chord may still go on";
    keys("w");
    const quorvel::Minibuffer& mb = read().minibuffer().read(t.app);
    ASSERT_TRUE(mb.active()) << "C-c / ran on its own";
    EXPECT_EQ(mb.input_text(t.app), "w") << "the key that broke the chord off was not lost";
}

}  // namespace

}  // namespace editor_keys_test
