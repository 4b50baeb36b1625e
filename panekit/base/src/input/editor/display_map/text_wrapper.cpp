#include "base/input/editor/text_wrapper.hpp"

#include "base/input/editor/editor_extras.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace input {

namespace {

bool range_less(const ByteRange& a, const ByteRange& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; }

// Calls fn(line, line_start, content) for the lines first..last of `text`,
// content without its line feed, walking the rope's chunks: a line inside one
// chunk is a view into it and only a line across chunks is copied, so a whole
// note is wrapped without a flat copy of it.
template <class Fn>
void for_each_line(const Rope& text, std::size_t first, std::size_t last, Fn&& fn) {
    std::size_t start = line_start_offset(text, first);
    Rope::ChunkCursor cursor = text.chunk_cursor(start);
    std::string_view chunk = cursor.chunk();
    std::size_t at = start - cursor.start();
    std::string across;  // the part of the current line in earlier chunks
    bool split = false;
    for (std::size_t line = first; line <= last;) {
        const std::size_t feed = chunk.find('\n', at);
        if (feed == std::string_view::npos) {
            across.append(chunk.substr(at));
            split = true;
            if (!cursor.next()) {
                fn(line, start, std::string_view(across));
                return;
            }
            chunk = cursor.chunk();
            at = 0;
            continue;
        }
        if (split) {
            across.append(chunk.substr(at, feed - at));
            fn(line, start, std::string_view(across));
            across.clear();
            split = false;
        } else {
            fn(line, start, chunk.substr(at, feed - at));
        }
        start = cursor.start() + feed + 1;
        at = feed + 1;
        ++line;
    }
}

}  // namespace

void WrapRows::push_back(ByteRange row) {
    if (many_.empty() && !one_) {
        first_ = row;
        one_ = true;
        return;
    }
    if (many_.empty()) many_.push_back(first_);
    many_.push_back(row);
}

TextWrapper::TextWrapper(platform::TextSystem* text_system, platform::Font font, float font_size,
                         std::optional<float> wrap_width)
    : text_system_(text_system), wrap_width_(wrap_width), font_(std::move(font)), font_size_(font_size) {}

void TextWrapper::set_wrap_width(std::optional<float> width) {
    if (width == wrap_width_) return;
    wrap_width_ = width;
    rewrap_all();
}

void TextWrapper::set_font(platform::Font font, float font_size) {
    if (font == font_ && font_size == font_size_) return;
    font_ = std::move(font);
    font_size_ = font_size;
    recompute_space_width();
    // Unwrapped lines are one row each whatever the font.
    if (wraps()) rewrap_all();
}

void TextWrapper::set_wrapping_indent(bool on) {
    if (on == wrapping_indent_) return;
    wrapping_indent_ = on;
    if (wraps()) rewrap_all();
}

bool TextWrapper::set_line_indent_chars(std::vector<std::uint32_t> chars) {
    if (chars == line_indent_chars_) return false;
    // Rows depend on the indents only while lines wrap; then only the lines
    // whose indent changed are wrapped again (a line past a list has none).
    std::vector<std::size_t> changed;
    if (wraps()) {
        auto indent = [](const std::vector<std::uint32_t>& v, std::size_t i) { return i < v.size() ? v[i] : 0u; };
        for (std::size_t i = 0; i < std::max(chars.size(), line_indent_chars_.size()); ++i)
            if (indent(chars, i) != indent(line_indent_chars_, i)) changed.push_back(i);
    }
    line_indent_chars_ = std::move(chars);
    recompute_space_width();
    if (wraps()) rewrap_lines(changed);
    return true;
}

bool TextWrapper::set_tag_padding_ranges(std::vector<ByteRange> ranges) {
    if (ranges == tag_padding_ranges_) return false;
    std::sort(ranges.begin(), ranges.end(), range_less);
    if (ranges == tag_padding_ranges_) return false;
    std::vector<ByteRange> differ;
    if (wraps())
        std::set_symmetric_difference(ranges.begin(), ranges.end(), tag_padding_ranges_.begin(),
                                      tag_padding_ranges_.end(), std::back_inserter(differ), range_less);
    tag_padding_ranges_ = std::move(ranges);
    if (!wraps()) return true;
    std::vector<std::size_t> lines;
    for (const auto& r : differ)
        if (r.start <= text_.len()) lines.push_back(text_.offset_to_line(r.start));
    rewrap_lines(lines);
    return true;
}

