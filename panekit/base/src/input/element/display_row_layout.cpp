/*
 * Answers row and position questions from two sources. Wrapped and folded rows come from the
 * display map once it is prepared and agrees with the text on the line count; until then each
 * logical line counts as one row. Pixel positions come from the last layout, and there is no
 * answer for lines it does not hold.
 */
#include "base/input/display_row_layout.hpp"

#include <algorithm>

namespace input {

bool DisplayRowLayout::prepared() const {
    const DisplayMap& map = view_.map();
    // A differing line count means the wrapper's rows do not describe this text, so they must not
    // be used to index it.
    return map.is_prepared() && map.wrapper().line_count() == lines_len(text_);
}

std::optional<ByteRange> DisplayRowLayout::wrap_row(std::size_t offset, bool affinity) const {
    if (!prepared()) return std::nullopt;
    const TextWrapper& w = view_.map().wrapper();
    std::size_t line = text_.offset_to_line(std::min(offset, text_.len()));
    const LineItem* item = w.line_item(line);
    // A line with a single row is not wrapped and gives no range.
    if (!item || item->rows.size() < 2) return std::nullopt;
    DisplayPoint p = w.offset_to_display_point_with_affinity(offset, affinity);
    std::size_t start = line_start_offset(text_, line);
    const ByteRange& r = item->rows[std::min(p.local_row, item->rows.size() - 1)];
    // Row ranges count from the start of their line: row {40,75} of a line starting at 100 becomes
    // {140,175}.
    return ByteRange{start + r.start, start + r.end};
}

std::size_t DisplayRowLayout::display_row(std::size_t offset, bool affinity) const {
    if (!prepared()) return text_.offset_to_line(std::min(offset, text_.len()));
    const DisplayMap& map = view_.map();
    std::size_t wrap_row = map.wrapper().offset_to_display_point_with_affinity(offset, affinity).row;
    // A wrap row inside a fold has no display row, so the nearest visible one is used instead.
    if (auto d = map.fold_map().wrap_to_display(wrap_row)) return *d;
    return map.fold_map().nearest_visible_display_row(wrap_row);
}

std::size_t DisplayRowLayout::display_row_count() const {
    if (!prepared()) return lines_len(text_);
    return std::max<std::size_t>(1, view_.map().display_row_count());
}

std::size_t DisplayRowLayout::display_row_start(std::size_t row) const {
    if (!prepared()) return line_start_offset(text_, std::min(row, lines_len(text_) - 1));
    return view_.map().display_row_column_to_offset(row, 0);
}

std::size_t DisplayRowLayout::local_row(std::size_t offset) const {
    if (!prepared()) return 0;
    return view_.map().wrapper().offset_to_display_point(offset).local_row;
}

bool DisplayRowLayout::line_painted(std::size_t line) const {
    return view_.last_layout && view_.last_layout->line(line) != nullptr;
}

std::optional<RowHit> DisplayRowLayout::closest_index(std::size_t line, float x, std::size_t local_row) const {
    if (!view_.last_layout) return std::nullopt;
    const LastLayout& l = *view_.last_layout;
    const LineLayout* ll = l.line(line);
    if (!ll) return std::nullopt;
    float lh = l.line_height;
    // Aims at the vertical middle of the row, away from its neighbours: line height 20 and local
    // row 2 give y = 50.
    auto hit = ll->closest_index_for_position(l.metrics(), {x, lh * (float(local_row) + 0.5f)});
    if (!hit) return std::nullopt;
    return RowHit{hit->first, hit->second};
}

std::optional<float> DisplayRowLayout::x_for_index(std::size_t line, std::size_t column, bool affinity) const {
    if (!view_.last_layout) return std::nullopt;
    const LastLayout& l = *view_.last_layout;
    const LineLayout* ll = l.line(line);
    if (!ll) return std::nullopt;
    auto p = ll->position_for_index(column, l.metrics(), affinity);
    if (!p) return std::nullopt;
    return p->x;
}

}  // namespace input
