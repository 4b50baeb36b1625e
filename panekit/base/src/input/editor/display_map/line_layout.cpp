/*
 * Holds the shaped rows of one wrapped line and translates between points, byte indices and
 * painted output. The builder calls fill it: rows go in first, since setting them resets the
 * length and the whitespace marks are computed from them. Hit tests find a row by height, ask it
 * for a local index, add the lengths of the rows before it and map the sum past the concealed
 * ranges; position lookup runs the same path backwards.
 */
#include "base/input/editor/line_layout.hpp"

#include <algorithm>
#include <cmath>

namespace input {

LineLayout&& LineLayout::lines(std::vector<platform::ShapedLine> rows) && {
    rows_ = std::move(rows);
    len_ = 0;
    width_ = 0;
    for (const auto& r : rows_) {
        len_ += r.len();
        width_ = std::max(width_, r.width);
    }
    return std::move(*this);
}

// Must follow lines(), which would reset the length to the sum of the shaped rows. Sorting lets
// both index mappings stop at the first range beyond their index; the ranges must not overlap, or
// shared bytes count twice.
LineLayout&& LineLayout::with_concealed(std::vector<ByteRange> concealed, std::size_t full_len) && {
    std::sort(concealed.begin(), concealed.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    concealed_ = std::move(concealed);
    len_ = full_len;
    return std::move(*this);
}

LineLayout&& LineLayout::with_whitespaces(
    std::optional<std::pair<platform::ShapedLine, platform::ShapedLine>> indicators) && {
    indicators_ = std::move(indicators);
    whitespaces_.clear();
    if (!indicators_) return std::move(*this);
    float space_mark = indicators_->first.width;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        for (const auto& g : row.glyphs) {
            char c = g.index < row.text.size() ? row.text[g.index] : '\0';
            if (c == '\t') whitespaces_.push_back({i, g.x, true});
            // Centres the mark in the space: a glyph at x 10 with advance 8 and a mark 2 wide
            // gives 10 + 4 - 1 = 13. Tab marks stay at the glyph's left edge.
            if (c == ' ') whitespaces_.push_back({i, g.x + g.advance / 2 - space_mark / 2, false});
        }
    }
    return std::move(*this);
}

std::size_t LineLayout::display_to_buffer(std::size_t d) const {
    std::size_t added = 0;
    for (const auto& r : concealed_) {
        // An index right at a concealed range lands after it: with 2..4 concealed, 1 stays 1 but 2
        // becomes 4.
        if (d + added < r.start) break;
        added += r.len();
    }
    return d + added;
}

std::size_t LineLayout::buffer_to_display(std::size_t b) const {
    std::size_t removed = 0;
    for (const auto& r : concealed_) {
        if (r.start >= b) break;
        // An index inside a concealed range collapses to its start: with 2..4 concealed, 3 and 4
        // both become 2.
        removed += std::min(b, r.end) - r.start;
    }
    return b - removed;
}

float LineLayout::alignment_offset(const LineLayoutMetrics& m) const {
    TextAlign align = alignment == 0 ? TextAlign::Left
                      : alignment == 1 ? TextAlign::Center
                      : alignment == 2 ? TextAlign::Right
                                       : m.text_style_align;
    float offset = 0;
    if (align == TextAlign::Center) offset = (m.text_area_width - width_) * 0.5f;
    if (align == TextAlign::Right) offset = m.text_area_width - width_;
    // The widest row sets one offset for all rows; text wider than the area starts at the left
    // edge instead of going negative.
    return std::max(offset, 0.0f);
}

std::optional<WrappedLineHit> LineLayout::wrapped_line_at(const LineLayoutMetrics& m, platform::Point p) const {
    // These checks come before the division and the cast, which a zero height or a negative y
    // would break.
    if (rows_.empty() || m.line_height <= 0 || p.y < 0) return std::nullopt;
    auto i = std::size_t(p.y / m.line_height);
    if (i >= rows_.size()) return std::nullopt;
    std::size_t before = 0;
    for (std::size_t k = 0; k < i; ++k) before += rows_[k].len();
    float x_origin = x_offset + alignment_offset(m);
    return WrappedLineHit{i, before, p.x - x_origin - row_indent(i)};
}

std::optional<std::size_t> LineLayout::index_for_position(const LineLayoutMetrics& m, platform::Point p) const {
    auto hit = wrapped_line_at(m, p);
    if (!hit) return std::nullopt;
    auto index = rows_[hit->row].index_for_x(hit->x);
    if (!index) return std::nullopt;
    return display_to_buffer(*index + hit->row_start);
}

std::optional<std::pair<std::size_t, bool>> LineLayout::closest_index_for_position(const LineLayoutMetrics& m,
                                                                                   platform::Point p) const {
    auto hit = wrapped_line_at(m, p);
    if (!hit) return std::nullopt;
    const auto& row = rows_[hit->row];
    std::size_t local = row.closest_index_for_x(hit->x);
    // The end of this row is also the start of the next, so the flag tells which of the two was
    // hit.
    bool at_row_end = local == row.len() && hit->row + 1 < rows_.size();
    return std::pair{display_to_buffer(local + hit->row_start), at_row_end};
}

std::size_t LineLayout::closest_index_for_x(const LineLayoutMetrics& m, float x) const {
    x -= x_offset + alignment_offset(m);
    std::size_t before = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Takes the first row reaching x; if none does, the result is the end of the line.
        if (rows_[i].width + row_indent(i) >= x) return display_to_buffer(before + rows_[i].closest_index_for_x(x - row_indent(i)));
        before += rows_[i].len();
    }
    return display_to_buffer(before);
}

