/*
 * Turns offsets of the displayed text into geometry read from a LastLayout. layout_match_range
 * collects a rectangle per covered wrap row and strings them into one closed path, going down
 * through the rectangles and back up along their left edges; point_for_offset finds a single caret
 * position. Both expect offsets of the same kind as line_starts, so masked text has to be
 * converted before the call.
 */
#include "base/input/range_paths.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace input {

namespace {
struct Rect {
    float left, top, right, bottom;
};
}  // namespace

std::optional<platform::PathPrimitive> layout_match_range(ByteRange range, const LastLayout& layout,
                                                          platform::Point origin) {
    // A range reaching outside the laid-out text gives no path, so callers that want its visible
    // part clamp it first, as prepaint does for selections.
    if (range.start >= range.end || range.start < layout.visible_start || range.end > layout.visible_end)
        return std::nullopt;
    float lh = layout.line_height;
    if (lh <= 0) return std::nullopt;
    auto m = layout.metrics();
    std::vector<Rect> rects;
    float top = layout.visible_top;
    for (std::size_t k = 0; k < layout.lines->size() && k < layout.line_starts.size(); ++k) {
        const LineLayout& line = (*layout.lines)[k];
        std::size_t s = layout.line_starts[k];
        // A range that ends where this line starts (a selected line break) stops on the line before.
        if (!rects.empty() && range.end <= s) break;
        float indent = layout.line_indent(k), factor = layout.row_height(k);
        platform::Size size = line.size(lh);
        auto sp = line.position_for_index(range.start > s ? range.start - s : 0, m, false);
        auto ep = line.position_for_index(range.end > s ? range.end - s : 0, m, true);
        if (!sp && !ep) {
            top += size.height * factor;
            continue;
        }
        // Both ends found means the range finishes here; otherwise it runs to the line's end and
        // goes on in the next.
        bool ends_here = sp && ep;
        platform::Point a = sp ? *sp : *line.position_for_index(0, m, false);
        platform::Point b = ep ? *ep : line.position_for_index(line.len(), m, true).value_or(a);
        // With a line height of 20, a start at y 0 and an end at y 40 give r = 2, hence three
        // rectangles.
        int r = int(std::ceil(b.y / lh)) - int(std::ceil(a.y / lh));
        float bottom_limit = top + size.height * factor;
        auto push = [&](Rect rc) {
            rc.top = std::min(rc.top, bottom_limit);
            rc.bottom = std::min(rc.bottom, bottom_limit);
            if (rc.left > rc.right) std::swap(rc.left, rc.right);
            rects.push_back(rc);
        };
        // The minimum width of 6 keeps a selected line break visible on an empty line.
        float first_right = std::max(a.x + 6, r == 0 ? b.x : size.width + indent);
        push({a.x, top + a.y, first_right, top + a.y + lh});
        for (int p = 1; p <= r; ++p) {
            float left = indent + line.wrap_indent;
            float right = p < r ? size.width + indent + line.wrap_indent : b.x;
            push({left, top + a.y + lh * float(p), right, top + a.y + lh * float(p + 1)});
        }
        top += size.height * factor;
        if (ends_here) break;
    }
    if (rects.empty()) return std::nullopt;
    platform::Point shift{origin.x + layout.gutter_width, origin.y};
    auto at = [&](float x, float y) { return platform::Point{x + shift.x, y + shift.y}; };
    platform::PathBuilder path;
    path.move_to(at(rects[0].right, rects[0].top));
    path.line_to(at(rects[0].right, rects[0].bottom));
    path.line_to(at(rects[0].left, rects[0].bottom));
    for (std::size_t i = 1; i < rects.size(); ++i) {
        path.line_to(at(rects[i].right, rects[i].top));
        path.line_to(at(rects[i].right, rects[i].bottom));
        path.line_to(at(rects[i].left, rects[i].bottom));
    }
    std::size_t n = rects.size() - 1;
    path.line_to(at(rects[n].left, rects[n].top));
    for (std::size_t k = n; k-- > 0;) {
        // Where two left edges differ, an extra corner makes the outline step instead of slanting.
        if (rects[k].left != rects[k + 1].left) path.line_to(at(rects[k].left, rects[k + 1].top));
        path.line_to(at(rects[k].left, rects[k].top));
    }
    path.close();
    return path.fill(platform::Background{});
}

platform::Point point_for_offset(const LastLayout& layout, std::size_t buffer_line, std::size_t offset, bool affinity,
                                 std::size_t fallback_row) {
    // A line that is not laid out still gets a height from its display row, which cursor following
    // needs: row 120 at height 20 gives 2400.
    platform::Point fallback{0, layout.line_height * float(fallback_row)};
    auto k = layout.index_of(buffer_line);
    if (!k || *k >= layout.lines->size() || *k >= layout.line_starts.size()) return fallback;
    float y0 = layout.line_top(*k);
    std::size_t s = layout.line_starts[*k];
    auto p = (*layout.lines)[*k].position_for_index(offset > s ? offset - s : 0, layout.metrics(), affinity);
    if (!p) return fallback;
    return {p->x, y0 + p->y};
}

}  // namespace input
