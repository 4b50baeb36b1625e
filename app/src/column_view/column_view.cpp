/*
 * Turns a text's headings into a table of cells, draws it as a panel and edits cells in place.
 * Free functions build the table as plain data; set_table installs it and drops the cached widths
 * and row sizes, which render then works out again. A click runs start_editing and focuses the
 * view, after which the interceptor from make feeds handle_key_down until Enter or Escape ends the
 * edit. When the text changes, edit_outside_columns tells whether to rebuild the table or let
 * follow_edit shift the rows' offsets. An edit is held as row and column indices, so it must be
 * checked whenever the table is replaced.
 */
#include "column_view/column_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "base/scrollbar_element.hpp"
#include "base/virtual_list_element.hpp"
#include "component/theme/theme.hpp"
#include "platform/app.hpp"
#include "base/theme.hpp"
#include "platform/div.hpp"
#include "platform/text_system.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

namespace {

// In px, for title, header and rows together; render fits as many whole rows as this leaves room
// for.
constexpr float max_height = 300;

// One line of 0.75 rem text at 1.25 line height, 0.5 rem of padding and a 1 px border: 15 + 8 + 1
// = 24 px at a rem of 16. The padding and border set in render must stay in step with this sum.
float title_height(float rem) { return 0.75f * rem * 1.25f + 0.5f * rem + 1; }
// The same sum for 0.875 rem text with the header's 2 px bottom border: 17.5 + 8 + 2 = 27.5 px at
// a rem of 16.
float header_height(float rem) { return 0.875f * rem * 1.25f + 0.5f * rem + 2; }

// Padding 0.25 rem vertical and 0.5 rem horizontal, as every cell has.
platform::Div cell_box(float rem) {
    // No shrinking, no wrapping and hidden overflow: a long value is cut at the cell's edge
    // instead of changing the width or height that the other rows rely on.
    auto d = platform::div().flex_shrink(0).overflow_hidden().whitespace_nowrap().text_size(0.875f * rem);
    d.style().padding_top = d.style().padding_bottom = px(0.25f * rem);
    d.style().padding_left = d.style().padding_right = px(0.5f * rem);
    return d;
}

float table_width(const std::vector<float>& widths) {
    float w = 0;
    for (float c : widths) w += c;
    return w;
}

// The header cells' text style: bold at 0.875 rem.
platform::Font header_font(const component::Theme& theme) {
    // Must match the family, weight and size the header cells are drawn with, or the widths
    // measured from it would not fit the drawn text.
    platform::Font font;
    font.family = theme.font_family;
    font.weight = platform::FontWeight{platform::FontWeight::bold};
    return font;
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
    // A row may hold fewer values than there are columns; the missing ones show as blank cells.
    std::string value = column_index < row.values.size() ? row.values[column_index] : std::string();
    // Level 3 gets 2 * (3 - 1) = 4 blanks. The level test also keeps a level of 0 from turning the
    // subtraction into a huge count.
    if (column.property == "ITEM" && row.level > 1) value.insert(0, 2 * (row.level - 1), ' ');
    return value;
}

// Used both for measuring in widths and for drawing in render_header_cell, so the "*" is counted
// in the column's width.
std::string column_header_text(const properties::ColumnDef& column) {
    std::string text = column.title ? *column.title : column.property;
    if (column.summary) text += '*';
    return text;
}

float fitted_column_width(const properties::ColumnDef& column, float header_width, float rem) {
    const float least = column_width(column);
    // The cell's padding (0.5 rem each side) and its 1 px right border.
    const float needed = std::ceil(header_width + rem + 1);
    // With no format width and a rem of 16, a header of 100 px needs 117 px and gets it, as that
    // lies between 96 and 136; one of 200 px needs 217, gets 136 and is cut.
    return std::clamp(needed, least, least + 40);
}

ColumnViewTable build_column_view_table(std::string_view text, std::size_t cursor, bool buffer_scope) {
    // The cursor may come from a longer, older text, so it is brought into range before the
    // heading lookup.
    cursor = std::min(cursor, text.size());
    const std::optional<properties::Heading> heading = properties::find_heading_at_offset(text, cursor);
    ColumnViewTable table;
    // The columns come first because the rows are built from them, and the summaries last because
    // they work on finished rows. With no heading found at the cursor, the format is resolved at
    // the cursor itself and the rows cover the whole buffer, even when buffer_scope is false.
    table.columns = properties::resolve_columns_format(text, heading ? heading->offset : cursor);
    table.rows = buffer_scope || !heading ? properties::build_column_view_for_buffer(text, table.columns)
                                          : properties::build_column_view(text, heading->offset, table.columns);
    properties::apply_column_summaries(table.rows, table.columns);
    return table;
}

// Text line, padding and a 1 px bottom border, 26.5 px at a rem of 16. The list gives each row
// this height without measuring, so render_row must draw cells of exactly this height.
float ColumnView::row_height(float rem) { return 0.875f * rem * 1.25f + 0.5f * rem + 1; }

ColumnView ColumnView::make(Cx& cx) {
    ColumnView v;
    v.focus_handle = platform::FocusHandle(cx.app());
    // The interceptor holds the view weakly, so that a handler stored in the app does not keep the
    // view alive.
    auto weak = cx.weak_entity();
    platform::FocusHandle focus = v.focus_handle;
    v.keys_ = std::make_shared<platform::Subscription>(
        cx.app().intercept_keystrokes([weak, focus](const platform::Keystroke& k, platform::Window& w) {
            // Keys go on untouched unless the view has the focus; this is tested on the captured
            // handle, without entering the view.
            if (!focus.is_focused(w)) return false;
            // Stays false when the update does not run, so the key is then passed on.
            bool taken = false;
            (void)weak.update(w.app(), [&](ColumnView& view, Cx& c) { taken = view.handle_key_down(k, w, c); });
            if (taken) w.refresh();
            return taken;
        }));
    return v;
}

namespace {

// A line a column may read: a heading, a drawer or property line, a keyword.
bool line_read_by_columns(std::string_view line) {
    // The star is tested before blanks are skipped: "* Plan" counts, the indented list item "  *
    // milk" does not. No blank is required after the stars, so "*bold*" at a line's start also
    // counts and merely costs a rebuild.
    if (!line.empty() && line[0] == '*') return true;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Drawer and keyword lines may be indented, so "  :EFFORT: 1h" counts like ":EFFORT: 1h".
    line.remove_prefix(i);
    return line.starts_with(':') || line.starts_with("#+");
}

// Whether a line that holds a byte of text[from, to) (`inclusive`: of
// text[from, to]) is one a column reads; the line holding `from` always counts.
bool lines_read_by_columns(std::string_view text, std::size_t from, std::size_t to, bool inclusive) {
    // Finds the start of the line holding `from`: the search begins one byte earlier, so a `from`
    // that sits on a newline belongs to the line it ends. Zero is handled apart because from - 1
    // would wrap around.
    std::size_t start = from == 0 ? std::string_view::npos : text.rfind('\n', from - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (line_read_by_columns(text.substr(start, end - start))) return true;
        const std::size_t next = end + 1;
        // `next` is where the following line starts. If it equals `to`, that line has no byte in
        // the half-open span and is skipped, but it is looked at when `to` is inclusive. The first
        // test ends the walk at the last line, which has no newline after it.
        if (end >= text.size() || (inclusive ? next > to : next >= to)) return false;
        start = next;
    }
}

}  // namespace

std::optional<EditOutsideColumns> edit_outside_columns(std::string_view before, std::string_view after) {
    const std::size_t least = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < least && before[head] == after[head]) ++head;
    // The common tail may not reach into the common head. From "aa" to "aaa" the head is 2 and the
    // tail is held at 0, which gives old_end 2, new_end 3 and a delta of 1.
    std::size_t tail = 0;
    while (tail < least - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    const std::size_t old_end = before.size() - tail;
    const std::size_t new_end = after.size() - tail;
    // Whole lines removed or added leave the lines around them as they were;
    // any other change rewrites the lines at both ends of its span.
    const bool whole_lines = (head == 0 || before[head - 1] == '\n') &&
                             (old_end == head || before[old_end - 1] == '\n') &&
                             (new_end == head || after[new_end - 1] == '\n');
    // For whole lines an empty side is skipped, as the line at `head` would otherwise be tested
    // though it did not change. Other changes need the inclusive end: deleting the newline in
    // "a\n* H" gives head 1 and old_end 2, and only by looking at the line that starts at 2 is the
    // lost heading noticed.
    const bool read = whole_lines ? (old_end > head && lines_read_by_columns(before, head, old_end, false)) ||
                                        (new_end > head && lines_read_by_columns(after, head, new_end, false))
                                  : lines_read_by_columns(before, head, old_end, true) ||
                                        lines_read_by_columns(after, head, new_end, true);
    if (read) return std::nullopt;
    // The ends are converted to signed before subtracting, since a deletion gives a negative
    // delta.
    return EditOutsideColumns{old_end, static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end)};
}

