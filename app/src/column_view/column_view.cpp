#include "column_view/column_view.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include <fmt/format.h>

#include "base/scrollbar_element.hpp"
#include "base/virtual_list_element.hpp"
#include "component/theme/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

namespace {

constexpr float max_height = 300;

float title_height(float rem) { return 0.75f * rem * 1.25f + 0.5f * rem + 1; }
float header_height(float rem) { return 0.875f * rem * 1.25f + 0.5f * rem + 2; }

// Padding 0.25 rem vertical and 0.5 rem horizontal, as every cell has.
platform::Div cell_box(float rem) {
    auto d = platform::div().flex_shrink(0).overflow_hidden().whitespace_nowrap().text_size(0.875f * rem);
    d.style().padding_top = d.style().padding_bottom = px(0.25f * rem);
    d.style().padding_left = d.style().padding_right = px(0.5f * rem);
    return d;
}

float table_width(const std::vector<properties::ColumnDef>& columns) {
    float w = 0;
    for (const properties::ColumnDef& c : columns) w += column_width(c);
    return w;
}

}  // namespace

bool is_read_only_column(std::string_view property) {
    static constexpr std::array<std::string_view, 11> read_only = {
        "ITEM", "TODO", "TAGS", "FILE", "LEVEL", "CLOSED", "ALLTAGS", "PRIORITY", "DEADLINE", "SCHEDULED", "CATEGORY"};
    const std::string upper = platform::unicode::ascii_upper(property);
    return std::find(read_only.begin(), read_only.end(), upper) != read_only.end();
}

float column_width(const properties::ColumnDef& column) {
    // Every cell of a column gets the same width, so the rows line up; the
    // format's width is the least a cell may be, and a cell is never more than
    // 40 px wider than that.
    return column.width ? 8.0f * static_cast<float>(*column.width) : 96.0f;
}

std::string column_cell_text(const properties::ColumnDef& column, const properties::ColumnViewRow& row,
                             std::size_t column_index) {
    std::string value = column_index < row.values.size() ? row.values[column_index] : std::string();
    if (column.property == "ITEM" && row.level > 1) value.insert(0, 2 * (row.level - 1), ' ');
    return value;
}

std::string column_header_text(const properties::ColumnDef& column) {
    std::string text = column.title ? *column.title : column.property;
    if (column.summary) text += '*';
    return text;
}

float ColumnView::row_height(float rem) { return 0.875f * rem * 1.25f + 0.5f * rem + 1; }

ColumnView ColumnView::make(Cx& cx) {
    ColumnView v;
    v.focus_handle = platform::FocusHandle(cx.app());
    auto weak = cx.weak_entity();
    platform::FocusHandle focus = v.focus_handle;
    v.keys_ = std::make_shared<platform::Subscription>(
        cx.app().intercept_keystrokes([weak, focus](const platform::Keystroke& k, platform::Window& w) {
            if (!focus.is_focused(w)) return false;
            bool taken = false;
            (void)weak.update(w.app(), [&](ColumnView& view, Cx& c) { taken = view.handle_key_down(k, w, c); });
            if (taken) w.refresh();
            return taken;
        }));
    return v;
}

void ColumnView::refresh(std::string_view text, std::size_t cursor, Cx& cx) {
    cursor = std::min(cursor, text.size());
    const std::optional<properties::Heading> heading = properties::find_heading_at_offset(text, cursor);
    columns = properties::resolve_columns_format(text, heading ? heading->offset : cursor);
    rows = buffer_scope || !heading ? properties::build_column_view_for_buffer(text, columns)
                                    : properties::build_column_view(text, heading->offset, columns);
    properties::apply_column_summaries(rows, columns);
    editing.reset();
    edit_buffer.clear();
    row_sizes_.reset();
    cx.notify();
}

void ColumnView::start_editing(std::size_t row, std::size_t column, Cx& cx) {
    if (row >= rows.size() || column >= columns.size()) return;
    if (is_read_only_column(columns[column].property)) return;
    editing = std::pair{row, column};
    edit_buffer = column < rows[row].values.size() ? rows[row].values[column] : std::string();
    cx.notify();
}

