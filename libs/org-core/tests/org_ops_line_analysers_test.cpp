/*
 * Checks the functions that scan Org text by line and return byte ranges, line numbers or one
 * value per line, by pairing short texts with the exact result expected. Ranges are half open and
 * offsets count bytes, so a two-byte blank shifts what follows it by two. Two of the tests also
 * build random input from a fixed seed and compare the scanner with a plain regular-expression
 * search written in the test, so a change to a scanner's rules has to be made in that search as
 * well.
 */
#include "org_core/org_ops/line_analysers.hpp"

#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace org_ops_line_analysers_test {

namespace {

using namespace org_ops;
using PK = KeywordPrefixKind;
using BC = BlockContext;

// Ranges come grouped by kind, not by position: blocks, then plain keywords, then drawer colons.
// In the pass order case the block at 17 to 23 therefore precedes the keyword at 6 and the colons
// at 0 and 4. Leading blanks stay outside a range, and a carriage return after the closing colon
// keeps a line from being a drawer line.
TEST(OrgOpsLineAnalysers, KeywordPrefixes) {
    struct Case { const char* name; std::string text; std::vector<KeywordPrefixRange> expected; };
    const Case cases[] = {
        {"keyword", "#+TITLE: Notes", {{0, 2, PK::Keyword}}},
        {"indented block", "  #+begin_src sh", {{2, 10, PK::Block}}},
        {"dynamic block", "#+BEGIN: clocktable", {{0, 8, PK::Block}}},
        {"drawer", ":PROPERTIES:", {{0, 1, PK::DrawerColon}, {11, 12, PK::DrawerColon}}},
        {"property line", ":ID: 42", {}},
        {"bare", "#+", {}},
        {"drawer with CR", ":END:\r\n", {}},
        {"pass order", ":END:\n#+TITLE: x\n#+END_SRC",
         {{17, 23, PK::Block}, {6, 8, PK::Keyword}, {0, 1, PK::DrawerColon}, {4, 5, PK::DrawerColon}}},
        {"not at line start", "text #+TITLE: x", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(compute_keyword_prefix_ranges(c.text), c.expected) << c.name;
}

// The prefixes from one search per pattern over the whole text, as they were
// found before lines were asked one at a time.
std::vector<KeywordPrefixRange> keyword_prefixes_by_whole_search(std::string_view text) {
    using platform::regex::Captures;
    using platform::regex::Regex;
    // Some name must follow the underscore. A lone #+BEGIN_ fails here and falls to keyword_re,
    // which marks 0 to 2 as a plain keyword.
    static const Regex block_re(R"((?im)^[ \t]*(#\+(?:BEGIN|END)_)(\S+))");
    static const Regex dynamic_re(R"((?im)^[ \t]*(#\+(?:BEGIN|END):))");
    static const Regex keyword_re(R"((?im)^[ \t]*(#\+)(\S+))");
    // The name starts with a letter, so :: does not match, and only spaces or tabs may stand
    // between the closing colon and the line end.
    static const Regex drawer_re(R"((?im)^[ \t]*(:[A-Za-z][A-Za-z0-9_]*:)[ \t]*$)");
    std::vector<KeywordPrefixRange> out;
    std::vector<std::size_t> claimed;
    // The result is compared in order, so all matches of block_re must be stored before those of
    // dynamic_re, even when a dynamic block stands earlier in the text.
    for (const Regex* re : {&block_re, &dynamic_re}) {
        re->for_each(text, [&](const Captures& m) {
            // Group 1 is not optional in any of the patterns, so span(1) has a value whenever
            // there is a match.
            out.push_back({m.span(1)->start, m.span(1)->end, PK::Block});
            claimed.push_back(m.span(1)->start);
            return true;
        });
    }
    keyword_re.for_each(text, [&](const Captures& m) {
        // keyword_re matches block lines too. Without this test #+END_SRC would yield 0 to 6 as a
        // block and 0 to 2 again as a keyword.
        if (std::find(claimed.begin(), claimed.end(), m.span(1)->start) == claimed.end())
            out.push_back({m.span(1)->start, m.span(1)->end, PK::Keyword});
        return true;
    });
    drawer_re.for_each(text, [&](const Captures& m) {
        // Only the two colons are marked, not the name between them: :END: gives 0 to 1 and 4 to
        // 5.
        out.push_back({m.span(1)->start, m.span(1)->start + 1, PK::DrawerColon});
        out.push_back({m.span(1)->end - 1, m.span(1)->end, PK::DrawerColon});
        return true;
    });
    return out;
}

TEST(OrgOpsLineAnalysers, KeywordPrefixesEqualOneSearchPerPattern) {
    // Pieces are joined without separators, so prefixes also turn up broken, doubled or away from
    // the line start. #+ and the line feed are listed twice to be drawn twice as often as a piece
    // listed once.
    static const std::string_view pieces[] = {
        "#+", "#+BEGIN_", "#+end_", "src", "#+BEGIN:", "#+End:", "#+TITLE:", "#+", "+", "#", ":", ":END:",
        ":PROPERTIES:", ":a_1:", ":ID: 1", " ", "\t", "  ", "\n", "\n", "\r\n", "x", "\xC2\xA0", "\xE3\x80\x80",
        "\xC3\xA9", "\xFF", "\v", "\f", "BeGiN_", "eNd:", "a", "Z", "_", "9", "\xE2\x84\xAA", "\xC5\xBF",
    };
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // texts on each run, so a failing round can be repeated.
    std::mt19937 rng(77);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(rng() % 24); i < n; ++i) text += pieces[rng() % std::size(pieces)];
        ASSERT_EQ(compute_keyword_prefix_ranges(text), keyword_prefixes_by_whole_search(text)) << text;
    }
}

// There is one entry per line, and the empty piece after a final line feed counts as a line. Begin
// and end lines are None themselves, a begin line inside an open block is mere content, and a
// block without an end runs to the end of the text.
TEST(OrgOpsLineAnalysers, BlockContexts) {
    struct Case { const char* name; std::string text; std::vector<BC> expected; };
    const Case cases[] = {
        {"quote", "#+BEGIN_QUOTE\ntext\n#+END_QUOTE", {BC::None, BC::Quote, BC::None}},
        {"other end does not close", "#+begin_quote\n#+end_src\nx\n#+end_quote\ny",
         {BC::None, BC::Quote, BC::Quote, BC::None, BC::None}},
        {"unterminated source", "#+BEGIN_SRC sh\na\nb", {BC::None, BC::Src, BC::Src}},
        {"no nesting", "#+begin_example\n#+begin_src\n#+end_example\n", {BC::None, BC::Example, BC::None, BC::None}},
        {"plain", "", {BC::None}},
    };
    for (const auto& c : cases) EXPECT_EQ(compute_block_contexts(c.text), c.expected) << c.name;
}

// The pair holds the first and last line, counted from 0 and both included. At least two keyword
// lines are needed, starting on the very first line; blank lines between them are covered, blank
// lines after the last one are not.
TEST(OrgOpsLineAnalysers, MetadataBlock) {
    struct Case { const char* name; std::string text; std::optional<MetadataBlock> expected; };
    const Case cases[] = {
        {"two keywords", "#+TITLE: A\n#+AUTHOR: B\nText", MetadataBlock{0, 1}},
        {"blank inside", "#+TITLE: A\n\n#+DATE: x", MetadataBlock{0, 2}},
        {"one keyword", "#+TITLE: A", std::nullopt},
        {"one keyword then text", "#+TITLE: A\nText", std::nullopt},
        {"leading blank", "\n#+TITLE: A\n#+DATE: x", std::nullopt},
        {"trailing blanks", "#+TITLE: A\n#+DATE: x\n\n\n", MetadataBlock{0, 1}},
        {"blank then text", "#+A: 1\n#+B: 2\n\nText\n#+C: 3", MetadataBlock{0, 1}},
        {"single character line ends it", "#+A: 1\nx\n#+B: 2", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_metadata_block(c.text), c.expected) << c.name;
}

// The keyword part takes in the blank after the colon: 0 to 11, then the text from 11 to 19. In
// the second caption, which starts at 20, the bracketed short form belongs to the keyword part as
// well, 18 bytes in all, hence 38. The indented third line is no caption.
TEST(OrgOpsLineAnalysers, Captions) {
    auto caps = compute_caption_ranges("#+CAPTION: A figure\n#+caption[Short]: Long\n  #+CAPTION: no");
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps[0], (OrgCaption{"A figure", 0, 19, 0, 11, 11, 19}));
    EXPECT_EQ(caps[1].text, "Long");
    EXPECT_EQ(caps[1].keyword_end, 38u);
    // Nothing after the colon: the next line becomes the text.
    auto empty = compute_caption_ranges("#+CAPTION:\nnext");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].text, "next");
    EXPECT_EQ(empty[0].keyword_end, 11u);
}

