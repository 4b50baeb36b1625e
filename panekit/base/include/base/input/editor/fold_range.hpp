#pragma once
// A foldable range of buffer lines. A closed fold hides the lines strictly
// between its start and end line; both stay visible, so a range whose end is
// less than its start plus 2 hides nothing.

#include <cstddef>

namespace input {

struct FoldRange {
    std::size_t start_line = 0;
    std::size_t end_line = 0;

    // Stops the program when start_line > end_line: every caller guarantees the order.
    static FoldRange make(std::size_t start_line, std::size_t end_line);
    bool hides_rows() const { return end_line >= start_line + 2; }
    bool operator==(const FoldRange&) const = default;
};

}  // namespace input