void TextWrapper::rewrap_lines(std::vector<std::size_t> lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    lines.erase(std::lower_bound(lines.begin(), lines.end(), lines_.size()), lines.end());
    if (lines.empty()) return;
    if (lines.size() < many_lines) {
        for (std::size_t line : lines)
            wrap_line_into(lines_[line], line, line_start_offset(text_, line), slice_line(text_, line));
    } else {
        // Many lines (the indents of a whole note arriving at once): the text
        // from the first to the last walked once, instead of looking every
        // line up in the rope and copying it out on its own.
        auto next = lines.begin();
        for_each_line(text_, lines.front(), lines.back(), [&](std::size_t line, std::size_t start, std::string_view content) {
            if (next == lines.end() || line != *next) return;
            wrap_line_into(lines_[line], line, start, content);
            ++next;
        });
    }
    rewrap_inline_widget_lines();
    rebuild_prefix();
}

void TextWrapper::rewrap_all() {
    if (lines_.size() != text_.line_count()) return wrap_all(text_);
    // Every line of the same text again, each in its own record: most keep
    // their one row, and none needs fresh storage for it.
    for_each_line(text_, 0, lines_.size() - 1, [&](std::size_t line, std::size_t start, std::string_view content) {
        wrap_line_into(lines_[line], line, start, content);
    });
    rewrap_inline_widget_lines();
    rebuild_prefix();
}

void TextWrapper::move_annotations(ByteRange range, std::size_t inserted_len, std::size_t old_first,
                                   std::size_t old_last, std::size_t new_lines) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tag_padding_ranges_.size(); ++i) {
        const ByteRange r = tag_padding_ranges_[i];
        if (r.end < range.start) tag_padding_ranges_[kept++] = r;
        else if (auto moved = adjust_annotation_range(r, range, inserted_len)) tag_padding_ranges_[kept++] = *moved;
    }
    tag_padding_ranges_.resize(kept);
    if (old_first < line_indent_chars_.size()) {
        const std::uint32_t value = line_indent_chars_[old_first];
        const auto first = line_indent_chars_.begin() + std::ptrdiff_t(old_first) + 1;
        const auto last = line_indent_chars_.begin() + std::ptrdiff_t(std::min(old_last + 1, line_indent_chars_.size()));
        const auto at = line_indent_chars_.erase(first, std::max(first, last));
        line_indent_chars_.insert(at, new_lines, value);
    }
}

bool TextWrapper::set_inline_widgets(std::vector<InlineWidget> widgets) {
    if (widgets == inline_widgets_) return false;
    inline_widgets_ = std::move(widgets);
    wrap_all(text_);
    return true;
}

void TextWrapper::recompute_space_width() {
    space_width_ = 0;
    if (!text_system_) return;
    auto id = text_system_->font_id(font_);
    if (id) space_width_ = text_system_->advance(*id, font_size_, U' ');
}

float TextWrapper::width_for_line(std::size_t line) const {
    float indent = line < line_indent_chars_.size() ? float(line_indent_chars_[line]) * space_width_ : 0.0f;
    return std::max(*wrap_width_ - indent, min_wrap_width);
}

LineItem TextWrapper::wrap_line_item(std::size_t line, std::size_t line_start, std::string_view content) const {
    LineItem item;
    wrap_line_into(item, line, line_start, content);
    return item;
}

