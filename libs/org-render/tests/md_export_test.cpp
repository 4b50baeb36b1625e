// The Markdown export: Org notes in, Markdown out, as tables of whole results;
// the helpers on their own; one fixture note against its reference file.
#include "org_render/md_export.hpp"

#include <gtest/gtest.h>

#include <string>

#include "org_syntax/parser.hpp"
#include "platform/fs.hpp"

namespace md_export_test {

namespace {

// One row of a table: a label for the failure message, the note, and the whole text expected from
// it.
struct Case {
    const char* name;
    std::string org;
    std::string markdown;
};

// Whole outputs are compared, so the blank lines at the end count too. A failure is reported at
// this one line whatever the table, which is why the name is printed, and the remaining rows still
// run.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(md_export::org_to_markdown(c.org), c.markdown) << c.name;
}

// Title, author and date come out in that order wherever they stand in the note, with the blanks
// around a value removed: "  Ann  " becomes "Ann". Without any of them no front matter is written.
TEST(MarkdownExport, FrontMatter) {
    check({
        {"empty note", "", ""},
        {"title only", "#+TITLE: Notes\n", "---\ntitle: \"Notes\"\n---\n\n"},
        {"all three in order, later replaces earlier",
         "#+date: 2024-01-01\n#+AUTHOR:  Ann  \n#+TITLE: Old\n#+TITLE: New\nBody\n",
         "---\ntitle: \"New\"\nauthor: \"Ann\"\ndate: \"2024-01-01\"\n---\n\nBody\n\n"},
        // Quotes and backslashes would end or bend an unescaped YAML string.
        {"quote and backslash escaped", "#+TITLE: Say \"hi\" \\o/\n", "---\ntitle: \"Say \\\"hi\\\" \\\\o/\"\n---\n\n"},
        {"other keywords write nothing", "#+OPTIONS: toc:nil\nText\n", "Text\n\n"},
    });
}

// Markdown has six heading levels, so level 8 is written with six marks. Priority and tags are
// left out, and the blank line before a headline appears only when text comes before it.
TEST(MarkdownExport, Headlines) {
    check({
        {"level 1", "* One\n", "# One\n"},
        {"level 8 gives six", "******** Deep\n", "###### Deep\n"},
        {"done keyword struck", "* DONE Ship it\n", "# ~~DONE~~ Ship it\n"},
        {"other keyword bold", "* TODO Write it\n", "# **TODO** Write it\n"},
        {"title markup, tags and priority", "** TODO [#A] Fix *now* :work:\n", "## **TODO** Fix **now**\n"},
        {"blank line before a headline", "Text\n* H\nBody\n", "Text\n\n# H\nBody\n\n"},
    });
}

// The box [-] has no Markdown form and is kept as typed. Nested items are indented to where the
// parent's text starts, three columns under "1. ". In these cases the first item decides whether a
// list is descriptive: after "- plain" a later "term ::" stays text, while after a tagged item an
// untagged one is written plain.
TEST(MarkdownExport, ListsAndTaskBoxes) {
    check({
        {"task boxes mapped back", "- [X] task\n- [ ] task\n- [-] task\n",
         "- [x] task\n- [ ] task\n- [-] task\n\n"},
        {"a ballot glyph later stays", "- [ ] a \u2611 b\n", "- [ ] a \u2611 b\n\n"},
        {"a box glyph typed first is a box too", "- \u2610 typed\n", "- [ ] typed\n\n"},
        {"ordered", "1. one\n2. two\n", "1. one\n2. two\n\n"},
        {"nested", "- a\n  - b\n- c\n", "- a\n  - b\n- c\n\n"},
        {"nested under an ordered item at its column", "1. a\n   - b\n", "1. a\n   - b\n\n"},
        // A fence glued to the text, or code lines outside the item, would end
        // the list and let the closing fence swallow the rest of the document.
        {"source block in an item", "- for which\n  #+begin_src emacs-lisp\n  (x)\n  #+end_src\n- next\n",
         "- for which\n  ```emacs-lisp\n  (x)\n  ```\n- next\n\n"},
        {"second paragraph of an item", "- one\n\n  two\n- three\n", "- one\n\n  two\n- three\n\n"},
        {"descriptive", "- term :: desc\n", "- **term** \u2014 desc\n\n"},
        {"descriptive, terms of words", "- term one :: description one\n- term two :: description two\n",
         "- **term one** \u2014 description one\n- **term two** \u2014 description two\n\n"},
        // A tag where the list is no description list keeps its text.
        {"tag in a plain list", "- plain\n- term one :: description one\n", "- plain\n- term one :: description one\n\n"},
        {"tag in an ordered list", "1. term :: desc\n", "1. term :: desc\n\n"},
        {"an untagged item in a description list", "- term :: desc\n- no tag\n  - sub\n",
         "- **term** \u2014 desc\n- no tag\n  - sub\n\n"},
        // Without the blank line the table would be read as the item's text.
        {"table in an item", "- item\n  | a | b |\n  |---+---|\n  | 1 | 2 |\n- next\n",
         "- item\n\n  | a | b |\n  | --- | --- |\n  | 1 | 2 |\n\n- next\n\n"},
        {"continuation line kept", "- item\n  more\n", "- item\n  more\n\n"},
    });
}

// A code span is fenced with one backtick more than it holds in a row, so "a`b" gets two. One that
// ends in a backtick also gets a blank on both sides, or its last backtick would join the fence.
// Markup characters are escaped in text but not inside code, where a backslash would show.
TEST(MarkdownExport, TextAndCode) {
    check({
        {"markdown characters escaped", "5*3 [x] a|b \\ c\n", "5\\*3 \\[x\\] a\\|b \\\\ c\n\n"},
        {"code span unescaped", "~a_b*c~\n", "`a_b*c`\n\n"},
        {"verbatim with a backtick gets a longer fence", "=a`b=\n", "``a`b``\n\n"},
        {"a span ending in a backtick is padded", "~a`~\n", "`` a` ``\n\n"},
        {"emphasis forms", "*b* /i/ +s+ _u_ x^{2} H_{2}O\n",
         "**b** *i* ~~s~~ <u>u</u> x<sup>2</sup> H<sub>2</sub>O\n\n"},
        // A line end before an object is the text's own: without it the words would run together.
        {"line end before an object kept", "one\n*two* three\n", "one\n**two** three\n\n"},
        {"forced line break written once", "a\\\\\nb\n", "a  \nb\n\n"},
        {"entity", "\\alpha{} x\n", "\u03b1 x\n\n"},
        // Raw HTML and character references in the note are text, not markup.
        {"tags escaped", "<b>not bold</b> <!x> <?p?> <a href=x> <//>\n", "\\<b>not bold\\</b> \\<!x> \\<?p?> \\<a href=x> \\<//>\n\n"},
        {"references escaped", "&amp; &#60; AT&T\n", "\\&amp; \\&#60; AT\\&T\n\n"},
        {"a lone < or & stays", "a < b & c <3 x<\n", "a < b & c <3 x\\<\n\n"},
        {"html in a cell and a title", "* <i>t</i>\n| <b>x</b> |\n", "# \\<i>t\\</i>\n| \\<b>x\\</b> |\n| --- |\n\n"},
        {"html in code stays as written", "~<b>~\n", "`<b>`\n\n"},
        // A target's name marks a place; only the text around it shows.
        {"target", "<<target1>>here and <<two words>> there\n", "here and  there\n\n"},
        {"horizontal rule", "-----\n", "---\n\n"},
        {"snippets", "@@md:**raw**@@ @@markdown:_m_@@ @@html:<b>@@\n", "**raw** _m_ \n\n"},
        {"drawers and comments skipped", ":NOTES:\nhidden\n:END:\n# a comment\n#+begin_comment\nno\n#+end_comment\nSeen\n",
         "Seen\n\n"},
    });
}

// The square brackets of an inactive timestamp are escaped like others in text, while "<2024"
// needs nothing because a digit after "<" opens no tag. The comma that protects "*" and "#+" at
// the start of a source line is removed.
TEST(MarkdownExport, TimestampsAndInlineSource) {
    check({
        {"timestamp in text", "Due <2024-01-02 Tue 10:00> or [2024-01-03 Wed].\n",
         "Due <2024-01-02 Tue 10:00> or \\[2024-01-03 Wed\\].\n\n"},
        {"planning line", "* H\nSCHEDULED: <2024-03-04 Mon> DEADLINE: <2024-03-08 Fri>\nBody\n",
         "# H\nSCHEDULED: <2024-03-04 Mon> DEADLINE: <2024-03-08 Fri>\n\nBody\n\n"},
        {"inline source", "Run src_sh[:exports code]{ls -l} now.\n", "Run `ls -l` now.\n\n"},
        {"inline source with a backtick", "Say src_sh{echo `x`}.\n", "Say `` echo `x` ``.\n\n"},
        {"block escapes taken off", "#+begin_src org\n,* Heading\n,#+TITLE: x\n#+end_src\n",
         "```org\n* Heading\n#+TITLE: x\n```\n\n"},
    });
}

// The exclusion takes the whole subtree: "** under C" goes with its parent, and output starts
// again at the next headline of the same level.
TEST(MarkdownExport, SubtreesNotForExportLeftOut) {
    check({
        {"comment and noexport", "* A\n* COMMENT B\nsecret\n* C :noexport:\nsecret\n** under C\n* D\n", "# A\n\n# D\n"},
    });
}

// A quote's mark goes on its empty lines as well, without a trailing blank. Code holding three
// backticks is fenced with four. An export block is copied when it is meant for Markdown, and one
// for HTML leaves nothing at all, not even a blank line.
TEST(MarkdownExport, Blocks) {
    check({
        {"quote of two lines", "#+begin_quote\nq1\nq2\n#+end_quote\n", "> q1\n> q2\n\n"},
        // A list or a second paragraph that lost its marks would end the quote.
        {"quote holding paragraphs and a list", "#+begin_quote\nA list:\n- one\n- two\n\nAfter.\n#+end_quote\nOut\n",
         "> A list:\n>\n> - one\n> - two\n>\n> After.\n\nOut\n\n"},
        {"quote inside an item", "- item\n  #+begin_quote\n  q\n  #+end_quote\n- next\n",
         "- item\n  > q\n- next\n\n"},
        {"centre", "#+begin_center\nmid\n#+end_center\n", "<div align=\"center\">\nmid\n\n</div>\n\n"},
        {"source with language", "#+begin_src python\nx = a_b*c\n#+end_src\n", "```python\nx = a_b*c\n```\n\n"},
        {"example", "#+begin_example\nex *x*\n#+end_example\n", "```\nex *x*\n```\n\n"},
        {"fixed width", ": fixed\n", "```\nfixed\n```\n\n"},
        {"a fence longer than the code's backticks", "#+begin_src sh\necho ```\n#+end_src\n",
         "````sh\necho ```\n````\n\n"},
        {"markdown export block copied", "#+begin_export md\n**x**\n#+end_export\n", "**x**\n\n"},
        {"other export block dropped", "#+begin_export html\n<b>x</b>\n#+end_export\n", ""},
    });
}

// The first row of cells becomes the header, and the line of dashes is written even when the Org
// table has no rule. An entity that yields "|" is escaped like a typed one, or it would start a
// new column. In an alignment cookie the letter counts and the width does not: <r5> gives "---:".
TEST(MarkdownExport, Tables) {
    check({
        {"three columns with a rule", "| a | b | c |\n|---+---+---|\n| 1 | 2 | 3 |\n| x | y | z |\n",
         "| a | b | c |\n| --- | --- | --- |\n| 1 | 2 | 3 |\n| x | y | z |\n\n"},
        {"rule lines only", "|---+---|\n|---+---|\n", ""},
        {"link stays inside its cell", "| [[https://x.org][site]] | b |\n", "| [site](https://x.org) | b |\n| --- | --- |\n\n"},
        {"markup characters in a cell", "| a*b | c\\vert{}d | e_f |\n", "| a\\*b | c\\|d | e<sub>f</sub> |\n| --- | --- | --- |\n\n"},
        {"empty cell", "| a |  | c |\n", "| a |  | c |\n| --- | --- | --- |\n\n"},
        // The cells past the first row's width would otherwise be lost.
        {"a longer row widens the table", "| a |\n| 1 | 2 |\n", "| a |  |\n| --- | --- |\n| 1 | 2 |\n\n"},
        // A row of cookies would be read as the header.
        {"alignment row aligns the columns", "| <l> | <c> | <r5> | |\n| a | b | c | d |\n| 1 | 2 | 3 | 4 |\n",
         "| a | b | c | d |\n| :--- | :---: | ---: | --- |\n| 1 | 2 | 3 | 4 |\n\n"},
        {"a cookie row only", "| <l> |\n", ""},
    });
}

// The texts are collected and written after the body, two line ends before the first. Anonymous
// notes are numbered in order of appearance, passing over numbers used as names: with [fn:1]
// present the first anonymous one becomes 2. Later lines of a note are indented by four blanks to
// stay part of it.
TEST(MarkdownExport, Footnotes) {
    check({
        {"anonymous twice", "x[fn::An aside] y[fn::An aside]\n", "x[^1] y[^2]\n\n\n\n[^1]: An aside\n[^2]: An aside\n"},
        {"named with a definition", "a[fn:n] b\n\n[fn:n] The *text*.\n", "a[^n] b\n\n\n\n[^n]: The **text**.\n"},
        {"named inline definition kept", "a[fn:n:inline *t*] and again[fn:n]\n",
         "a[^n] and again[^n]\n\n\n\n[^n]: inline **t**\n"},
        // An anonymous footnote numbered 1 would take over the named one.
        {"anonymous skips a named number", "a[fn:1] b[fn::anon]\n\n[fn:1] Named.\n",
         "a[^1] b[^2]\n\n\n\n[^2]: anon\n[^1]: Named.\n"},
        // A note's text is Markdown too; its later lines and paragraphs indented under it.
        {"inline text holding a link", "a[fn::see [[https://x.org]]]\n", "a[^1]\n\n\n\n[^1]: see <https://x.org>\n"},
        {"inline text over two lines", "a[fn:: one /two/\nthree [[https://x.org][x]]] b\n",
         "a[^1] b\n\n\n\n[^1]: one *two*\n    three [x](https://x.org)\n"},
        {"a definition of two paragraphs", "a[fn:2]\n\n[fn:2] First ~c~.\n\nSecond.\n",
         "a[^2]\n\n\n\n[^2]: First `c`.\n\n    Second.\n"},
    });
}

// Formulas are copied without escaping, so x^2 does not turn into a superscript tag. Only the
// delimiters change: \( becomes $ and \[ becomes $$, and an environment keeps its \begin and \end
// between lines of $$.
TEST(MarkdownExport, Mathematics) {
    check({
        {"inline forms", "\\(x^2\\) \\[x\\] $x$ $$y$$\n", "$x^2$ $$x$$ $x$ $$y$$\n\n"},
        // The symbol pass must not turn "\\sqrt" into a root sign inside the formula.
        {"commands that are also entities", "$\\sqrt{x^2+1}$ and \\(\\pi\\), \\pi{} outside\n",
         "$\\sqrt{x^2+1}$ and $\\pi$, \u03c0 outside\n\n"},
        {"environment with a blank line after", "\\begin{equation}\nE = mc^2\n\\end{equation}\nafter\n",
         "$$\n\\begin{equation}\nE = mc^2\n\\end{equation}\n$$\n\nafter\n\n"},
    });
}

TEST(MarkdownExport, Links) {
    check({
        {"image without description", "[[file:pic.PNG]]\n", "![](pic.PNG)\n\n"},
        {"with description", "[[info:page][site]]\n", "[site](info:page)\n\n"},
        {"without description", "[[info:page]]\n", "<info:page>\n\n"},
        {"image with description", "[[file:a.jpeg][A *b*]]\n", "![A **b**](a.jpeg)\n\n"},
        {"blank in the target", "[[file:my notes.txt][n]]\n", "[n](<my notes.txt>)\n\n"},
        {"parenthesis in the target", "[[https://x.org/a_(b)][w]]\n", "[w](<https://x.org/a_(b)>)\n\n"},
        {"blank without description", "[[file:my notes.txt]]\n", "[my notes.txt](<my notes.txt>)\n\n"},
        // Another note is read as its own Markdown export beside this one.
        {"a note", "[[file:a/b.org][b]] [[./c.ORG]]\n", "[b](a/b.md) <./c.md>\n\n"},
        {"a heading of a note", "[[file:x.org::*Getting Started][go]] [[file:x.org::#setup][s]]\n",
         "[go](x.md#getting-started) [s](x.md#setup)\n\n"},
        {"a search with no anchor", "[[file:x.org::some words][w]] [[file:log.txt::42][l]]\n", "[w](x.md) [l](log.txt)\n\n"},
        {"a web page named .org stays", "[[https://orgmode.org][o]] [[https://x.org/a.org]]\n",
         "[o](https://orgmode.org) <https://x.org/a.org>\n\n"},
        {"angle link", "<https://x.org>\n", "<https://x.org>\n\n"},
    });
}

// Internal links lead to the anchors a reader gives the headings (and to an
// anchor at a target); one to a place the note lacks is its text only.
TEST(MarkdownExport, InternalLinks) {
    // The first heading has an id of its own and a target under it. The second has a keyword, two
    // blanks in a row and punctuation, which all affect its anchor.
    const std::string note =
        "* Tables Section\n:PROPERTIES:\n:CUSTOM_ID: custom-id-target\n:END:\n<<target1>>here\n"
        "* TODO Second  heading, again!\n";
    check({
        {"each kind", note + "See [[*Tables Section][the tables]], [[#custom-id-target]], [[target1]] and [[second  heading, again!]].\n",
         "# Tables Section\n<a id=\"target-target1\"></a>here\n\n# **TODO** Second  heading, again!\n"
         "See [the tables](#tables-section), [Tables Section](#tables-section), [target1](#target-target1) and "
         "[Second  heading, again!](#todo-second--heading-again).\n\n"},
        {"a place the note lacks", "* A\n[[*Gone][the gone]] [[#nope]] [[nothing]] [[*Gone heading]]\n",
         "# A\nthe gone #nope nothing Gone heading\n\n"},
        {"a heading named twice, other letters", "* Über Straße\n* Über Straße\n[[*über straße]]\n",
         "# Über Straße\n\n# Über Straße\n[Über Straße](#über-straße)\n\n"},
        // "a", "a-1", then "a-1" again gives "a-1-1".
        {"a repeated anchor numbered", "* A\n* A\n* A 1\n:PROPERTIES:\n:CUSTOM_ID: x\n:END:\n[[#x]]\n",
         "# A\n\n# A\n\n# A 1\n[A 1](#a-1-1)\n\n"},
        {"an unlinked target leaves no anchor", "<<alone>>text\n", "text\n\n"},
        {"a link filled over two lines", "* A b\nSee [[*A\nb][it]].\n", "# A b\nSee [it](#a-b).\n\n"},
    });
}

// The heading footnotes are kept under stays a heading, its text under it;
// the notes themselves are written at the end.
TEST(MarkdownExport, FootnotesHeadingKept) {
    // The definition lines are taken out of the section, but the heading, other text and
    // subheadings under it are written where they stood.
    check({
        {"heading with definitions", "Text[fn:1].\n\n* Footnotes\n[fn:1] The note.\n",
         "Text[^1].\n\n# Footnotes\n\n\n[^1]: The note.\n"},
        {"what else is under it stays under it", "a[fn:1]\n* Footnotes\nkept\n\n[fn:1] N.\n** Sub\n",
         "a[^1]\n\n# Footnotes\nkept\n\n## Sub\n\n\n[^1]: N.\n"},
    });
}

// Characters that mean something only at the start of a line, such as "#" and ">", pass unchanged.
// A "<" at the very end is escaped because the text that follows it is not known here.
TEST(MarkdownHelpers, Escape) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"*[\\]_`|", "\\*\\[\\\\\\]\\_\\`\\|"},
        {"# > - + ! ( ) ~ $ é", "# > - + ! ( ) ~ $ é"},
        // Followed by what opens a tag or a reference, or by the next piece.
        {"<a </a <!x <?x <1 &b &#1 & <", "\\<a \\</a \\<!x \\<?x <1 \\&b \\&#1 & \\<"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(md_export::md_escape(in), out) << in;
}

