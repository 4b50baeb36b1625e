// The shared decoration pass against the single analysers: over the whole
// text it gives what each analyser gives, and over a range of lines it gives
// the whole-text results restricted to those lines, whatever the lines above
// leave open.

#include "org_core/org_ops/decorations.hpp"

#include "org_core/org_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace org_ops_decorations_test {

namespace {

using namespace org_ops;

// Builds the reference result by running the analysers one by one over the whole text. The first
// line and start keep their default values, as the text is covered from its beginning. The mode
// matters only to subscripts and superscripts. A part added to OrgDecorations needs a line here
// and in first_difference, and one in restricted if it depends on the range; a part that
// first_difference leaves out is not tested at all.
OrgDecorations single_analysers(std::string_view text, SubSuperMode mode) {
    OrgDecorations d;
    d.end = text.size();
    d.emphasis = compute_inline_emphasis_ranges(text);
    d.latex_fragments = compute_latex_fragment_ranges(text);
    d.special_symbols = compute_special_symbol_ranges(text);
    d.sub_superscripts = compute_sub_superscript_ranges(text, mode);
    d.keyword_prefixes = compute_keyword_prefix_ranges(text);
    d.captions = compute_caption_ranges(text);
    d.ref_labels = compute_ref_label_ranges(text);
    d.tag_padding = compute_tag_padding_ranges(text);
    d.horizontal_rule_lines = compute_horizontal_rule_lines(text);
    d.block_contexts = compute_block_contexts(text);
    d.line_indents = compute_org_line_indents(text);
    d.metadata_block = detect_metadata_block(text);
    return d;
}

// Keeps the items that share text with the half-open range, at full length and not clipped. For
// the range 4..9 an item 2..5 is kept as 2..5, while 1..4 and 9..12 only touch the edge and are
// dropped.
template <class T>
std::vector<T> overlapping(const std::vector<T>& items, std::size_t start, std::size_t end) {
    std::vector<T> out;
    for (const T& item : items) {
        if (item.start < end && item.end > start) out.push_back(item);
    }
    return out;
}

// The whole-text results restricted to the lines a range form covered.
OrgDecorations restricted(const OrgDecorations& whole, const OrgDecorations& range) {
    // Starting from a copy leaves the metadata block as it is for the whole text, so the range
    // form is expected to report it even when the range lies elsewhere.
    OrgDecorations d = whole;
    // The covered lines are taken over from the range result, so comparing against this cannot
    // reveal wrong ones. RangeCoversWholeLines checks them with fixed numbers.
    d.first_line = range.first_line;
    d.start = range.start;
    d.end = range.end;
    d.emphasis = overlapping(whole.emphasis, range.start, range.end);
    d.latex_fragments = overlapping(whole.latex_fragments, range.start, range.end);
    d.special_symbols = overlapping(whole.special_symbols, range.start, range.end);
    d.sub_superscripts = overlapping(whole.sub_superscripts, range.start, range.end);
    d.keyword_prefixes = overlapping(whole.keyword_prefixes, range.start, range.end);
    d.captions = overlapping(whole.captions, range.start, range.end);
    d.ref_labels = overlapping(whole.ref_labels, range.start, range.end);
    d.tag_padding = overlapping(whole.tag_padding, range.start, range.end);
    // Block contexts hold one entry per covered line, which makes their count the number of lines.
    const std::size_t lines = range.block_contexts.size();
    d.horizontal_rule_lines.clear();
    for (std::size_t line : whole.horizontal_rule_lines) {
        // Rule lines keep their numbers in the whole text; they are not counted from the start of
        // the range.
        if (line >= range.first_line && line < range.first_line + lines) d.horizontal_rule_lines.push_back(line);
    }
    // Cuts the covered lines out of a vector with one entry per line. Both bounds are limited to
    // its size, so a range that reaches past the last entry gives a shorter or empty slice instead
    // of an invalid iterator.
    const auto slice = [&](const auto& all) {
        using V = std::decay_t<decltype(all)>;
        const std::size_t from = std::min(range.first_line, all.size());
        return V(all.begin() + static_cast<std::ptrdiff_t>(from),
                 all.begin() + static_cast<std::ptrdiff_t>(std::min(from + lines, all.size())));
    };
    d.block_contexts = slice(whole.block_contexts);
    d.line_indents = slice(whole.line_indents);
    return d;
}

// The name of the first part in which two results differ, or "".
std::string first_difference(const OrgDecorations& a, const OrgDecorations& b) {
    // Compared first, because differences in the other parts mean little when the two results
    // cover different lines.
    if (a.first_line != b.first_line || a.start != b.start || a.end != b.end) return "covered lines";
    if (a.emphasis != b.emphasis) return "emphasis";
    if (a.latex_fragments != b.latex_fragments) return "latex_fragments";
    if (a.special_symbols != b.special_symbols) return "special_symbols";
    if (a.sub_superscripts != b.sub_superscripts) return "sub_superscripts";
    if (a.keyword_prefixes != b.keyword_prefixes) return "keyword_prefixes";
    if (a.captions != b.captions) return "captions";
    if (a.ref_labels != b.ref_labels) return "ref_labels";
    if (a.tag_padding != b.tag_padding) return "tag_padding";
    if (a.horizontal_rule_lines != b.horizontal_rule_lines) return "horizontal_rule_lines";
    if (a.block_contexts != b.block_contexts) return "block_contexts";
    if (a.line_indents != b.line_indents) return "line_indents";
    if (a.metadata_block != b.metadata_block) return "metadata_block";
    return "";
}

// Pieces that open and close things across lines, and markers at line ends.
std::string random_org(std::mt19937& rng) {
    // Many pieces are halves of a pair, so joining them at random leaves blocks, math and emphasis
    // open over several lines. The multibyte pieces and the carriage return catch offsets that
    // count characters or assume one-byte line ends.
    static const std::string_view pieces[] = {
        "*b*", " /i/ ", "_u_", " ~c~ ", "=v=", "+s+", "x*", "a*\n", " *", "*", "$a$", "$", "$$", "\\(", "\\)",
        "\\[", "\\]", "\\begin{eq}", "\\end{eq}", "\\begin{x}\n", "\\end{x}", "\\alpha", "\\beta{}", "---", "--",
        "...", "a_{b", "}", "x^2", "a_b", "H_2O", "#+begin_src\n", "#+end_src\n", "#+BEGIN_QUOTE\n",
        "#+end_quote\n", "#+begin_example\n", "#+END_EXAMPLE\n", "#+begin_verse\n", "#+CAPTION:", "#+CAPTION: c\n",
        "#+caption[x", "]:", "#+TITLE: t\n", "#+BEGIN: clock\n", "#+END:\n", "| t |", "* H\n", "** H2   :tag:\n",
        "-----\n", "(ref:x)", ":PROPERTIES:\n", ":END:\n", " ", "  ", "\n", "\n", "\n", "\n\n", "\r\n", "\xC3\xA9",
        "\xC2\xA0", "word", "a", "1",
    };
    std::string text;
    // The length is drawn once, before the loop, and lies between 0 and 119 pieces, so empty text
    // occurs too. Drawing from the caller's generator gives a new text per call and the same
    // sequence per seed.
    for (int i = 0, n = static_cast<int>(rng() % 120); i < n; ++i) text += pieces[rng() % std::size(pieces)];
    return text;
}

TEST(OrgDecorations, WholeTextIsEverySingleAnalyser) {
    const std::string_view samples[] = {
        "",
        "#+TITLE: T\n#+AUTHOR: A\n\n* Heading   :a:b:\nSome *bold* and $x$ with \\alpha -- ok...\n",
        "#+begin_src c\nint *p = x_1; (ref:p)\n#+end_src\n#+CAPTION:\n\ncaption text\n-----\n",
        "\\begin{equation}\na^2\n\\end{equation}\n#+begin_quote\n** not in quote\nq\n#+end_quote\n",
    };
    for (std::string_view text : samples) {
        SCOPED_TRACE(text);
        EXPECT_EQ(first_difference(compute_org_decorations(text, SubSuperMode::All),
                                   single_analysers(text, SubSuperMode::All)),
                  "");
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::string text = random_org(rng);
        // Rounds 0, 3, 6 and so on use the curly-only mode, which makes 100 of the 300.
        const SubSuperMode mode = round % 3 == 0 ? SubSuperMode::CurlyOnly : SubSuperMode::All;
        ASSERT_EQ(first_difference(compute_org_decorations(text, mode), single_analysers(text, mode)), "") << text;
    }
}

TEST(OrgDecorations, RangeIsTheWholeTextRestrictedToItsLines) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = random_org(rng);
        const SubSuperMode mode = round % 5 == 0 ? SubSuperMode::Off : SubSuperMode::All;
        const OrgDecorations whole = single_analysers(text, mode);
        for (int pick = 0; pick < 4; ++pick) {
            // The start goes up to one past the end of the text and the length from 0 to 39, so
            // empty ranges and ranges beyond the end are tried as well. Two separate statements
            // keep the order of the random draws fixed.
            const std::size_t a = rng() % (text.size() + 2);
            const std::size_t b = a + rng() % 40;
            const OrgDecorations range = compute_org_decorations_in_range(text, {a, b}, mode);
            ASSERT_EQ(first_difference(range, restricted(whole, range)), "")
                << "range " << a << ".." << b << " of\n" << text;
        }
    }
}

