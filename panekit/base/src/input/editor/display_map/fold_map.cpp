#include <algorithm>
#include <iterator>
#include <optional>

#include "base/input/editor/display_map.hpp"

namespace input {

namespace {

bool by_start(const FoldRange& a, const FoldRange& b) { return a.start_line < b.start_line; }

// Stable sort by start, keeping the first of several ranges with one start.
void unique_by_start(std::vector<FoldRange>& ranges) {
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const FoldRange& a, const FoldRange& b) { return a.start_line == b.start_line; }),
                 ranges.end());
}

void sort_unique_by_start(std::vector<FoldRange>& ranges) {
    std::stable_sort(ranges.begin(), ranges.end(), by_start);
    unique_by_start(ranges);
}

std::size_t shift(std::size_t line, std::ptrdiff_t delta) {
    auto moved = std::ptrdiff_t(line) + delta;
    return moved < 0 ? 0 : std::size_t(moved);
}

const FoldRange* find_start(const std::vector<FoldRange>& ranges, std::size_t line) {
    auto it = std::lower_bound(ranges.begin(), ranges.end(), FoldRange{line, line}, by_start);
    return it != ranges.end() && it->start_line == line ? &*it : nullptr;
}

}  // namespace

void FoldMap::set_folded(std::size_t line, bool folded) {
    if (folded) {
        const FoldRange* candidate = find_start(candidates_, line);
        if (!candidate || is_folded_at(line)) return;
        FoldRange fold = *candidate;
        folded_.insert(std::upper_bound(folded_.begin(), folded_.end(), fold, by_start), fold);
    } else {
        std::erase_if(folded_, [&](const FoldRange& f) { return f.start_line == line; });
    }
    dirty_ = true;
}

bool FoldMap::is_folded_at(std::size_t line) const {
    return std::any_of(folded_.begin(), folded_.end(), [&](const FoldRange& f) { return f.start_line == line; });
}

bool FoldMap::is_fold_candidate(std::size_t line) const { return find_start(candidates_, line) != nullptr; }

void FoldMap::set_candidates(std::vector<FoldRange> candidates) {
    // Ranges from a provider are not trusted to be ordered.
    std::erase_if(candidates, [](const FoldRange& r) { return r.start_line > r.end_line; });
    sort_unique_by_start(candidates);
    candidates_ = std::move(candidates);
    candidates_ordered_ = true;
    std::erase_if(folded_, [&](const FoldRange& f) { return !find_start(candidates_, f.start_line); });
    dirty_ = true;
}

void FoldMap::merge_candidates_for_edit(std::size_t first_line, std::size_t last_line, std::vector<FoldRange> fresh) {
    std::erase_if(fresh, [](const FoldRange& r) { return r.start_line > r.end_line; });
    // Only a list out of order is checked whole (an edit keeps the order).
    if (!candidates_ordered_) candidates_ordered_ = std::is_sorted(candidates_.begin(), candidates_.end(), by_start);
    if (!candidates_ordered_) {
        std::erase_if(candidates_,
                      [&](const FoldRange& c) { return c.start_line >= first_line && c.start_line <= last_line; });
        candidates_.insert(candidates_.end(), fresh.begin(), fresh.end());
        sort_unique_by_start(candidates_);
        candidates_ordered_ = true;
        return;
    }
    // Those starting on the edited lines are one run, which goes.
    const auto from = std::lower_bound(candidates_.begin(), candidates_.end(), FoldRange{first_line, first_line}, by_start);
    const auto to = std::upper_bound(from, candidates_.end(), FoldRange{last_line, last_line}, by_start);
    // The kept candidates are in order: the few fresh ones are merged with the
    // kept ones among them, a kept one winning a start both have, and that
    // stretch replaces the old one at once, so the folds after it move in
    // memory once (not at all when as many come as go).
    std::stable_sort(fresh.begin(), fresh.end(), by_start);
    unique_by_start(fresh);
    auto lo = from, hi = to;
    if (!fresh.empty()) {
        lo = std::lower_bound(candidates_.begin(), from, fresh.front(), by_start);
        hi = std::upper_bound(to, candidates_.end(), fresh.back(), by_start);
    }
    std::vector<FoldRange> merged;
    merged.reserve(static_cast<std::size_t>(hi - lo) + fresh.size());
    auto kept = lo;
    auto next_kept = [&] {  // the kept ones of [lo, hi): those outside [from, to)
        if (kept == from) kept = to;
        return kept;
    };
    auto f = fresh.begin();
    while (next_kept() != hi || f != fresh.end()) {
        if (kept != hi && (f == fresh.end() || !by_start(*f, *kept))) {
            if (f != fresh.end() && f->start_line == kept->start_line) ++f;
            merged.push_back(*kept++);
        } else {
            merged.push_back(*f++);
        }
    }
    const auto old_size = static_cast<std::size_t>(hi - lo);
    const auto at = std::copy(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(std::min(old_size, merged.size())), lo);
    if (merged.size() < old_size) candidates_.erase(at, hi);
    else candidates_.insert(at, merged.begin() + static_cast<std::ptrdiff_t>(old_size), merged.end());
}