std::optional<platform::Point> LineLayout::position_for_index(std::size_t index, const LineLayoutMetrics& m,
                                                              bool affinity) const {
    std::size_t d = buffer_to_display(index);
    std::size_t start = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        std::size_t end = start + row.len();
        bool last = i + 1 == rows_.size();
        // With rows of 5 and 4 bytes, index 5 sits at the end of the first row with affinity, else
        // at the start of the second. An empty row holds only its own start.
        bool holds = row.len() == 0 ? d == start : (start <= d && (d < end || (d == end && (last || affinity))));
        if (holds) {
            float x = x_offset + alignment_offset(m) + row.x_for_index(d - start) + row_indent(i);
            return platform::Point{x, float(i) * m.line_height};
        }
        start = end;
    }
    return std::nullopt;
}

std::size_t LineLayout::columns_past_line_end(const LineLayoutMetrics& m, platform::Point p) const {
    if (m.column_width <= 0) return 0;
    auto hit = wrapped_line_at(m, p);
    if (!hit || hit->row + 1 != rows_.size()) return 0;
    // Rounds to the nearest column: 24 past the end with columns 10 wide gives 2. Points before
    // the end give 0.
    float columns = std::round((hit->x - rows_[hit->row].width) / m.column_width);
    return columns > 0 ? std::size_t(columns) : 0;
}

platform::Size LineLayout::size(float line_height) const {
    if (rows_.empty()) return {width_, 0};
    float w = rows_[0].width;
    // Recomputed instead of using the stored width, which leaves out the indent of continuation
    // rows.
    for (std::size_t i = 1; i < rows_.size(); ++i) w = std::max(w, rows_[i].width + wrap_indent);
    return {w, line_height * float(rows_.size())};
}

// Adds only the row indent to origin, not the x offset or alignment that the position lookups
// include. Marks are painted after the text.
void LineLayout::paint(platform::Point origin, float line_height, platform::Scene& scene) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].paint({origin.x + row_indent(i), origin.y + float(i) * line_height}, line_height, scene);
    if (!indicators_) return;
    for (const auto& w : whitespaces_) {
        const auto& mark = w.is_tab ? indicators_->second : indicators_->first;
        mark.paint({origin.x + w.x + row_indent(w.row), origin.y + float(w.row) * line_height}, line_height, scene);
    }
}

void LineLayout::paint_background(platform::Point origin, float line_height, platform::Scene& scene) const {
    if (!has_background) return;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].paint_background({origin.x + row_indent(i), origin.y + float(i) * line_height}, line_height, scene);
}

}  // namespace input