bool ColumnView::handle_key_down(const platform::Keystroke& key, platform::Window& window, Cx& cx) {
    if (!editing) return false;
    const auto [row, column] = *editing;
    if (key.key == "enter") {
        std::string value(platform::unicode::trim(edit_buffer));
        editing.reset();
        edit_buffer.clear();
        if (row < rows.size() && column < columns.size()) {
            auto& values = rows[row].values;
            if (values.size() <= column) values.resize(column + 1);
            values[column] = value;
            if (on_property_change_) {
                // The callback writes into the buffer and may refresh this
                // view, so it runs once this update is over.
                platform::Window* w = &window;
                cx.app().defer([callback = on_property_change_, offset = rows[row].offset,
                                property = columns[column].property, value = std::move(value), w](platform::App& app) {
                    callback(offset, property, value, *w, app);
                });
            }
        }
        cx.notify();
        return true;
    }
    if (key.key == "escape") {
        editing.reset();
        edit_buffer.clear();
        cx.notify();
        return true;
    }
    if (key.key == "backspace") {
        if (!edit_buffer.empty()) {
            const platform::unicode::Decoded last = platform::unicode::decode_before(edit_buffer, edit_buffer.size());
            edit_buffer.resize(edit_buffer.size() - std::max<std::size_t>(last.length, 1));
            cx.notify();
        }
        return true;
    }
    // A chord is a command, not typing: it goes on to the key bindings
    // (so ctrl-a adds nothing and Super-s still saves).
    if (key.modifiers.is_command()) return false;
    if (key.key == "space") {
        edit_buffer += ' ';
        cx.notify();
        return true;
    }
    // What the key types, so shift-a gives "A"; a character of more than one
    // byte (an accented letter) adds nothing.
    if (key.key_char && key.key_char->size() == 1) {
        edit_buffer += *key.key_char;
        cx.notify();
    }
    return true;
}

AnyElement ColumnView::render_header_cell(const properties::ColumnDef& column, platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    const float rem = window.rem_size();
    auto cell = cell_box(rem).w(px(column_width(column))).h(px(header_height(rem))).bg(c.sidebar_background)
                    .border_color(c.border).text_color(c.foreground);
    cell.style().border_right = 1;
    cell.style().border_bottom = 2;
    cell.style().text.font_weight = platform::FontWeight{platform::FontWeight::bold};
    return AnyElement(std::move(cell).child(AnyElement(column_header_text(column))));
}

AnyElement ColumnView::render_row(std::size_t index, platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    const float rem = window.rem_size();
    const float h = row_height(rem);
    const properties::ColumnViewRow& row = rows[index];
    auto line = platform::div().flex_row().w(px(table_width(columns))).h(px(h));
    if (index % 2 == 1) line = std::move(line).bg(platform::hsla(0, 0, 0.5f, 0.03f));
    auto weak = cx.weak_entity();
    for (std::size_t col = 0; col < columns.size(); ++col) {
        const bool edited = editing && editing->first == index && editing->second == col;
        auto cell = cell_box(rem)
                        .id(fmt::format("cv-{}-{}", index, col))
                        .w(px(column_width(columns[col])))
                        .h(px(h))
                        .border_color(c.border)
                        .text_color(c.foreground)
                        .cursor(platform::CursorStyle::pointing_hand)
                        .on_click([weak, index, col](const platform::ClickEvent&, platform::Window& w, platform::App& app) {
                            std::optional<platform::FocusHandle> focus;
                            (void)weak.update(app, [&](ColumnView& v, Cx& c2) {
                                v.start_editing(index, col, c2);
                                if (v.editing) focus = v.focus_handle;
                            });
                            if (focus) w.focus(*focus);
                        });
        cell.style().border_right = 1;
        cell.style().border_bottom = 1;
        if (edited) cell = std::move(cell).bg(platform::hsla(0.1388889f, 0.8f, 0.5f, 0.15f));
        std::string text = edited ? edit_buffer : column_cell_text(columns[col], row, col);
        line = std::move(line).child(AnyElement(std::move(cell).child(AnyElement(std::move(text)))));
    }
    return AnyElement(std::move(line));
}

