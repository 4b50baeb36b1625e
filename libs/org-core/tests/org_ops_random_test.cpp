// Random Org-like texts through every editing operation: each result keeps the
// text valid UTF-8 and puts the cursor on a character boundary inside it.

#include "org_core/org_ops.hpp"

#include "org_ops_test_support.hpp"

#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace org_ops_random_test {

namespace {

using namespace org_ops;

// Joins 0 to 29 pieces, so the text may be empty. Every piece is whole, valid UTF-8, so the input
// is valid as well and a broken result can only come from an edit.
std::string random_org(std::mt19937& rng) {
    static const std::string_view pieces[] = {
        "* ", "** ", "*** ", "\n", "\r\n", " ", "- ", "1. ", "[ ] ", "[X] ", "TODO ", "DONE ", "*b*", "/i/",
        "~c~", "=v=", "[fn:1]", "[fn:2] ", "[fn::x]", "#+begin_src\n", "#+end_src\n", "\n\n\n", "\xC3\xA9",
        "\xE2\x80\x94", "\xC2\xA0", "a", "b", "  ", "-----\n", "| x |\n", "$m$", "x_i",
    };
    std::string text;
    for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i) text += pieces[rng() % std::size(pieces)];
    return text;
}

TEST(OrgOpsRandom, EditsKeepCursorsSound) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = random_org(rng);
        // The modulus is one more than the size, which lets the cursor stand at the very end and
        // avoids a division by zero when the text is empty.
        std::size_t cursor = platform::unicode::floor_char_boundary(text, rng() % (text.size() + 1));
        // A position between \r and \n is a character boundary but splits a line ending, so the
        // cursor steps back in front of the \r.
        if (cursor > 0 && cursor < text.size() && text[cursor - 1] == '\r' && text[cursor] == '\n') --cursor;
        // Each operation starts from the same text and cursor, not from the result of the one
        // before. The selection in the last entry is empty when the cursor is 0.
        std::vector<Edit> edits = {
            demote_heading(text, cursor), promote_heading(text, cursor), demote_subtree(text, cursor),
            promote_subtree(text, cursor), move_subtree_up(text, cursor), move_subtree_down(text, cursor),
            insert_heading_same_level(text, cursor), insert_list_item_sibling(text, cursor),
            toggle_checkbox(text, cursor), cycle_todo_keyword(text, cursor), insert_footnote(text, cursor),
            delete_footnote(text, cursor), renumber_footnotes(text), sort_footnote_definitions(text),
            toggle_emphasis(text, cursor, std::nullopt, EmphasisKind::Bold),
            toggle_emphasis(text, cursor, Selection{0, cursor}, EmphasisKind::Code),
        };
        for (const Edit& e : edits) {
            // An operation that has nothing to do at this cursor returns no edit, which counts as
            // a pass.
            if (!e) continue;
            ASSERT_TRUE(platform::unicode::is_valid_utf8(e->text)) << text;
            ASSERT_TRUE(org_ops_test::cursor_is_sound(e->text, e->cursor)) << text << " @" << cursor;
        }
    }
}

}  // namespace

}  // namespace org_ops_random_test
