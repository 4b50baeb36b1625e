/*
 * Turns mouse input into selections: a window point is resolved to a byte offset in the rope, and
 * the press, drag and release handlers apply that hit to the InputCore. The gesture struct carries
 * state between the handlers: a press stores the word origin, the columnar anchor or the pending
 * right click, a drag extends from the first two, and a release drops them. Columnar selection
 * works in display rows and columns, while the plain path works in byte offsets.
 */
#include "base/input/pointer.hpp"

#include <algorithm>
#include <utility>

namespace input {

// A masked display spends three bytes on each character, so dividing by three gives a character
// index: display offset 7 lies in character 2, which is then looked up in the real text. Unmasked
// offsets are the same in both and are only capped at the text's end.
std::size_t display_to_text_offset(const Rope& text, bool masked, std::size_t display_offset) {
    if (masked) return char_index_to_offset(text, display_offset / 3);
    return std::min(display_offset, text.len());
}

HitResult resolve_mouse_position(const Rope& text, bool masked, bool single_line, const PaintedLines* painted,
                                 std::optional<platform::Bounds> bounds, platform::Point point) {
    if (text.len() == 0 || !painted || !bounds) return {};
    const PaintedLines& p = *painted;
    // The shorter of the two lists sets the limit, so one index is valid in both.
    std::size_t n = std::min(p.lines.size(), p.line_starts.size());
    if (n == 0) return {text.len(), false, 0};
    auto map = [&](std::size_t display) { return display_to_text_offset(text, masked, display); };
    float x = point.x - bounds->left() - p.gutter_width;
    // The vertical position is ignored here, so a point above or below a single-line field still
    // lands on the nearest character by x.
    if (single_line) {
        std::size_t index = p.lines[0].closest_index_for_x(p.metrics, x);
        return {map(p.line_starts[0] + index), false, 0};
    }
    float y = point.y - bounds->top();
    float lh = p.line_height();
    float top = p.visible_top;
    for (std::size_t k = 0; k < n; ++k) {
        const LineLayout& line = p.lines[k];
        float height = line.size(lh).height * p.factor(k);
        float rel = y - top;
        if (rel < height) {
            if (auto hit = line.closest_index_for_position(p.metrics, {x, rel})) {
                return {map(p.line_starts[k] + hit->first), hit->second,
                        line.columns_past_line_end(p.metrics, {x, rel})};
            }
            // Reached with no hit and a point above this line: either it lies above the first
            // painted line, or the previous line covered it without resolving it. Both go to this
            // line's start.
            if (rel < 0) return {map(p.line_starts[k]), false, 0};
        }
        top += height;
    }
    const LineLayout& last = p.lines[n - 1];
    float last_row_y = std::max(0.0f, last.size(lh).height - lh);
    return {text.len(), false, last.columns_past_line_end(p.metrics, {x, last_row_y})};
}

void select_to_with_affinity(InputCore& core, PointerGesture& gesture, std::size_t offset, bool affinity) {
    core.end_of_line_affinity = affinity;
    std::size_t head = clip_cursor(core.text, offset);
    Selection& s = core.selections.active_mut();
    if (s.reversed) s.start = head;
    else s.end = head;
    if (s.end < s.start) {
        std::swap(s.start, s.end);
        s.reversed = !s.reversed;
    }
    // After a double click the selection always covers the word it began with, however far back
    // the drag returns.
    if (gesture.word_selection_origin) {
        s.start = std::min(s.start, gesture.word_selection_origin->start);
        s.end = std::max(s.end, gesture.word_selection_origin->end);
    }
    if (s.is_empty()) core.update_preferred_column();
}

namespace {

// The column comes from the wrapped row, before folds are considered. A row hidden by a fold is
// replaced by the nearest visible one, so the result is a row that can be shown.
std::size_t display_row_of(const DisplayMap& map, std::size_t offset, std::size_t* column) {
    DisplayPoint p = map.wrapper().offset_to_display_point(offset);
    *column = p.column;
    return map.fold_map().nearest_visible_display_row(p.row);
}

}  // namespace

// Makes one selection per display row between anchor and head, both included. Columns past a
// line's end are added to the display column, so the block can reach beyond short lines: an anchor
// at column 4 plus 3 and a head at column 2 span columns 2 to 7 on each row.
void build_columnar_selection(InputCore& core, const DisplayMap& map, ColumnarAnchor anchor, ColumnarAnchor head) {
    core.undo_manager.break_transaction_coalescing();
    std::size_t anchor_column = 0, head_column = 0;
    std::size_t anchor_row = display_row_of(map, anchor.offset, &anchor_column);
    std::size_t head_row = display_row_of(map, head.offset, &head_column);
    std::size_t a = anchor_column + anchor.columns_past_end;
    std::size_t h = head_column + head.columns_past_end;
    std::vector<Selection> list;
    for (std::size_t row = std::min(anchor_row, head_row); row <= std::max(anchor_row, head_row); ++row) {
        std::size_t left = clip_cursor(core.text, map.display_row_column_to_offset(row, std::min(a, h)));
        std::size_t right = clip_cursor(core.text, map.display_row_column_to_offset(row, std::max(a, h)));
        // Taking the larger value keeps start <= end after both sides were clipped. The list is
        // rebuilt on each call with new ids, and its first entry, the topmost row, becomes the
        // active selection.
        list.push_back(Selection{std::nullopt, core.selections.take_id(), left, std::max(left, right), false});
    }
    core.selections.replace_all(std::move(list));
}

void mouse_down_selection(InputCore& core, PointerGesture& gesture, const platform::MouseDownEvent& event,
                          const HitResult& hit, bool multi_cursor_mode, bool right_click_menu) {
    core.undo_manager.break_transaction_coalescing();
    if (core.marked_range && core.marked_range->start >= core.marked_range->end) core.marked_range.reset();
    gesture.selecting = true;
    std::size_t offset = hit.offset;

    if (event.button == platform::MouseButton::left) {
        auto select_only = [&](ByteRange range) {
            core.undo_manager.break_transaction_coalescing();
            core.selections.keep_active();
            Selection& s = core.selections.active_mut();
            s.start = range.start;
            s.end = range.end;
            s.reversed = false;
        };
        // Tested before the double click, so a fourth or later click still selects the line.
        // Without a word origin, a drag that follows can shrink the line selection again.
        if (event.click_count >= 3) {
            select_only(line_range_at(core.text, offset));
            gesture.word_selection_origin.reset();
            return;
        }
        if (event.click_count == 2) {
            // A masked text counts as one word, so a double click does not show where its words
            // begin and end.
            std::optional<ByteRange> word =
                core.masked ? std::optional(ByteRange{0, core.text.len()}) : word_range_at(core.text, offset);
            if (!word) return;  // the end of the text: no character to select
            select_only(*word);
            gesture.word_selection_origin = core.selections.active();
            return;
        }
        if (event.modifiers.alt && multi_cursor_mode && core.multi_cursor) {
            ColumnarAnchor anchor{offset, hit.columns_past_end};
            if (event.modifiers.shift) {
                gesture.columnar_anchor = anchor;
                core.move_to_with_affinity(offset, hit.affinity);
                return;
            }
            // A range holds its start but not its end, so an empty one needs its own test. A click
            // on an existing selection adds no second cursor there, yet still sets the anchor for
            // a columnar drag.
            bool on_existing = std::any_of(core.selections.all().begin(), core.selections.all().end(),
                                           [&](const Selection& s) {
                                               return (s.start <= offset && offset < s.end) ||
                                                      (s.is_empty() && s.start == offset);
                                           });
            if (!on_existing) {
                core.undo_manager.break_transaction_coalescing();
                core.selections.add(Selection::cursor(core.selections.take_id(), clip_cursor(core.text, offset)));
            }
            gesture.columnar_anchor = anchor;
            return;
        }
    } else if (event.button == platform::MouseButton::middle) {
        // As in every X text field: the text last selected anywhere goes where
        // the click is.
        gesture.selecting = false;
        core.paste_primary_at(offset);
        return;
    } else if (event.button == platform::MouseButton::right) {
        if (!right_click_menu) return;
        const Selection& active = core.selections.active();
        // A right click inside the active selection keeps it for the menu to act on. With 3..8
        // selected, offset 3 keeps it and offset 8 moves the caret; an empty selection contains no
        // offset, so the caret moves.
        if (offset < active.start || offset >= active.end) core.move_to_with_affinity(offset, false);
        gesture.pending_right_click = PendingRightClick{event.position, offset};
        return;
    }

    if (event.modifiers.shift) select_to_with_affinity(core, gesture, offset, hit.affinity);
    else core.move_to_with_affinity(offset, hit.affinity);
}

// Returns the right click stored by the press, if a menu may open. The stored click is consumed
// even when the menu is not allowed, and its offset is tested again because the selection may have
// changed since the press.
std::optional<PendingRightClick> mouse_up_selection(InputCore& core, PointerGesture& gesture,
                                                    const platform::MouseUpEvent& event, bool menu_allowed) {
    std::optional<PendingRightClick> menu;
    if (event.button == platform::MouseButton::right) {
        std::optional<PendingRightClick> pending = std::exchange(gesture.pending_right_click, std::nullopt);
        if (pending && menu_allowed) {
            const Selection& active = core.selections.active();
            if (pending->offset < active.start || pending->offset >= active.end)
                core.move_to_with_affinity(pending->offset, false);
            menu = pending;
        }
    }
    Selection& active = core.selections.active_mut();
    // A caret has no direction, so a reversed flag left by the drag is cleared.
    if (active.is_empty()) active.reversed = false;
    gesture.selecting = false;
    gesture.word_selection_origin.reset();
    gesture.columnar_anchor.reset();
    return menu;
}

void drag_selection(InputCore& core, PointerGesture& gesture, const DisplayMap* map, const HitResult& hit,
                    bool single_line) {
    if (gesture.columnar_anchor) {
        // A columnar drag without a display map, or in a single-line field, does nothing instead
        // of falling back to a plain selection.
        if (single_line || !map) return;
        build_columnar_selection(core, *map, *gesture.columnar_anchor, ColumnarAnchor{hit.offset, hit.columns_past_end});
        return;
    }
    select_to_with_affinity(core, gesture, hit.offset, hit.affinity);
}

// Scroll offsets are zero or negative. A viewport 100 wide over content 250 wide allows x from
// -150 to 0 when left-aligned, and from -152 otherwise. Both minimums are at most 0, which
// std::clamp needs for a valid range.
platform::Point clamp_scroll_offset(platform::Point wanted, platform::Size viewport, platform::Size content,
                                    TextAlign align, bool single_line) {
    float base = align == TextAlign::Left ? 0.0f : -2.0f;
    float min_x = std::min(base, base + viewport.width - content.width);
    float min_y = std::min(0.0f, viewport.height - content.height);
    platform::Point out{std::clamp(wanted.x, min_x, 0.0f), std::clamp(wanted.y, min_y, 0.0f)};
    if (single_line) out.y = 0;
    return out;
}

}  // namespace input
