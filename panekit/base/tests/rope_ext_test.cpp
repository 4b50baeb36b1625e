/*
 * Checks how byte offsets in a rope map to lines, points, characters, positions and words, and how
 * out-of-range or mid-character input is clamped. Offsets count UTF-8 bytes, while character
 * indexes and position columns count scalar values.
 */
#include "base/input/rope_ext.hpp"

#include <gtest/gtest.h>

namespace input {
namespace rope_ext_test {
namespace {

// Empty text still has one line, and offset 5 clamps to its start.
TEST(RopeExt, EmptyText) {
    Rope t;
    EXPECT_EQ(lines_len(t), 1u);
    EXPECT_EQ(line_start_offset(t, 0), 0u);
    EXPECT_EQ(line_end_offset(t, 0), 0u);
    EXPECT_EQ(slice_line(t, 0), "");
    EXPECT_EQ(offset_to_point(t, 5), (Point{0, 0}));
    EXPECT_FALSE(char_at(t, 0));
    EXPECT_FALSE(word_range(t, 0));
}

// Only the line feed splits lines. Row 7 does not exist, so its start and end both become 4, the
// text length, and its slice is empty.
TEST(RopeExt, CarriageReturnIsLineContent) {
    Rope t("a\r\nb");
    EXPECT_EQ(lines_len(t), 2u);
    EXPECT_EQ(slice_line(t, 0), "a\r");
    EXPECT_EQ(line_end_offset(t, 0), 2u);
    EXPECT_EQ(line_start_offset(t, 1), 3u);
    EXPECT_EQ(offset_to_point(t, 2), (Point{0, 2}));
    EXPECT_EQ(line_start_offset(t, 7), 4u);
    EXPECT_EQ(line_end_offset(t, 7), 4u);
    EXPECT_EQ(slice_line(t, 7), "");
}

TEST(RopeExt, TrailingLineFeedGivesEmptyLastLine) {
    Rope t("ab\n");
    EXPECT_EQ(lines_len(t), 2u);
    EXPECT_EQ(line_start_offset(t, 1), 3u);
    EXPECT_EQ(line_end_offset(t, 1), 3u);
    EXPECT_EQ(slice_line(t, 1), "");
}

// The euro sign fills bytes 1 to 3, so offset 2 clips left to 1 and offset 3 clips right to 4.
// Converting offset 2 to a character index first moves to 4, which gives index 2.
TEST(RopeExt, ClipInsideMultiByteCharacter) {
    Rope t("a\xE2\x82\xAC" "b");  // a, euro sign (3 bytes), b
    EXPECT_EQ(clip_offset(t, 2, Bias::Left), 1u);
    EXPECT_EQ(clip_offset(t, 3, Bias::Right), 4u);
    EXPECT_EQ(clip_offset(t, 4, Bias::Left), 4u);
    EXPECT_EQ(clip_offset(t, 99, Bias::Left), 5u);
    EXPECT_EQ(offset_to_char_index(t, 2), 2u);  // right bias
    EXPECT_EQ(char_index_to_offset(t, 2), 4u);
    EXPECT_EQ(char_index_to_offset(t, 100), 5u);
    EXPECT_FALSE(char_at(t, 2));
    EXPECT_EQ(char_at(t, 1), U'\u20AC');
}

// In the emoji text, x is at byte 4, the line feed at 5 and abc at 6 to 8. Column 1000 on row 0
// therefore stops at 5, before the line feed.
TEST(RopeExt, PositionsCountScalarValues) {
    Rope t("h\xC3\xA9llo");  // e-acute is 2 bytes
    EXPECT_EQ(offset_to_position(t, 5), (Position{0, 4}));
    EXPECT_EQ(position_to_offset(t, {0, 4}), 5u);
    Rope emoji("\xF0\x9F\x98\x80x\nabc");
    EXPECT_EQ(offset_to_position(emoji, 4), (Position{0, 1}));
    EXPECT_EQ(position_to_offset(emoji, {0, 1}), 4u);
    EXPECT_EQ(position_to_offset(emoji, {1, 1000}), 9u);  // end of content, not next line
    EXPECT_EQ(position_to_offset(emoji, {0, 1000}), 5u);
    EXPECT_EQ(position_to_offset(emoji, {9, 0}), 9u);
    EXPECT_EQ(offset_to_position(emoji, 99), (Position{1, 3}));
}

// Offset 7 is the space, yet it still yields the word that ends there; offset 11, the end of the
// text, yields none although baz ends there.
TEST(RopeExt, WordRanges) {
    Rope t("foo_bar baz");
    EXPECT_EQ(word_range(t, 3), (ByteRange{0, 7}));
    EXPECT_EQ(word_range(t, 7), (ByteRange{0, 7}));
    EXPECT_EQ(word_range(t, 8), (ByteRange{8, 11}));
    EXPECT_FALSE(word_range(t, 11));
    Rope punct("a - b");
    EXPECT_FALSE(word_range(punct, 2));
}

TEST(RopeExt, WordCharacterClasses) {
    for (char32_t c : {U'\u00E9', U'\u00DF', U'\u0663', U'_', U'7', U'Z'}) EXPECT_TRUE(is_word_char(c)) << int(c);
    for (char32_t c : {U'-', U'.', U' ', U'\n'}) EXPECT_FALSE(is_word_char(c)) << int(c);
}

// The range 2 to 6 widens to 1 to 8, taking in both euro signs; the second range is cut at the
// text's end.
TEST(RopeExt, ReplaceWidensToWholeCharacters) {
    Rope t("a\xE2\x82\xAC" "b\xE2\x82\xAC" "c");
    replace(t, {2, 6}, "X");  // both ends inside a euro sign
    EXPECT_EQ(t.to_string(), "aXc");
    replace(t, {1, 100}, "");
    EXPECT_EQ(t.to_string(), "a");
}

// The emoji needs a surrogate pair, so the first length is 1 + 2 + 1.
TEST(RopeExt, Utf16Length) {
    EXPECT_EQ(utf16_len("a\xF0\x9F\x98\x80" "b"), 4u);
    EXPECT_EQ(utf16_len("\xC3\xA9"), 1u);
}

}  // namespace
}  // namespace rope_ext_test
}  // namespace input
