#include "text/render/table_rows.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/inline.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"
#include "text/render/paragraph_selection.hpp"

namespace base {

using platform::AnyElement;
using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Window;

TableRowsKey table_rows_key(const NodeContext& context, bool scroll, Window& window, App& app) {
    const platform::TextStyle& text = window.text_style();
    TableRowsKey key;
    key.font_family = text.font_family;
    key.font_size = text.font_size;
    key.font_weight = text.font_weight.value;
    key.font_style = static_cast<int>(text.font_style);
    key.line_height = text.line_height_px();
    key.white_space = static_cast<int>(text.white_space);
    key.rem_size = window.rem_size();
    const auto mono = Theme::global(app).tokens.typography.mono_font_family;  // held: the theme is a copy
    key.mono_family = mono ? *mono : std::string();
    key.scroll = scroll;
    key.style = context.style;
    return key;
}

bool TableRowHeights::holds(const Table& other, const TableRowsKey& other_key) const {
    if (!table || !(key == other_key) || table->rows.size() != other.rows.size()) return false;
    for (std::size_t r = 0; r < other.rows.size(); ++r) {
        const TableRow& a = table->rows[r];
        const TableRow& b = other.rows[r];
        if (a.size() != b.size()) return false;
        for (std::size_t c = 0; c < a.size(); ++c)
            if (a[c].paragraph.state != b[c].paragraph.state) return false;
    }
    return true;
}

TableRows::TableRows(std::vector<AnyElement> rows, std::shared_ptr<TableRowHeights> kept)
    : kept_(std::move(kept)), all_built_(true), rows_(std::move(rows)) {}

TableRows::TableRows(TableRowBuilder build, std::shared_ptr<TableRowHeights> kept)
    : kept_(std::move(kept)), build_(std::move(build)) {}

platform::LayoutId TableRows::request_layout(Window& window, App& app) {
    platform::Style style;
    if (all_built_) {
        std::vector<platform::LayoutId> ids;
        ids.reserve(rows_.size());
        for (auto& row : rows_) ids.push_back(row.request_layout(window, app));
        return window.request_layout(style, std::move(ids));
    }
    // Summed as the block layout stacks the rows, so every row lands where it would.
    tops_.assign(kept_->heights.size() + 1, 0);
    float y = 0;
    for (std::size_t r = 0; r < kept_->heights.size(); ++r) tops_[r + 1] = y += kept_->heights[r];
    style.height = platform::px(y);
    return window.request_layout(style, {});
}

AnyElement TableRows::build_at(std::size_t row, float y, Window& window, App& app) {
    AnyElement element = build_(row, window, app);
    platform::LayoutId id = element.request_layout(window, app);
    window.compute_layout(id, {width_, INFINITY}, {layout_origin_.x, layout_origin_.y + y});
    return element;
}

void TableRows::prepaint(Bounds bounds, Window& window, App& app) {
    offset_ = window.element_offset();
    width_ = bounds.size.width;
    layout_origin_ = {bounds.origin.x - offset_.x, bounds.origin.y - offset_.y};
    TableRowHeights& kept = *kept_;
    if (all_built_) {
        kept.heights.clear();
        for (auto& row : rows_) {
            row.prepaint(window, app);
            kept.heights.push_back(window.layout_bounds(row.layout_id()).size.height);
        }
        kept.width = width_;
        first_ = 0;
        return;
    }

    const std::size_t count = kept.heights.size();
    bool changed = false;
    if (kept.width != width_) {
        // Another width: every row measured again; the next frame lays the body out at the new height.
        float y = 0;
        for (std::size_t r = 0; r < count; ++r) {
            AnyElement element = build_at(r, y, window, app);
            kept.heights[r] = window.layout_bounds(element.layout_id()).size.height;
            y += kept.heights[r];
        }
        kept.width = width_;
        changed = true;
        tops_.assign(count + 1, 0);
        y = 0;
        for (std::size_t r = 0; r < count; ++r) tops_[r + 1] = y += kept.heights[r];
    }

    // The rows reaching into the mask and the window, a pixel or two around
    // them for the edges.
    const Bounds shown = window.content_mask()
                             .intersect(Bounds{{0, 0}, window.viewport_size()})
                             .value_or(Bounds{bounds.origin, {0, 0}});
    const float top = shown.top() - 2 - bounds.origin.y, bottom = shown.bottom() + 2 - bounds.origin.y;
    std::size_t first = 0;
    while (first < count && tops_[first + 1] <= top) ++first;
    std::size_t last = first;
    while (last < count && tops_[last] < bottom) ++last;
    first_ = first;
    rows_.clear();
    for (std::size_t r = first; r < last; ++r) {
        AnyElement element = build_at(r, tops_[r], window, app);
        const float height = window.layout_bounds(element.layout_id()).size.height;
        if (height != kept.heights[r]) kept.heights[r] = height, changed = true;
        element.prepaint(window, app);
        rows_.push_back(std::move(element));
    }
    if (changed) window.refresh();
}

void TableRows::paint(Bounds, Window& window, App& app) {
    for (auto& row : rows_) row.paint(window, app);
    if (all_built_ || !kept_->table) return;

    // The rows not built: their selections as painting them would leave them.
    const auto frame = current_text_view(app);
    const bool selectable = frame && frame->selectable;
    const bool gesture = selectable && (frame->select_all || frame->multi_click_kind != MultiClickKind::None ||
                                        frame->has_multi_click_text || frame->window_points.has_value());
    const std::size_t count = kept_->heights.size();
    const std::size_t last = first_ + rows_.size();
    if (gesture) {
        // Built, laid out and painted where they stand: they lie outside the
        // mask, so they add no pixels, only their selections.
        window.push_element_offset({offset_.x - window.element_offset().x, offset_.y - window.element_offset().y});
        for (std::size_t r = 0; r < count; ++r) {
            if (r >= first_ && r < last) continue;
            AnyElement element = build_at(r, tops_[r], window, app);
            element.prepaint(window, app);
            element.paint(window, app);
        }
        window.pop_element_offset();
        return;
    }
    const Table& table = *kept_->table;
    for (std::size_t r = 0; r < count && r < table.rows.size(); ++r) {
        if (r >= first_ && r < last) continue;
        for (const auto& cell : table.rows[r]) clear_painted_selection(cell.paragraph, selectable);
    }
}

}  // namespace base