AnyElement ColumnView::render(platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    const float rem = window.rem_size();
    if (columns.empty() || rows.empty()) {
        auto empty = platform::div()
                         .id("column-view")
                         .w(platform::percent(100))
                         .h(px(40))
                         .flex_shrink(0)
                         .flex_row()
                         .items(platform::Align::center)
                         .justify(platform::Justify::center)
                         .border_color(c.border)
                         .text_color(c.muted_foreground)
                         .text_size(0.875f * rem)
                         .child(AnyElement("No headings found for column view"));
        empty.style().border_bottom = 1;
        return AnyElement(std::move(empty));
    }

    auto title = platform::div()
                     .id("column-view-title")
                     .h(px(title_height(rem)))
                     .flex_shrink(0)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     .text_size(0.75f * rem)
                     .text_color(c.muted_foreground)
                     .border_color(c.border)
                     .child(AnyElement(fmt::format("Column View ({}) \u2014 {} headings, {} columns",
                                                   buffer_scope ? "Buffer" : "Subtree", rows.size(), columns.size())));
    title.style().border_bottom = 1;
    title.style().padding_top = title.style().padding_bottom = px(0.25f * rem);
    title.style().padding_left = title.style().padding_right = px(0.5f * rem);

    const float width = table_width(columns);
    auto header = platform::div().id("column-view-header").flex_row().flex_shrink(0).w(px(width));
    for (const properties::ColumnDef& col : columns) header = std::move(header).child(render_header_cell(col, window, cx));

    // One size per row, rebuilt when the rows or the rem size change.
    const float h = row_height(rem);
    if (!row_sizes_ || row_sizes_rem_ != rem || row_sizes_->size() != rows.size() ||
        (!row_sizes_->empty() && row_sizes_->front().width != width)) {
        row_sizes_ = std::make_shared<const std::vector<platform::Size>>(rows.size(), platform::Size{width, h});
        row_sizes_rem_ = rem;
    }
    const float body = std::min(h * static_cast<float>(rows.size()),
                                std::max(h, max_height - title_height(rem) - header_height(rem)));
    auto list = virtual_list::virtual_list(cx.entity(), "column-view-rows", virtual_list::Axis::Vertical, row_sizes_,
                                           [](ColumnView& v, virtual_list::IndexRange range, platform::Window& w, Cx& c2) {
                                               std::vector<AnyElement> out;
                                               for (std::size_t i = range.start; i < range.end && i < v.rows.size(); ++i)
                                                   out.push_back(v.render_row(i, w, c2));
                                               return out;
                                           })
                    .track_scroll(list_scroll_)
                    .style([width, body](platform::StyleRefinement& s) {
                        s.width = px(width);
                        s.height = px(body);
                    });

    // Wide formats scroll sideways; the header moves with the rows.
    auto table = platform::div()
                     .id("column-view-table")
                     .w(platform::percent(100))
                     .flex_shrink(0)
                     .overflow_x_scroll()
                     .track_scroll(horizontal_scroll_)
                     .child(AnyElement(platform::div()
                                           .flex_col()
                                           .w(px(width))
                                           .child(AnyElement(std::move(header)))
                                           .child(AnyElement(std::move(list)))));
    // The rows' scrollbar, at their right edge.
    auto handle = std::make_shared<virtual_list::VirtualListScrollHandle>(list_scroll_);
    auto body_area = platform::div()
                         .id("column-view-body")
                         .w(platform::percent(100))
                         .flex_shrink(0)
                         .child(AnyElement(std::move(table)))
                         .child(AnyElement(scrollbar::Scrollbar(handle).id("column-view-scrollbar").vertical()));
    body_area.style().position = platform::Position::relative;
    auto panel = platform::div()
                     .id("column-view")
                     .key_context("ColumnView")
                     .flex_col()
                     .flex_shrink(0)
                     .w(platform::percent(100))
                     .max_h(px(max_height))
                     .overflow_hidden()
                     .bg(c.background)
                     .child(AnyElement(std::move(title)))
                     .child(AnyElement(std::move(body_area)));
    // The panel holds the keys only while a cell is edited: once the edit
    // ends, its focus leaves the tree and the main view gives the keys back
    // to the editor, so what is typed next is not lost.
    if (editing) panel = std::move(panel).track_focus(focus_handle);
    return AnyElement(std::move(panel));
}

}  // namespace quorvel
