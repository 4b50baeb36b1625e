#pragma once
// An image shown inside the text at a byte range of one line; the wrapper
// reserves its width in that line.

#include <string>

#include "base/input/rope_ext.hpp"

namespace input {

struct InlineWidget {
    std::string path;  // the image file
    ByteRange range;   // the text the image stands for
    float width = 0;
    float height = 0;
    bool operator==(const InlineWidget&) const = default;
};

// Non-empty, within the text, on character boundaries and on one buffer line.
bool is_valid_text_range(const Rope& text, ByteRange range);

}  // namespace input
