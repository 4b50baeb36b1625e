/*
 * Checks the editor's additions to plain text: decorations that follow edits, semantic tokens,
 * document colours and the definition link shown on hover. Most of it is plain functions from
 * values to values, where positions given as line and column become byte ranges of a Rope.
 * DecorationCollections and HoverDefinition are the ones that hold state, changed in place by
 * adjust, update and clear.
 */
#include <gtest/gtest.h>

#include "base/input/editor/editor_extras.hpp"

namespace input {
namespace editor_extras_test {
namespace {

TEST(Annotations, KeptInPlaceAcrossEdits) {
    struct Case {
        ByteRange replaced;
        std::size_t new_len;
        std::optional<ByteRange> expected;
    };
    // Every case starts from 5..10. For {7, 12} replaced by 2 bytes, the start lies before the
    // edit and stays, and the end falls inside it and moves to 7 + 2 = 9. For {2, 7} replaced by 1
    // byte, the start moves to 2 and the end to 10 - 5 + 1 = 6.
    const ByteRange decoration{5, 10};
    const Case cases[] = {
        {{7, 12}, 2, ByteRange{5, 9}},    // tail replaced
        {{5, 5}, 2, ByteRange{7, 12}},    // insertion at the start stays outside
        {{10, 10}, 2, ByteRange{5, 10}},  // insertion at the end stays outside
        {{7, 7}, 3, ByteRange{5, 13}},    // insertion inside grows it
        {{4, 11}, 0, std::nullopt},       // swallowed
        {{0, 2}, 0, ByteRange{3, 8}},     // deletion before shifts it
        {{2, 7}, 1, ByteRange{2, 6}},     // head replaced
        {{12, 20}, 0, ByteRange{5, 10}},  // after: untouched
    };
    for (const auto& c : cases)
        EXPECT_EQ(adjust_annotation_range(decoration, c.replaced, c.new_len), c.expected)
            << c.replaced.start << ".." << c.replaced.end << " -> " << c.new_len;

    DecorationCollections layers;
    layers.layers = {{{{5, 10}, {}}, {{20, 30}, {}}}, {{{4, 6}, {}}}};
    // Eleven minus four bytes go, so 20..30 becomes 13..23. Ranges that lie wholly inside the edit
    // are dropped, but their layer stays in the list, empty.
    layers.adjust({4, 11}, 0);
    EXPECT_EQ(layers.layers[0], (std::vector<Decoration>{{{13, 23}, {}}}));
    EXPECT_TRUE(layers.layers[1].empty());
}

// The shortcut for ranges after the edit gives what the general rule gives,
// over every small range and edit, and near the largest offset.
TEST(Annotations, ShiftAfterTheEditMatchesTheGeneralRule) {
    // Offsets this large make the sums wrap around, which is defined for unsigned types; both ways
    // of computing must then wrap to the same result.
    const std::size_t top = std::size_t(-1);
    std::vector<std::size_t> points;
    for (std::size_t p = 0; p <= 9; ++p) points.push_back(p);
    for (std::size_t p : {top - 3, top - 1, top}) points.push_back(p);
    for (std::size_t a : points)
        for (std::size_t b : points)
            for (std::size_t s : points)
                for (std::size_t e : points)
                    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(3), top - 2}) {
                        // Neither pair is ordered, so ranges whose start is after their end are
                        // compared as well.
                        const ByteRange r{s, e}, replaced{a, b};
                        // An assertion that stops at the first mismatch, as the loops make 13^4 *
                        // 4 = 114244 comparisons.
                        ASSERT_EQ(adjust_annotation_range(r, replaced, n),
                                  detail::adjust_annotation_range_across(r, replaced, n))
                            << s << ".." << e << " in " << a << ".." << b << " -> " << n;
                    }
}

TEST(SemanticTokens, DecodedRelativeToTheTokenBefore) {
    lsp::SemanticTokensLegend legend{{"keyword", "type"}, {}};
    // (line delta, start delta, length, type, modifiers); type 7 is beyond the legend.
    lsp::SemanticTokens tokens{std::nullopt, {1, 2, 3, 0, 0, 0, 4, 2, 7, 0, 0, 3, 1, 1, 1, 2, 0, 5, 0, 0}};
    // The second token starts at 2 + 4 = 6 and is skipped for its type, yet the third counts from
    // it: 6 + 3 = 9. The last one is on a new line, so its start delta counts from column 0.
    auto decoded = decode_semantic_tokens(tokens, legend);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0], (SemanticToken{{{1, 2}, {1, 5}}, "keyword"}));
    EXPECT_EQ(decoded[1], (SemanticToken{{{1, 9}, {1, 10}}, "type"}));  // still after the skipped one
    EXPECT_EQ(decoded[2], (SemanticToken{{{3, 0}, {3, 5}}, "keyword"}));
    // A trailing partial group is ignored.
    tokens.data.push_back(1);
    EXPECT_EQ(decode_semantic_tokens(tokens, legend).size(), 3u);
}

