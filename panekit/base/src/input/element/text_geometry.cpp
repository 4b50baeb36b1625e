/*
 * Converts between text offsets and places on screen using the layout kept from the last frame,
 * and works out the scroll that brings an offset into view. Offsets in the text go through
 * display_offset before they meet a laid-out line and come back through text_offset, because a
 * masked field lays out different bytes from those it stores. With no layout recorded yet, the
 * lookups return nullopt and the scroll request returns false.
 */
#include "base/input/text_geometry.hpp"

#include <algorithm>

#include "base/input/scroll_metrics.hpp"

namespace input {

std::size_t display_offset(const InputCore& core, std::size_t offset) {
    if (!core.masked) return offset;
    // Masked text shows three bytes per character, so an offset with 4 characters before it
    // becomes 12, however many bytes those characters take in the text.
    return 3 * core.text.offset_to_char(std::min(offset, core.text.len()));
}

std::size_t text_offset(const InputCore& core, std::size_t display) {
    if (!core.masked) return std::min(display, core.text.len());
    // Integer division takes a position inside a mask character back to that character's start:
    // display 7 gives character 2.
    std::size_t chars = std::min(display / 3, core.text.char_count());
    return core.text.char_to_offset(chars);
}

std::optional<platform::Bounds> bounds_for_range(const InputCore& core, const TextViewState& view, Utf16Range range) {
    if (!view.last_layout || !view.last_bounds) return std::nullopt;
    const LastLayout& l = *view.last_layout;
    ByteRange bytes = core.range_from_utf16(range);
    std::size_t start = display_offset(core, bytes.start), end = display_offset(core, bytes.end);
    std::optional<platform::Point> start_point;
    std::optional<float> end_x;
    auto m = l.metrics();
    float top = l.visible_top;
    for (std::size_t k = 0; k < l.lines->size() && k < l.line_starts.size(); ++k) {
        const LineLayout& line = (*l.lines)[k];
        std::size_t s = l.line_starts[k];
        // Start and end are looked up separately because they can sit on different lines. An
        // offset before this line's start is taken as index 0, so a range that begins above the
        // first laid-out line is anchored at that line's beginning.
        if (!start_point)
            if (auto p = line.position_for_index(start > s ? start - s : 0, m, false))
                start_point = platform::Point{p->x, p->y + top};
        if (!end_x)
            if (auto p = line.position_for_index(end > s ? end - s : 0, m, false)) end_x = p->x;
        if (start_point && end_x) break;
        // Advanced after the lookups, which need this line's own top.
        top += line.size(l.line_height).height;
    }
    platform::Point sp = start_point.value_or(platform::Point{});
    float ex = end_x.value_or(0.0f);
    platform::Point origin = view.last_bounds->origin;
    // Line positions exclude the gutter and the element's origin, so both are added here. The
    // height is one line, whatever the range covers.
    return platform::Bounds{{origin.x + l.gutter_width + sp.x, origin.y + sp.y}, {ex - sp.x, l.line_height}};
}

// The result is relative to the element's origin with the gutter included, whereas
// bounds_for_range adds the origin as well. An offset whose line is not among the laid-out ones
// yields nullopt.
std::optional<LaidOutOffset> line_and_position_for_offset(const InputCore& core, const TextViewState& view,
                                                          std::size_t offset) {
    if (!view.last_layout) return std::nullopt;
    const LastLayout& l = *view.last_layout;
    offset = std::min(offset, core.text.len());
    const std::size_t line = core.text.offset_to_line(offset);
    const auto index = l.index_of(line);
    if (!index || !l.lines || *index >= l.lines->size() || *index >= l.line_starts.size()) return std::nullopt;
    const std::size_t display = display_offset(core, offset), start = l.line_starts[*index];
    const auto p = (*l.lines)[*index].position_for_index(display > start ? display - start : 0, l.metrics(), false);
    if (!p) return std::nullopt;
    return LaidOutOffset{line, platform::Point{l.gutter_width + p->x, l.line_top(*index) + p->y}};
}

std::optional<std::size_t> character_index_for_point(const InputCore& core, const TextViewState& view,
                                                     platform::Point point) {
    if (!view.last_layout || !view.last_bounds) return std::nullopt;
    if (!view.last_bounds->contains(point)) return std::nullopt;
    const LastLayout& l = *view.last_layout;
    platform::Point local = point - view.last_bounds->origin;
    local.x -= l.gutter_width;
    auto m = l.metrics();
    for (std::size_t k = 0; k < l.lines->size() && k < l.line_starts.size(); ++k) {
        // Each line answers for its own rows only.
        float top = l.line_top(k);
        if (auto index = (*l.lines)[k].index_for_position(m, {local.x, local.y - top})) {
            std::size_t offset = text_offset(core, l.line_starts[k] + *index);
            // At or past the end, the answer is the whole UTF-16 length, the position after the
            // last character.
            if (offset >= core.text.len()) return core.text.utf16_len();
            return core.text.offset_to_utf16(offset);
        }
    }
    return std::nullopt;
}

// Leaves the new scroll in pending_scroll and does not touch the scroll handle. A false result
// means that nothing in the view was changed.
bool scroll_to_with_padding(const InputCore& core, TextViewState& view, std::size_t offset, ScrollHint hint,
                            bool with_padding) {
    if (view.keep_scroll_position || !view.last_layout || !view.last_bounds) return false;
    const LastLayout& l = *view.last_layout;
    float lh = l.line_height;
    if (lh <= 0) return false;
    offset = std::min(offset, core.text.len());
    std::size_t line = core.text.offset_to_line(offset);
    const DisplayMap& map = view.map();
    float row_y = lh * float(map.buffer_line_to_display_row(line));
    float x = 0;
    if (const LineLayout* ll = l.line(line)) {
        std::size_t s = line_start_offset(core.text, line);
        if (auto p = ll->position_for_index(display_offset(core, offset) - display_offset(core, s), l.metrics(),
                                            core.end_of_line_affinity)) {
            row_y += p->y;
            x = p->x;
        }
    } else if (map.is_prepared()) {
        // This line was not laid out, so the wrapper supplies the row within it and x stays 0.
        row_y += lh * float(map.wrapper().offset_to_display_point(offset).local_row);
    }

    platform::Size viewport = view.last_element_bounds.size;
    // The floor at zero comes before the cast because converting a negative float to an unsigned
    // type is undefined.
    std::size_t visible_rows = std::size_t(std::max(0.0f, viewport.height / lh));
    float margin = lh;
    if (with_padding)
        margin = cursor_surrounding_padding(view.mode.auto_grow_layout() != nullptr, view.cursor_surrounding_lines,
                                            visible_rows, lh);
    // A scroll still pending from an earlier call is the starting point, so successive requests
    // build on one another.
    ScrollOffset current = view.pending_scroll.value_or(
        ScrollOffset{view.scroll_handle.offset().x, view.scroll_handle.offset().y});
    ScrollOffset next = current;
    // Scroll offsets are zero or negative, so -next.y is the top of the visible area. With 20 px
    // rows, a 20 px margin, a 100 px viewport and row_y 200 at offset 0, the lower limit 240 lies
    // beyond 100, and next.y becomes -140.
    if (row_y - margin < -next.y) next.y = -(row_y - margin);
    else if (row_y + lh + margin > -next.y + viewport.height) next.y = -(row_y + lh + margin - viewport.height);
    float text_width = viewport.width - l.gutter_width - 2;
    if (x + next.x < 0) next.x = -x;
    else if (x + next.x > text_width) next.x = text_width - x;

    // y falls when moving towards the end, so a hint discards a vertical move in the opposite
    // direction.
    if (hint == ScrollHint::TowardsEnd) next.y = std::min(next.y, current.y);
    if (hint == ScrollHint::TowardsStart) next.y = std::max(next.y, current.y);
    platform::Size content = view.last_scroll_size;
    // Past the end of the last frame's text (a paste of many lines): its size
    // would hold the view short, so the next frame, laid out over the text as
    // it is now, brings the offset into view.
    if (-next.y + viewport.height > content.height) view.reveal_offset = offset;
    // Content 300 px high in a 100 px viewport allows -200 to 0. The inner min keeps the lower
    // bound at or below 0 when the content is shorter than the viewport, as std::clamp requires.
    next.y = std::clamp(next.y, std::min(0.0f, viewport.height - content.height), 0.0f);
    next.x = std::clamp(next.x, std::min(0.0f, viewport.width - content.width), 0.0f);
    view.pending_scroll = next;
    return true;
}

}  // namespace input
