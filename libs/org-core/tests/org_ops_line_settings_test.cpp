// Lines inside blocks and fixed-width text hold no Org structure: the table,
// list and checkbox commands leave them as they are.
#include "org_core/org_ops.hpp"

#include "org_ops_test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace org_ops_line_settings_test {

namespace {

using namespace org_ops;

// The offset of the first occurrence of `marker` in `text`.
std::size_t at(const std::string& text, std::string_view marker) {
    const std::size_t found = text.find(marker);
    // EXPECT does not end the test, so a marker that is missing is reported here and npos still
    // goes back to the caller.
    EXPECT_NE(found, std::string::npos) << marker;
    return found;
}

// A block makes its lines literal only if its own end line follows before the next heading;
// otherwise they stay plain text. This differs from compute_block_contexts, where an unterminated
// source block runs to the end of the text. Begin and end lines are Text themselves, and quote
// blocks are looked into, so a source block inside one still counts. A colon starts fixed-width
// text only when a blank or the line end follows it, which keeps :PROPERTIES: out.
TEST(OrgOpsLineSettings, WhatEachLineIs) {
    using S = LineSetting;
    struct Case { const char* name; std::string text; std::string_view marker; S expected; };
    const Case cases[] = {
        {"plain text", "a\n| x |\n", "| x", S::Text},
        {"source block", "#+begin_src sh\n  | grep x\n#+end_src\n", "| grep", S::Literal},
        {"upper-case example block", "#+BEGIN_EXAMPLE\n- [ ] not a task\n#+END_EXAMPLE\n", "- [ ]", S::Literal},
        {"export and comment blocks", "#+begin_export html\n|a|\n#+end_export\n#+begin_comment\n|b|\n#+end_comment\n",
         "|b|", S::Literal},
        {"the begin line itself", "#+begin_src\n|a|\n#+end_src\n", "#+begin", S::Text},
        {"the end line itself", "#+begin_src\n|a|\n#+end_src\n", "#+end", S::Text},
        {"after the block", "#+begin_src\n|a|\n#+end_src\n|b|\n", "|b|", S::Text},
        {"a block never closed is no block", "#+begin_src\n|a|\n", "|a|", S::Text},
        {"a heading ends the search for the end", "#+begin_src\n|a|\n* H\n#+end_src\n", "|a|", S::Text},
        {"another block's end does not close it", "#+begin_src\n|a|\n#+end_example\n#+end_src\n", "|a|", S::Literal},
        // The reference manual shows source blocks inside example blocks: the
        // inner end line closes nothing.
        {"source block shown in an example",
         "#+begin_example\n#+begin_src\nx\n#+end_src\n| shown |\n#+end_example\n", "| shown", S::Literal},
        {"quote blocks hold Org text", "#+begin_quote\n| a |\n#+end_quote\n", "| a", S::Text},
        {"a source block in a quote", "#+begin_quote\n#+begin_src\n|a|\n#+end_src\n#+end_quote\n", "|a|", S::Literal},
        {"verse block", "#+begin_verse\n- line\n#+end_verse\n", "- line", S::Verse},
        {"fixed width", "text\n  : | out |\n", ": |", S::Literal},
        {"fixed width colon alone", "x\n:\n", ":", S::Literal},
        {"drawer line is no fixed width", ":PROPERTIES:\n", ":PROP", S::Text},
        {"unclosed begin lines many times", "#+begin_src\n#+begin_src\n#+begin_src\n|a|\n", "|a|", S::Text},
    };
    for (const auto& c : cases) EXPECT_EQ(line_setting_at(c.text, at(c.text, c.marker)), c.expected) << c.name;
}

// Each command is run with the cursor on a line that looks like a table row or list item but lies
// in literal text, and must return no edit at all, not an edit that repeats the text.
TEST(OrgOpsLineSettings, StructureCommandsLeaveBlockLinesAlone) {
    using Op = std::function<Edit(std::string_view, std::size_t)>;
    struct Case { const char* name; std::string text; std::string_view marker; Op op; };
    // The rule comes before the data row, so the marker |--- puts the cursor on the rule and | a
    // on the row below it.
    const std::string markdown = "#+begin_src markdown\n|-----|-------|\n| a | b |\n#+end_src\n";
    const std::string shell = "#+begin_src sh\n  | grep foo\n#+end_src\n";
    const std::string example = "#+begin_example\n- [ ] task\n1. item\n#+end_example\n";
    // Each line starts with a colon and a space, so what looks like a row or a checkbox follows
    // the fixed-width mark. The first x in this text is the one after the checkbox, at offset 20.
    const std::string fixed = ": | a | b |\n: - [ ] x\n";
    const Case cases[] = {
        {"tab on a rule inside a source block", markdown, "|---", table_next_field},
        {"tab on a shell pipe", shell, "| grep", table_next_field},
        {"return on a shell pipe", shell, "| grep", table_next_row},
        {"row move", markdown, "| a", table_move_row_up},
        {"column move", markdown, "| a", table_move_column_right},
        {"sort", markdown, "| a", table_sort_lines_auto},
        {"insert row", markdown, "| a", table_insert_row},
        {"checkbox in an example", example, "task", toggle_checkbox},
        {"new item in an example", example, "item", insert_list_item_sibling},
        {"table in fixed width", fixed, "a |", table_next_field},
        {"checkbox in fixed width", fixed, "x", toggle_checkbox},
    };
    for (const auto& c : cases) {
        // This is asked for the list and checkbox cases too, since a literal line must not count
        // as a table whichever command is tried on it.
        EXPECT_FALSE(cursor_in_table(c.text, at(c.text, c.marker))) << c.name;
        EXPECT_EQ(c.op(c.text, at(c.text, c.marker)), std::nullopt) << c.name;
    }
    // The same lines outside a block are structure.
    const std::string table = "|-----|-------|\n| a | b |\n";
    // The same two rows as in the markdown block, now without the block lines. This shows that the
    // refusals above come from the surrounding block and not from the shape of the rows.
    EXPECT_NE(table_next_field(table, 1), std::nullopt);
    EXPECT_NE(toggle_checkbox("- [ ] task\n", 7), std::nullopt);
    // A quote block holds Org text, so the checkbox inside it can still be toggled.
    const std::string quoted = "#+begin_quote\n- [ ] task\n#+end_quote\n";
    EXPECT_NE(toggle_checkbox(quoted, at(quoted, "task")), std::nullopt);
}

}  // namespace

}  // namespace org_ops_line_settings_test