// Only labels between the begin and end lines count; the one on the begin line itself does not.
// The body line starts at 33 and its label 8 bytes later, at 41.
TEST(OrgOpsLineAnalysers, RefLabels) {
    const std::string text = "(ref:out)\n#+BEGIN_SRC c (ref:no)\nloop(); (ref:loop)\n#+END_SRC\n(ref:after)";
    auto refs = compute_ref_label_ranges(text);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0], (OrgRefLabel{"loop", 41, 51}));
}

// The first blank before the tags is left out of the range, so a single blank gives nothing. That
// blank is skipped as a whole character: in the last case it fills bytes 3 and 4, and the range
// starts at 5.
TEST(OrgOpsLineAnalysers, TagPadding) {
    struct Case { const char* name; std::string text; std::vector<TextRange> expected; };
    const Case cases[] = {
        {"four blanks", "* Heading    :work:", {{10, 13}}},
        {"one blank", "* Heading :work:", {}},
        {"not a heading", "Heading    :work:", {}},
        {"second line", "x\n** H  :a:b:  \n", {{7, 8}}},
        {"text after tags", "* H   :a: x", {}},
        {"wide first blank", "* H\xC2\xA0 :a:", {{5, 6}}},
    };
    for (const auto& c : cases) EXPECT_EQ(compute_tag_padding_ranges(c.text), c.expected) << c.name;
}

