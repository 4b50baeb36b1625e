/*
 * Splits a text into byte-range rows once, at construction, and answers the layout queries by
 * searching that list. Offset lookups go through `row_index`, which settles which row owns a wrap
 * boundary, and the pixel queries add column arithmetic on top. The text is held by reference, so
 * it must outlive the object, and `rebuild` has to run after each change to it.
 */
#pragma once
// A monospace row layout for tests: every character 10 px wide, lines wrapped
// every `wrap` bytes (0: no wrap), every line painted, no folds. ASCII texts.

#include <algorithm>
#include <vector>

#include "base/input/movement.hpp"

namespace input::testing {

class FakeRows : public RowLayout {
public:
    FakeRows(const Rope& text, std::size_t wrap = 0) : text_(text), wrap_(wrap) { rebuild(); }

    void rebuild() {
        rows_.clear();
        for (std::size_t line = 0; line < lines_len(text_); ++line) {
            std::size_t s = line_start_offset(text_, line), e = line_end_offset(text_, line);
            // An empty line also takes this branch and so still gets a row of its own. With wrap
            // 4, a line over bytes 0 to 10 goes on to the loop and gives 0-4, 4-8 and 8-10.
            if (wrap_ == 0 || e - s <= wrap_) {
                rows_.push_back({s, e});
                continue;
            }
            for (std::size_t r = s; r < e; r += wrap_) rows_.push_back({r, std::min(e, r + wrap_)});
        }
    }

    std::size_t row_index(std::size_t offset, bool affinity) const {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const ByteRange& r = rows_[i];
            // Rows of one wrapped line touch, so a gap before the next row marks the end of a
            // line. At offset 4 between rows 0-4 and 4-8, affinity true picks the first row and
            // false the second.
            bool last_of_line = i + 1 == rows_.size() || rows_[i + 1].start != r.end;
            if (offset >= r.start && (offset < r.end || (offset == r.end && (last_of_line || affinity))))
                return i;
        }
        return rows_.empty() ? 0 : rows_.size() - 1;
    }

    std::optional<ByteRange> wrap_row(std::size_t offset, bool affinity) const override {
        return rows_[row_index(offset, affinity)];
    }
    std::size_t display_row(std::size_t offset, bool affinity) const override { return row_index(offset, affinity); }
    std::size_t display_row_count() const override { return rows_.size(); }
    std::size_t display_row_start(std::size_t row) const override { return rows_[std::min(row, rows_.size() - 1)].start; }
    std::size_t local_row(std::size_t offset) const override {
        std::size_t i = row_index(offset, false);
        std::size_t ls = line_start_offset(text_, text_.offset_to_line(offset));
        // Steps back until the row that starts the line: offset 9 in rows 0-4, 4-8, 8-10 passes
        // two rows and gives 2.
        std::size_t k = 0;
        while (i > k && rows_[i - k - 1].start >= ls && rows_[i - k].start != ls) ++k;
        return k;
    }
    bool line_painted(std::size_t line) const override { return line < lines_len(text_); }
    std::optional<RowHit> closest_index(std::size_t line, float x, std::size_t local) const override {
        std::size_t ls = line_start_offset(text_, line);
        std::size_t first = row_index(ls, false);
        const ByteRange& r = rows_[std::min(first + local, rows_.size() - 1)];
        // Adding 0.5 before the cut rounds to the nearest column edge: x 14 gives 1, x 15 gives 2.
        // Negative x counts as 0.
        std::size_t col = static_cast<std::size_t>(std::max(0.0f, x) / 10.0f + 0.5f);
        std::size_t idx = std::min(r.start + col, r.end);
        bool last_of_line = r.end == line_end_offset(text_, line);
        // The flag keeps a hit at the end of a wrapped row on that row; without it the same offset
        // would resolve to the start of the next one.
        return RowHit{idx - ls, idx == r.end && !last_of_line};
    }
    std::optional<float> x_for_index(std::size_t line, std::size_t column, bool affinity) const override {
        std::size_t off = line_start_offset(text_, line) + column;
        const ByteRange& r = rows_[row_index(off, affinity)];
        return static_cast<float>(off - r.start) * 10.0f;
    }

private:
    const Rope& text_;
    std::size_t wrap_;
    std::vector<ByteRange> rows_;
};

}  // namespace input::testing
