/*
 * Runs each text pass over small Org snippets and compares its whole output, so a changed space or
 * line ending fails as surely as changed words. Each test hands one pass and its table of input
 * and expected text to a shared checker; the last test compares lists of ranges found in HTML
 * instead. The tables also pin how the passes differ at the edges: some end their output with a
 * newline the input lacked, others keep the ending as it was. Text inside code blocks must come
 * through unchanged, except in the star escape, which works only there.
 */
#include "org_render/prepasses.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace prepasses_test {

namespace {

using Pass = std::function<std::string(std::string_view)>;

struct Case {
    std::string input;
    std::string expected;
};

// EXPECT_EQ does not stop the loop, so one run reports each failing row. Rows carry no name, which
// is why the input is printed.
void check(const Pass& pass, const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(pass(c.input), c.expected) << "input: " << c.input;
}

// Only the colon and one following space are removed: "  :  x" keeps its second space and gives "
// x". A colon directly followed by text, as in ":foo", is no fixed-width line, which leaves
// drawers alone.
TEST(FixedWidth, RunsBecomeExampleBlocks) {
    check(preview::preprocess_fixed_width, {
        {"", ""},
        {"text", "text\n"},  // line-terminated output
        {": a\n: b\ntext\n", "#+begin_example\na\nb\n#+end_example\ntext\n"},
        {": a\n:\n: b", "#+begin_example\na\n\nb\n#+end_example\n"},  // lone ":" and a run at the end
        {"  :  x\n", "#+begin_example\n x\n#+end_example\n"},
        {":PROPERTIES:\n:foo\n", ":PROPERTIES:\n:foo\n"},
        {"a\r\n: b\r\n", "a\n#+begin_example\nb\n#+end_example\n"},  // CR LF comes out as LF
        {"\n\n: x\n", "\n\n#+begin_example\nx\n#+end_example\n"},
        // Code stays code.
        {"#+BEGIN_SRC sh\n: x\n#+END_SRC\n: y\n", "#+BEGIN_SRC sh\n: x\n#+END_SRC\n#+begin_example\ny\n#+end_example\n"},
        {": a\n#+begin_src\n", "#+begin_example\na\n#+end_example\n#+begin_src\n"},
    });
}

// Only a star in the first column is escaped, so " * item" stays as it is even inside a source
// block.
TEST(BlockStarEscape, StarLinesInCodeAreEscaped) {
    check(preview::preprocess_block_star_escape, {
        {"", ""},
        {"* Heading", "* Heading"},
        {"#+BEGIN_SRC org\n* Heading\n * item\n#+END_SRC\n* Out\n",
         "#+BEGIN_SRC org\n\u200B* Heading\n * item\n#+END_SRC\n* Out\n"},
        {"#+begin_example\n*x\n#+end_example", "#+begin_example\n\u200B*x\n#+end_example"},
        {"\n\nabc", "abc"},  // empty lines at the start vanish
        {"\n\n\n", "\n"},
        {"a\r\nb", "a\nb"},
        {"#+begin_srcx\n*y\n", "#+begin_srcx\n\u200B*y\n"},  // prefix test
        {"#+begin_quote\n*y\n", "#+begin_quote\n*y\n"},
    });
}

// The keyword counts in all capitals or all small letters, not as "#+Caption". An empty caption
// still yields its pair of slashes.
TEST(Captions, CaptionLinesBecomeItalic) {
    check(preview::preprocess_captions, {
        {"", ""},
        {"  #+CAPTION:   A plot  ", "/A plot/ \n"},
        {"#+caption: x\n", "/x/ \n"},
        {"#+Caption: x", "#+Caption: x\n"},
        {"#+CAPTION:", "// \n"},
        {"\nplain", "\nplain\n"},
        {"#+begin_src\n#+CAPTION: x\n#+end_src\n", "#+begin_src\n#+CAPTION: x\n#+end_src\n"},
    });
}

// A row lacking its last bar gets one with no space before it, and blanks after the last bar go,
// while indentation stays.
TEST(TableEmptyCells, EmptyCellsGetAZeroWidthSpace) {
    check(preview::preprocess_table_empty_cells, {
        {"", ""},
        {"| a |  | b |", "| a | \u200B | b |"},
        {"| a | b", "| a | b|"},
        {"|", "| \u200B |"},
        {"|---+---|\n", "|---+---|\n"},
        {"  | x |   \n", "  | x |\n"},
        {"\n| |\n", "\n| \u200B |\n"},  // leading empty lines kept, ending kept
        {"#+BEGIN_SRC\n| a | b\n#+END_SRC", "#+BEGIN_SRC\n| a | b\n#+END_SRC"},
    });
}

// The box needs a space after it: "- [ ] " is converted, "- [ ]" is not. Star and numbered items
// keep their brackets.
TEST(Checkboxes, BoxesBecomeBallotCharacters) {
    check(preview::preprocess_checkboxes, {
        {"", ""},
        {"  - [X] done", "  - \u2611 done\n"},
        {"+ [-] half", "+ \u2612 half\n"},
        {"- [ ] ", "- \u2610 \n"},
        {"- [x] y\n", "- \u2611 y\n"},
        {"- [ ]", "- [ ]\n"},
        {"* [ ] x", "* [ ] x\n"},
        {"1. [ ] x", "1. [ ] x\n"},
        {"#+begin_src markdown\n- [ ] task\n#+end_src", "#+begin_src markdown\n- [ ] task\n#+end_src\n"},
    });
}

// A space inside the brackets rules a link out, and so does a missing web or mail scheme, which
// keeps timestamps and targets intact.
TEST(AngleBracketLinks, WebAndMailAddressesBecomeBracketLinks) {
    check(preview::preprocess_angle_bracket_links, {
        {"", ""},
        {"see <https://a.org/x> and <http://b.org>", "see [[https://a.org/x]] and [[http://b.org]]"},
        {"<mailto:me@x.org>", "[[mailto:me@x.org]]"},
        {"<https://a b.org>", "<https://a b.org>"},
        {"<2024-01-01 Mon> <<target>> <file.org>", "<2024-01-01 Mon> <<target>> <file.org>"},
        {"#+begin_example\n<https://a.org>\n#+end_example\n<https://b.org>",
         "#+begin_example\n<https://a.org>\n#+end_example\n[[https://b.org]]"},
    });
    EXPECT_TRUE(preview::ANGLE_LINK_RE().is_match("<https://x>"));
}

// Three hyphens are taken before two, so "----" becomes an em dash and one hyphen, while a line of
// five is a rule and stays.
TEST(SpecialSymbols, EntitiesDashesAndEllipses) {
    check(preview::preprocess_special_symbols, {
        {"", ""},
        {"\\alpha and \\beta{}", "\u03B1 and \u03B2"},
        {"\\begin{equation} \\nosuchentity", "\\begin{equation} \\nosuchentity"},
        {"a -- b --- c ...", "a \u2013 b \u2014 c \u2026"},
        {"----", "\u2014-"},
        {"-----\n- - -", "-----\n- - -"},
        {"#+TITLE: x -- \\alpha", "#+TITLE: x -- \u03B1"},
        {"|-----+--|", "|-----+--|"},
        {"#+begin_example\n\\alpha -- ...\n#+end_example\n", "#+begin_example\n\\alpha -- ...\n#+end_example\n"},
        {"\n\nabc\n", "abc\n"},
        {"--x--", "\u2013x\u2013"},
        {"a\\", "a\\"},
    });
}

TEST(UnexportedSubtrees, CommentAndNoexportSubtreesLeaveTheText) {
    check(preview::remove_unexported_subtrees, {
        {"", ""},
        {"* A\ntext\n", "* A\ntext\n"},
        {"* A\n* COMMENT B\nsecret\n** Under B\nsecret\n* C\n", "* A\n* C\n"},
        {"* TODO [#A] COMMENT B\nsecret\n* C", "* C"},
        {"* COMMENT\nsecret\n* C\n", "* C\n"},
        {"* COMMENTARY B\nkept\n", "* COMMENTARY B\nkept\n"},
        {"* Comment B\nkept\n", "* Comment B\nkept\n"},
        {"** B :work:noexport:\nsecret\n*** deeper\n** C\n", "** C\n"},
        {"* B :noexport:\r\nsecret\r\n* C\r\n", "* C\r\n"},
        {"* B :noexportx:\nkept\n", "* B :noexportx:\nkept\n"},
        // A star line inside a block is code, not a heading that would end the subtree.
        {"* B :noexport:\n#+BEGIN_SRC org\n* C\n#+END_SRC\nsecret\n* D\n", "* D\n"},
        {"#+begin_example\n* COMMENT x\n#+end_example\n", "#+begin_example\n* COMMENT x\n#+end_example\n"},
        {"Text\n*bold* COMMENT\n", "Text\n*bold* COMMENT\n"},
    });
}

TEST(PreformattedRanges, PreThenCodeInTextOrder) {
    struct RangeCase {
        std::string html;
        std::vector<preview::PreformattedRange> expected;
    };
    // The pre starts after the 8 bytes of the paragraph; its opening tag is 21 bytes long, so the
    // code starts at 29 and, being 14 long, ends before 43. The two ranges overlap.
    const std::string nested = "<p>x</p><pre class=\"example\"><code>a</code></pre>";
    const std::vector<RangeCase> cases = {
        {"", {}},
        {"<p>plain</p>", {}},
        {nested, {{8, nested.size()}, {29, 29 + 14}}},
        {"<PRE>a</Pre><code>b</code>", {{0, 12}, {12, 26}}},
        {"<pre>unclosed", {}},
        {"<prefix>x</prefix><codex>y</codex>", {}},  // not a pre or code element
        {"<code>a</code><code>b</code>", {{0, 14}, {14, 28}}},
    };
    // Whole vectors are compared, so the order and number of ranges count too.
    for (const RangeCase& c : cases) EXPECT_EQ(preview::find_preformatted_ranges(c.html), c.expected) << c.html;
}

}  // namespace

}  // namespace prepasses_test