void ColumnView::follow_edit(const EditOutsideColumns& edit, Cx& cx) {
    // Rows before the change keep their offsets. With old_end 40 and delta -5, a row at 62 moves
    // to 57 and one at 10 stays. Row order, values and cached sizes are left alone, so an open
    // edit still points at its cell.
    for (properties::ColumnViewRow& row : rows)
        if (row.offset >= edit.old_end) row.offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(row.offset) + edit.delta);
    cx.notify();
}

void ColumnView::refresh(std::string_view text, std::size_t cursor, Cx& cx) {
    // Leaves keep_edit at false, which is what ends an edit in progress here.
    set_table(build_column_view_table(text, cursor, buffer_scope), cx);
}

void ColumnView::set_table(ColumnViewTable table, Cx& cx, bool keep_edit) {
    auto same_property = [](const properties::ColumnDef& a, const properties::ColumnDef& b) {
        return a.property == b.property;
    };
    // Must be worked out before the moves below replace the old table. Equal row counts keep the
    // edited row's index valid in the new table, so they are compared before it is used. Columns
    // are compared by property name alone: a new title or width does not end the edit, while a
    // reordered or removed column does.
    const bool kept = keep_edit && editing && table.rows.size() == rows.size() &&
                      std::equal(columns.begin(), columns.end(), table.columns.begin(), table.columns.end(), same_property) &&
                      table.rows[editing->first].level == rows[editing->first].level;
    columns = std::move(table.columns);
    rows = std::move(table.rows);
    if (!kept) {
        editing.reset();
        edit_buffer.clear();
        edit_selected = false;
    }
    // Both caches go even if the counts are unchanged, because a new table with as many columns
    // may still have other headers and widths.
    row_sizes_.reset();
    widths_.clear();
    cx.notify();
}

