// Hidden emphasis markers, their fade, and lists carried through an edit.
#include <algorithm>

#include "base/input/editor/editor_extras.hpp"
#include "org_editor/decorations.hpp"

#include "decorations/range_order.hpp"

namespace org_editor {

// For "*ab*" at 0 to 4, a cursor at 1, 2 or 3 shows both markers; at 0 or 4 it is outside, and the
// ranges {0, 1} and {3, 4} are hidden.
std::vector<ByteRange> hidden_markers_for_cursor(const std::vector<org_ops::EmphasisSpan>& spans, std::size_t cursor) {
    std::vector<ByteRange> out;
    out.reserve(spans.size() * 2);
    for (const auto& s : spans) {
        // Opening and closing marker take one byte each, so a shorter span has no two markers to
        // hide.
        if (s.end < s.start + 2) continue;
        // The content is [start + 1, end - 1]; touching it counts as inside.
        if (cursor >= s.start + 1 && cursor <= s.end - 1) continue;
        out.push_back({s.start, s.start + 1});
        out.push_back({s.end - 1, s.end});
    }
    // Nested spans put a closing marker after a later opening one; most texts have none.
    if (!std::is_sorted(out.begin(), out.end(), range_less)) std::sort(out.begin(), out.end(), range_less);
    return out;
}

std::optional<float> marker_fade_amount(const MarkerFade& fade, std::chrono::steady_clock::time_point now) {
    const auto elapsed = std::chrono::duration<double>(now - fade.started).count();
    const double total = std::chrono::duration<double>(marker_fade_duration).count();
    // The clamp also covers a `now` earlier than the start, which counts as the fade's first
    // moment.
    const double t = std::clamp(elapsed / total, 0.0, 1.0);
    // No value means the fade is over; update_inline_emphasis then drops it.
    if (t >= 1.0) return std::nullopt;
    // Fast at first, then slowing: halfway through, `eased` is 0.75, so a hiding fade is at 0.75
    // and a showing one at 0.25.
    const double eased = 1.0 - (1.0 - t) * (1.0 - t);
    return static_cast<float>(fade.hiding ? eased : 1.0 - eased);
}

std::vector<ByteRange> hidden_ranges_for_input(const std::vector<ByteRange>& hidden_markers,
                                               const std::optional<MarkerFade>& running_fade) {
    std::vector<ByteRange> out;
    // Markers still fading out must stay visible, so they are withheld from the hidden ranges
    // until their fade ends. Markers fading in have already left `hidden_markers` and need no such
    // care.
    if (running_fade && running_fade->hiding && !running_fade->ranges.empty()) {
        // The fading markers are few; the list stays sorted as they leave it.
        std::vector<ByteRange> fading = running_fade->ranges;
        std::sort(fading.begin(), fading.end(), range_less);
        out.reserve(hidden_markers.size());
        for (const auto& m : hidden_markers)
            if (!std::binary_search(fading.begin(), fading.end(), m, range_less)) out.push_back(m);
    } else {
        out = hidden_markers;
    }
    if (!std::is_sorted(out.begin(), out.end(), range_less)) std::sort(out.begin(), out.end(), range_less);
    // `unique` removes only neighbouring duplicates, so it has to follow the sort.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Compacts in place: `kept` never passes `i`, so no range is overwritten before it is read. A
// range ending strictly before the edit stays as it is; one that touches it or lies after it is
// adjusted, and dropped if nothing of it remains.
void move_ranges_through_edit(std::vector<ByteRange>& ranges, ByteRange replaced, std::size_t new_len) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].end < replaced.start) {
            ranges[kept++] = ranges[i];
            continue;
        }
        if (auto r = input::adjust_annotation_range(ranges[i], replaced, new_len)) ranges[kept++] = *r;
    }
    ranges.resize(kept);
}

void move_spans_through_edit(std::vector<org_ops::EmphasisSpan>& spans, ByteRange replaced, std::size_t new_len) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        org_ops::EmphasisSpan s = spans[i];
        if (s.end >= replaced.start) {
            auto r = input::adjust_annotation_range({s.start, s.end}, replaced, new_len);
            if (!r) continue;
            s.start = r->start;
            s.end = r->end;
        }
        spans[kept++] = s;
    }
    spans.resize(kept);
}

// Starts with each span settled: the boundary is at the end, so no pending shift applies to any.
MovingSpans::MovingSpans(std::vector<org_ops::EmphasisSpan> spans) : spans_(std::move(spans)), from_(spans_.size()) {
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const auto& s = spans_[i];
        // An empty span or a start that goes backwards rules out the binary search, and
        // move_through_edit then falls back to the full walk. Equal starts are allowed.
        if (s.start >= s.end || (i > 0 && s.start < spans_[i - 1].start)) {
            ordered_ = false;
            break;
        }
        longest_ = std::max(longest_, s.end - s.start);
    }
}