void TextWrapper::wrap_line_into(LineItem& item, std::size_t line, std::size_t line_start,
                                 std::string_view content) const {
    item.len = content.size();
    item.rows.clear();
    item.indent = 0;
    if (!wrap_width_ || !text_system_) {
        item.rows.push_back({0, item.len});
        return;
    }
    float width = width_for_line(line);

    // Tag padding is blank room that must not push the tags onto a row of their own.
    std::optional<ByteRange> cut;
    auto from = std::lower_bound(tag_padding_ranges_.begin(), tag_padding_ranges_.end(), line_start + 1,
                                 [](const ByteRange& r, std::size_t v) { return r.start < v; });
    for (auto it = from; it != tag_padding_ranges_.end() && it->start <= line_start + item.len; ++it) {
        const ByteRange& r = *it;
        if (r.start <= line_start || r.empty() || r.end > line_start + item.len) continue;
        std::size_t s = r.start - line_start, e = r.end - line_start;
        if (!text_.is_char_boundary(r.start) || !text_.is_char_boundary(r.end)) continue;
        cut = ByteRange{s, e};
        break;
    }
    // Only a line with tag padding is copied, to leave the padding out.
    std::string without_padding;
    std::string_view wrapped_text = content;
    if (cut) {
        without_padding.reserve(content.size() - cut->len());
        without_padding.append(content.substr(0, cut->start)).append(content.substr(cut->end));
        wrapped_text = without_padding;
    }

    auto bounds = platform::wrap_line(*text_system_, font_, font_size_,
                                      {platform::LineFragment::of_text(wrapped_text)}, width, wrapping_indent_);
    item.indent = wrapping_indent_ && !bounds.empty() ? std::uint32_t(std::min<std::size_t>(bounds[0].next_indent, 256)) : 0;
    auto map_back = [&](std::size_t ix) { return cut && ix > cut->start ? ix + cut->len() : ix; };
    std::size_t row_start = 0;
    for (const auto& b : bounds) {
        std::size_t ix = map_back(b.ix);
        if (ix <= row_start || ix > item.len) continue;
        item.rows.push_back({row_start, ix});
        row_start = ix;
    }
    if (item.rows.empty() || row_start < item.len) item.rows.push_back({row_start, item.len});
}

void TextWrapper::rewrap_inline_widget_lines() {
    if (!wrap_width_ || !text_system_ || inline_widgets_.empty()) return;
    std::vector<InlineWidget> widgets = inline_widgets_;
    std::sort(widgets.begin(), widgets.end(), [](const auto& a, const auto& b) { return a.range.start < b.range.start; });
    std::size_t i = 0;
    while (i < widgets.size()) {
        std::size_t line = text_.offset_to_line(widgets[i].range.start);
        if (line >= lines_.size()) break;
        std::size_t line_start = text_.line_to_offset(line);
        std::size_t line_end = line_start + lines_[line].len;
        std::string content = text_.slice_string(line_start, line_end);
        std::vector<platform::LineFragment> pieces;
        std::size_t pos = 0;
        for (; i < widgets.size() && widgets[i].range.start < line_end + 1 &&
               text_.offset_to_line(widgets[i].range.start) == line;
             ++i) {
            const auto& w = widgets[i].range;
            // A widget that does not fit its line, or overlaps the previous one, is ignored.
            if (w.end > line_end || w.start < line_start + pos || w.start > w.end) continue;
            std::size_t s = w.start - line_start;
            if (s > pos) pieces.push_back(platform::LineFragment::of_text(std::string_view(content).substr(pos, s - pos)));
            pieces.push_back(platform::LineFragment::element(widgets[i].width, w.len()));
            pos = w.end - line_start;
        }
        if (pieces.empty()) continue;
        if (pos < content.size()) pieces.push_back(platform::LineFragment::of_text(std::string_view(content).substr(pos)));
        auto bounds = platform::wrap_line(*text_system_, font_, font_size_, pieces, width_for_line(line), false);
        LineItem& item = lines_[line];
        item.rows.clear();
        item.indent = 0;
        std::size_t row_start = 0;
        for (const auto& b : bounds) {
            if (b.ix <= row_start || b.ix > item.len) continue;
            item.rows.push_back({row_start, b.ix});
            row_start = b.ix;
        }
        if (item.rows.empty() || row_start < item.len) item.rows.push_back({row_start, item.len});
    }
}

void TextWrapper::wrap_all(const Rope& text) {
    // The whole old text is replaced by the whole new one: only its length counts.
    update_lines(text, ByteRange{0, text_.len()}, text.len(), false);
}

void TextWrapper::update(const Rope& new_text, ByteRange range, std::string_view inserted) {
    update_lines(new_text, range, inserted.size(), true);
}

