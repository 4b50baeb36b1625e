#pragma once
// Questions about where text was shown, answered from the layout the text
// element stored at its last paint: the input method's candidate-window
// rectangle and the character under a point, and scrolling an offset into view.

#include <cstddef>
#include <optional>

#include "base/input/input_core.hpp"
#include "base/input/text_view.hpp"
#include "platform/geometry.hpp"

namespace input {

// Display offset of a text offset: bullets (3 bytes each) in a masked input.
std::size_t display_offset(const InputCore& core, std::size_t offset);
// Text offset of a display offset.
std::size_t text_offset(const InputCore& core, std::size_t display);

// One line tall, on the row of the range's start; none before the first paint.
std::optional<platform::Bounds> bounds_for_range(const InputCore& core, const TextViewState& view, Utf16Range range);
// Where an offset was painted: its buffer line and the top left of its place
// relative to the input's bounds (the gutter included, the row's top for a
// wrapped line); none when that line was not laid out at the last paint.
struct LaidOutOffset {
    std::size_t line = 0;
    platform::Point point;
};
std::optional<LaidOutOffset> line_and_position_for_offset(const InputCore& core, const TextViewState& view,
                                                          std::size_t offset);
// UTF-16 offset of the character under a window point; none outside the text bounds.
std::optional<std::size_t> character_index_for_point(const InputCore& core, const TextViewState& view,
                                                     platform::Point point);

// Stores the scroll offset that shows `offset` (a margin of one line, or the
// cursor padding) for the next frame; false when nothing was stored (no
// layout yet, or the view keeps its position).
bool scroll_to_with_padding(const InputCore& core, TextViewState& view, std::size_t offset, ScrollHint hint,
                            bool with_padding);

}  // namespace input
