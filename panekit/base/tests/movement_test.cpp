/*
 * Checks where the cursor lands for character, word, line and vertical movement. Positions are
 * byte offsets into a rope, and the functions return a new offset without keeping state. Movement
 * by screen row also needs a row layout, here a fake one, and a flag that tells which row an
 * offset at a wrap belongs to.
 */
#include "base/input/movement.hpp"

#include <gtest/gtest.h>

#include "fake_rows.hpp"

namespace input {
namespace movement_test {
namespace {

TEST(Movement, CrLfIsOneStep) {
    Rope t("a\r\nb");
    EXPECT_EQ(next_boundary(t, 1), 3u);
    EXPECT_EQ(previous_boundary(t, 3), 1u);
    // At the ends of the text the offset stays put.
    EXPECT_EQ(next_boundary(t, 4), 4u);
    EXPECT_EQ(previous_boundary(t, 0), 0u);
}

TEST(Movement, WideCharactersAndEmojiAreOneStepEach) {
    // The literal is split because b is a hex digit and would join the escape before it.
    Rope t("a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b");  // a, a CJK character (3 bytes), an emoji (4 bytes), b
    std::vector<std::size_t> forward{0};
    // The loop ends only if each step moves forward before the end of the text.
    for (std::size_t o = 0; o < t.len();) forward.push_back(o = next_boundary(t, o));
    EXPECT_EQ(forward, (std::vector<std::size_t>{0, 1, 4, 8, 9}));
    EXPECT_EQ(previous_boundary(t, 8), 4u);
    EXPECT_EQ(previous_boundary(t, 6), 4u);  // from inside the emoji
    EXPECT_EQ(next_boundary(t, 2), 4u);
}

TEST(Movement, CombiningMarksAreSeparateSteps) {
    Rope t("e\xCC\x81x");  // e + combining acute
    // The mark takes two bytes, and the cursor may stop between it and its letter.
    EXPECT_EQ(next_boundary(t, 0), 1u);
    EXPECT_EQ(next_boundary(t, 1), 3u);
}

TEST(Movement, InlineWidgetsAndFoldsAreOneStep) {
    Rope t("ab[img]cd");
    // The range covers the five bytes of [img], with its end excluded.
    ByteRange widget{2, 7};
    BoundaryContext ctx{std::span(&widget, 1), {}};
    EXPECT_EQ(next_boundary(t, 2, ctx), 7u);
    EXPECT_EQ(previous_boundary(t, 7, ctx), 2u);

    Rope lines("0\n1\n2\n3\n4\n5\n6\n7\n8");
    FoldedLines fold{3, 7};
    BoundaryContext folded{{}, std::span(&fold, 1)};
    EXPECT_EQ(next_boundary(lines, line_end_offset(lines, 3), folded), line_start_offset(lines, 7));
    EXPECT_EQ(previous_boundary(lines, line_start_offset(lines, 7), folded), line_end_offset(lines, 3));
}

TEST(Movement, WordStops) {
    Rope t("foo, bar");
    EXPECT_EQ(next_end_of_word_at(t, 0), 3u);
    EXPECT_EQ(next_end_of_word_at(t, 3), 4u);
    // Leading space is skipped before the word, so 4 leads to the end of bar.
    EXPECT_EQ(next_end_of_word_at(t, 4), 8u);
    EXPECT_EQ(next_end_of_word_at(t, 8), 8u);
    EXPECT_EQ(previous_start_of_word_at(t, 8), 5u);
    EXPECT_EQ(previous_start_of_word_at(t, 5), 3u);
    EXPECT_EQ(previous_start_of_word_at(t, 3), 0u);
    // With the flag set, the stops around the comma are passed over in both directions.
    EXPECT_EQ(next_end_of_word_at(t, 0, true), 8u);
    EXPECT_EQ(previous_start_of_word_at(t, 5, true), 0u);
    Rope spaces("a  \n\n  b");
    // Line breaks are skipped like spaces, even across an empty line.
    EXPECT_EQ(next_end_of_word_at(spaces, 1), 8u);
    EXPECT_EQ(previous_start_of_word_at(spaces, 7), 0u);
    Rope apostrophe("can't stop");
    EXPECT_EQ(next_end_of_word_at(apostrophe, 0), 5u);
}

TEST(Movement, HomeAndEndOnWrappedRows) {
    Rope t("abcdefghij");  // wrapped every 4: abcd|efgh|ij
    testing::FakeRows rows(t, 4);
    std::size_t first = start_of_line_at(t, 6, false, &rows, true);
    EXPECT_EQ(first, 4u);
    // At the start of its row already, a second press goes on to the start of the whole line.
    EXPECT_EQ(start_of_line_at(t, first, false, &rows, true), 0u);
    EXPECT_EQ(start_of_line_at(t, 0, false, &rows, true), 0u);
    std::size_t end = end_of_line_at(t, 5, false, &rows, true);
    EXPECT_EQ(end, 8u);
    // Offset 8 ends efgh and also starts ij. The flag places it on efgh, so End goes on to the
    // line's end.
    EXPECT_EQ(end_of_line_at(t, end, true, &rows, true), 10u);  // drawn at the end of its row
    EXPECT_EQ(end_of_line_at(t, 5, false, &rows, false), 10u);
}

TEST(Movement, VerticalTargetsKeepThePreferredColumn) {
    Rope t("long line\nab\nlong line");
    testing::FakeRows rows(t);
    auto pc = preferred_column_at(t, &rows, 7, false);
    ASSERT_TRUE(pc);
    auto down = vertical_target(t, &rows, 7, pc, false, 1);
    EXPECT_EQ(down.offset, 12u);  // end of the short line
    // The original column is passed again; one taken from offset 12 would be that of the short
    // line.
    auto again = vertical_target(t, &rows, down.offset, pc, false, 1);
    EXPECT_EQ(again.offset, 20u);  // back at x 70
    auto up = vertical_target(t, &rows, 3, preferred_column_at(t, &rows, 3, false), false, -1);
    EXPECT_EQ(up.offset, 3u);  // first row: stays at its x
    auto page = vertical_target(t, &rows, 3, std::nullopt, false, 20);
    EXPECT_EQ(page.offset, 13u);  // last row, its start without a preferred column
    // Without a layout, offset and flag come back unchanged.
    EXPECT_EQ(vertical_target(t, nullptr, 5, pc, true, 1), (VerticalTarget{5, true}));
}

}  // namespace
}  // namespace movement_test
}  // namespace input
