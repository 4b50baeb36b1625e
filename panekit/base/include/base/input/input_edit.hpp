#pragma once

#include <cstddef>

#include "base/input/rope_ext.hpp"

namespace input {

// One edit as an incremental syntax parser takes it: byte offsets and points of
// the start, the old end (in the text before) and the new end (in the text after).
struct InputEdit {
    std::size_t start_byte = 0, old_end_byte = 0, new_end_byte = 0;
    Point start_position, old_end_position, new_end_position;
    bool operator==(const InputEdit&) const = default;
};

}  // namespace input
