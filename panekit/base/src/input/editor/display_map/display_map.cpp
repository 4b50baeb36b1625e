/*
 * Joins line wrapping and folding into the rows shown on screen. The wrapper splits buffer lines
 * into wrap rows, and the fold map hides some of these and numbers the rest as display rows.
 * Changes to text, layout or folds go to one of the two, after which the fold map is brought up to
 * date, mostly through refresh(). For an edit, adjust_folds_for_edit needs the old text and does
 * not refresh, so it belongs before on_text_changed, whose refresh then works on the shifted
 * folds.
 */
#include "base/input/editor/display_map.hpp"

#include <algorithm>

namespace input {

DisplayMap::DisplayMap(platform::TextSystem* text_system, platform::Font font, float font_size)
    : wrapper_(text_system, std::move(font), font_size, std::nullopt) {}

void DisplayMap::refresh() {
    if (!fold_map_.folded_.empty()) {
        fold_map_.rebuild(wrapper_);
    } else {
        // With nothing folded each wrap row is a display row, so the count is enough and the full
        // rebuild is skipped.
        fold_map_.row_count_ = wrapper_.total_rows();
        fold_map_.dirty_ = true;
    }
}

void DisplayMap::fold_range(std::size_t start_line, std::size_t end_line) {
    if (start_line > end_line || start_line >= wrapper_.text().line_count()) return;
    if (fold_map_.is_folded_at(start_line)) return;
    FoldRange fold{start_line, end_line};
    auto& folded = fold_map_.folded_;
    // Inserting in place keeps the folds ordered by start line without sorting them again.
    folded.insert(std::upper_bound(folded.begin(), folded.end(), fold,
                                   [](const FoldRange& a, const FoldRange& b) { return a.start_line < b.start_line; }),
                  fold);
    fold_map_.dirty_ = true;
    refresh();
}

void DisplayMap::restore_folds(std::vector<FoldRange> folds) {
    // Saved folds may come from an older text: keep only what fits this one.
    fold_map_.folded_ = std::move(folds);
    std::stable_sort(fold_map_.folded_.begin(), fold_map_.folded_.end(),
                     [](const FoldRange& a, const FoldRange& b) { return a.start_line < b.start_line; });
    // Clamping has to come before refresh, which rebuilds from these folds.
    fold_map_.clamp_to_lines(wrapper_.text().line_count());
    fold_map_.dirty_ = true;
    refresh();
}

void DisplayMap::clear_folds() {
    fold_map_.folded_.clear();
    fold_map_.row_count_ = wrapper_.total_rows();
    fold_map_.dirty_ = true;
}

void DisplayMap::set_folded(std::size_t line, bool folded) {
    fold_map_.set_folded(line, folded);
    refresh();
}

void DisplayMap::toggle_fold(std::size_t line) { set_folded(line, !fold_map_.is_folded_at(line)); }

std::optional<FoldRange> DisplayMap::fold_candidate_at(std::size_t line) const {
    for (const auto& c : fold_map_.candidates_) {
        if (c.start_line == line) return c;
        // The early exit relies on the candidates being in ascending order of start line, which
        // add_fold_candidate keeps up.
        if (c.start_line > line) break;
    }
    return std::nullopt;
}

void DisplayMap::add_fold_candidate(std::size_t start_line, std::size_t end_line) {
    if (start_line > end_line || start_line >= wrapper_.text().line_count()) return;
    if (fold_map_.is_fold_candidate(start_line)) return;
    end_line = std::min(end_line, wrapper_.text().line_count());
    auto& c = fold_map_.candidates_;
    auto it = std::find_if(c.begin(), c.end(), [&](const FoldRange& r) { return r.start_line >= start_line; });
    c.insert(it, FoldRange{start_line, end_line});
    refresh();
}

void DisplayMap::set_fold_candidates(std::vector<FoldRange> candidates) {
    fold_map_.set_candidates(std::move(candidates));
    // Candidates may describe an older text than the one shown.
    fold_map_.clamp_to_lines(wrapper_.text().line_count());
    refresh();
}

void DisplayMap::adjust_folds_for_edit(const Rope& old_text, ByteRange range, std::string_view inserted) {
    if (fold_map_.folded_.empty() && fold_map_.candidates_.empty()) return;
    std::size_t a = old_text.offset_to_line(range.start);
    std::size_t b = old_text.offset_to_line(std::min(range.end, old_text.len()));
    // Guards b - a below against going under zero when the range is reversed.
    b = std::max(a, b);
    auto feeds = std::ptrdiff_t(std::count(inserted.begin(), inserted.end(), '\n'));
    // An edit before the first blank of a fold's start line (typing before a
    // heading's stars, killing the line) may take away what made the fold:
    // the fold goes with it rather than leave its lines hidden unmarked.
    const std::size_t line_start = old_text.line_to_offset(a);
    std::erase_if(fold_map_.folded_, [&](const FoldRange& f) {
        if (f.start_line != a) return false;
        // The next line's start, capped at the text length for the last line; the step below takes
        // off the line feed so the search for a blank stays within the line.
        std::size_t line_end = std::min(old_text.len(), old_text.line_to_offset(a + 1));
        if (line_end > line_start && old_text.byte_at(line_end - 1) == '\n') --line_end;
        // For "** Plan" starting at offset 40 the blank is at 42: an edit starting at 40 to 42
        // drops the fold, and one at 43 keeps it.
        std::size_t blank = line_start;
        while (blank < line_end && old_text.byte_at(blank) != ' ' && old_text.byte_at(blank) != '\t') ++blank;
        // On the blank itself (after a heading's stars) still counts; a line
        // without one loses its fold to an edit at its very start only.
        if (blank < line_end ? range.start > blank : range.start > line_start) return false;
        fold_map_.dirty_ = true;
        return true;
    });
    fold_map_.adjust_folds_for_edit(a, b, feeds - std::ptrdiff_t(b - a));
}

void DisplayMap::on_text_changed(const Rope& new_text, ByteRange range, std::string_view inserted) {
    wrapper_.update(new_text, range, inserted);
    refresh();
}

void DisplayMap::on_layout_changed(std::optional<float> wrap_width) {
    wrapper_.set_wrap_width(wrap_width);
    refresh();
}

void DisplayMap::ensure_text_prepared(const Rope& text) {
    // The full wrap runs once; later calls return at once and ignore the text passed, so edits
    // have to come through on_text_changed.
    if (prepared_) return;
    prepared_ = true;
    wrapper_.wrap_all(text);
    refresh();
}

void DisplayMap::set_font(platform::Font font, float font_size) {
    wrapper_.set_font(std::move(font), font_size);
    refresh();
}

void DisplayMap::set_wrapping_indent(bool on) {
    wrapper_.set_wrapping_indent(on);
    refresh();
}

void DisplayMap::set_line_indent_chars(std::vector<std::uint32_t> chars) {
    // A refresh follows only when the wrapper's setter returns true, which saves the work
    // otherwise.
    if (wrapper_.set_line_indent_chars(std::move(chars))) refresh();
}

void DisplayMap::set_tag_padding_ranges(std::vector<ByteRange> ranges) {
    if (wrapper_.set_tag_padding_ranges(std::move(ranges))) refresh();
}

void DisplayMap::set_inline_widgets(std::vector<InlineWidget> widgets) {
    if (wrapper_.set_inline_widgets(std::move(widgets))) {
        fold_map_.dirty_ = true;
        // Rebuilds directly, even with nothing folded, where refresh() would only take over the
        // row count.
        fold_map_.rebuild(wrapper_);
    }
}

std::size_t DisplayMap::buffer_line_to_display_row(std::size_t line) const {
    // ByteRange counts wrap rows here, not bytes.
    ByteRange rows = wrapper_.buffer_line_to_wrap_row_range(line);
    for (std::size_t w = rows.start; w < rows.end; ++w) {
        if (auto d = fold_map_.wrap_to_display(w)) return *d;
    }
    // Every row of the line is hidden, so the visible row nearest to its first one stands in for
    // it.
    return fold_map_.nearest_visible_display_row(rows.start);
}

std::optional<ByteRange> DisplayMap::buffer_line_to_display_row_range(std::size_t line) const {
    ByteRange rows = wrapper_.buffer_line_to_wrap_row_range(line);
    std::optional<std::size_t> first, last;
    for (std::size_t w = rows.start; w < rows.end; ++w) {
        if (auto d = fold_map_.wrap_to_display(w)) {
            if (!first) first = d;
            last = d;
        }
    }
    if (!first) return std::nullopt;
    // The end is exclusive: visible rows 4 to 6 give {4,7}. A line hidden entirely gives no range,
    // unlike buffer_line_to_display_row, which still returns a row.
    return ByteRange{*first, *last + 1};
}

std::size_t DisplayMap::display_row_to_wrap_row(std::size_t display_row) const {
    std::size_t count = display_row_count();
    // Returning early also keeps count - 1 below from wrapping around when there are no rows.
    if (count == 0) return 0;
    // Past the end means the last row: a click below the text lands on its last line.
    return fold_map_.display_to_wrap(std::min(display_row, count - 1));
}

std::size_t DisplayMap::display_row_to_buffer_line(std::size_t display_row) const {
    return wrapper_.wrap_row_to_buffer_line(display_row_to_wrap_row(display_row));
}

std::size_t DisplayMap::display_row_column_to_offset(std::size_t display_row, std::size_t column) const {
    std::size_t wrap_row = display_row_to_wrap_row(display_row);
    auto line = wrapper_.wrap_row_to_buffer_line(wrap_row);
    std::size_t first = wrapper_.buffer_line_to_wrap_row_range(line).start;
    // The point holds the wrap row, its index within the buffer line, and the column. If the line
    // starts at wrap row 7, wrap row 8 has index 1.
    return wrapper_.display_point_to_offset(DisplayPoint{wrap_row, wrap_row - first, column});
}

std::size_t DisplayMap::visible_wrap_row_count_for_line(std::size_t line) const {
    ByteRange rows = wrapper_.buffer_line_to_wrap_row_range(line);
    std::size_t n = 0;
    for (std::size_t w = rows.start; w < rows.end; ++w) {
        // Counts only rows that have a display row, so a line hidden entirely by a fold gives 0.
        if (fold_map_.wrap_to_display(w)) ++n;
    }
    return n;
}

}  // namespace input
