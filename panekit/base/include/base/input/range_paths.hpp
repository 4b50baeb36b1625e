#pragma once
// Geometry the text element shares between prepaint and scrolling: the filled
// outline of a byte range over the laid-out lines (selections, matches,
// swatches, the hovered symbol) and the point of an offset in them.

#include <cstddef>
#include <optional>

#include "base/input/last_layout.hpp"
#include "platform/scene.hpp"

namespace input {

// One closed polygon covering the range's row rectangles, moved by `origin`
// plus the gutter; none when the range is empty or outside the visible text.
std::optional<platform::PathPrimitive> layout_match_range(ByteRange range, const LastLayout& layout,
                                                          platform::Point origin);

// Content-coordinate point of a display offset on a buffer line; a line that
// was not laid out gives x 0 at `fallback_row` rows down.
platform::Point point_for_offset(const LastLayout& layout, std::size_t buffer_line, std::size_t offset, bool affinity,
                                 std::size_t fallback_row);

}  // namespace input