const std::vector<float>& ColumnView::widths(platform::Window& window, Cx& cx) {
    const float rem = window.rem_size();
    // A cleared cache fails the size test as long as there are columns. The returned reference is
    // to the member, so it holds only until the next measurement or set_table.
    if (widths_.size() == columns.size() && widths_rem_ == rem) return widths_;
    const platform::Font font = header_font(component::Theme::global(cx.app()));
    widths_.clear();
    for (const properties::ColumnDef& column : columns) {
        const std::string text = column_header_text(column);
        platform::TextRun run;
        // The run's length is in bytes and covers the whole text, so all of it is measured in the
        // header font.
        run.len = text.size();
        run.font = font;
        const platform::ShapedLine line = cx.app().text_system().shape_line(text, 0.875f * rem, {run});
        widths_.push_back(fitted_column_width(column, line.width, rem));
    }
    widths_rem_ = rem;
    return widths_;
}

void ColumnView::start_editing(std::size_t row, std::size_t column, Cx& cx) {
    // A click handler carries the indices of the frame it was drawn in, and the table may have
    // shrunk since.
    if (row >= rows.size() || column >= columns.size()) return;
    // Returns before any state is touched, so a click on a read-only cell leaves an edit in
    // another cell running.
    if (is_read_only_column(columns[column].property)) return;
    editing = std::pair{row, column};
    // The buffer starts from the stored value, or empty where the row has none; an empty one has
    // nothing to select. Starting on another cell overwrites the buffer, which is how the earlier
    // edit is dropped.
    edit_buffer = column < rows[row].values.size() ? rows[row].values[column] : std::string();
    edit_selected = !edit_buffer.empty();
    cx.notify();
}

