#pragma once
// What a structured-document host (the Org editor) uses to drive a code-editor
// input: whole-text commands applied as one undoable edit of the changed span
// with folds and the scroll anchor carried across, host fold candidates, and
// the fold and row-swap animations.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/editor/display_map.hpp"
#include "base/input/input_core.hpp"
#include "platform/scroll.hpp"

namespace input {

using Instant = std::chrono::steady_clock::time_point;

struct GutterMarker {
    std::string icon;
    std::shared_ptr<std::function<void()>> on_click;
    std::size_t line = 0;
    std::optional<std::uint32_t> color;  // 0xRRGGBBAA tint
};

struct FoldAnimation {
    Instant started;
    std::chrono::milliseconds duration{150};
    std::size_t first_line = 0;
    std::size_t last_line = 0;
    std::size_t fold_line = 0;
    bool opening = false;
    // The height factor of a line: eased growth or shrinking inside the fold, 1 elsewhere.
    float height_factor(std::size_t line, Instant now) const;
    bool finished(Instant now) const { return now - started >= duration; }
};

struct SwapAnimation {
    std::vector<std::size_t> lines_moved_down;
    std::vector<std::size_t> lines_moved_up;
    Instant started;
    std::chrono::milliseconds duration{120};
    float distance_rows = 1;
    // Rows the line is drawn off its place, shrinking to 0.
    float y_offset(std::size_t line, Instant now) const;
};

// The view of a code editor that the extensions read and write.
struct EditorView {
    DisplayMap* display_map = nullptr;
    std::optional<float> line_height;  // of the last layout; none before the first
    // Shared with the element that scrolls the text: its offset is where the
    // view is now, its bounds the viewport of the last frame.
    platform::ScrollHandle scroll_handle;
    std::optional<ScrollOffset> pending_scroll;
    bool keep_scroll_position = false;
    bool folding = true;
    bool animations = true;
    std::optional<FoldAnimation> fold_animation;
    std::optional<SwapAnimation> swap_animation;
    std::vector<FoldRange> extra_fold_ranges;
    std::vector<InlineWidget> inline_widgets;
    std::vector<GutterMarker> gutter_markers;
};

// The span two texts differ in: old[prefix, old_end) became new[prefix, new_end).
// Prefix and suffix are whole characters and never overlap.
struct ChangedSpan {
    std::size_t prefix = 0;
    std::size_t old_end = 0;
    std::size_t new_end = 0;
};
ChangedSpan changed_span(std::string_view old_text, std::string_view new_text);
// The same against the rope's chunks, without copying the old text out.
ChangedSpan changed_span(const Rope& old_text, std::string_view new_text);

// Where the view is scrolled to: the offset the next layout applies when one
// is pending, else the scroll handle's.
ScrollOffset current_scroll(const EditorView& view);

std::vector<FoldedLines> to_folded_lines(const std::vector<FoldRange>& folds);

// Replaces the text with `value` as one undoable edit of the changed span, then
// places the cursor at `cursor`; folds and the first visible line keep their
// place. Nothing on a disabled or read-only input.
void set_value_undoable_and_reposition(InputCore& core, InputHost& host, EditorView& view, std::string_view value,
                                       Position cursor, Instant now);
// The same with the cursor as a byte offset into `value` (moved back to a
// character start), which spares a caller with a new text and an offset the
// round trip through a line and column.
void set_value_undoable_at_offset(InputCore& core, InputHost& host, EditorView& view, std::string_view value,
                                  std::size_t cursor, Instant now);
// The same, keeping the cursor at its line and character index.
void set_value_undoable(InputCore& core, InputHost& host, EditorView& view, std::string_view value, Instant now);
// Replaces byte ranges that each lie within one line by text without a line
// feed, as one undoable step: the lines keep their numbers, so every fold, the
// scroll offset and the cursor's line and character index stay, and only the
// edited lines are re-styled. Ranges must not overlap. Nothing on a disabled or
// read-only input or for no edits.
void replace_within_lines_undoable(InputCore& core, InputHost& host, EditorView& view, std::vector<EditItem> edits);
// After a whole-text edit: replaces the folds (clamped to the text) and makes
// them, with the scroll offset, the view the last undo entry returns to on redo.
void restore_folds_after_edit(InputCore& core, EditorView& view, std::vector<FoldRange> folds);

void toggle_fold_at_line(EditorView& view, std::size_t line, Instant now);
void set_animations_value(EditorView& view, bool enabled);
void start_swap_animation(EditorView& view, std::vector<std::size_t> lines_moved_down,
                          std::vector<std::size_t> lines_moved_up, float distance_rows, Instant now);
float swap_y_offset(const EditorView& view, std::size_t line, Instant now);
void set_extra_fold_ranges(EditorView& view, std::vector<FoldRange> ranges);
// Puts back the folds and scroll offset that undo or redo hand over; the scroll
// holds until the next layout.
void restore_view(EditorView& view, const UndoView& saved);
// Ends a fold animation early; a closing fold closes now.
void end_fold_animation(EditorView& view);
// Opens every fold that hides a line of `lines` (first, last, inclusive): text
// about to change or a cursor just placed there must be seen. True when one
// opened.
bool open_folds_hiding(EditorView& view, std::size_t first_line, std::size_t last_line);

}  // namespace input
