/*
 * Runs the text passes that prepare an Org note for the preview, mostly one at a time, on small
 * inputs with exact expected results. Some passes only rewrite the text; others also fill a vector
 * with what they took out, or return just the records they collect. Markers and list positions tie
 * those records back to the text, so the tests compare order and count as well as content. Many
 * tables include a code block, whose lines the passes must leave alone. One test runs the whole
 * chain, because there the order of the passes matters.
 */
#include "org_text_passes.hpp"

#include "conversion_stages.hpp"

#include <gtest/gtest.h>

namespace org_text_passes_test {

namespace {

using preview::FootnoteDefinition;
using preview::HeadingTagRecord;
using preview::TableAlignment;

// The pass drops alignment rows from the text and records one letter per column. "| <c10> | <r5> |
// |" with a filled blank cell gives "crl": the widths are ignored and the blank counts as l. One
// real alignment cell makes the row an alignment row, so "<lx>" beside "<c>" gives "lc", while
// "<x>" alone stays as data.
TEST(TableAlignments, AlignmentRowsAreDroppedAndRecorded) {
    struct Case {
        std::string input;
        // The whole text is compared, line ends included: "| b |" without a final newline comes
        // back with one.
        std::string output;
        std::vector<TableAlignment> alignments;
    };
    const std::vector<Case> cases = {
        {"| <l> | <c> | <r> |\n| a | b | c |\n", "| a | b | c |\n", {"lcr"}},
        {"| a |\n|---|\n| b |", "| a |\n|---|\n| b |\n", {""}},  // no alignment row: an empty entry
        // A cell left empty (filled with a zero-width space before) and a width alone align as left.
        {"| <c10> | <r5> | \u200B |\n| x | y | z |\ntext\n", "| x | y | z |\ntext\n", {"crl"}},
        {"| \u200B | <r> |\n| a | 1 |\n", "| a | 1 |\n", {"lr"}},
        {"| <10> | <r> |\n| a | 1 |\n", "| a | 1 |\n", {"lr"}},
        {"| \u200B | \u200B |\n| a | b |\n", "| \u200B | \u200B |\n| a | b |\n", {""}},  // an empty row stays
        {"| <r> |  |\n| a | b |\n\n| c |\n", "| a | b |\n\n| c |\n", {"rl", ""}},
        {"| <l> |\n| <r> |\n| a |\n", "| a |\n", {"l", "r"}},  // two alignment rows, two entries
        {"| <lx> | <c> |\n", "", {"lc"}},
        {"| <x> |\n", "| <x> |\n", {""}},
        {"plain\n", "plain\n", {}},
        // Code lines starting with "|" are no table, so later tables keep their own entries.
        {"#+BEGIN_SRC\n| <r> |\n| a |\n#+END_SRC\n| <c> |\n| b |\n", "#+BEGIN_SRC\n| <r> |\n| a |\n#+END_SRC\n| b |\n", {"c"}},
    };
    for (const Case& c : cases) {
        // New for each case, so entries of an earlier note cannot reach the comparison.
        std::vector<TableAlignment> got;
        // This call fills the vector that the next check reads, so the two must stay in this
        // order.
        EXPECT_EQ(preview::collect_table_alignments(c.input, got), c.output) << c.input;
        EXPECT_EQ(got, c.alignments) << c.input;
    }
}

TEST(AbbreviatedLinks, ExpandedThroughTheTable) {
    const link_resolver::LinkAbbreviations table = {{"gh", "https://github.com/%s"}};
    struct Case {
        std::string input;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"[[gh:org/repo]]", "[[https://github.com/org/repo]]"},
        {"[[gh:x][the repo]]", "[[https://github.com/x][the repo]]"},
        {"[[other:x]] [[plain]]", "[[other:x]] [[plain]]"},
        {"#+begin_src\n[[gh:x]]\n#+end_src\n", "#+begin_src\n[[gh:x]]\n#+end_src\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::expand_abbreviated_links(c.input, table), c.output) << c.input;
    // With an empty table even a known-looking prefix is left as it is.
    EXPECT_EQ(preview::expand_abbreviated_links("[[gh:x]]", {}), "[[gh:x]]");
}

// Both passes get the same raw input, not each other's output. A break needs two backslashes at
// the line's end; blanks after them go, the newline stays. Of three backslashes the first remains
// as text. A highlight needs something between its marks, even one space, and no "=" inside, so
// "====" and "==a=b==" stay.
TEST(LineMarks, ForcedBreaksAndHighlights) {
    struct Case {
        std::string input;
        std::string breaks;
        std::string highlights;
    };
    // An Org export snippet, which carries raw HTML through the conversion. Results are compared
    // whole, so a change of this style in the pass must be repeated here.
    const std::string hl_open = "@@html:<span style=\"background-color: rgba(255, 235, 59, 0.6)\">@@";
    const std::string hl_close = "@@html:</span>@@";
    const std::vector<Case> cases = {
        {"", "", ""},
        {"one\\\\  \ntwo", "one@@html:<br/>@@\ntwo", "one\\\\  \ntwo"},
        {"a \\\\ b\n", "a \\\\ b\n", "a \\\\ b\n"},
        {"x\\\\\\ \t", "x\\@@html:<br/>@@", "x\\\\\\ \t"},
        {"==x== and ==y==", "==x== and ==y==", hl_open + "x" + hl_close + " and " + hl_open + "y" + hl_close},
        {"==a=b==", "==a=b==", "==a=b=="},
        {"== ==", "== ==", hl_open + " " + hl_close},
        {"====", "====", "===="},
        {"#+BEGIN_SRC\nx \\\\\n==x==\n#+END_SRC\n", "#+BEGIN_SRC\nx \\\\\n==x==\n#+END_SRC\n",
         "#+BEGIN_SRC\nx \\\\\n==x==\n#+END_SRC\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(preview::mark_forced_line_breaks(c.input), c.breaks) << c.input;
        EXPECT_EQ(preview::mark_highlights(c.input), c.highlights) << c.input;
    }
}

TEST(Footnotes, MarkersAndDefinitions) {
    struct Case {
        std::string input;
        // A definition that starts a line leaves its line ends behind: "[fn:a] one" and "two" with
        // two blank lines give a marker followed by four newlines. An inline note's own line ends
        // go with it.
        std::string output;
        // Key, number and text, compared in order. A reference whose text is given nowhere still
        // uses up a number but adds no entry here. Inline text keeps its leading space.
        std::vector<FootnoteDefinition> definitions;
    };
    const std::vector<Case> cases = {
        {"no notes\n", "no notes\n", {}},
        {"See[fn:1].\n\n[fn:1] Text\n", "See\u27E6FNREF:1:1\u27E7.\n\n\u27E6FNDEF:1:1\u27E7\n", {{"1", 1, "Text"}}},
        // Indented or unspaced markers are references.
        {"  [fn:1] Text\n[fn:2]Text", "  \u27E6FNREF:1:1\u27E7 Text\n\u27E6FNREF:2:2\u27E7Text", {}},
        // The same label twice gets the same number.
        {"a[fn:x] b[fn:y] c[fn:x]", "a\u27E6FNREF:x:1\u27E7 b\u27E6FNREF:y:2\u27E7 c\u27E6FNREF:x:1\u27E7", {}},
        // An anonymous inline note gets a key of its own and the next number.
        {"a[fn:q] b[fn::inline]", "a\u27E6FNREF:q:1\u27E7 b\u27E6FNREF:anon.2:2\u27E7", {{"anon.2", 2, "inline"}}},
        // Numbered apart from a label that spells a number, before or after it.
        {"a[fn::first] b[fn:1] c[fn:2] d[fn::last]\n\n[fn:1] One\n",
         "a\u27E6FNREF:anon.1:1\u27E7 b\u27E6FNREF:1:2\u27E7 c\u27E6FNREF:2:3\u27E7 d\u27E6FNREF:anon.4:4\u27E7\n\n"
         "\u27E6FNDEF:1:2\u27E7\n",
         {{"anon.1", 1, "first"}, {"anon.4", 4, "last"}, {"1", 2, "One"}}},
        {"x[fn:n:named def]", "x\u27E6FNREF:n:1\u27E7", {{"n", 1, "named def"}}},
        // A definition ends at the first of two blank lines, or before a heading.
        {"[fn:a] one\ntwo\n\n\nafter\n", "\u27E6FNDEF:a:1\u27E7\n\n\n\nafter\n", {{"a", 1, "one\ntwo"}}},
        {"[fn:a] one\n\nstill\n* H\n", "\u27E6FNDEF:a:1\u27E7\n\n\n* H\n", {{"a", 1, "one\n\nstill"}}},
        {"[fn:a] one\n[fn:b] two\n", "\u27E6FNDEF:a:1\u27E7\n\u27E6FNDEF:b:2\u27E7\n", {{"a", 1, "one"}, {"b", 2, "two"}}},
        // An unclosed marker stays text.
        {"x [fn:1 y", "x [fn:1 y", {}},
        // An inline note may run over lines of its paragraph and hold brackets.
        {"a[fn:: one\ntwo] b\nc\n", "a\u27E6FNREF:anon.1:1\u27E7 b\nc\n", {{"anon.1", 1, " one\ntwo"}}},
        {"x[fn:: see [[https://a.org][a]] now]", "x\u27E6FNREF:anon.1:1\u27E7", {{"anon.1", 1, " see [[https://a.org][a]] now"}}},
        // Not past the end of its paragraph.
        {"a[fn:: one\n\ntwo]\n", "a[fn:: one\n\ntwo]\n", {}},
        // Code blocks: no definitions or references inside.
        {"#+BEGIN_SRC\n[fn:1] x\n\n\nafter [fn:1]\n#+END_SRC\ntext\n",
         "#+BEGIN_SRC\n[fn:1] x\n\n\nafter [fn:1]\n#+END_SRC\ntext\n", {}},
        // A definition that reaches a block takes it whole, blank lines included.
        {"[fn:c] Code:\n#+begin_src sh\na\n\n\nb\n#+end_src\n\n\nafter\n",
         "\u27E6FNDEF:c:1\u27E7\n\n\n\n\n\n\n\n\nafter\n", {{"c", 1, "Code:\n#+begin_src sh\na\n\n\nb\n#+end_src"}}},
    };
    for (const Case& c : cases) {
        std::vector<FootnoteDefinition> got;
        EXPECT_EQ(preview::mark_footnotes(c.input, got), c.output) << c.input;
        EXPECT_EQ(got, c.definitions) << c.input;
    }
}

// Each formula is replaced by a marker that holds its index in the vector; the entry keeps the
// body without delimiters and whether it is a display formula.
TEST(LatexFragments, FragmentsBecomeMarkers) {
    std::vector<preview::LatexPlaceholder> got;
    const std::string out = preview::cut_latex_fragments("a $x$ b \\[y\\] c", got);
    EXPECT_EQ(out, "a " + preview::latex_marker(0) + " b " + preview::latex_marker(1) + " c");
    // ASSERT, because the lines below index the vector and would read past its end if a formula
    // were missed.
    ASSERT_EQ(got.size(), 2u);
    // Spells the marker out; the comparison above builds its markers with latex_marker and would
    // accept any spelling.
    EXPECT_EQ(got[0].marker, "\uFEFFLATEX0XETAL\uFEFF");
    EXPECT_EQ(got[0].latex, "x");
    EXPECT_FALSE(got[0].display);
    EXPECT_EQ(got[1].latex, "y");
    EXPECT_TRUE(got[1].display);
    EXPECT_EQ(got[1].kind.kind, org_ops::LatexDelimiter::Kind::DisplayBracket);
    // Emptied so that the last check shows that text without math adds nothing.
    got.clear();
    EXPECT_EQ(preview::cut_latex_fragments("no math", got), "no math");
    EXPECT_TRUE(got.empty());
}

// Both formulas hold text that a later pass would rewrite: a line ending in two backslashes looks
// like a forced break, and "== y ==" like a highlight. Cutting them out first keeps that markup
// out of the LaTeX.
TEST(LatexFragments, CutBeforeTheLinePassesWriteMarkupIntoTheText) {
    const preview::PreparedText p = preview::run_org_text_passes(
        "\\begin{align}\na &= b \\\\\nc &= d\n\\end{align}\n\nAnd $x == y == z$ too.\n");
    ASSERT_EQ(p.formulas.size(), 2u);
    EXPECT_EQ(p.formulas[0].latex, "\na &= b \\\\\nc &= d\n");
    EXPECT_EQ(p.formulas[1].latex, "x == y == z");
    // Nothing else in this note calls for a snippet, so finding one means that a pass reached a
    // formula.
    EXPECT_EQ(p.text.find("@@html"), std::string::npos) << p.text;
}

// Only the line's content goes and its newline stays, so later lines keep their position. The
// keyword must start the line, in either case, and have a value after a space or tab.
TEST(PropertyLines, RemovedWithinTheirLine) {
    struct Case {
        std::string input;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"#+PROPERTY: x y\ntext\n", "\ntext\n"},
        {"#+property:\tkey v\n", "\n"},
        // An empty keyword line keeps the text after it.
        {"#+PROPERTY:\nText after\n", "#+PROPERTY:\nText after\n"},
        {"#+PROPERTY: \nText after\n", "#+PROPERTY: \nText after\n"},
        {"  #+PROPERTY: x y\n", "  #+PROPERTY: x y\n"},
        {"#+BEGIN_EXAMPLE\n#+PROPERTY: x y\n#+END_EXAMPLE\n", "#+BEGIN_EXAMPLE\n#+PROPERTY: x y\n#+END_EXAMPLE\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::remove_property_lines(c.input), c.output) << c.input;
}

TEST(HeadingTagRecords, CleanTitleLevelAndTags) {
    struct Case {
        std::string input;
        std::vector<HeadingTagRecord> records;
    };
    const std::vector<Case> cases = {
        {"** TODO [#A] Title [1/2] :work:home:\n", {{"Title", 2, {"work", "home"}}}},
        {"* DONE Plan [50%]  :a:\n* No tags\n*** x :b:c:", {{"Plan", 1, {"a"}}, {"x", 3, {"b", "c"}}}},
        {"* :only:\n", {}},
        {"*bold* :x:\n", {}},
        {"\u200B* escaped :x:\n", {}},
        {"#+TODO: IDEA | DROPPED\n* IDEA Garden :home:\n", {{"Garden", 1, {"home"}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview::collect_heading_tag_records(c.input, org_ops::parse_todo_keywords(c.input)), c.records)
            << c.input;
}

// Blocks without numbering still add an empty entry, so the n-th entry belongs to the n-th
// opening. "-n 10" starts at 10 and a bare "-n" at 1. An opening counts even when its block is
// never closed.
TEST(CodeLineStarts, OneEntryPerBlockOpening) {
    using Starts = std::vector<std::optional<std::uint64_t>>;
    struct Case {
        std::string input;
        Starts starts;
    };
    const std::vector<Case> cases = {
        {"#+BEGIN_SRC sh -n 10\nx\n#+END_SRC\n", {10}},
        {"#+begin_src sh -n\nx\n#+end_src\n", {1}},
        {"#+begin_src sh\nx\n#+end_src\n", {std::nullopt}},
        {"  #+begin_example -n 3\n#+end_example\n#+BEGIN_SRC\n", {3, std::nullopt}},
        {"text\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::collect_code_line_starts(c.input), c.starts) << c.input;
}

// Blank lines split the block into paragraphs, and several in a row add no empty one. An opening
// line with extra words, or one without an end, stays as text. In the last row the first
// "#+END_AI" lies inside an example block, so only the second closes the quote.
TEST(AiBlocks, QuoteWithOneParagraphPerPiece) {
    struct Case {
        std::string input;
        std::string output;
    };
    const std::string open = "@@html:<blockquote class=\"ai\">@@\n";
    // Has no newline, unlike the opening: the one after "#+END_AI" is kept from the input, and a
    // note that ends there gets none.
    const std::string close = "@@html:</blockquote>@@";
    const std::vector<Case> cases = {
        {"#+begin_ai\none\n\ntwo\nlines\n\n\nthree\n#+end_ai\nafter\n",
         open + "@@html:<p>@@one@@html:</p>@@\n@@html:<p>@@two\nlines@@html:</p>@@\n@@html:<p>@@three@@html:</p>@@\n" +
             close + "\nafter\n"},
        {"  #+BEGIN_AI  \n#+END_AI", open + close},
        {"#+BEGIN_AI\nno end\n", "#+BEGIN_AI\nno end\n"},
        {"#+BEGIN_AI extra\nx\n#+END_AI\n", "#+BEGIN_AI extra\nx\n#+END_AI\n"},
        // Inside a code block nothing opens or closes.
        {"#+begin_src org\n#+BEGIN_AI\nx\n#+END_AI\n#+end_src\n", "#+begin_src org\n#+BEGIN_AI\nx\n#+END_AI\n#+end_src\n"},
        {"#+BEGIN_AI\n#+begin_example\n#+END_AI\n#+end_example\n#+END_AI\n",
         open + "@@html:<p>@@#+begin_example\n#+END_AI\n#+end_example@@html:</p>@@\n" + close + "\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::mark_ai_blocks(c.input), c.output) << c.input;
}

}  // namespace

}  // namespace org_text_passes_test