TEST(MarkdownHelpers, FootnoteSources) {
    using md_export::FootnoteText;
    // Blanks after the bracket are skipped and the line end of the text is kept.
    EXPECT_EQ(md_export::parse_fn_def("[fn:1]   The text\n"), (FootnoteText{"1", "The text\n"}));
    // A doubled "[fn:" is taken off as a whole, leaving "x" as the label.
    EXPECT_EQ(md_export::parse_fn_def("[fn:[fn:x] y"), (FootnoteText{"x", "y"}));
    // With no closing bracket the rest of the input is the label and the text is empty.
    EXPECT_EQ(md_export::parse_fn_def("[fn:open"), (FootnoteText{"open", ""}));
    // The label ends at the first ":" or "]" after the prefix, so an inline text or a second
    // bracket does not become part of it.
    const std::pair<std::string, std::string> refs[] = {
        {"[fn:1]", "1"}, {"[fn:name:text]", "name"}, {"[fn:a]]", "a"}, {"[fn:[fn:b]", "b"}};
    for (const auto& [in, out] : refs) EXPECT_EQ(md_export::parse_fn_ref_label(in), out) << in;
}

// The path has to end in a dot and a known extension, in either case. "png" lacks the dot, and in
// "a.png.txt" the extension is not the last one.
TEST(MarkdownHelpers, ImagePaths) {
    for (const char* yes : {"a.png", "A.PNG", "x/y.jpg", "p.JpEg", "g.gif", "v.svg", "w.webp"})
        EXPECT_TRUE(md_export::is_image_path(yes)) << yes;
    for (const char* no : {"", "png", "a.pngx", "a.tiff", "a.png.txt", ".pn"}) EXPECT_FALSE(md_export::is_image_path(no)) << no;
}