bool ColumnView::handle_key_down(const platform::Keystroke& key, platform::Window& window, Cx& cx) {
    if (!editing) return false;
    // A copy of the indices, still usable after `editing` is reset below.
    const auto [row, column] = *editing;
    if (key.key == "enter") {
        // The trimmed text is copied out before edit_buffer is cleared.
        std::string value(platform::unicode::trim(edit_buffer));
        editing.reset();
        edit_buffer.clear();
        edit_selected = false;
        if (row < rows.size() && column < columns.size()) {
            auto& values = rows[row].values;
            // A row shorter than the column list grows up to the edited column, with empty values
            // in between.
            if (values.size() <= column) values.resize(column + 1);
            // The cell shows the new text at once. Summaries are not worked out again here; they
            // change with the next table.
            values[column] = value;
            if (on_property_change_) {
                // The callback writes into the buffer and may refresh this
                // view, so it runs once this update is over.
                platform::Window* w = &window;
                // Offset, property and value are captured by value, because the rows and columns
                // may have been replaced by the time the callback runs.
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
        // The stored value was never changed while typing, so dropping the buffer is enough to
        // bring the old text back.
        editing.reset();
        edit_buffer.clear();
        edit_selected = false;
        cx.notify();
        return true;
    }
    if (key.key == "backspace") {
        if (edit_selected) {
            edit_buffer.clear();
            edit_selected = false;
            cx.notify();
        } else if (!edit_buffer.empty()) {
            // Removes one whole character, not one byte: a buffer ending in a two-byte "é" shrinks
            // by 2. The minimum of 1 makes each press remove something even if the decoder reports
            // a length of 0.
            const platform::unicode::Decoded last = platform::unicode::decode_before(edit_buffer, edit_buffer.size());
            edit_buffer.resize(edit_buffer.size() - std::max<std::size_t>(last.length, 1));
            cx.notify();
        }
        return true;
    }
    // A chord is a command, not typing: it goes on to the key bindings
    // (so ctrl-a adds nothing and Super-s still saves).
    if (key.modifiers.is_command()) return false;
    // A typed character replaces a value still selected.
    auto type = [&](char c) {
        if (edit_selected) edit_buffer.clear();
        edit_selected = false;
        edit_buffer += c;
        cx.notify();
    };
    if (key.key == "space") {
        type(' ');
        return true;
    }
    // What the key types, so shift-a gives "A"; a character of more than one
    // byte (an accented letter) adds nothing.
    if (key.key_char && key.key_char->size() == 1) {
        type((*key.key_char)[0]);
        return true;
    }
    // A movement key keeps the old value: what is typed next goes after it.
    if (edit_selected && (key.key == "left" || key.key == "right" || key.key == "end" || key.key == "home")) {
        edit_selected = false;
        cx.notify();
    }
    // Remaining keys, such as tab or up, are reported as taken though they change nothing, so they
    // do not act elsewhere while a cell is edited.
    return true;
}

AnyElement ColumnView::render_header_cell(const properties::ColumnDef& column, platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    const float rem = window.rem_size();
    float width = column_width(column);
    const std::vector<float>& drawn = widths(window, cx);
    // The column is found by its address, so the argument must be an element of `columns`. A copy
    // would be drawn at its format width, out of line with the rows below it.
    for (std::size_t i = 0; i < columns.size() && i < drawn.size(); ++i)
        if (&columns[i] == &column) width = drawn[i];
    auto cell = cell_box(rem).w(px(width)).h(px(header_height(rem))).bg(c.sidebar_background)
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
    // Expects index to be below rows.size(), which the list callback in render checks.
    const std::vector<float> drawn = widths(window, cx);
    auto line = platform::div().flex_row().w(px(table_width(drawn))).h(px(h));
    if (index % 2 == 1) line = std::move(line).bg(platform::hsla(0, 0, 0.5f, 0.03f));
    auto weak = cx.weak_entity();
    for (std::size_t col = 0; col < columns.size(); ++col) {
        const bool edited = editing && editing->first == index && editing->second == col;
        auto cell = cell_box(rem)
                        .id(fmt::format("cv-{}-{}", index, col))
                        .w(px(drawn[col]))
                        .h(px(h))
                        .border_color(c.border)
                        .text_color(c.foreground)
                        .cursor(platform::CursorStyle::pointing_hand)
                        .on_click([weak, index, col](const platform::ClickEvent&, platform::Window& w, platform::App& app) {
                            // The focus is copied out of the update and set once it is over. It is
                            // set only if an edit is running, since the interceptor ignores keys
                            // without it; a click on a read-only cell with no edit open leaves the
                            // focus where it was.
                            std::optional<platform::FocusHandle> focus;
                            (void)weak.update(app, [&](ColumnView& v, Cx& c2) {
                                v.start_editing(index, col, c2);
                                if (v.editing) focus = v.focus_handle;
                            });
                            if (focus) w.focus(*focus);
                        });
        cell.style().border_right = 1;
        cell.style().border_bottom = 1;
        if (edited) {
            cell = std::move(cell).bg(platform::hsla(0.1388889f, 0.8f, 0.5f, 0.15f));
            // The edited cell draws the buffer in place of the stored value, in a box of the same
            // width and height, so the row does not shift while typing.
            line = std::move(line).child(AnyElement(std::move(cell).child(render_edited_text(window, cx))));
            continue;
        }
        line = std::move(line).child(AnyElement(std::move(cell).child(AnyElement(column_cell_text(columns[col], row, col)))));
    }
    return AnyElement(std::move(line));
}

// The edit buffer with a caret after it; a value still whole shows selected.
AnyElement ColumnView::render_edited_text(platform::Window& window, Cx& cx) const {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    const float rem = window.rem_size();
    auto text = platform::div().id("column-view-edit-text").whitespace_nowrap().child(AnyElement(edit_buffer));
    if (edit_selected) text = std::move(text).bg(c.selection_background);
    // As tall as one line of cell text, 17.5 px at a rem of 16, and kept from shrinking so that a
    // long value does not squeeze it away.
    auto caret = platform::div().id("column-view-caret").w(px(1)).h(px(0.875f * rem * 1.25f)).flex_shrink(0).bg(c.caret);
    return AnyElement(platform::div()
                          .flex_row()
                          .items(platform::Align::center)
                          .child(AnyElement(std::move(text)))
                          .child(AnyElement(std::move(caret))));
}

AnyElement ColumnView::render(platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    const float rem = window.rem_size();
    // Returns before any measuring, so the code below can count on at least one row and one
    // column.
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

    // Measures the columns if needed; the header cells and rows built later in this frame reuse
    // the cached widths.
    const float width = table_width(widths(window, cx));
    auto header = platform::div().id("column-view-header").flex_row().flex_shrink(0).w(px(width));
    // Iterates by reference, which render_header_cell needs to find each column's drawn width.
    for (const properties::ColumnDef& col : columns) header = std::move(header).child(render_header_cell(col, window, cx));

    // One size per row, rebuilt when the rows or the rem size change.
    const float h = row_height(rem);
    // The vector is shared with the list and kept between frames while nothing changed. The width
    // is compared too, as each entry holds the full table width.
    if (!row_sizes_ || row_sizes_rem_ != rem || row_sizes_->size() != rows.size() ||
        (!row_sizes_->empty() && row_sizes_->front().width != width)) {
        row_sizes_ = std::make_shared<const std::vector<platform::Size>>(rows.size(), platform::Size{width, h});
        row_sizes_rem_ = rem;
    }
    // Whole rows: the panel never ends in a row cut across.
    const float room = std::max(1.0f, std::floor((max_height - title_height(rem) - header_height(rem)) / h));
    // At a rem of 16, 300 - 24 - 27.5 leaves 248.5 px, or 9 whole rows of 26.5 px, so the body is
    // 238.5 px high; three rows take 79.5 px. The lower bound of 1 keeps a row visible when a
    // large rem leaves less room than that.
    const float body = h * std::min(static_cast<float>(rows.size()), room);
    auto list = virtual_list::virtual_list(cx.entity(), "column-view-rows", virtual_list::Axis::Vertical, row_sizes_,
                                           [](ColumnView& v, virtual_list::IndexRange range, platform::Window& w, Cx& c2) {
                                               std::vector<AnyElement> out;
                                               // The second test guards against a range that
                                               // reaches past the present rows.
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
    // The scrollbar is a sibling of the table, not a child, so it stays in place when a wide table
    // scrolls sideways.
    auto body_area = platform::div()
                         .id("column-view-body")
                         .w(platform::percent(100))
                         .flex_shrink(0)
                         .child(AnyElement(std::move(table)))
                         .child(AnyElement(scrollbar::Scrollbar(handle).id("column-view-scrollbar").vertical().show(base::ScrollbarShow::Always)));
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
