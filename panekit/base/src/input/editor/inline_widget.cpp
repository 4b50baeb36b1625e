/*
 * Accepts a byte range if it is non-empty, inside the text, on character boundaries and within one
 * line.
 */
#include "base/input/editor/inline_widget.hpp"

namespace input {

bool is_valid_text_range(const Rope& text, ByteRange range) {
    return range.start < range.end && range.end <= text.len() && text.is_char_boundary(range.start) &&
           text.is_char_boundary(range.end) && text.offset_to_line(range.start) == text.offset_to_line(range.end);
}

}  // namespace input