void TextWrapper::update_lines(const Rope& new_text, ByteRange range, std::size_t inserted_len, bool edit) {
    std::size_t old_first = 0, old_last = 0;
    if (!lines_.empty()) {
        old_first = std::min(text_.offset_to_line(range.start), lines_.size() - 1);
        old_last = std::min(text_.offset_to_line(range.end), lines_.size() - 1);
        old_last = std::max(old_last, old_first);
    }
    std::size_t new_first = new_text.offset_to_line(range.start);
    std::size_t new_last = new_text.offset_to_line(std::min(range.start + inserted_len, new_text.len()));
    if (lines_.empty()) {
        // Nothing wrapped yet: the whole text is new.
        new_first = 0;
        new_last = new_text.line_count() - 1;
    }

    // The annotations follow the edit until their owner sets them anew.
    if (edit && !lines_.empty()) move_annotations(range, inserted_len, old_first, old_last, new_last - new_first);
    text_ = new_text;
    std::vector<LineItem> fresh;
    fresh.reserve(new_last - new_first + 1);
    // The rewrapped lines walked in one pass: looking each line up in the
    // rope costs more than wrapping it when the whole text is rewrapped.
    for_each_line(new_text, new_first, new_last, [&](std::size_t line, std::size_t start, std::string_view content) {
        fresh.push_back(wrap_line_item(line, start, content));
    });
    if (lines_.empty()) {
        lines_ = std::move(fresh);
        rewrap_inline_widget_lines();
        rebuild_prefix();
        return;
    }
    // A keystroke in a long text replaces one line by one line: done in place,
    // and while the line keeps its row count no later row moves, so the
    // prefix stays (inline widgets may re-wrap any of their lines: then not).
    bool rows_kept = old_last - old_first + 1 == fresh.size() && (inline_widgets_.empty() || !wraps());
    if (old_last - old_first + 1 == fresh.size()) {
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            LineItem& line = lines_[old_first + i];
            rows_kept = rows_kept && line.rows.size() == fresh[i].rows.size();
            line = std::move(fresh[i]);
        }
    } else {
        auto first = lines_.begin() + std::ptrdiff_t(old_first);
        auto last = lines_.begin() + std::ptrdiff_t(old_last) + 1;
        first = lines_.erase(first, last);
        lines_.insert(first, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    }
    rewrap_inline_widget_lines();
    if (!rows_kept) rebuild_prefix(inline_widgets_.empty() ? old_first : 0);
}

void TextWrapper::rebuild_prefix(std::size_t from) {
    row_prefix_.resize(lines_.size() + 1);
    row_prefix_[0] = 0;
    from = std::min(from, lines_.size());
    for (std::size_t i = from; i < lines_.size(); ++i) row_prefix_[i + 1] = row_prefix_[i] + lines_[i].rows.size();
}

const LineItem* TextWrapper::line_item(std::size_t line) const {
    return line < lines_.size() ? &lines_[line] : nullptr;
}

ByteRange TextWrapper::buffer_line_to_wrap_row_range(std::size_t line) const {
    if (line >= lines_.size()) return {total_rows(), total_rows()};
    return {row_prefix_[line], row_prefix_[line + 1]};
}

std::size_t TextWrapper::wrap_row_to_buffer_line(std::size_t row) const {
    if (lines_.empty()) return 0;
    if (row >= total_rows()) return lines_.size() - 1;
    // The last line whose first row is at or before the row.
    auto it = std::upper_bound(row_prefix_.begin(), row_prefix_.end() - 1, row);
    return std::size_t(it - row_prefix_.begin()) - 1;
}

DisplayPoint TextWrapper::offset_to_display_point_with_affinity(std::size_t offset, bool affinity) const {
    offset = std::min(offset, text_.len());
    std::size_t line = text_.offset_to_line(offset);
    if (line >= lines_.size()) return {total_rows(), 0, 0};
    std::size_t d = offset - text_.line_to_offset(line);
    const auto& rows = lines_[line].rows;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if ((rows[k].start <= d && d < rows[k].end) || (affinity && d == rows[k].end)) {
            return {row_prefix_[line] + k, k, d - rows[k].start};
        }
    }
    std::size_t k = rows.size() - 1;
    return {row_prefix_[line] + k, k, rows[k].len()};
}

std::size_t TextWrapper::display_point_to_offset(DisplayPoint point) const {
    if (point.row >= total_rows()) return text_.len();
    std::size_t line = wrap_row_to_buffer_line(point.row);
    std::size_t line_start = text_.line_to_offset(line);
    const auto& item = lines_[line];
    std::size_t k = point.row - row_prefix_[line];
    if (k >= item.rows.size()) return line_start + item.len;
    const auto& r = item.rows[k];
    return text_.clip_offset(line_start + std::min(r.end, r.start + point.column), platform::Rope::Bias::Left);
}

Point TextWrapper::display_point_to_point(DisplayPoint point) const {
    return offset_to_point(text_, display_point_to_offset(point));
}

}  // namespace input
