#pragma once
// How a text input answers the pointer: the hit test over the last painted
// lines, the gesture a press starts (click, double click for a word, triple
// click for a line, alt-click for another cursor, alt-shift drag for columns,
// right click), extending the selection while dragging, and the scroll
// arithmetic of the wheel and of the edge auto-scroll.
//
// Everything here works on plain data so it runs without a window; the input
// view feeds it from the state it keeps between frames.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/input/editor/display_map.hpp"
#include "base/input/editor/line_layout.hpp"
#include "base/input/input_core.hpp"
#include "platform/events.hpp"
#include "platform/geometry.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace input {

// The lines of the last painted frame, as the hit test reads them. The lists
// are aligned: entry k describes the k-th visible line.
struct PaintedLines {
    std::span<const LineLayout> lines;
    std::span<const std::size_t> line_starts;  // display offsets
    std::span<const float> row_heights;        // shorter than `lines`: 1.0 for the rest
    float visible_top = 0;
    float gutter_width = 0;
    LineLayoutMetrics metrics;

    float line_height() const { return metrics.line_height; }
    float factor(std::size_t k) const { return k < row_heights.size() ? row_heights[k] : 1.0f; }
};

struct HitResult {
    std::size_t offset = 0;
    bool affinity = false;
    std::size_t columns_past_end = 0;
    bool operator==(const HitResult&) const = default;
};

// A display offset of what the input shows mapped to a text offset: a masked
// input shows every character as a three-byte bullet.
std::size_t display_to_text_offset(const Rope& text, bool masked, std::size_t display_offset);

// The text position under a window point. `lines` and `bounds` are those of
// the last paint; without them (or with an empty text) the hit is offset 0.
HitResult resolve_mouse_position(const Rope& text, bool masked, bool single_line, const PaintedLines* lines,
                                 std::optional<platform::Bounds> bounds, platform::Point point);

struct ColumnarAnchor {
    std::size_t offset = 0;
    std::size_t columns_past_end = 0;
    bool operator==(const ColumnarAnchor&) const = default;
};

struct PendingRightClick {
    platform::Point position;
    std::size_t offset = 0;
};

// What one pointer gesture keeps between its events.
struct PointerGesture {
    bool selecting = false;
    // The word a double click selected; extending keeps it covered.
    std::optional<Selection> word_selection_origin;
    // Set by an alt-click; dragging then selects a column block.
    std::optional<ColumnarAnchor> columnar_anchor;
    std::optional<PendingRightClick> pending_right_click;
    std::optional<platform::Point> last_drag_position;
};

// What the context menu of an input is built from.
struct RightClickMenuRequest {
    float x = 0, y = 0;  // the press, in window pixels
    bool disabled = false;
    bool read_only = false;
    bool code_editor = false;
    bool has_selection = false;
    bool masked = false;
    bool can_go_to_definition = false;
    bool has_code_actions = false;
};
using RightClickHandler = std::function<void(const RightClickMenuRequest&, platform::Window&, platform::App&)>;

// Moves the active selection's head to `offset` (never between CR and LF).
void select_to_with_affinity(InputCore& core, PointerGesture& gesture, std::size_t offset, bool affinity);

// One selection per display row between anchor and head, spanning the two
// columns (columns past a row's end count too); the top row's is active.
void build_columnar_selection(InputCore& core, const DisplayMap& map, ColumnarAnchor anchor, ColumnarAnchor head);

// A press after the hit test: starts the gesture, then the click-count, alt
// and right-button branches, else a plain or shift click. `multi_cursor_mode` is false for a
// single-line input, which has no alt branch.
void mouse_down_selection(InputCore& core, PointerGesture& gesture, const platform::MouseDownEvent& event,
                          const HitResult& hit, bool multi_cursor_mode, bool right_click_menu);

// The end of a gesture for any button; answers the recorded right click when
// the released button is the right one (the caller then opens the menu).
std::optional<PendingRightClick> mouse_up_selection(InputCore& core, PointerGesture& gesture,
                                                    const platform::MouseUpEvent& event, bool menu_allowed);

// The head of a drag: a column block while an alt-click anchor is set (never
// in a single-line input, whose selection then stays), else the head moves.
void drag_selection(InputCore& core, PointerGesture& gesture, const DisplayMap* map, const HitResult& hit,
                    bool single_line);

// The scroll offset within [viewport - content, 0] per axis; centred or
// right-aligned text may go 2 px further left. A single line never scrolls
// vertically.
platform::Point clamp_scroll_offset(platform::Point wanted, platform::Size viewport, platform::Size content,
                                    TextAlign align, bool single_line);

}  // namespace input
