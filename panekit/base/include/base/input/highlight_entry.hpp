#pragma once
// A byte range with the style it is drawn in.

#include <vector>

#include "base/input/rope_ext.hpp"
#include "platform/highlight_style.hpp"

namespace input {

struct HighlightEntry {
    ByteRange range;
    platform::HighlightStyle style;
    bool operator==(const HighlightEntry&) const = default;
};
using HighlightList = std::vector<HighlightEntry>;

}  // namespace input
