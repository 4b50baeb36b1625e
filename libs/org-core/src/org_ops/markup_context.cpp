/*
 * Answers, for an offset into a text, which line holds it and whether inline markup is ignored
 * there. Line starts are collected once for a window; block, keyword and table lines are flagged
 * from them, and the lines left over are scanned for names. Code spans, LaTeX fragments and names
 * become merged interval sets, which a point query asks before the line flags. The lookups
 * remember their last answer in mutable hints, so even const queries write to the object.
 */
#include "markup_context.hpp"

#include "line_scans.hpp"
#include "text_util.hpp"

#include <algorithm>
#include <cctype>

namespace org_ops::detail {

// Sorting by start lets one pass merge: [5,8), [1,3), [3,6) become the single [1,8), since
// touching intervals join too. Empty and inverted ones are dropped. What is stored has ascending
// starts with gaps between, which contains() relies on.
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
    // The second test advances k itself, so k names the right interval whichever test succeeds;
    // when both fail, the search below overwrites it.
    if (!last_at_or_before(k) && !last_at_or_before(++k)) {
        auto it = std::upper_bound(merged_.begin(), merged_.end(), p,
                                   [](std::size_t v, const Interval& iv) { return v < iv.start; });
        // p lies before the first interval, or there are none; the hint stays as it was.
        if (it == merged_.begin()) return false;
        k = static_cast<std::size_t>(it - merged_.begin()) - 1;
    }
    hint_ = k;
    return p < merged_[k].end;
}

// Keeps a view, so the text must outlive the index. "a\nb\n" as a whole gives starts 0, 2 and 4,
// the last for the empty final line; the window [0, 2) gives only 0, as offset 2 belongs to the
// next window.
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
    // The window's last line has no following start to derive its end from, so its line feed is
    // looked up in the whole text.
    const std::size_t nl = text_.find('\n', starts_[line]);
    return nl == std::string_view::npos ? text_.size() : nl;
}

std::string_view LineIndex::text(std::size_t line) const {
    return text_.substr(starts_[line], end(line) - starts_[line]);
}

// A line feed counts as part of the line it ends. The offset must not lie before the first start,
// or the subtraction after the search would wrap.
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
        // The line is marked from the state before it and from its own marker, so begin and end
        // lines are flagged along with those between them.
        marked[i] = inside || marker != VerbatimMarker::none;
        inside = verbatim_open_after(inside, marker);
    }
    return marked;
}

namespace {

bool is_tag_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u >= 0x80 || c == '_' || c == '@' || c == '#' || c == '%';
}

// The spans of one line (starting at `at`) that are names, not prose.
void add_names(std::string_view line, std::size_t at, std::vector<Interval>& out) {
    const std::size_t indent = line.find_first_not_of(" \t");
    if (indent == std::string_view::npos) return;
    if (line[indent] == ':') {
        // A drawer or property key: ":NAME:" opening the line.
        const std::size_t close = line.find(':', indent + 1);
        // "::" has no name and a key with a blank inside is prose, so neither is taken.
        if (close != std::string_view::npos && close > indent + 1 &&
            line.substr(indent + 1, close - indent - 1).find_first_of(" \t") == std::string_view::npos)
            out.push_back({at + indent, at + close + 1});
    } else if (indent == 0 && line[0] == '*') {
        // A heading's tags: ":a:b_c:" ending the line after a blank.
        std::size_t stars = line.find_first_not_of('*');
        std::size_t end = line.find_last_not_of(" \t\r");
        if (stars != std::string_view::npos && (line[stars] == ' ' || line[stars] == '\t') && end != std::string_view::npos &&
            line[end] == ':') {
            // Walks back from the last colon over tags. In "* T :a:b:" it goes from 8 to 4, finds
            // the blank at 3 and records [4, 9). Since start must exceed stars, reading line[start
            // - 1] stays in range.
            std::size_t start = end;
            while (start > 0 && (line[start - 1] == ':' || is_tag_char(line[start - 1]))) --start;
            if (start > stars && line[start] == ':' && end > start && (line[start - 1] == ' ' || line[start - 1] == '\t'))
                out.push_back({at + start, at + end + 1});
        }
    }
    // Bracket link targets: from "[[" to the "]" that ends the target.
    for (std::size_t open = line.find("[["); open != std::string_view::npos; open = line.find("[[", open + 2)) {
        const std::size_t close = line.find(']', open + 2);
        if (close == std::string_view::npos) break;
        out.push_back({at + open, at + close + 1});
        // The loop adds 2, so the search resumes just after the "]". In "[[a_b][c_d]]" only [0, 6)
        // is recorded and the description stays prose.
        open = close - 1;
    }
}

}  // namespace

// Members are initialised in the order of their declaration, so lines_ must stay declared before
// line_excluded_, which is computed from it.
MarkupExclusion::MarkupExclusion(std::string_view text, const std::vector<EmphasisSpan>& emphasis, Window window,
                                 bool verbatim_open)
    : window_(window), lines_(text, window), line_excluded_(verbatim_block_lines(lines_, verbatim_open)) {
    for (std::size_t i = 0; i < lines_.count(); ++i) {
        if (line_excluded_[i]) continue;
        std::string_view t = trim_start(lines_.text(i));
        if (starts_with(t, "#+") || starts_with(t, "|")) line_excluded_[i] = 1;
    }
    std::vector<Interval> names;
    for (std::size_t i = 0; i < lines_.count(); ++i)
        if (!line_excluded_[i]) add_names(lines_.text(i), lines_.start(i), names);
    names_ = IntervalSet(std::move(names));
    std::vector<Interval> code;
    for (const EmphasisSpan& s : emphasis) {
        if (s.kind == EmphasisKind::Code || s.kind == EmphasisKind::Verbatim) code.push_back({s.start, s.end});
    }
    code_ = IntervalSet(std::move(code));
}

// Replaces the set of an earlier call. Until the first call the set is empty, so the LaTeX scan
// itself can run under the same object.
void MarkupExclusion::exclude_latex(const std::vector<OrgLatexFragment>& fragments) {
    std::vector<Interval> spans;
    spans.reserve(fragments.size());
    for (const auto& f : fragments) spans.push_back({f.start, f.end});
    latex_ = IntervalSet(std::move(spans));
}

bool MarkupExclusion::excluded(std::size_t p) const {
    return code_.contains(p) || latex_.contains(p) || names_.contains(p) || line_excluded_[lines_.line_of(p)];
}

std::size_t ForwardFinder::find(std::size_t from) {
    // The last answer still holds while `from` has not passed it. With a needle at 10, find(3)
    // searches, find(7) reuses 10 and find(11) searches again; a step back below from_ also
    // searches afresh.
    if (valid_ && from >= from_ && (found_ == std::string_view::npos || found_ >= from)) return found_;
    from_ = from;
    found_ = from > text_.size() ? std::string_view::npos : text_.find(needle_, from);
    valid_ = true;
    return found_;
}

}  // namespace org_ops::detail
