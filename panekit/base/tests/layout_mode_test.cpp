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

}  // namespace
}  // namespace input
