#include "markup_context.hpp"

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
    auto it = std::upper_bound(merged_.begin(), merged_.end(), p,
                               [](std::size_t v, const Interval& iv) { return v < iv.start; });
    if (it == merged_.begin()) return false;
    --it;
    return p < it->end;
}

LineIndex::LineIndex(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        starts_.push_back(i + 1);
    }
}

std::size_t LineIndex::end(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
}

std::string_view LineIndex::text(std::size_t line) const {
    return text_.substr(starts_[line], end(line) - starts_[line]);
}

std::size_t LineIndex::line_of(std::size_t offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

std::vector<char> verbatim_block_lines(const LineIndex& lines) {
    std::vector<char> marked(lines.count(), 0);
    bool inside = false;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        std::string_view t = trim_start(lines.text(i));
        if (starts_with_folded(t, "#+begin_src") || starts_with_folded(t, "#+begin_example")) {
            inside = true;
            marked[i] = 1;
        } else if (starts_with_folded(t, "#+end_src") || starts_with_folded(t, "#+end_example")) {
            inside = false;
            marked[i] = 1;
        } else if (inside) {
            marked[i] = 1;
        }
    }
    return marked;
}

MarkupExclusion::MarkupExclusion(std::string_view text, const std::vector<EmphasisSpan>& emphasis)
    : lines_(text), line_excluded_(verbatim_block_lines(lines_)) {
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
