/*
 * Checks the geometry of a LineLayout: mapping points to byte offsets and back over wrapped rows,
 * with a wrap indent, concealed ranges, alignment and whitespace marks. The fixed 5 px character
 * width makes each expected number plain arithmetic. Offsets count through the whole logical line,
 * while x and y are measured from its top left corner, and the indent applies to rows after the
 * first.
 */
#include <gtest/gtest.h>

#include "base/input/editor/line_layout.hpp"

namespace input {
namespace line_layout_test {
namespace {

// Rows shaped by the fake text system: every character 5 px wide.
struct Shaped : ::testing::Test {
    platform::FakeTextSystem ts;
    platform::ShapedLine shape(std::string_view text) {
        platform::TextRun run;
        run.len = text.size();
        run.font.family = "Mono";
        return ts.shape_line(text, 10, {run});
    }
    // Rows are 20 px high, the width to align in is 200 px, and the last value is the column width
    // used past the end of the line.
    LineLayoutMetrics metrics{20, 200, TextAlign::Left, 5};
};

TEST_F(Shaped, HitTestsAcrossWrappedRows) {
    LineLayout line = LineLayout{}.lines({shape("hello "), shape("world")});
    line.wrap_indent = 10;
    EXPECT_EQ(line.len(), 11u);
    EXPECT_EQ(line.size(20).width, 35);  // second row plus the indent
    EXPECT_EQ(line.size(20).height, 40);
    // y 25 lies in the second row (20 to 40). Taking off the indent leaves x = 22 - 10 = 12, the
    // third character of a row that starts at 6, hence index 8.
    auto hit = line.wrapped_line_at(metrics, {22, 25});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->row, 1u);
    EXPECT_EQ(hit->row_start, 6u);
    EXPECT_FLOAT_EQ(hit->x, 12);
    EXPECT_EQ(line.index_for_position(metrics, {22, 25}), 8u);
    // Two rows end at y 40, so a point at 45 hits nothing.
    EXPECT_FALSE(line.wrapped_line_at(metrics, {0, 45}));
    auto closest = line.closest_index_for_position(metrics, {100, 5});
    ASSERT_TRUE(closest);
    // Offset 6 is both the end of the first row and the start of the second; the flag beside it
    // tells which one was meant.
    EXPECT_EQ(closest->first, 6u);
    EXPECT_TRUE(closest->second);  // end of a row that is not the last
    EXPECT_EQ(line.closest_index_for_x(metrics, 2), 0u);
    EXPECT_EQ(line.closest_index_for_x(metrics, 500), 11u);
    // The last row ends at 10 + 25 = 35; the remaining 15 px make three columns of 5.
    EXPECT_EQ(line.columns_past_line_end(metrics, {10 + 25 + 15, 25}), 3u);
    EXPECT_EQ(line.columns_past_line_end(metrics, {100, 5}), 0u);  // not the last row
}

TEST_F(Shaped, AffinityAtASoftBreak) {
    LineLayout line = LineLayout{}.lines({shape("ab"), shape("cd")});
    line.wrap_indent = 4;
    // Offset 2 has two places at the break: true picks the end of the upper row, false the
    // indented start of the lower one.
    EXPECT_EQ(line.position_for_index(2, metrics, true), (platform::Point{10, 0}));
    EXPECT_EQ(line.position_for_index(2, metrics, false), (platform::Point{4, 20}));
    EXPECT_EQ(line.position_for_index(4, metrics, false), (platform::Point{14, 20}));
    EXPECT_FALSE(line.position_for_index(5, metrics, false));
    LineLayout empty = LineLayout{}.lines({shape("")});
    EXPECT_EQ(empty.position_for_index(0, metrics, false), (platform::Point{0, 0}));
}

TEST_F(Shaped, ConcealedTextIsMappedInAndOut) {
    // "[[x]]" shown as "x": the brackets are concealed.
    LineLayout line = LineLayout{}.lines({shape("ax b")}).with_concealed({{1, 3}, {4, 6}}, 8);
    // Lengths count buffer bytes: four shown plus two concealed pairs make 8.
    EXPECT_EQ(line.len(), 8u);
    EXPECT_EQ(line.display_to_buffer(1), 3u);
    // Buffer offsets 4 and 6 share this display offset; the one after the concealed range is
    // chosen.
    EXPECT_EQ(line.display_to_buffer(2), 6u);
    EXPECT_EQ(line.buffer_to_display(3), 1u);
    // An offset inside a concealed range falls on the place where the range was removed.
    EXPECT_EQ(line.buffer_to_display(2), 1u);
    EXPECT_EQ(line.buffer_to_display(8), 4u);
    EXPECT_EQ(line.index_for_position(metrics, {7, 5}), 3u);
    EXPECT_EQ(line.position_for_index(6, metrics, false), (platform::Point{10, 0}));
}

TEST_F(Shaped, AlignmentAndWhitespaceMarks) {
    LineLayout line = LineLayout{}.lines({shape("a \tb")});
    // The text is four characters, 20 px: this value starts it at 200 - 20 = 180 although the
    // metrics say Left. With 3 and Center in the metrics it starts at half the free space, 90.
    line.alignment = 2;
    EXPECT_EQ(line.position_for_index(0, metrics, false)->x, 180);
    line.alignment = 3;
    metrics.text_style_align = TextAlign::Center;
    EXPECT_EQ(line.position_for_index(0, metrics, false)->x, 90);
    LineLayout marked = LineLayout{}.lines({shape("a \tb")}).with_whitespaces(std::pair{shape("."), shape(">")});
    // Each mark holds the row, the x of the character and whether it is a tab: the space sits at
    // 5, the tab at 10.
    EXPECT_EQ(marked.whitespaces(), (std::vector<WhitespaceMark>{{0, 5.0f, false}, {0, 10, true}}));
}

}  // namespace
}  // namespace line_layout_test
}  // namespace input