// Spans from `from_` on are stored without the pending shift; this gives the true start on either
// side of the boundary.
std::size_t MovingSpans::start_at(std::size_t i) const {
    return i < from_ ? spans_[i].start : spans_[i].start + shift_;
}

// Moving the boundary changes no true offset: spans it passes going up take the shift in, and
// spans it passes going down give it back.
void MovingSpans::move_boundary(std::size_t to) {
    for (; from_ < to; ++from_) {
        spans_[from_].start += shift_;
        spans_[from_].end += shift_;
    }
    for (; from_ > to; --from_) {
        spans_[from_ - 1].start -= shift_;
        spans_[from_ - 1].end -= shift_;
    }
}

// Adjusts only the spans near the edit and records the rest of the move in `shift_`. Repeated
// typing in one place thus avoids rewriting all spans after it.
void MovingSpans::move_through_edit(ByteRange replaced, std::size_t new_len) {
    if (!ordered_) {
        move_spans_through_edit(spans_, replaced, new_len);
        return;
    }
    const std::size_t a = replaced.start, b = std::max(replaced.start, replaced.end);
    // A span reaching the edit starts at most `longest_` before it; one starting
    // past its end only shifts.
    auto first_from = [&](std::size_t bound, bool strictly) {
        std::size_t lo = 0, hi = spans_.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const std::size_t s = start_at(mid);
            if (strictly ? s <= bound : s < bound) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    // With `longest_` 10 and an edit at 100 the search starts at 90: a span starting at 89 ends by
    // 99 and cannot touch the edit.
    const std::size_t near = first_from(a > longest_ ? a - longest_ : 0, false);
    const std::size_t past = first_from(b, true);
    // Must come before the loop, which reads the stored offsets as true ones, and before `shift_`
    // changes, so that spans past the edit alone take the new shift.
    move_boundary(past);
    std::size_t kept = near;
    for (std::size_t i = near; i < past; ++i) {
        org_ops::EmphasisSpan s = spans_[i];
        if (s.end >= a) {
            auto r = input::adjust_annotation_range({s.start, s.end}, replaced, new_len);
            if (!r) continue;
            s.start = r->start;
            s.end = r->end;
            // An insertion can lengthen a span. The value never shrinks here, so it stays an upper
            // bound for later searches.
            longest_ = std::max(longest_, s.end - s.start);
        }
        spans_[kept++] = s;
    }
    if (kept != past) {
        spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(kept), spans_.begin() + static_cast<std::ptrdiff_t>(past));
        // The unsettled spans have slid down to `kept`, so the boundary must follow them.
        from_ = kept;
    }
    // Unsigned arithmetic wraps, which makes a shrinking edit work: 3 bytes replaced by 1 adds
    // minus 2 modulo the type's range, and a start of 50 comes out as 48.
    shift_ += new_len - (b - a);
}

const std::vector<org_ops::EmphasisSpan>& MovingSpans::settled() {
    move_boundary(spans_.size());
    // Only now may the shift be cleared; before the boundary moved, the spans behind it would have
    // lost their move.
    shift_ = 0;
    return spans_;
}

void move_lines_through_edit(DecorationLists& lists, std::size_t line, std::size_t removed, std::size_t added) {
    auto per_line = [&](auto& values) {
        if (line >= values.size()) return;
        const auto value = values[line];
        const std::size_t first = line + 1;
        const std::size_t gone = std::min(removed, values.size() - first);
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(first),
                     values.begin() + static_cast<std::ptrdiff_t>(first + gone));
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(first), added, value);
    };
    per_line(lists.line_indents);
    per_line(lists.line_alignments);
    // With equal counts no later line changes its number, so the lists below stand.
    if (removed == added) return;
    auto moved = [&](std::size_t l) -> std::optional<std::size_t> {
        if (l <= line) return l;
        if (l <= line + removed) return std::nullopt;
        return l + added - removed;
    };
    std::vector<std::size_t> rules;
    for (std::size_t l : lists.horizontal_rule_lines)
        if (auto m = moved(l)) rules.push_back(*m);
    lists.horizontal_rule_lines = std::move(rules);
    for (auto& f : lists.metadata_fold) {
        if (f.end_line > line) f.end_line = std::max(f.start_line, f.end_line + added - std::min(removed, f.end_line - line));
    }
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    // Only the line number changes here; move_decorations_through_edits has already moved the byte
    // offset.
    for (auto [offset, l] : lists.formula_groups)
        if (auto m = moved(l)) groups.emplace_back(offset, *m);
    lists.formula_groups = std::move(groups);
}

}  // namespace org_editor
