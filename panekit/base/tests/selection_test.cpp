/*
 * Covers the editor's multiple selections and the helpers that pick ranges in a rope. Selections
 * holds at least one entry, with the active one first; replace_all fills it, and merge_overlapping
 * then joins ranges and restores that order. The remaining tests move a selection's head across
 * its anchor, clip cursors to valid positions, and collect selected text, words and lines. All
 * positions are byte offsets.
 */
#include "base/input/selection.hpp"

#include <gtest/gtest.h>

namespace input {
namespace selection_test {
namespace {

Selection sel(std::size_t id, std::size_t start, std::size_t end, bool reversed = false) {
    return Selection{std::nullopt, id, start, end, reversed};
}

// Keeps the stored order, so the active selection's range comes first and the rest need not be
// sorted.
std::vector<ByteRange> ranges(const Selections& s) {
    std::vector<ByteRange> out;
    for (const auto& x : s.all()) out.push_back(x.range());
    return out;
}

// Ranges merge when they overlap or touch, but two cursors only when they are equal. In the last
// case sorting gives {0, 2}, {4, 4}, {9, 9}; the active cursor at 9 then swaps places with the
// first entry, which explains the order {9, 9}, {4, 4}, {0, 2}.
TEST(Selections, MergeRules) {
    struct Case {
        std::vector<Selection> in;
        std::vector<ByteRange> out;
    } cases[] = {
        {{sel(0, 0, 5), sel(1, 5, 8)}, {{0, 8}}},               // touching ranges
        {{sel(0, 0, 5), sel(1, 3, 3)}, {{0, 5}}},               // cursor inside
        {{sel(0, 3, 3), sel(1, 4, 4)}, {{3, 3}, {4, 4}}},       // adjacent cursors stay
        {{sel(0, 3, 3), sel(1, 3, 3)}, {{3, 3}}},               // equal cursors merge
        {{sel(0, 9, 9), sel(1, 0, 2), sel(2, 4, 4)}, {{9, 9}, {4, 4}, {0, 2}}},  // active swapped first
    };
    for (const auto& c : cases) {
        Selections s;
        s.replace_all(c.in);
        s.merge_overlapping();
        EXPECT_EQ(ranges(s), c.out);
        EXPECT_EQ(s.active().id, 0u);
    }
}

TEST(Selections, ActiveMergedIntoEarlierKeepsIdentityAndDirection) {
    Selections s;
    // The active selection starts later than the other one, so a merge that kept the earlier
    // entry's data would lose id 0 and the reversed direction.
    s.replace_all({sel(0, 4, 6, true), sel(7, 2, 5)});
    s.merge_overlapping();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s.active().id, 0u);
    EXPECT_TRUE(s.active().reversed);
    EXPECT_EQ(s.active().range(), (ByteRange{2, 6}));
}

TEST(Selections, PreferredColumnKeptOnlyForIdenticalRanges) {
    Selections s;
    Selection a = sel(0, 1, 3);
    a.preferred_column = PreferredColumn{4, 1};
    Selection b = a;
    b.id = 1;
    s.replace_all({a, b});
    s.merge_overlapping();
    EXPECT_TRUE(s.active().preferred_column);
    // Merging {1, 3} with {2, 4} gives a range that neither had before, so the remembered column
    // no longer belongs to it and is dropped.
    Selection c = sel(1, 2, 4);
    s.replace_all({a, c});
    s.merge_overlapping();
    EXPECT_FALSE(s.active().preferred_column);
}

TEST(Selections, NeverEmpty) {
    Selections s;
    // An empty list is replaced by a cursor at the start with id 0, which is why the next free id
    // is 1.
    s.replace_all({});
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s.active(), Selection::cursor(0, 0));
    EXPECT_EQ(s.take_id(), 1u);
    EXPECT_EQ(s.next_selection_id(), 2u);
}

TEST(Selections, MovingTheHead) {
    Selection s = sel(0, 2, 5);
    // The anchor stays at 2 while the head moves from 5 down to meet it. The direction flips only
    // once the head has passed the anchor, as it does at 1.
    s = s.with_head(4).with_head(3).with_head(2);
    EXPECT_EQ(s.range(), (ByteRange{2, 2}));
    EXPECT_FALSE(s.reversed);
    s = s.with_head(1);
    EXPECT_EQ(s.range(), (ByteRange{1, 2}));
    EXPECT_TRUE(s.reversed);
    EXPECT_EQ(s.head(), 1u);
    EXPECT_TRUE(s.with_head(2).reversed);  // meeting the anchor keeps the direction
}

TEST(Selections, CursorClippingAvoidsCrLfInterior) {
    Rope t("a\r\nb\xC3\xA9");
    // Offset 2 lies between CR and LF and moves back before the pair, 5 is inside the two-byte é
    // and moves back to its start, and 50 is cut to the text length of 6.
    EXPECT_EQ(clip_cursor(t, 2), 1u);
    EXPECT_EQ(clip_cursor(t, 3), 3u);
    EXPECT_EQ(clip_cursor(t, 5), 4u);
    EXPECT_EQ(clip_cursor(t, 50), 6u);
}

TEST(Selections, SelectedTextsInDocumentOrder) {
    Rope t("0123456789");
    Selections s;
    // The active selection is the last one in the text, so the result has to be sorted by position
    // rather than by list order. The cursor at 4 selects nothing and adds no empty string.
    s.replace_all({sel(0, 8, 10), sel(1, 4, 4), sel(2, 0, 2)});
    EXPECT_EQ(selected_texts(t, s), (std::vector<std::string>{"01", "89"}));
    s.replace_all({sel(0, 3, 3)});
    EXPECT_TRUE(selected_texts(t, s).empty());
}

TEST(TextSelector, WordAndLineRanges) {
    Rope t("foo  bar, x\r\nnext");
    EXPECT_EQ(word_range_at(t, 1), (ByteRange{0, 3}));
    EXPECT_EQ(word_range_at(t, 3), (ByteRange{3, 5}));   // white space run
    EXPECT_EQ(word_range_at(t, 8), (ByteRange{8, 9}));   // punctuation alone
    EXPECT_EQ(word_range_at(t, 11), (ByteRange{11, 12}));  // CR alone
    EXPECT_FALSE(word_range_at(t, t.len()));
    EXPECT_EQ(line_range_at(t, 2), (ByteRange{0, 12}));   // CR kept, LF not
    std::string long_word(300, 'a');
    Rope w(long_word);
    // The word is searched for at most 128 bytes to each side of the character at 150, giving 150
    // − 128 = 22 and 151 + 128 = 279. The limit bounds the work on very long runs.
    EXPECT_EQ(word_range_at(w, 150), (ByteRange{22, 279}));
}

}  // namespace
}  // namespace selection_test
}  // namespace input
