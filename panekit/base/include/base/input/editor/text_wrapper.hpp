#pragma once
// How every buffer line breaks into wrap rows at the current wrap width, and the
// conversions between byte offsets and wrapped positions. Wrap rows are counted
// from 0 over the whole text. After an edit only the touched lines are re-wrapped.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/input/editor/inline_widget.hpp"
#include "base/input/rope_ext.hpp"
#include "platform/text_system.hpp"

namespace input {

// A wrapped position: the wrap row over the whole text, the row within its
// line, and the byte column from the row's start.
struct DisplayPoint {
    std::size_t row = 0;
    std::size_t local_row = 0;
    std::size_t column = 0;
    bool operator==(const DisplayPoint&) const = default;
};

// The rows of one line, in order. Most lines are a single row, kept in the
// record itself: a note of hundreds of thousands of lines needs no heap block
// per line.
class WrapRows {
public:
    std::size_t size() const { return many_.empty() ? std::size_t(one_) : many_.size(); }
    bool empty() const { return size() == 0; }
    const ByteRange* begin() const { return many_.empty() ? &first_ : many_.data(); }
    const ByteRange* end() const { return begin() + size(); }
    const ByteRange& operator[](std::size_t k) const { return begin()[k]; }
    const ByteRange& back() const { return begin()[size() - 1]; }
    void clear() {
        many_.clear();
        one_ = false;
    }
    void push_back(ByteRange row);
    std::vector<ByteRange> to_vector() const { return {begin(), end()}; }
    bool operator==(const WrapRows& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    ByteRange first_;
    bool one_ = false;               // first_ is the only row
    std::vector<ByteRange> many_;    // every row, once there are two or more
};

struct LineItem {
    std::size_t len = 0;               // bytes, without the line feed
    WrapRows rows;                     // relative to the line start; never empty
    std::uint32_t indent = 0;          // continuation indent in characters
};

// Row ranges narrower than this are not useful; a narrower width wraps at it.
inline constexpr float min_wrap_width = 20.0f;

class TextWrapper {
public:
    // `text_system` may be null: then no line is ever soft-wrapped.
    TextWrapper(platform::TextSystem* text_system, platform::Font font, float font_size,
                std::optional<float> wrap_width);

    // Setters re-wrap the whole text only when the value changed. Indents and
    // tag padding re-wrap only the lines whose value changed, and they move
    // with every edit until they are set again; both answer whether they changed.
    void set_wrap_width(std::optional<float> width);
    void set_font(platform::Font font, float font_size);
    void set_wrapping_indent(bool on);
    bool set_line_indent_chars(std::vector<std::uint32_t> chars);
    bool set_tag_padding_ranges(std::vector<ByteRange> ranges);
    const std::vector<std::uint32_t>& line_indent_chars() const { return line_indent_chars_; }
    const std::vector<ByteRange>& tag_padding_ranges() const { return tag_padding_ranges_; }
    // True when the widgets changed.
    bool set_inline_widgets(std::vector<InlineWidget> widgets);

    // Re-wraps the lines an edit touched: `range` in the old text was replaced
    // by `inserted`, giving `new_text`.
    void update(const Rope& new_text, ByteRange range, std::string_view inserted);
    // Wraps the whole of `text` (also the first time).
    void wrap_all(const Rope& text);

    std::size_t total_rows() const { return row_prefix_.back(); }
    std::size_t line_count() const { return lines_.size(); }
    const Rope& text() const { return text_; }
    const LineItem* line_item(std::size_t line) const;
    std::optional<float> wrap_width() const { return wrap_width_; }
    bool wrapping_indent() const { return wrapping_indent_; }
    float space_width() const { return space_width_; }

    // [first wrap row, one past the last); an empty range at the end for a line past the end.
    ByteRange buffer_line_to_wrap_row_range(std::size_t line) const;
    // The last line (at least 0) for a row past the end.
    std::size_t wrap_row_to_buffer_line(std::size_t row) const;
    // With affinity an offset at a soft break stays at the end of the upper row.
    DisplayPoint offset_to_display_point_with_affinity(std::size_t offset, bool affinity) const;
    DisplayPoint offset_to_display_point(std::size_t offset) const {
        return offset_to_display_point_with_affinity(offset, false);
    }
    std::size_t display_point_to_offset(DisplayPoint point) const;
    Point display_point_to_point(DisplayPoint point) const;

private:
    bool wraps() const { return wrap_width_.has_value() && text_system_ != nullptr; }
    void update_lines(const Rope& new_text, ByteRange range, std::size_t inserted_len, bool edit);
    void rewrap_lines(std::vector<std::size_t> lines);
    void move_annotations(ByteRange range, std::size_t inserted_len, std::size_t old_first, std::size_t old_last,
                          std::size_t new_lines);
    LineItem wrap_line_item(std::size_t line, std::size_t line_start, std::string_view content) const;
    // The same into an existing record, reusing its rows' storage.
    void wrap_line_into(LineItem& item, std::size_t line, std::size_t line_start, std::string_view content) const;
    // Every line of the current text again (the width, font or indent changed).
    void rewrap_all();
    // From this many lines on, lines re-wrapped together are cut from one slice of the text.
    static constexpr std::size_t many_lines = 64;
    void rewrap_inline_widget_lines();
    // The row counts of lines from `from` on changed (entries up to it are kept).
    void rebuild_prefix(std::size_t from = 0);
    void recompute_space_width();
    float width_for_line(std::size_t line) const;

    platform::TextSystem* text_system_;
    Rope text_;
    std::vector<std::uint32_t> line_indent_chars_;
    std::vector<ByteRange> tag_padding_ranges_;
    std::vector<InlineWidget> inline_widgets_;
    std::optional<float> wrap_width_;
    platform::Font font_;
    std::vector<LineItem> lines_;
    // row_prefix_[i]: wrap rows before line i; one extra entry for the total.
    std::vector<std::size_t> row_prefix_{0};
    float font_size_;
    float space_width_ = 0;
    bool wrapping_indent_ = true;
};

}  // namespace input
