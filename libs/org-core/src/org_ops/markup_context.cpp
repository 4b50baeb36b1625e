#include "markup_context.hpp"

#include "line_scans.hpp"
#include "text_util.hpp"

#include <algorithm>

namespace org_ops::detail {

IntervalSet::IntervalSet(std::vector<Interval> intervals) {
    std::sort(intervals.begin(), intervals.end(),
              [](const Interval& a, const Interval& b) { return a.start < b.start; });
    for (const Interval& iv : intervals) {
        if (iv.end <= iv.start) continue;
        if (!merged_.empty() && iv.start <= merged_.back().end) {
            merged_.back().end = std::max(merged_.back().end, iv.end);
        } else {
            merged_.push_back(iv);
        }
    }
}

bool IntervalSet::contains(std::size_t p) const {
    const std::size_t n = merged_.size();
    // The last interval starting at or before p: the hinted one, the one
    // after it, or else a search.
    auto last_at_or_before = [&](std::size_t k) {
        return k < n && merged_[k].start <= p && (k + 1 == n || p < merged_[k + 1].start);
    };
    std::size_t k = hint_;
    if (!last_at_or_before(k) && !last_at_or_before(++k)) {
        auto it = std::upper_bound(merged_.begin(), merged_.end(), p,
                                   [](std::size_t v, const Interval& iv) { return v < iv.start; });
        if (it == merged_.begin()) return false;
        k = static_cast<std::size_t>(it - merged_.begin()) - 1;
    }
    hint_ = k;
    return p < merged_[k].end;
}

LineIndex::LineIndex(std::string_view text, Window window) : text_(text) {
    starts_.push_back(window.from);
    const std::string_view part = text.substr(0, window.to);
    // A window ending at the text's end keeps the empty line after a final line feed.
    const bool to_end = window.to >= text.size();
    for (std::size_t i = part.find('\n', window.from); i != std::string_view::npos; i = part.find('\n', i + 1)) {
        if (i + 1 < window.to || to_end) starts_.push_back(i + 1);
    }
}

std::size_t LineIndex::end(std::size_t line) const {
    if (line + 1 < starts_.size()) return starts_[line + 1] - 1;
    const std::size_t nl = text_.find('\n', starts_[line]);
    return nl == std::string_view::npos ? text_.size() : nl;
}

std::string_view LineIndex::text(std::size_t line) const {
    return text_.substr(starts_[line], end(line) - starts_[line]);
}

std::size_t LineIndex::line_of(std::size_t offset) const {
    const std::size_t n = starts_.size();
    auto holds = [&](std::size_t line) {
        return line < n && starts_[line] <= offset && (line + 1 == n || offset < starts_[line + 1]);
    };
    if (holds(hint_)) return hint_;
    if (holds(hint_ + 1)) return ++hint_;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - starts_.begin()) - 1;
    if (line < n) hint_ = line;
    return line;
}

std::vector<char> verbatim_block_lines(const LineIndex& lines, bool open) {
    std::vector<char> marked(lines.count(), 0);
    bool inside = open;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const VerbatimMarker marker = verbatim_marker(trim_start(lines.text(i)));
        marked[i] = inside || marker != VerbatimMarker::none;
        inside = verbatim_open_after(inside, marker);
    }
    return marked;
}

MarkupExclusion::MarkupExclusion(std::string_view text, const std::vector<EmphasisSpan>& emphasis, Window window,
                                 bool verbatim_open)
    : window_(window), lines_(text, window), line_excluded_(verbatim_block_lines(lines_, verbatim_open)) {
    for (std::size_t i = 0; i < lines_.count(); ++i) {
        if (line_excluded_[i]) continue;
        std::string_view t = trim_start(lines_.text(i));
        if (starts_with(t, "#+") || starts_with(t, "|")) line_excluded_[i] = 1;
    }
    std::vector<Interval> code;
    for (const EmphasisSpan& s : emphasis) {
        if (s.kind == EmphasisKind::Code || s.kind == EmphasisKind::Verbatim) code.push_back({s.start, s.end});
    }
    code_ = IntervalSet(std::move(code));
}

void MarkupExclusion::exclude_latex(const std::vector<OrgLatexFragment>& fragments) {
    std::vector<Interval> spans;
    spans.reserve(fragments.size());
    for (const auto& f : fragments) spans.push_back({f.start, f.end});
    latex_ = IntervalSet(std::move(spans));
}

bool MarkupExclusion::excluded(std::size_t p) const {
    return code_.contains(p) || latex_.contains(p) || line_excluded_[lines_.line_of(p)];
}

std::size_t ForwardFinder::find(std::size_t from) {
    if (valid_ && from >= from_ && (found_ == std::string_view::npos || found_ >= from)) return found_;
    from_ = from;
    found_ = from > text_.size() ? std::string_view::npos : text_.find(needle_, from);
    valid_ = true;
    return found_;
}

}  // namespace org_ops::detail