TEST(OrgOpsLineAnalysers, HorizontalRules) {
    EXPECT_EQ(compute_horizontal_rule_lines("-----\n   -------   \n----\n-- --\n------\r\n"),
              (std::vector<std::size_t>{0, 1, 4}));
    EXPECT_TRUE(compute_horizontal_rule_lines("").empty());
}

// Body text is indented by its heading's level plus one, so 2 under one star and 3 under two,
// while heading lines stay at 0. A starred line in a source block is not a heading and keeps the
// body indent. Text inside a quote block gets four more, 6 instead of 2.
TEST(OrgOpsLineAnalysers, LineIndents) {
    EXPECT_EQ(compute_org_line_indents("intro\n* H\nbody\n** Sub\ndeep"),
              (std::vector<std::uint32_t>{0, 0, 2, 0, 3}));
    EXPECT_EQ(compute_org_line_indents("** Sub\n#+begin_src\n* not a heading\n#+end_src\nafter"),
              (std::vector<std::uint32_t>{0, 3, 3, 3, 3}));
    EXPECT_EQ(compute_org_line_indents("* H\n#+begin_quote\nq\n#+end_quote"),
              (std::vector<std::uint32_t>{0, 2, 6, 2}));
    EXPECT_EQ(compute_org_line_indents("x\n").size(), 2u);
}

// A switch is never taken for the language, as -n alone shows. A missing, unreadable or too large
// number after -n falls back to 1, and the last -n wins. With +n the third member is set and the
// number stays empty, even though 5 follows.
TEST(OrgOpsLineAnalysers, CodeBlockMeta) {
    struct Case { const char* name; std::string line; CodeBlockMeta expected; };
    const Case cases[] = {
        {"full", "#+BEGIN_SRC sh -n 10 -r :results output", {"sh", 10, false, true, false}},
        {"numbering from 1", "#+begin_src emacs-lisp -n", {"emacs-lisp", 1, false, false, false}},
        {"no language", "#+BEGIN_SRC -n", {std::nullopt, 1, false, false, false}},
        {"example", "#+BEGIN_EXAMPLE +n 5 -i", {std::nullopt, std::nullopt, true, false, true}},
        {"plus number", "#+begin_src c -n +7", {"c", 7, false, false, false}},
        {"not a number", "#+begin_src c -n x -i", {"c", 1, false, false, true}},
        {"later -n wins", "#+begin_src c -n 3 -n 4", {"c", 4, false, false, false}},
        {"too large", "#+begin_src c -n 99999999999999999999", {"c", 1, false, false, false}},
        {"case of switches", "#+begin_src c -N 3", {"c", std::nullopt, false, false, false}},
        {"quote", "#+BEGIN_QUOTE", {}},
        {"bare", "#+begin_src", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_code_block_meta(c.line), c.expected) << c.name;
}

// Lines of ASCII are read without the pattern: over random heading lines,
// Unicode blanks and letters among them, the result is the pattern's.
TEST(OrgOpsLineAnalysers, TagPaddingEqualsThePattern) {
    static const platform::regex::Regex tags_re(R"((\s{2,})(:[a-zA-Z0-9_@#%:]+:)\s*$)");
    static const std::string_view pieces[] = {
        " ", "  ", "\t", ":", "::", "a", "B", "_", "@", "#", "%", "9", "-", "x y", "\r", "\v", "\f",
        "\xC2\xA0", "\xE3\x80\x80", "\xC3\xA9", ":tag:", ":a:b:",
    };
    std::mt19937 rng(91);
    for (int round = 0; round < 4000; ++round) {
        // One or two stars and a space make each line a heading, so the heading check cannot hide
        // a difference. No piece holds a line feed, so offsets in the line are offsets in the
        // text.
        std::string line = std::string(1 + rng() % 2, '*') + " ";
        for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) line += pieces[rng() % std::size(pieces)];
        std::vector<TextRange> expected;
        if (auto m = tags_re.captures(line)) {
            const auto g = *m->span(1);
            // Group 1 is the whole run of blanks, at least two, so stepping over one character
            // still leaves a range that is not empty. For a star, two spaces and :tag: the run is
            // 1 to 3 and the range 2 to 3.
            expected.push_back({platform::unicode::next_char(line, g.start), g.end});
        }
        ASSERT_EQ(compute_tag_padding_ranges(line), expected) << line;
    }
}

}  // namespace

}  // namespace org_ops_line_analysers_test