TEST(OrgDecorations, RangeCoversWholeLines) {
    // The lines start at offsets 0, 4 and 9, the second one ending in two bytes. After the last
    // line feed, at 15, there is an empty fourth line that counts as a line of its own.
    const std::string text = "one\ntwo\r\nthree\n";
    struct Case {
        TextRange range;
        std::size_t first_line, start, end, lines;
    };
    // A range grows to whole lines, and an end offset that sits on a line start takes in that
    // line: 3..4 covers the first two lines, 0 to 9. Offsets past the end are drawn back to 15, so
    // 99..120 gives the empty last line, and the reversed 2..1 gives just the line holding offset
    // 2.
    const Case cases[] = {
        {{0, 0}, 0, 0, 4, 1},         {{5, 6}, 1, 4, 9, 1},   {{4, 8}, 1, 4, 9, 1},
        {{3, 4}, 0, 0, 9, 2},         {{10, 99}, 2, 9, 15, 2}, {{15, 15}, 3, 15, 15, 1},
        {{99, 120}, 3, 15, 15, 1},    {{2, 1}, 0, 0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.start << ".." << c.range.end);
        const OrgDecorations d = compute_org_decorations_in_range(text, c.range, SubSuperMode::All);
        EXPECT_EQ(d.first_line, c.first_line);
        EXPECT_EQ(d.start, c.start);
        EXPECT_EQ(d.end, c.end);
        EXPECT_EQ(d.block_contexts.size(), c.lines);
    }
}

