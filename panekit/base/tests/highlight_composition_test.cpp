/*
 * Checks how highlight styles are layered and how text runs are cut to fit them. Styles are sorted
 * into non-overlapping ranges first, and the run helpers then split, shrink or recolour runs by
 * byte length. Most run checks compare only lengths, through `lens`, since the cuts are what
 * matters there. The last test covers the offset mapping for masked text, placeholder lines and
 * list prefixes.
 */
#include "base/input/highlight_composition.hpp"

#include <gtest/gtest.h>

namespace input {
namespace highlight_composition_test {
namespace {

using platform::HighlightStyle;
using platform::TextRun;

// Sets the colour alone; the other fields stay unset, so merging this style over another leaves
// them as they were.
HighlightStyle colored(platform::Hsla c) {
    HighlightStyle s;
    s.color = c;
    return s;
}
const platform::Hsla red = platform::hsla(0, 1, 0.5f, 1), blue = platform::hsla(0.66f, 1, 0.5f, 1);

std::vector<std::size_t> lens(const std::vector<TextRun>& runs) {
    std::vector<std::size_t> out;
    for (const auto& r : runs) out.push_back(r.len);
    return out;
}
TextRun run(std::size_t len) {
    TextRun r;
    r.len = len;
    return r;
}

TEST(HighlightComposition, LaterEntriesAndTheSecondListWin) {
    // The range ends 0, 5, 10 and 15 cut the two overlapping entries into three pieces, and the
    // later entry takes the shared one, 5-10.
    auto a = combine_highlights_ordered({{{0, 10}, colored(red)}, {{5, 15}, colored(blue)}}, {});
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].range, (ByteRange{0, 5}));
    EXPECT_EQ(a[0].style.color, red);
    EXPECT_EQ(a[1].range, (ByteRange{5, 10}));
    EXPECT_EQ(a[1].style.color, blue);
    EXPECT_EQ(a[2].style.color, blue);
    // The same ranges with red moved to the second list: red now wins 5-10 although it starts
    // first, so the list counts for more than the position.
    auto b = combine_highlights_ordered({{{5, 15}, colored(blue)}}, {{{0, 10}, colored(red)}});
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1].range, (ByteRange{5, 10}));
    EXPECT_EQ(b[1].style.color, red);
}

TEST(HighlightComposition, BackgroundOnlyEntryKeepsTheWordColourAndGapsGiveNothing) {
    HighlightStyle bg;
    bg.background_color = blue;
    // The empty range 6-6 must add no piece, and the uncovered bytes 4-8 are left out instead of
    // getting an empty style.
    auto out = combine_highlights_ordered({{{0, 4}, colored(red)}, {{8, 9}, colored(red)}}, {{{0, 4}, bg}, {{6, 6}, bg}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].style.color, red);
    EXPECT_EQ(out[0].style.background_color, blue);
    EXPECT_EQ(out[1].range, (ByteRange{8, 9}));
}

TEST(HighlightComposition, TranslucentColoursBlendAndFadesCompound) {
    HighlightStyle half = colored(platform::hsla(0, 0, 1, 0.5f));
    HighlightStyle base = colored(platform::hsla(0, 0, 0, 1));
    base.fade_out = 0.5f;
    HighlightStyle fade;
    fade.fade_out = 0.6f;
    merge_highlight_style(base, half);
    // Fades multiply what remains visible: 1 - (1 - 0.5) * (1 - 0.6) = 0.8. The colour comes from
    // the merge before, where half-transparent white over black gives a lightness near 0.5.
    merge_highlight_style(base, fade);
    EXPECT_NEAR(base.color->l, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(*base.fade_out, 0.8f);
}

TEST(HighlightComposition, DecorationLayersCoverTheRange) {
    // Unlike the plain combination, this fills the gaps with empty styles so that the pieces cover
    // 0-10 without a break. When no decoration touches the range there is no result at all.
    auto out = compose_decoration_collections({}, {{{{3, 5}, colored(red)}}}, {0, 10});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 3u);
    EXPECT_EQ((*out)[0].range, (ByteRange{0, 3}));
    EXPECT_TRUE((*out)[0].style.empty());
    EXPECT_EQ((*out)[1].style.color, red);
    EXPECT_EQ((*out)[2].range, (ByteRange{5, 10}));
    EXPECT_FALSE(compose_decoration_collections({}, {{{{20, 30}, colored(red)}}}, {0, 10}));
}

