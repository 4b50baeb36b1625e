/*
 * Checks the scanners that find emphasis, LaTeX fragments, special symbols and sub- and
 * superscripts in a text. Most tests are tables that compare the complete list of matches, so a
 * surplus match fails as surely as a missing one. Ranges are byte offsets with the end excluded.
 * The emphasis scanner is also compared with a slower regex search over random texts, and the
 * symbol scanner is run from two threads at once.
 */
#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/lines.hpp"

#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>

namespace org_ops_inline_markup_test {

namespace {

using namespace org_ops;
using K = EmphasisKind;

TEST(OrgOpsInlineMarkup, EmphasisSpans) {
    struct Case { const char* name; std::string text; std::vector<EmphasisSpan> expected; };
    // Spans include their markers. The character behind a closing marker belongs to the match, so
    // in "*a* *b*" the single blank is used up and the second word has no context left; with two
    // blanks both are found. Kinds are matched independently, which is why italic can lie inside
    // bold. The no-break space takes two bytes, so the code span after it starts at 2.
    const Case cases[] = {
        {"start of text", "*bold*", {{0, 6, K::Bold}}},
        {"no context before", "a*b*c", {}},
        {"parentheses", "(/x/)", {{1, 4, K::Italic}}},
        {"not across lines", "*a\nb*", {}},
        {"heading line", "* Heading *bold*", {{10, 16, K::Bold}}},
        {"shared blank consumed", "*a* *b*", {{0, 3, K::Bold}}},
        {"two blanks", "*a*  *b*", {{0, 3, K::Bold}, {5, 8, K::Bold}}},
        {"table row", "| *x* |", {}},
        {"indented table row", "  | *x* |\n*y*", {{10, 13, K::Bold}}},
        {"inside source block", "#+BEGIN_SRC\n=v=\n#+END_SRC", {{12, 15, K::Verbatim}}},
        {"nested kinds in kind order", "*bold /and italic/ text*", {{0, 24, K::Bold}, {6, 18, K::Italic}}},
        {"marker is no context", "*/x/* +~y~+", {{0, 5, K::Bold}, {6, 11, K::StrikeThrough}}},
        {"sorted across kinds", "/i/ *b*", {{0, 3, K::Italic}, {4, 7, K::Bold}}},
        {"content not blank-edged", "* a * and _ b_", {}},
        {"unicode blank context", "\xC2\xA0~c~\xC2\xA0", {{2, 5, K::Code}}},
        {"post context", "=x=, _y_!", {{0, 3, K::Verbatim}, {5, 8, K::Underline}}},
    };
    for (const auto& c : cases) EXPECT_EQ(compute_inline_emphasis_ranges(c.text), c.expected) << c.name;
}

// Returns the fragments with their delimiters, copied out of the text, so that the tables need no
// offsets.
std::vector<std::string> fragment_sources(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& f : compute_latex_fragment_ranges(text)) out.emplace_back(text.substr(f.start, f.end - f.start));
    return out;
}

TEST(OrgOpsInlineMarkup, LatexFragments) {
    using V = std::vector<std::string>;
    struct Case { const char* name; std::string text; V expected; };
    // A closing dollar must not follow a blank or precede a letter. In "$a$b$ c" the second dollar
    // is therefore passed over and the fragment runs on to the third. An opening without an end is
    // skipped and the search goes on behind it, which is how "\\(y\\)" is still found. An
    // environment has to be the first thing on its line.
    const Case cases[] = {
        {"dollar then stop", "$x$.", {"$x$"}},
        {"dollar then letter", "$x$y", {}},
        {"blank before closing", "$5 and $6", {}},
        {"escaped", "\\$x$", {}},
        {"four dollars", "$$$$", {}},
        {"empty paren", "\\(\\)", {"\\(\\)"}},
        {"in code", "~$x$~", {}},
        {"display over lines", "\\[a\nb\\] $$c$$", {"\\[a\nb\\]", "$$c$$"}},
        {"environment", "  \\begin{equation}\nx\n\\end{equation} y", {"\\begin{equation}\nx\n\\end{equation}"}},
        {"environment after text", "text \\begin{equation}x\\end{equation}", {}},
        {"source block", "#+begin_src\n$x$\n#+end_src", {}},
        {"keyword line", "#+TITLE: $x$", {}},
        {"table row", "| $x$ |", {}},
        {"at most three lines", "$a\nb\nc$ $a\nb\nc\nd$", {"$a\nb\nc$"}},
        {"dollar closes only before a word end", "$a$b$ c", {"$a$b$"}},
        {"unclosed then closed", "\\[ x \\(y\\)", {"\\(y\\)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(fragment_sources(c.text), c.expected) << c.name;
}

// A delimiter inside verbatim, code or a link opens nothing, and no fragment
// runs past its paragraph: a stray "$$" must not swallow the chapters after it.
TEST(OrgOpsInlineMarkup, LatexFragmentsStayInTheirParagraph) {
    using V = std::vector<std::string>;
    struct Case { const char* name; std::string text; V expected; };
    // Environments are the exception: they may span a blank line, though not a heading. In the
    // last row the first "$$" fails at the blank line and must not pair with the second, or "b"
    // would lose its opening.
    const Case cases[] = {
        {"verbatim holding its own marker", "Use =@3 = 2 * remote(FOO, @1$$#)= here.\n\nLater $$x$$ text.",
         {"$$x$$"}},
        {"code holding dollars", "Type ~a$$b~ then\n$$c$$", {"$$c$$"}},
        {"link", "See [[https://x.org/$$a][the $$ page]] and $$y$$.", {"$$y$$"}},
        {"closing inside verbatim", "$$ a =b$$c= d", {}},
        {"blank line ends the paragraph", "$$a\n\nb$$", {}},
        {"white-space line ends it too", "\\[a\n \t\nb\\]", {}},
        {"heading ends it", "\\(a\n* H\nb\\)", {}},
        {"block line ends it", "$$a\n#+begin_example\nb$$\n#+end_example", {}},
        {"inline over a blank line", "$a\n\nb$", {}},
        {"display across lines of one paragraph", "$$a\nb$$", {"$$a\nb$$"}},
        {"environment across a blank line", "\\begin{align}\na\n\nb\n\\end{align}",
         {"\\begin{align}\na\n\nb\n\\end{align}"}},
        {"environment not across a heading", "\\begin{align}\na\n* H\n\\end{align}", {}},
        {"later fragment still found", "$$a\n\n$$b$$", {"$$b$$"}},
    };
    for (const auto& c : cases) EXPECT_EQ(fragment_sources(c.text), c.expected) << c.name;

    auto env = compute_latex_fragment_ranges("\\begin{align}a\\end{align}");
    ASSERT_EQ(env.size(), 1u);
    // For an environment the delimiter carries the name as well, and the content leaves out both
    // the begin and the end command.
    EXPECT_EQ(env[0].kind, (LatexDelimiter{LatexDelimiter::Kind::Environment, "align"}));
    EXPECT_EQ(env[0].content, "a");
    EXPECT_TRUE(env[0].display);
    auto inl = compute_latex_fragment_ranges("$x^2$ ");
    ASSERT_EQ(inl.size(), 1u);
    EXPECT_EQ(inl[0].kind.kind, LatexDelimiter::Kind::InlineDollar);
    EXPECT_EQ(inl[0].content, "x^2");
    EXPECT_FALSE(inl[0].display);
}

TEST(OrgOpsInlineMarkup, SpecialSymbols) {
    struct Case { const char* name; std::string text; std::vector<OrgSpecialSymbol> expected; };
    const std::string em = "\xE2\x80\x94", en = "\xE2\x80\x93", ell = "\xE2\x80\xA6";
    // Each range covers the source that the symbol replaces, so "\\alpha{}" counts its braces and
    // ends at 8. The whole run of letters is looked up, hence nothing for "\\alphabet". Ranges may
    // overlap: four hyphens give a dash at 1 to 4 and another at 3 to 5, so a caller cannot assume
    // that one ends before the next begins.
    const Case cases[] = {
        {"entity", "\\alpha", {{"\xCE\xB1", 0, 6}}},
        {"entity with braces", "\\alpha{}x", {{"\xCE\xB1", 0, 8}}},
        {"longest name", "\\alphabet", {}},
        {"begin and end", "\\begin \\end", {}},
        {"em dash", "a---b", {{em, 1, 4}}},
        {"en dash", "a--b", {{en, 1, 3}}},
        {"ellipsis", "a...b", {{ell, 1, 4}}},
        {"four dots", "a....b", {}},
        {"rule line", "-----", {}},
        {"three hyphens alone", "---", {{em, 0, 3}}},
        {"four hyphens", "a----b", {{em, 1, 4}, {en, 3, 5}}},
        {"in code", "~a--b~", {}},
        {"in latex", "$a--b$", {}},
        {"en dashes after an em dash", "a---b -- c -- d", {{"\xE2\x80\x94", 1, 4}, {"\xE2\x80\x93", 6, 8}, {"\xE2\x80\x93", 11, 13}}},
        {"case matters", "\\Delta \\delta", {{"\xCE\x94", 0, 6}, {"\xCE\xB4", 7, 13}}},
    };
    for (const auto& c : cases) EXPECT_EQ(compute_special_symbol_ranges(c.text), c.expected) << c.name;
}

TEST(OrgOpsInlineMarkup, SubSuperscripts) {
    EXPECT_TRUE(compute_sub_superscript_ranges("x_i x^{2}", SubSuperMode::Off).empty());
    auto curly = compute_sub_superscript_ranges("x_{ij} x_i", SubSuperMode::CurlyOnly);
    ASSERT_EQ(curly.size(), 1u);
    // The match runs from the marker at 1 through the closing brace, ending at 6; the body without
    // braces is 3 to 5. The last field is true for a superscript.
    EXPECT_EQ(curly[0], (OrgSubSuperMatch{"ij", 1, 6, 3, 5, false}));

    struct Case { const char* name; std::string text; std::vector<std::string> bodies; };
    // Without braces the body is a single character, so "snake_case" yields "c". A braced body is
    // taken whole and not searched again, and a second script directly behind the first finds no
    // base. In a link the target is skipped but the description is searched.
    const Case cases[] = {
        {"superscript", "x^2", {"2"}},
        {"chemistry", "H_2O", {"2"}},
        {"snake case", "snake_case", {"c"}},
        {"base consumed", "x^{2}_{3}", {"2"}},
        {"single inside braced", "x^{a_b}", {"a_b"}},
        {"in code", "~x^2~", {}},
        {"in latex", "$x^2$ ", {}},
        {"no base", " _x", {}},
        // Names, not prose: tags, drawer and property keys, link targets.
        {"heading tags", "* Notes :TOC_3:work_log:", {}},
        {"a title keeps its own", "* x_i notes :TOC_3:", {"i"}},
        {"a property key", ":PROPERTIES:\n:STATUS_ALL: a b\n:END:", {}},
        {"an indented property key", "  :TOC_3: x^2", {"2"}},
        {"a link target", "[[file:notes_2.org][x_i]] [[a_b]]", {"i"}},
        {"no link without its closing bracket", "[[a_b", {"b"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> bodies;
        // Only the bodies are compared here; the offsets are checked on single matches before and
        // after the table.
        for (const auto& m : compute_sub_superscript_ranges(c.text, SubSuperMode::All)) bodies.push_back(m.body);
        EXPECT_EQ(bodies, c.bodies) << c.name;
    }
    auto sup = compute_sub_superscript_ranges("x^2", SubSuperMode::All);
    ASSERT_EQ(sup.size(), 1u);
    EXPECT_EQ(sup[0], (OrgSubSuperMatch{"2", 1, 3, 2, 3, true}));
}

TEST(OrgOpsInlineMarkup, SubSuperModeNames) {
    for (auto mode : {SubSuperMode::All, SubSuperMode::CurlyOnly, SubSuperMode::Off}) {
        auto back = parse_sub_super_mode(sub_super_mode_name(mode));
        // Asserted because the next line reads the value, which exists only if parsing succeeded.
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, mode);
    }
    // An unknown name is an error and does not fall back to a default mode.
    EXPECT_FALSE(parse_sub_super_mode("all").ok());
    EXPECT_FALSE(parse_sub_super_mode("").ok());
}

TEST(OrgOpsInlineMarkup, FirstUseFromTwoThreads) {
    const std::string text = "*b* \\alpha a--b x^2 $y$ ";
    std::vector<OrgSpecialSymbol> a, b;
    // Each thread writes to its own vector and both are joined before the comparison, so the
    // scanner itself is the only place where the threads could meet.
    std::thread t1([&] { a = compute_special_symbol_ranges(text); });
    std::thread t2([&] { b = compute_special_symbol_ranges(text); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    // The two symbols are the entity and the dash.
    EXPECT_EQ(a.size(), 2u);
}

}  // namespace

namespace {

// The emphasis search skips lines without markers; it must find exactly what
// one plain left-to-right search per pattern over the whole text finds.
std::vector<org_ops::EmphasisSpan> emphasis_by_plain_search(std::string_view text) {
    // The order must match the values of EmphasisKind, since the index is cast to the kind below.
    static const char* const patterns[] = {
        R"re((?:^|(?P<pre>[\s\-({'\x22]))\*(?P<content>(?:[^\s\n*]|[^\s\n*][^\n*]*[^\s\n*]))\*(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re",
        R"re((?:^|(?P<pre>[\s\-({'\x22]))/(?P<content>(?:[^\s\n/]|[^\s\n/][^\n/]*[^\s\n/]))/(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re",
        R"re((?:^|(?P<pre>[\s\-({'\x22]))_(?P<content>(?:[^\s\n_]|[^\s\n_][^\n_]*[^\s\n_]))_(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re",
        R"re((?:^|(?P<pre>[\s\-({'\x22]))~(?P<content>(?:[^\s\n~]|[^\s\n~][^\n~]*[^\s\n~]))~(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re",
        R"re((?:^|(?P<pre>[\s\-({'\x22]))=(?P<content>(?:[^\s\n=]|[^\s\n=][^\n=]*[^\s\n=]))=(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re",
        R"re((?:^|(?P<pre>[\s\-({'\x22]))\+(?P<content>(?:[^\s\n+]|[^\s\n+][^\n+]*[^\s\n+]))\+(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re",
    };
    // Static, so that the patterns are compiled once and not on each of the 3000 rounds.
    static const std::vector<platform::regex::Regex> compiled(std::begin(patterns), std::end(patterns));
    std::vector<org_ops::EmphasisSpan> out;
    for (int k = 0; k < 6; ++k) {
        for (const auto& m : compiled[static_cast<std::size_t>(k)].captures_all(text)) {
            // The match takes in the characters around the markers, so the span begins after "pre"
            // and ends before "post". Either group is missing where the match touched a boundary
            // instead.
            std::size_t start = m.has("pre") ? m.span("pre")->end : m.start();
            std::size_t end = m.has("post") ? m.span("post")->start : m.end();
            std::string_view line = org_ops::get_line_at_offset(text, start);
            // Table rows are dropped after matching, so a match inside one has still used up its
            // characters for the search that follows.
            if (platform::unicode::trim_start(line).substr(0, 1) == "|") continue;
            out.push_back({start, end, static_cast<org_ops::EmphasisKind>(k)});
        }
    }
    // The loop gathers spans kind by kind, while the scanner returns them by start, so they are
    // sorted before being compared.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return out;
}

TEST(OrgOpsInlineMarkup, EmphasisMatchesPlainSearch) {
    // The pieces mix markers, characters that may or may not stand beside them, table bars and
    // line feeds. Multi-byte characters are added whole, so the text stays valid UTF-8.
    const std::string_view pieces[] = {"*", "/", "_", "~", "=", "+", " ", "\n", "a", "b", "-", "(", ")", ".",
                                       "|", "\xC2\xA0", "\xE3\x80\x80", "\xC3\xA9", "'", "\"", "}", "\t"};
    // The fixed seed yields the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // The length n is drawn once, before the loop, and lies between 0 and 39 pieces, so empty
        // texts can occur too.
        for (int i = 0, n = static_cast<int>(rng() % 40); i < n; ++i) text += pieces[rng() % std::size(pieces)];
        // Stops at the first difference and prints the text that caused it.
        ASSERT_EQ(org_ops::compute_inline_emphasis_ranges(text), emphasis_by_plain_search(text)) << text;
    }
}

}  // namespace

}  // namespace org_ops_inline_markup_test
