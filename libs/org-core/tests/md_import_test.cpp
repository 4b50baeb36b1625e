/*
 * Checks the Markdown to Org conversion by comparing whole output texts, blank lines and final
 * newline included. A table of named input and output pairs runs through one parameterised test.
 * Separate tests cover what a pair cannot show well: rules that hold for any malformed input, very
 * deep nesting, a large generated document, and several threads converting at once. The last two
 * tests leave the converter and look at the file name check and at the emitter, which is driven
 * there by hand-made events instead of parsed text.
 */
#include "org_core/md_import.hpp"

#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace md_import_test {

namespace {

using md_import::markdown_to_org;

// One conversion case. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores and must be unique in the table; GoogleTest aborts on a duplicate or
// malformed one.
struct Conversion {
    const char* name;
    std::string markdown;
    std::string org;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Conversion. A failing case is then shown by its name instead of as a dump of the struct's bytes.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class MarkdownToOrg : public ::testing::TestWithParam<Conversion> {};

// The comparison is exact: one blank line too many or a lost final newline fails the case.
TEST_P(MarkdownToOrg, Converts) { EXPECT_EQ(markdown_to_org(GetParam().markdown), GetParam().org); }

// Expected texts spell out layout as well as markup. In table_with_right_aligned_column the
// columns are 3 and 2 wide, and with a space on both sides the rule line gets 5 and 4 dashes.
// Widths count characters, not bytes: in table_centred_with_multibyte_cell the two-byte é takes
// one of three columns and gets one extra space on both sides. When a case is added, put the
// complete Org output in it, since nothing is trimmed before the comparison.
const Conversion kConversions[] = {
    // Headings and blank lines.
    {"heading_paragraph_heading", "# One\n\nFirst paragraph.\n\n## Two\n", "* One\nFirst paragraph.\n\n** Two\n"},
    {"setext_headings_and_levels", "Top\n===\n\nSub\n---\n\n###### Six\n", "* Top\n** Sub\n****** Six\n"},
    {"paragraphs_one_blank_line_apart", "a\nb\n\n\n\nc\n", "a\nb\n\nc\n"},
    {"heading_attributes_dropped", "# Title {#intro .wide lang=en}\n", "* Title\n"},
    {"braces_that_are_no_attributes_stay", "# Sets {a, b}\n", "* Sets {a, b}\n"},
    {"horizontal_rule", "a\n\n---\n\nb\n", "a\n\n-----\n\nb\n"},
    {"hard_and_soft_breaks", "a  \nb\nc\n", "a\\\\\nb\nc\n"},

    // Quotes and alerts.
    {"quote_with_two_paragraphs", "> a\n>\n> b\n", "#+BEGIN_QUOTE\na\nb\n#+END_QUOTE\n"},
    {"warning_alert", "> [!WARNING]\n> Hot surface.\n", "#+BEGIN_WARNING\nHot surface.\n#+END_WARNING\n"},
    {"alert_kind_in_any_case", "> [!note]\n> a\n\n> [!Tip]\n> b\n",
     "#+BEGIN_NOTE\na\n#+END_NOTE\n\n#+BEGIN_TIP\nb\n#+END_TIP\n"},
    {"unknown_alert_kind_is_a_quote", "> [!DANGER]\n> x\n", "#+BEGIN_QUOTE\n[!DANGER]\nx\n#+END_QUOTE\n"},
    // An inner block of the same name would end the outer one at its end line.
    {"nested_quotes_join_the_outer_one", "> a\n>\n> > b\n>\n> c\n\n> > > d\n", "#+BEGIN_QUOTE\na\n\nb\n\nc\n#+END_QUOTE\n\n#+BEGIN_QUOTE\nd\n#+END_QUOTE\n"},
    {"quote_inside_an_alert_nests", "> [!NOTE]\n> a\n> > b\n", "#+BEGIN_NOTE\na\n\n#+BEGIN_QUOTE\nb\n#+END_QUOTE\n#+END_NOTE\n"},

    // Lists.
    {"nested_unordered_list", "- a\n  - b\n    - c\n- d\n", "- a\n  - b\n    - c\n- d\n"},
    {"ordered_list_from_three", "3. a\n4. b\n5. c\n", "3. a\n4. b\n5. c\n"},
    {"ordered_list_from_zero", "0. a\n1. b\n", "1. a\n2. b\n"},
    {"loose_list_items_follow_each_other", "- a\n\n- b\n\nafter\n", "- a\n- b\n\nafter\n"},
    {"list_after_paragraph", "Intro:\n\n* x\n* y\n", "Intro:\n\n- x\n- y\n"},
    // At the item's column: a block at the margin would end the list.
    {"code_block_in_tight_item_starts_its_own_line", "- a\n  ```sh\n  ls\n  ```\n- b\n",
     "- a\n  #+BEGIN_SRC sh\n  ls\n  #+END_SRC\n- b\n"},
    {"code_block_keeps_the_numbering", "1. one\n\n   ```\n   x\n   ```\n2. two\n",
     "1. one\n\n   #+BEGIN_SRC\n   x\n   #+END_SRC\n2. two\n"},
    {"second_paragraph_stays_in_its_item", "10. a\n\n    b\n11. c\n", "10. a\n    b\n11. c\n"},
    {"nested_under_ordered", "1. a\n   - b\n     more\n", "1. a\n   - b\n     more\n"},
    {"task_list", "- [x] done\n- [ ] todo\n", "- [X] done\n- [ ] todo\n"},
    {"definition_list", "Term\n: The definition.\n", "- Term :: The definition.\n"},
    {"definition_after_blank_line", "Intro\nApple\n\n: A fruit.\n\nPear\n: Another.\n",
     "Intro\n\n- Apple :: A fruit.\n- Pear :: Another.\n"},

    // Tables.
    {"table_with_right_aligned_column", "| a | bb |\n|---|---:|\n| ccc | d |\n",
     "| a   | bb |\n|-----+----|\n| ccc |  d |\n"},
    {"table_centred_with_multibyte_cell", "| é | x |\n|:-:|:--|\n| abc | y |\n",
     "|  é  | x |\n|-----+---|\n| abc | y |\n"},
    {"table_short_row_and_empty_cells", "| a | b |\n|---|---|\n| x |\n",
     "| a | b |\n|---+---|\n| x |   |\n"},
    {"table_cell_keeps_link_and_bar", "| k | v |\n|---|---|\n| [site](http://s) | a \\| b |\n",
     "| k                  | v           |\n|--------------------+-------------|\n"
     "| [[http://s][site]] | a \\vert{} b |\n"},

    {"table_cell_stays_on_one_line", "| a<br>b | ![logo](l.png) |\n|---|---|\n",
     "| a b | [[file:l.png][logo]] |\n|-----+----------------------|\n"},

    // Footnotes.
    {"footnotes_listed_at_the_end_in_source_order", "A[^2] B[^1].\n\n[^1]: One.\n[^2]: Two *big*.\n\nEnd.\n",
     "A[fn:2] B[fn:1].\n\nEnd.\n\n[fn:1] One.\n[fn:2] Two /big/.\n"},
    {"unreferenced_footnote_is_kept", "Text.\n\n[^note]: Nobody refers to me.\n",
     "Text.\n\n[fn:note] Nobody refers to me.\n"},
    {"brackets_that_cannot_be_references_stay_text", "[^a\nb] and [^a b] and [^c].\n",
     "[^a\nb] and [^a b] and [^c].\n"},
    {"footnote_with_two_paragraphs", "A[^x]\n\n[^x]: First.\n\n    Second.\n", "A[fn:x]\n\n[fn:x] First.\n\nSecond.\n"},

    // Front matter.
    {"yaml_front_matter", "---\nTitle: \"My Note\"\nAUTHOR: 'Ann'\ndate: 2024-01-02\nlang: en\ndescription: d\n"
                          "Tags: [\"a\", b, '']\nSeries: Notes\n---\n# Body\n",
     "#+TITLE: My Note\n#+AUTHOR: Ann\n#+DATE: 2024-01-02\n#+LANGUAGE: en\n#+DESCRIPTION: d\n"
     "#+FILETAGS: :a:b:\n#+PROPERTY: series Notes\n* Body\n"},
    {"yaml_list_lines_are_kept", "---\ntags:\n  - one\n  - \"two\"\ncategories:\n  - x\n  - y\ntitle: T\n---\nText\n",
     "#+FILETAGS: :one:two:\n#+PROPERTY: categories x, y\n#+TITLE: T\nText\n"},
    {"toml_front_matter_key_value_lines_are_kept",
     "+++\ntitle = \"Hello: world\"\ntags = [\"a\", \"b\"]\nurl = \"https://x.org/a\"\n[extra]\n+++\nText\n",
     "#+TITLE: Hello: world\n#+FILETAGS: :a:b:\n#+PROPERTY: url https://x.org/a\nText\n"},
    {"array_over_several_lines", "+++\ntags = [\n  \"x\",\n  \"y\",\n]\naliases = [\n  \"/a\",\n]\n+++\n",
     "#+FILETAGS: :x:y:\n#+PROPERTY: aliases [\"/a\",]\n"},
    {"front_matter_with_crlf", "---\r\ntitle: T\r\n---\r\nx\r\n", "#+TITLE: T\nx\n"},
    {"unclosed_front_matter_is_markdown", "---\ntitle: T\n", "-----\n\ntitle: T\n"},
    {"rule_then_blank_line_is_no_front_matter", "---\n\nText\n---\nmore\n", "-----\n\n** Text\nmore\n"},

    // Code.
    {"fenced_code_with_language", "```rust\nfn main() {}\n```\n", "#+BEGIN_SRC rust\nfn main() {}\n#+END_SRC\n"},
    {"fenced_code_keeps_whole_info_string", "~~~ python  {.numberLines}\nx\n~~~\n",
     "#+BEGIN_SRC python  {.numberLines}\nx\n#+END_SRC\n"},
    {"indented_code_has_no_language", "Text\n\n    x = 1\n", "Text\n\n#+BEGIN_SRC\nx = 1\n#+END_SRC\n"},
    {"code_lines_org_would_read_are_escaped", "```\n* heading?\n  #+END_SRC\n,* already\nok\n```\n",
     "#+BEGIN_SRC\n,* heading?\n  ,#+END_SRC\n,,* already\nok\n#+END_SRC\n"},
    {"inline_code_and_emphasis", "*a* **b** ~~c~~ `d`\n", "/a/ *b* +c+ ~d~\n"},
    // Text that is only text stays text: no bold, no subscript, no heading.
    {"escaped_markers_stay_text", "An \\*escaped\\* star, \\_under\\_ and \\/x/.\n",
     "An \u200B*escaped* star, \u200B_under_ and \u200B/x/.\n"},
    {"snake_case_and_carets_stay_as_typed", "snake_case and x^2 and a_{b}\n", "#+OPTIONS: ^:{}\nsnake_case and x^2 and a_\u200B{b}\n"},
    {"a_star_at_a_line_start", "a\n\\* b\n", "a\n\u200B* b\n"},
    {"lone_markers_need_nothing", "5 * 3 = 15, a / b, 1 + 2, ~/path and x_\n", "5 * 3 = 15, a / b, 1 + 2, ~/path and x_\n"},
    {"code_with_a_bar_in_a_cell", "| a |\n|---|\n| `x\\|y` |\n", "| a             |\n|---------------|\n| ~x~\\vert{}~y~ |\n"},
    {"code_with_a_spaced_bar_in_a_cell", "| a |\n|---|\n| `a \\| b` |\n", "| a               |\n|-----------------|\n| ~a~ \\vert{} ~b~ |\n"},

    // Links and images.
    {"links_and_autolinks", "[x](http://x \"title\") [http://y](http://y) <http://z>\n",
     "[[http://x][x]] [[http://y]] [[http://z]]\n"},
    {"image_inside_a_line_keeps_its_description", "See ![a cat](cat.png \"t\") here\n",
     "See [[file:cat.png][a cat]] here\n"},
    {"image_on_its_own_line_gets_a_caption", "Text\n\n![a cat](img/cat.png)\n", "Text\n\n#+CAPTION: a cat\n[[file:img/cat.png]]\n"},
    {"image_without_description", "![](x.png)\n", "[[file:x.png]]\n"},
    {"links_to_files_of_the_folder", "[guide](docs/guide.md) [up](../README.md#setup) [abs](/etc/x) [mail](mailto:a@b.c)\n",
     "[[file:docs/guide.md][guide]] [[file:../README.md][up]] [[file:/etc/x][abs]] [[mailto:a@b.c][mail]]\n"},
    {"anchor_links_to_headings", "See [install](#getting-started) and [again](#faq-1).\n\n# Getting `started`!\n\n## FAQ\n\n## FAQ\n",
     "See [[*Getting ~started~!][install]] and [[*FAQ][again]].\n\n* Getting ~started~!\n** FAQ\n** FAQ\n"},
    {"anchor_no_heading_has_stays", "[x](#nowhere)\n", "[[#nowhere][x]]\n"},
    {"image_inside_link", "[![badge](b.svg)](https://ci)\n", "[[https://ci][badge]]\n"},
    {"wiki_links", "See [[Home]] and [[notes/a|the notes]].\n", "See [[Home]] and [[notes/a][the notes]].\n"},

    // Text extras.
    {"smart_punctuation", "\"Hi\" -- it's ok...\n", "\u201cHi\u201d \u2013 it\u2019s ok\u2026\n"},
    {"superscript_and_subscript_lose_markers", "H~2~O and x^2^\n", "H2O and x2\n"},
    {"carets_and_tildes_that_do_not_pair_stay", "cd ~/a or ~/b, [^x y] and [^z]\n", "cd ~/a or ~/b, [^x y] and [^z]\n"},
    {"inline_math", "Euler: $e^{i\\pi} + 1 = 0$, costs $5 and $6.\n", "Euler: $e^{i\\pi} + 1 = 0$, costs $5 and $6.\n"},
    {"display_math", "Before.\n\n$$\n\\int_0^1 x\\,dx\n$$\n", "Before.\n\n\\[\n\\int_0^1 x\\,dx\n\\]\n"},
    {"math_keeps_markdown_characters", "$a*b*c$ and $x_1 + y_1$\n", "$a*b*c$ and $x_1 + y_1$\n"},
    {"math_in_table_cell", "| $x^2$ | b |\n|---|---|\n| 1 | a $$y$$ c |\n",
     "| $x^2$ | b         |\n|-------+-----------|\n| 1     | a \\[y\\] c |\n"},
    {"dollars_in_code_are_code", "`$x$`\n", "~$x$~\n"},

    // HTML.
    {"html_block_to_export_block", "<div>\n<b>x</b>\n</div>\n\nAfter\n",
     "#+BEGIN_EXPORT html\n<div>\n<b>x</b>\n</div>\n#+END_EXPORT\n\nAfter\n"},
    {"html_block_after_paragraph", "Para\n\n<!-- note -->\n", "Para\n#+BEGIN_EXPORT html\n<!-- note -->\n#+END_EXPORT\n"},
    {"inline_html_and_line_break_tag", "a<BR/>b <span>c</span>\n", "a\\\\\nb <span>c</span>\n"},
};

// The generator replaces GoogleTest's numeric suffixes by the case names, so a single case can be
// picked with a filter such as Cases/MarkdownToOrg.Converts/task_list, and inserting a case does
// not rename the ones after it.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownToOrg, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<Conversion>& info) { return info.param.name; });

// Input without any block gives an empty string, not a lone newline.
TEST(MarkdownImport, EmptyAndBlankInputGiveEmptyText) {
    EXPECT_EQ(markdown_to_org(""), "");
    EXPECT_EQ(markdown_to_org(" \n\t\n\n"), "");
    // A comment shows nothing when rendered but is still an HTML block, so it is exported and the
    // result is not empty. The line of spaces after it must leave no trace.
    EXPECT_EQ(markdown_to_org("<!-- -->\n   \n"), "#+BEGIN_EXPORT html\n<!-- -->\n#+END_EXPORT\n");
}

// These inputs have no single output worth fixing, so the loop checks rules instead: some text
// comes out, it ends in exactly one line feed, and it is valid UTF-8 even where the input was not.
// The input with a NUL byte is built with an explicit length of 8, because a plain literal would
// end at the NUL and lose the second half.
TEST(MarkdownImport, MalformedInputStillConverts) {
    // Unclosed constructs, stray markers, control and ill-formed bytes.
    const std::string inputs[] = {
        "```\nnever closed\n[^a]: inside the fence\n",
        "<!-- never closed\n\n[^a]: after\n",
        "*a **b [c](d ![e](",
        "| a |\n|---|\n| b | c | d |\n",
        std::string("nul\0byte", 8),
        "bad \xff\xfe bytes \xc3",
        "$$ $$ $ $ [[ ]] ^ ~ [^",
        "> [!NOTE]",
        "+++\nk = v\n+++",
        "\xEE\x80\x81 [^\xC3\xA9\n\xC3\xA9]",  // a private-use character the conversion also uses
    };
    for (const std::string& input : inputs) {
        const std::string org = markdown_to_org(input);
        // This must be an ASSERT: calling back() on an empty string is undefined, so the checks
        // below may run only on non-empty output.
        ASSERT_FALSE(org.empty()) << input;
        EXPECT_EQ(org.back(), '\n') << input;
        // Together with the check above this means one final line feed, no more.
        EXPECT_FALSE(org.ends_with("\n\n")) << input;
        EXPECT_TRUE(platform::unicode::is_valid_utf8(org)) << input;
    }
    // Kept out of the loop because the right answer here is empty: the two lines are read as front
    // matter without keys, not as two horizontal rules.
    EXPECT_EQ(markdown_to_org("---\n---\n"), "");  // empty front matter
    // The ill-formed byte is replaced by U+FFFD, which is the three bytes EF BF BD in UTF-8, and
    // the missing final newline is added.
    EXPECT_EQ(markdown_to_org("bad \xff"), "bad \xEF\xBF\xBD\n");
    // An unclosed fence runs to the end of the input. The last line looks like a footnote
    // definition but has to stay code, and the block still gets its end line.
    EXPECT_EQ(markdown_to_org("```\ncode\n[^a]: x\n"), "#+BEGIN_SRC\ncode\n[^a]: x\n#+END_SRC\n");
}

// Thousands of levels would exhaust the stack of a conversion that spends much of it per level.
// Only the survival of the text and the opening quote line are checked, so the test does not fix
// how much of the nesting appears in the output.
TEST(MarkdownImport, DeepNestingKeepsItsText) {
    const std::string quotes = std::string(5000, '>') + " deep";
    const std::string org = markdown_to_org(quotes);
    EXPECT_NE(org.find("deep"), std::string::npos);
    EXPECT_TRUE(org.starts_with("#+BEGIN_QUOTE\n"));

    std::string lists;
    // A list marker directly after another opens a list inside the item, so this single line asks
    // for 3000 nested lists. The word at the end matters: dashes and spaces alone would be a
    // horizontal rule.
    for (int i = 0; i < 3000; ++i) lists += "- ";
    lists += "leaf\n";
    EXPECT_NE(markdown_to_org(lists).find("leaf"), std::string::npos);
}

// Mixes block types in random order at a size where slow or lossy handling would show. The seed is
// fixed and mt19937 is specified by the C++ standard, so each run builds the same document. The
// footnote pieces reuse one label, which brings repeated definitions and references into the mix.
TEST(MarkdownImport, LargeMixedDocument) {
    std::mt19937 random(7);
    const char* pieces[] = {"# Heading\n", "Some *text* with `code` and $x$.\n", "- item\n  - inner\n",
                            "> quote\n",   "| a | b |\n|---|--:|\n| 1 | 2 |\n", "```c\nint x;\n```\n",
                            "[^n]\n",      "[^n]: note\n",                        "<div>x</div>\n"};
    std::string markdown;
    // Stops at the first size of 120000 bytes or more. The extra newline after a piece leaves a
    // blank line, which keeps a paragraph from running on into the next piece and ends an HTML
    // block.
    while (markdown.size() < 120000) {
        markdown += pieces[random() % std::size(pieces)];
        markdown += "\n";
    }
    const std::string org = markdown_to_org(markdown);
    // A coarse lower bound: markup may shrink or grow a little, but an output below half the
    // input's size means that content was dropped.
    EXPECT_GT(org.size(), markdown.size() / 2);
    EXPECT_EQ(org.back(), '\n');
    // A code block must come through whole, language and contents included, whatever blocks happen
    // to stand around it.
    EXPECT_NE(org.find("#+BEGIN_SRC c\nint x;\n#+END_SRC"), std::string::npos);
}

// Parses on several threads must not disturb each other (the parser library
// keeps some of its tables in shared state).
TEST(MarkdownImport, ConcurrentConversionsAgree) {
    // The text leans on extended syntax: strikethrough, math, subscripts and tables, also
    // strikethrough within a table cell.
    std::string markdown;
    for (int i = 0; i < 40; ++i) markdown += "~~gone~~ $x$ H~2~O\n\n| a | b |\n|---|---|\n| ~~c~~ | d |\n\n";
    // Computed before any thread starts, so it is the single-threaded result that the others are
    // measured against.
    const std::string expected = markdown_to_org(markdown);
    // Without this check, threads that agree on a wrong text would pass. It has to come before the
    // threads are created: a failed ASSERT returns from the test, and destroying a thread that was
    // not joined terminates the program.
    ASSERT_NE(expected.find("+gone+ $x$ H2O"), std::string::npos);
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and outlives the threads, which are joined below. No lock is
        // needed for the results, since a thread touches only its own element and the vector is
        // not resized.
        threads.emplace_back([&, i] {
            // The empty test lets the first round start. After that a differing result ends the
            // loop and stays in its slot, so a mismatch in an early round is not overwritten by a
            // later correct one. With four threads this makes up to 120 conversions.
            for (int n = 0; n < 30 && (results[i].empty() || results[i] == expected); ++n) {
                results[i] = markdown_to_org(markdown);
            }
        });
    }
    // The results may be read only after this, as joining is what makes the threads' writes
    // visible here.
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, expected);
}