TEST(HighlightComposition, StylesAreClippedToCoveredRanges) {
    // One style can give several pieces: 5-25 loses the uncovered bytes 10-20 and comes out as
    // 5-10 and 20-25.
    auto out = clip_styles_to_ranges({{{5, 25}, colored(red)}}, {{0, 10}, {20, 30}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].range, (ByteRange{5, 10}));
    EXPECT_EQ(out[1].range, (ByteRange{20, 25}));
}

TEST(HighlightComposition, RunCutting) {
    struct Case {
        const char* name;
        std::vector<std::size_t> got, want;
    };
    std::vector<TextRun> three{run(4), run(4), run(4)};
    // In the first case the range 1-8 is relative to offset 2, so it means bytes 3-10 of the three
    // runs: 1 byte of the first, all 4 of the second and 2 of the third. The euro sign takes 3
    // bytes, so a cut at 2 moves to 3. A mark over the whole run still gives three parts, the
    // outer two with length 0.
    std::vector<Case> cases{
        {"runs of a sub-range", lens(runs_for_range(three, 2, {1, 8})), {1, 4, 2}},
        {"run inside concealed bytes vanishes", lens(adjust_runs_for_concealed({run(2), run(2), run(4)}, {{2, 4}, {6, 8}})), {2, 2}},
        {"one run over concealed bytes shrinks", lens(adjust_runs_for_concealed({run(8)}, {{2, 4}, {6, 8}})), {4}},
        {"cut inside a character moves to its end", lens(*align_runs_to_char_boundaries("\xE2\x82\xAC" "ab", {run(2), run(3)})), {3, 2}},
        {"marked range inside a run", lens(split_run_for_ime_underline(run(10), 0, 10, ByteRange{3, 6}, {})), {3, 3, 4}},
        {"marked range over the whole run", lens(split_run_for_ime_underline(run(4), 0, 4, ByteRange{0, 4}, {})), {0, 4, 0}},
        {"no marked range", lens(split_run_for_ime_underline(run(4), 0, 4, std::nullopt, {})), {4}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    // No result means that the cuts already fall between characters and the given runs can stay as
    // they are.
    EXPECT_FALSE(align_runs_to_char_boundaries("abcd", {run(2), run(2)}));
    EXPECT_EQ(strip_concealed_bytes("abcdefgh", {{2, 4}, {6, 8}}), "abef");
}

TEST(HighlightComposition, SwatchesTurnTextBlackOrWhite) {
    TextRun r = run(10);
    r.color = red;
    // The run starts at offset 100, so the swatches at 102-104 and 106-108 cut its 10 bytes into
    // five runs of 2. Text turns black over the light swatch and white over the dark one, and
    // keeps its own colour elsewhere.
    auto out = split_runs_by_bg_segments(100, {r}, {{{102, 104}, platform::hsla(0, 0, 0.9f, 1)}, {{106, 108}, platform::hsla(0, 0, 0.1f, 1)}});
    ASSERT_EQ(lens(out), (std::vector<std::size_t>{2, 2, 2, 2, 2}));
    EXPECT_EQ(out[1].color.l, 0.0f);
    EXPECT_EQ(out[3].color.l, 1.0f);
    EXPECT_EQ(out[4].color, red);
}

TEST(HighlightComposition, MaskedOffsetsPlaceholderLinesAndListPrefixes) {
    Rope text("a\xC3\xA9");
    EXPECT_EQ(masked_display_offset(text, 0), 0u);
    // Each character is shown as a 3-byte mask, whatever its own size: offset 3 lies after two
    // characters, one of 1 byte and one of 2, and maps to 6.
    EXPECT_EQ(masked_display_offset(text, 1), 3u);
    EXPECT_EQ(masked_display_offset(text, 3), 6u);
    EXPECT_EQ(ime_marked_display_range(text, ByteRange{1, 3}, true), (ByteRange{3, 6}));

    // The run of 4 also counts the two line breaks, which belong to no line, so "b" gets a run of
    // 1. The trailing break still yields a third, empty line.
    auto lines = placeholder_line_runs("a\nb\n", {run(4)});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].first, "b");
    EXPECT_EQ(lens(lines[1].second), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(lines[2].first.empty());

    struct Case {
        const char* line;
        std::optional<std::size_t> want;
    };
    // The length includes the indent and the space after the marker: 2 + 1 + 1 = 4 for the first
    // case. Without that space there is no prefix, and a star at the line start is a heading.
    for (const Case& c : {Case{"  - item", 4}, Case{"12) item", 4}, Case{"+ x", 2}, Case{"-item", std::nullopt},
                          Case{"* heading", std::nullopt}})
        EXPECT_EQ(org_list_prefix_len(c.line), c.want) << c.line;
}

}  // namespace
}  // namespace highlight_composition_test
}  // namespace input