struct KeywordOnly final : HighlightStyleResolver {
    std::optional<HighlightStyle> style(std::string_view name) const override {
        // No value means the name has no style, which differs from a style with nothing set.
        if (name != "keyword") return std::nullopt;
        HighlightStyle s;
        s.color = 0xff0000ff;
        return s;
    }
};

TEST(SemanticTokens, StylesOfTheVisibleRangeOnly) {
    Rope text("let a\nlet b\nlet c");
    std::vector<SemanticToken> tokens{{{{0, 0}, {0, 3}}, "keyword"},
                                      {{{0, 4}, {0, 5}}, "variable"},
                                      {{{1, 0}, {1, 3}}, "keyword"},
                                      {{{2, 0}, {2, 3}}, "keyword"}};
    // The bytes 6..11 are the second line. The keyword on the first line ends at 3 and the one on
    // the third starts at 12, so one style is left.
    auto styles = semantic_token_styles(tokens, text, ByteRange{6, 11}, KeywordOnly{});
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].first, (ByteRange{6, 9}));
    EXPECT_TRUE(semantic_token_styles({}, text, ByteRange{0, 17}, KeywordOnly{}).empty());
}

TEST(DocumentColors, ConvertedSortedAndCapped) {
    struct Case {
        lsp::Color in;
        platform::Hsla out;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, {0, 1, 0.5f, 1}},
        {{0, 0, 1, 0.5f}, {2.0f / 3, 1, 0.5f, 0.5f}},
        {{1, 1, 1, 1}, {0, 0, 1, 1}},        // white: no saturation
        {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f, 1}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        platform::Hsla h = lsp_color_to_hsla(c.in);
        // Hue is a fraction of the full circle, so blue at 240 degrees is 2/3, which a float
        // cannot hold exactly; hence the tolerance.
        EXPECT_NEAR(h.h, c.out.h, 1e-5);
        EXPECT_NEAR(h.s, c.out.s, 1e-5);
        EXPECT_NEAR(h.l, c.out.l, 1e-5);
        EXPECT_NEAR(h.a, c.out.a, 1e-5);
    }
    std::vector<lsp::ColorInformation> colors{{{{2, 0}, {2, 3}}, {}}, {{{0, 4}, {0, 6}}, {}}};
    auto kept = prepare_document_colors(colors);
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)[0].range.start.line, 0u);
    Rope text("ab\ncd #fff\nxyz");
    auto swatches = document_color_swatches(*kept, text, 1, 2);
    ASSERT_EQ(swatches.size(), 1u);
    EXPECT_EQ(swatches[0].first, (ByteRange{11, 14}));
    EXPECT_TRUE(prepare_document_colors(std::vector<lsp::ColorInformation>(max_document_colors)).has_value());
    // One colour over the limit gives no list at all, not a shortened one.
    EXPECT_FALSE(prepare_document_colors(std::vector<lsp::ColorInformation>(max_document_colors + 1)).has_value());
}

TEST(HoverDefinitionLink, ClearingKeepsTheLastNonEmptyLink) {
    HoverDefinition d;
    // Nothing has been shown yet, so clearing has no link to remember.
    d.clear();
    EXPECT_FALSE(d.last_links);
    d.update({0, 5}, {lsp::LocationLink{}});
    EXPECT_TRUE(d.shown());
    // Clearing moves the shown link into the last one, so its range and targets can still be read
    // after it is hidden.
    d.clear();
    EXPECT_FALSE(d.shown());
    EXPECT_EQ(d.last_range, (ByteRange{0, 5}));
    ASSERT_TRUE(d.last_links);
    d.clear();  // an empty link does not overwrite the last one
    EXPECT_EQ(d.last_range, (ByteRange{0, 5}));
    EXPECT_EQ(d.last_links->size(), 1u);
}

}  // namespace
}  // namespace editor_extras_test
}  // namespace input