// Only the last extension of the last path component counts, in any letter case. So x.tar.md is
// accepted, while dir.md/notes and notes.md.bak are not, and .md is refused because nothing stands
// before the dot.
TEST(MarkdownImport, IsMarkdownFile) {
    const std::pair<const char*, bool> cases[] = {
        {"notes.md", true},          {"README.MD", true},      {"a/b/c.Markdown", true}, {"x.tar.md", true},
        {".md", false},              {"notes.org", false},     {"md", false},            {"notes.md.bak", false},
        {"notes.", false},           {"dir.md/notes", false},  {"", false},              {"notes.mdx", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(md_import::is_markdown_file(path), expected) << path;
}

// The emitter's blank-line rule seen from its events: nothing before the
// first block, exactly one blank line between blocks.
TEST(OrgEmitter, BlankLinesBetweenBlocks) {
    using md_import::Construct;
    using md_import::Event;
    using md_import::EventKind;
    // These helpers set only the fields that matter to an event and leave the others at their
    // defaults.
    auto start = [](Construct c) { Event e; e.kind = EventKind::Start; e.construct = c; return e; };
    auto end = [](Construct c) { Event e; e.kind = EventKind::End; e.construct = c; return e; };
    auto text = [](const char* t) { Event e; e.kind = EventKind::Text; e.text = t; return e; };

    md_import::OrgEmitter emitter;
    emitter.ensure_blank_line();  // empty output: nothing happens
    // The first text brings two line feeds of its own. They must count towards the gap before the
    // next paragraph and not add to it, so a and b end up one blank line apart.
    for (const Event& e : {start(Construct::Paragraph), text("a\n\n"), end(Construct::Paragraph),
                           start(Construct::Paragraph), text("b"), end(Construct::Paragraph)}) {
        emitter.handle(e);
    }
    // A rule is one event without a start and end pair, yet it is set off by a blank line like the
    // paragraphs.
    Event rule;
    rule.kind = EventKind::Rule;
    emitter.handle(rule);
    // Called once all events are handled; the result closes with a single line feed.
    EXPECT_EQ(emitter.finish(), "a\n\nb\n\n-----\n");
}

}  // namespace

}  // namespace md_import_test
