#pragma once
// An image shown inside the text at a byte range of one line; the wrapper
// reserves its width in that line.

#include <memory>
#include <string>

#include "base/input/rope_ext.hpp"

namespace input {

struct InlineWidget {
    ByteRange range;
    float width = 0;
    float height = 0;
    std::string image;  // what the text element draws; opaque here
    bool operator==(const InlineWidget&) const = default;
};

}  // namespace input
