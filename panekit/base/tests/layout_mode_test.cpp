#include "base/input/layout_mode.hpp"

#include <gtest/gtest.h>

namespace input {
namespace {

TEST(LayoutMode, Rows) {
    EXPECT_EQ(LayoutMode::plain().rows(), 1u);
    EXPECT_EQ(LayoutMode::code_editor("").rows(), 2u);
    LayoutMode plain = LayoutMode::plain();
    plain.update_auto_grow(3);
    EXPECT_EQ(plain.rows(), 3u);
    plain.update_auto_grow(0);
    EXPECT_EQ(plain.rows(), 1u);
    LayoutMode grow = LayoutMode::auto_grow(2, 5);
    grow.update_auto_grow(1);
    EXPECT_EQ(grow.rows(), 2u);
    grow.update_auto_grow(9);
    EXPECT_EQ(grow.rows(), 5u);
    EXPECT_EQ(grow.tab_size(), nullptr);
    EXPECT_EQ(LayoutMode::plain().tab_size()->tab_size, 2u);
}

TEST(LayoutMode, MinimumAboveMaximumFallsBackToTheMaximum) {
    LayoutMode grow = LayoutMode::auto_grow(6, 3);
    grow.update_auto_grow(1);
    EXPECT_EQ(grow.rows(), 3u);
    grow.update_auto_grow(10);
    EXPECT_EQ(grow.rows(), 3u);
}

TEST(LayoutMode, ReplacementInputEdit) {
    Rope before("ab\ncd");
    Rope after("ab\nxyz");
    InputEdit e = replacement_input_edit(before, after, {3, 5}, "xyz");
    EXPECT_EQ(e.start_byte, 3u);
    EXPECT_EQ(e.old_end_byte, 5u);
    EXPECT_EQ(e.new_end_byte, 6u);
    EXPECT_EQ(e.start_position, (Point{1, 0}));
    EXPECT_EQ(e.old_end_position, (Point{1, 2}));
    EXPECT_EQ(e.new_end_position, (Point{1, 3}));
    InputEdit past = replacement_input_edit(before, after, {9, 12}, "");
    EXPECT_EQ(past.start_byte, 5u);
    EXPECT_EQ(past.old_end_byte, 5u);
}

}  // namespace
}  // namespace input