// Fills up to two line ends and takes none away: "a" gets two, "a" with one gets one more, and
// three stay three. Empty output stays empty, so a document does not begin with blank lines.
TEST(MarkdownHelpers, EnsureBlankLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"a", "a\n\n"}, {"a\n", "a\n\n"}, {"a\n\n", "a\n\n"}, {"a\n\n\n", "a\n\n\n"}};
    const org_syntax::Tree tree = org_syntax::parse("");
    for (const auto& [before, after] : cases) {
        // A new exporter for each case, because output collects in it. The tree can be shared, as
        // it is empty and only there for the constructor.
        md_export::MarkdownExporter exporter(tree);
        exporter.push(before);
        exporter.ensure_blank_line();
        EXPECT_EQ(exporter.output(), after) << before;
    }
}

TEST(MarkdownExport, FixtureMatchesItsReference) {
    const platform::fs::Path fixtures = platform::fs::Path(QUORVEL_TEST_DATA_DIR).parent_path() / "fixtures";
    const std::string note = platform::fs::read_to_string(fixtures / "dialect.org").value();
    const std::string got = md_export::org_to_markdown(note);
    // With the variable set to any value, the reference is overwritten with the present output
    // before it is read, so the comparison at the end then holds by itself. The new file has to be
    // looked through by hand.
    if (std::getenv("QUORVEL_WRITE_REFERENCE") != nullptr) {
        ASSERT_TRUE(platform::fs::write_atomic(fixtures / "dialect.md", got).ok());
    }
    // Read after the possible write, so a reference that did not exist before is found in that
    // same run.
    const auto expected = platform::fs::read_to_string(fixtures / "dialect.md");
    ASSERT_TRUE(expected.ok()) << "missing reference dialect.md";
    EXPECT_EQ(got, *expected);
}

}  // namespace

}  // namespace md_export_test