void FoldMap::adjust_folds_for_edit(std::size_t a, std::size_t b, std::ptrdiff_t delta) {
    // A fold opens only when the edit reaches the lines it hides (start + 1 up
    // to end - 1). Its end line stays visible, so an edit there, like one on
    // the next heading, keeps it closed; so does an edit within the start
    // line that adds no line. A line added or removed on the start line would
    // shift the hidden lines, so that opens it.
    std::erase_if(folded_, [&](const FoldRange& f) {
        return (delta != 0 ? f.start_line <= b : f.start_line < b) && f.end_line > a;
    });
    if (delta != 0)
        for (auto& f : folded_)
            if (f.start_line > b) f = {shift(f.start_line, delta), shift(f.end_line, delta)};
    // The candidates the edit reaches go and those below it move, in one pass
    // over a list as long as the note's headings and blocks.
    // Typing within a line moves nothing: in a list in order the pass ends at
    // the first candidate below the edit, and writes only after a removal.
    std::size_t out = 0;
    std::optional<std::size_t> moved_from;  // where the moved ones start, in the kept list
    std::size_t i = 0;
    for (; i < candidates_.size(); ++i) {
        FoldRange c = candidates_[i];
        if (c.start_line <= b && c.end_line >= a) continue;
        const bool moves = delta != 0 && c.start_line > b;
        if (c.start_line > b && !moves && candidates_ordered_) break;
        if (moves) {
            if (!moved_from) moved_from = out;
            c = {shift(c.start_line, delta), shift(c.end_line, delta)};
        }
        if (out != i || moves) candidates_[out] = c;
        ++out;
    }
    candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(out),
                      candidates_.begin() + static_cast<std::ptrdiff_t>(i));
    // The shift keeps the order of those it moves and of those it leaves, so
    // only where the two meet can it change (a list in order moves its tail).
    if (candidates_ordered_ && moved_from && *moved_from > 0 && *moved_from < candidates_.size() &&
        by_start(candidates_[*moved_from], candidates_[*moved_from - 1]))
        candidates_ordered_ = false;
    dirty_ = true;
}

void FoldMap::clamp_to_lines(std::size_t line_count) {
    if (line_count == 0) line_count = 1;
    // An end at the line count still means "to the end of the text". Mostly
    // all fit: the list is only read up to the first that does not.
    auto misfit = [&](const FoldRange& f) {
        return f.start_line >= line_count || f.start_line > f.end_line || f.end_line > line_count;
    };
    for (auto* list : {&folded_, &candidates_}) {
        auto it = std::find_if(list->begin(), list->end(), misfit);
        auto out = it;
        for (; it != list->end(); ++it) {
            if (it->start_line >= line_count || it->start_line > it->end_line) continue;
            *out++ = {it->start_line, std::min(it->end_line, line_count)};
        }
        list->erase(out, list->end());
    }
}

std::optional<std::size_t> FoldMap::wrap_to_display(std::size_t wrap_row) const {
    if (folded_.empty()) return wrap_row < row_count_ ? std::optional(wrap_row) : std::nullopt;
    return wrap_row < wrap_to_display_.size() ? wrap_to_display_[wrap_row] : std::nullopt;
}

std::size_t FoldMap::display_to_wrap(std::size_t display_row) const {
    if (folded_.empty()) return display_row;
    return display_row < display_to_wrap_.size() ? display_to_wrap_[display_row] : 0;
}

std::size_t FoldMap::nearest_visible_display_row(std::size_t w) const {
    if (folded_.empty()) return row_count_ == 0 ? 0 : std::min(w, row_count_ - 1);
    if (w < wrap_to_display_.size() && wrap_to_display_[w]) return *wrap_to_display_[w];
    if (display_to_wrap_.empty()) return 0;
    auto it = std::upper_bound(display_to_wrap_.begin(), display_to_wrap_.end(), w);
    if (it == display_to_wrap_.begin()) return 0;
    return std::size_t(it - display_to_wrap_.begin()) - 1;
}

void FoldMap::rebuild(const TextWrapper& wrapper) {
    if (!dirty_ && wrapper.total_rows() == row_count_) return;
    row_count_ = wrapper.total_rows();
    wrap_to_display_.assign(row_count_, std::nullopt);
    display_to_wrap_.clear();
    std::vector<ByteRange> hidden;
    for (const auto& f : folded_) {
        if (!f.hides_rows()) continue;
        std::size_t start = wrapper.buffer_line_to_wrap_row_range(f.start_line + 1).start;
        std::size_t end = f.end_line < wrapper.line_count() ? wrapper.buffer_line_to_wrap_row_range(f.end_line).start
                                                            : row_count_;
        if (start < end) hidden.push_back({start, end});
    }
    std::sort(hidden.begin(), hidden.end(), [](const ByteRange& x, const ByteRange& y) { return x.start < y.start; });
    std::vector<ByteRange> merged;
    for (const auto& r : hidden) {
        if (!merged.empty() && r.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    display_to_wrap_.reserve(row_count_);
    std::size_t next = 0;
    for (std::size_t row = 0; row < row_count_; ++row) {
        while (next < merged.size() && merged[next].end <= row) ++next;
        if (next < merged.size() && merged[next].start <= row) continue;
        wrap_to_display_[row] = display_to_wrap_.size();
        display_to_wrap_.push_back(row);
    }
    dirty_ = false;
}

}  // namespace input
