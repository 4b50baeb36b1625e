/*
 * Pins the padding kept around the cursor and the blank height below the text with plain numbers,
 * no window needed.
 */
#include "base/input/scroll_metrics.hpp"

#include <gtest/gtest.h>

namespace input {
namespace scroll_metrics_test {
namespace {

TEST(ScrollMetrics, CursorPadding) {
    EXPECT_FLOAT_EQ(cursor_surrounding_padding(false, std::nullopt, 20, 10), 10);
    EXPECT_FLOAT_EQ(cursor_surrounding_padding(false, std::nullopt, 30, 10), 30);
    EXPECT_FLOAT_EQ(cursor_surrounding_padding(true, 5, 30, 10), 10);
    EXPECT_FLOAT_EQ(cursor_surrounding_padding(false, 3, 4, 10), 20);
    EXPECT_FLOAT_EQ(cursor_surrounding_padding(false, std::nullopt, 0, 10), 0);
}

// Without a count, 100 gives half, 50, while 400 stops at 60, three times 20; a count of 2 gives
// 40.
TEST(ScrollMetrics, EmptyBottom) {
    EXPECT_FLOAT_EQ(empty_bottom_height(true, std::nullopt, 100, 20), 50);
    EXPECT_FLOAT_EQ(empty_bottom_height(true, std::nullopt, 400, 20), 60);
    EXPECT_FLOAT_EQ(empty_bottom_height(true, 2, 400, 20), 40);
    EXPECT_FLOAT_EQ(empty_bottom_height(false, 2, 400, 20), 0);
}

}  // namespace
}  // namespace scroll_metrics_test
}  // namespace input