// The line number of a range counts every line feed above it, however dense
// and however far up (long runs of nothing but line feeds included).
TEST(OrgDecorations, FirstLineCountsEveryLineFeedAbove) {
    std::mt19937 rng(5);
    // Three densities: nothing but line feeds, about one in three bytes, and about one in 97.
    std::string texts[] = {std::string(20000, '\n'), std::string(), std::string()};
    for (int i = 0; i < 30000; ++i) texts[1] += rng() % 3 == 0 ? '\n' : 'x';
    for (int i = 0; i < 30000; ++i) texts[2] += rng() % 97 == 0 ? '\n' : static_cast<char>('a' + rng() % 26);
    for (const std::string& text : texts) {
        for (int pick = 0; pick < 40; ++pick) {
            // The position may equal the text's size, which asks for the last line even if it is
            // empty.
            const std::size_t at = rng() % (text.size() + 1);
            const OrgDecorations d = compute_org_decorations_in_range(text, {at, at}, SubSuperMode::All);
            // Counting up to the start of the covered line gives its zero-based number by a plain
            // scan, independent of how the range form finds it.
            const auto above = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(d.start), '\n'));
            ASSERT_EQ(d.first_line, above) << "at " << at;
        }
    }
}

}  // namespace

}  // namespace org_ops_decorations_test
