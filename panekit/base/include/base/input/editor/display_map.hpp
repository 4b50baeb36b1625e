#pragma once
// Buffer lines → wrap rows (TextWrapper) → display rows (the wrap rows no
// closed fold hides). Fold candidates say where a fold may be closed; the
// folds themselves are kept by line and moved along with edits.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/input/editor/fold_range.hpp"
#include "base/input/editor/text_wrapper.hpp"

namespace input {

class DisplayMap;

class FoldMap {
public:
    // Close: needs a candidate starting at the line and no fold there yet.
    // Open: removes every fold starting at the line.
    void set_folded(std::size_t line, bool folded);
    bool is_folded_at(std::size_t line) const;
    bool is_fold_candidate(std::size_t line) const;
    // Sorted by start, first of equal starts kept; a fold whose start is no
    // longer a candidate start is opened.
    void set_candidates(std::vector<FoldRange> candidates);
    void merge_candidates_for_edit(std::size_t first_line, std::size_t last_line, std::vector<FoldRange> fresh);
    // Lines first..=last of the old text were replaced, adding `line_delta`
    // lines: a fold opens when the edit reaches the lines it hides (or adds or
    // removes a line on its start line); the folds below move along.
    void adjust_folds_for_edit(std::size_t first_line, std::size_t last_line, std::ptrdiff_t line_delta);
    std::size_t nearest_visible_display_row(std::size_t wrap_row) const;
    void rebuild(const TextWrapper& wrapper);
    // Ranges that do not fit `line_count` lines are cut to it or dropped.
    void clamp_to_lines(std::size_t line_count);

    const std::vector<FoldRange>& candidates() const { return candidates_; }
    const std::vector<FoldRange>& folded() const { return folded_; }
    std::size_t display_row_count() const { return folded_.empty() ? row_count_ : display_to_wrap_.size(); }
    std::optional<std::size_t> wrap_to_display(std::size_t wrap_row) const;
    std::size_t display_to_wrap(std::size_t display_row) const;
    std::size_t row_count() const { return row_count_; }
    bool dirty() const { return dirty_; }

private:
    friend class DisplayMap;
    std::vector<std::size_t> display_to_wrap_;
    std::vector<std::optional<std::size_t>> wrap_to_display_;
    std::vector<FoldRange> candidates_;
    bool candidates_ordered_ = true;  // when set they are sorted by start (when not, they may be too)
    std::vector<FoldRange> folded_;
    std::size_t row_count_ = 0;
    bool dirty_ = false;
};

class DisplayMap {
public:
    // `text_system` may be null (no soft wrap).
    DisplayMap(platform::TextSystem* text_system, platform::Font font, float font_size);

    void fold_range(std::size_t start_line, std::size_t end_line);
    std::vector<FoldRange> save_folds() const { return fold_map_.folded(); }
    void restore_folds(std::vector<FoldRange> folds);
    void clear_folds();
    void set_folded(std::size_t line, bool folded);
    void toggle_fold(std::size_t line);
    std::optional<FoldRange> fold_candidate_at(std::size_t line) const;
    void add_fold_candidate(std::size_t start_line, std::size_t end_line);
    void set_fold_candidates(std::vector<FoldRange> candidates);

    // Before the edit is applied to the wrapper: `old_text` is the text the range refers to.
    void adjust_folds_for_edit(const Rope& old_text, ByteRange range, std::string_view inserted);
    void on_text_changed(const Rope& new_text, ByteRange range, std::string_view inserted);
    void on_layout_changed(std::optional<float> wrap_width);
    void ensure_text_prepared(const Rope& text);
    void set_font(platform::Font font, float font_size);
    void set_wrapping_indent(bool on);
    void set_line_indent_chars(std::vector<std::uint32_t> chars);
    void set_tag_padding_ranges(std::vector<ByteRange> ranges);
    void set_inline_widgets(std::vector<InlineWidget> widgets);

    std::size_t buffer_line_to_display_row(std::size_t line) const;
    // End exclusive; none when no row of the line is visible.
    std::optional<ByteRange> buffer_line_to_display_row_range(std::size_t line) const;
    // A display row past the end stands for the last display row.
    std::size_t display_row_to_buffer_line(std::size_t display_row) const;
    std::size_t display_row_column_to_offset(std::size_t display_row, std::size_t column) const;
    std::size_t display_row_count() const { return fold_map_.display_row_count(); }
    // How many of the line's wrap rows are visible.
    std::size_t visible_wrap_row_count_for_line(std::size_t line) const;

    const TextWrapper& wrapper() const { return wrapper_; }
    TextWrapper& wrapper_mut() { return wrapper_; }
    const FoldMap& fold_map() const { return fold_map_; }
    FoldMap& fold_map_mut() { return fold_map_; }
    bool is_prepared() const { return prepared_; }
    void refresh();

private:
    std::size_t display_row_to_wrap_row(std::size_t display_row) const;

    TextWrapper wrapper_;
    FoldMap fold_map_;
    bool prepared_ = false;
};

}  // namespace input
