/*
 * Computes which line ranges should be folded, and which byte ranges highlighted, for the outline
 * views. Each function takes text and fold lists and returns a new list, leaving it to the caller
 * to apply it to the editor. A fold keeps its start line visible and ends before end_line, so
 * end_line may be one past the last line. The views choose among the candidates, which must come
 * sorted by start line because several lookups are binary searches. Carrying folds across an edit
 * works instead from the old and new text and the folds saved before the edit.
 */
#include "org_editor/outline_views.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "base/input/editor/extensions.hpp"
#include "org_core/link_resolver.hpp"
#include "org_core/org_ops.hpp"

namespace org_editor {

namespace {

// Marks a first-line text that has not been found in the new text.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Heading levels by line (0: not a heading), for the lines candidates start on.
class HeadingLines {
public:
    // Keeps a view, not a copy: the text must outlive this object. Lines are split once here,
    // while a level is worked out when it is asked for.
    explicit HeadingLines(std::string_view text) : text_(text), lines_(org_ops::split_lines(text)) {}
    std::size_t level(std::size_t line) const {
        // A line past the end counts as no heading, so a candidate that outlived its text is
        // passed over rather than read out of range.
        if (line >= lines_.size()) return 0;
        return org_ops::org_heading_level(org_ops::line_text(text_, lines_[line])).value_or(0);
    }

private:
    std::string_view text_;
    std::vector<org_ops::LineSpan> lines_;
};

bool starts_on(const std::vector<FoldRange>& sorted, std::size_t line) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), line,
                               [](const FoldRange& f, std::size_t l) { return f.start_line < l; });
    return it != sorted.end() && it->start_line == line;
}

// The lines must be in ascending order, as apply_sparse_tree prepares them.
bool contains(const std::vector<std::size_t>& sorted, std::size_t line) {
    return std::binary_search(sorted.begin(), sorted.end(), line);
}

// Lines as the outline edits count them: a final line feed starts no empty
// line, and a carriage return before a line feed is not part of its line.
template <class F>
void for_each_line(std::string_view text, F&& f) {
    // "a\r\nb\n" yields (0, "a") and (1, "b"); an empty text yields nothing.
    std::size_t start = 0, index = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(start, end - start);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The callback runs before the end test, so a last line without a line feed is still
        // visited. The stop at npos is needed: npos + 1 wraps to 0 and the loop would start over.
        // Returning false from the callback ends the walk early.
        if (!f(index++, line) || nl == std::string_view::npos) return;
        start = nl + 1;
    }
}

}  // namespace

// Closes headings on top of what is already folded. Blocks and drawers that are open stay open,
// and those already folded stay folded.
std::vector<FoldRange> overview_folds(std::string_view text, const std::vector<FoldRange>& candidates,
                                      const std::vector<FoldRange>& current) {
    const HeadingLines headings(text);
    // The sorted copy serves the lookups; the result keeps the current folds in their given order
    // and appends the new ones, so it is not sorted as a whole.
    std::vector<FoldRange> current_sorted = current;
    std::stable_sort(current_sorted.begin(), current_sorted.end(),
                     [](const FoldRange& a, const FoldRange& b) { return a.start_line < b.start_line; });
    std::vector<FoldRange> out = current;
    for (const auto& c : candidates)
        if (headings.level(c.start_line) > 0 && !starts_on(current_sorted, c.start_line)) out.push_back(c);
    return out;
}

// Hides the body text under each heading but leaves its child headings showing. The folds now in
// place are not an input, so the result does not depend on them.
std::vector<FoldRange> contents_folds(std::string_view text, const std::vector<FoldRange>& candidates) {
    const HeadingLines headings(text);
    std::vector<FoldRange> out;
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if (headings.level(it->start_line) == 0) continue;
        // Candidates are sorted by start: the first child heading inside ends
        // the hidden body. Blocks and drawers before it are body text and go
        // with it, so a body that starts with one is hidden too.
        auto nested = std::upper_bound(candidates.begin(), candidates.end(), it->start_line,
                                       [](std::size_t l, const FoldRange& f) { return l < f.start_line; });
        while (nested != candidates.end() && nested->start_line < it->end_line && headings.level(nested->start_line) == 0)
            ++nested;
        if (nested != candidates.end() && nested->start_line < it->end_line) {
            if (nested->start_line > it->start_line + 1) out.push_back(FoldRange{it->start_line, nested->start_line});
        } else {
            // No child heading inside: the candidate is taken whole.
            out.push_back(*it);
        }
    }
    return out;
}

// Folds headings deeper than `level`: with 2, levels 3 and up close while 1 and 2 stay open. Zero
// or less closes each heading candidate.
std::vector<FoldRange> level_folds(std::string_view text, const std::vector<FoldRange>& candidates,
                                   std::int64_t level) {
    const HeadingLines headings(text);
    std::vector<FoldRange> out;
    for (const auto& c : candidates) {
        const std::size_t l = headings.level(c.start_line);
        // Compared as signed numbers, since a negative level turned into an unsigned one would be
        // huge and fold nothing.
        if (l > 0 && static_cast<std::int64_t>(l) > level) out.push_back(c);
    }
    return out;
}

// Opens the kept lines and closes the other candidates. With candidates on 0, 5 and 9, a current
// fold on 5 and kept lines {0, 5}, the fold on 5 is dropped, 0 is left open and 9 is closed.
// `kept_lines` and `candidates` must both be sorted. With no kept lines each candidate line ends
// up folded.
std::vector<FoldRange> sparse_tree_folds(const std::vector<FoldRange>& candidates,
                                         const std::vector<FoldRange>& current,
                                         const std::vector<std::size_t>& kept_lines) {
    std::vector<FoldRange> current_sorted = current;
    std::stable_sort(current_sorted.begin(), current_sorted.end(),
                     [](const FoldRange& a, const FoldRange& b) { return a.start_line < b.start_line; });
    std::vector<FoldRange> out;
    // Opening a kept candidate opens whatever fold starts on its line.
    for (const auto& f : current_sorted)
        if (!(contains(kept_lines, f.start_line) && starts_on(candidates, f.start_line))) out.push_back(f);
    // A line that already has a fold is skipped, so its existing range stands and no second fold
    // starts there.
    for (const auto& c : candidates)
        if (!contains(kept_lines, c.start_line) && !starts_on(current_sorted, c.start_line)) out.push_back(c);
    return out;
}

// Builds the full list, emphasis and links as well as matches, because the caller assigns it over
// the view's extra highlights and whatever is left out would disappear. Entries are grouped by
// kind, not sorted by position, and may overlap.
input::HighlightList sparse_tree_highlights(std::string_view text, const tags::SparseTree& tree) {
    input::HighlightList out;
    for (const auto& span : org_ops::compute_inline_emphasis_ranges(text)) {
        platform::HighlightStyle style;
        switch (span.kind) {
            case org_ops::EmphasisKind::Bold: style.font_weight = 700.0f; break;
            case org_ops::EmphasisKind::Italic: style.font_style = platform::FontStyle::italic; break;
            case org_ops::EmphasisKind::Underline: style.underline = platform::UnderlineStyle{1.0f, std::nullopt, false}; break;
            case org_ops::EmphasisKind::Code:
            case org_ops::EmphasisKind::Verbatim: style.background_color = platform::hsla(0.0f, 0.0f, 0.5f, 0.15f); break;
            case org_ops::EmphasisKind::StrikeThrough: style.strikethrough = platform::StrikethroughStyle{1.0f, std::nullopt}; break;
        }
        out.push_back({input::ByteRange{span.start, span.end}, style});
    }
    for (const auto& link : link_resolver::find_link_ranges(text)) {
        platform::HighlightStyle style;
        // Hue is a fraction of a full turn: 210/360 is about 0.58, a blue. The underline uses the
        // same colour at 0.6 opacity.
        style.color = platform::hsla(210.0f / 360.0f, 0.8f, 0.55f, 1.0f);
        style.underline = platform::UnderlineStyle{1.0f, platform::hsla(210.0f / 360.0f, 0.8f, 0.55f, 0.6f), false};
        out.push_back({input::ByteRange{link.start, link.end}, style});
    }
    std::vector<std::size_t> match_lines;
    for (const auto& m : tree.matches) match_lines.push_back(m.line_index);
    // Several matches on one line must give one background, not a stack of translucent ones.
    std::sort(match_lines.begin(), match_lines.end());
    match_lines.erase(std::unique(match_lines.begin(), match_lines.end()), match_lines.end());
    if (match_lines.empty()) return out;
    const auto lines = org_ops::split_lines(text);
    for (std::size_t line : match_lines) {
        // A match line beyond the text is skipped, so a tree that does not fit the text cannot
        // index past the end.
        if (line >= lines.size()) continue;
        platform::HighlightStyle style;
        style.background_color = platform::hsla(50.0f / 360.0f, 0.8f, 0.5f, 0.3f);
        out.push_back({input::ByteRange{lines[line].start, lines[line].end}, style});
    }
    return out;
}

// Sorts the old folds into those the edit did not touch, which are kept or shifted by line count,
// and those over changed lines, which are looked up again by the text of their first line. The
// result is sorted, stays within the new text and has at most one fold per start line.
std::vector<FoldRange> carry_folds_across_outline_edit(std::string_view old_text, std::string_view new_text,
                                                       const std::vector<FoldRange>& folds) {
    if (folds.empty()) return {};
    const input::ChangedSpan span = input::changed_span(old_text, new_text);
    // Byte offset of each old line. "a\nb\n" gives {0, 2, 4}: the last entry is the end of the
    // text, so a fold ending one past the last line has an offset too.
    std::vector<std::size_t> line_starts{0};
    for (std::size_t nl = old_text.find('\n'); nl != std::string_view::npos; nl = old_text.find('\n', nl + 1))
        line_starts.push_back(nl + 1);
    auto line_start = [&](std::size_t line) { return line < line_starts.size() ? line_starts[line] : old_text.size(); };
    // Lines inserted or removed: the line feeds of the changed span only.
    const std::string_view old_span = old_text.substr(span.prefix, span.old_end - span.prefix);
    const std::string_view new_span = new_text.substr(span.prefix, span.new_end - span.prefix);
    // Text outside the changed span is the same on both sides, so its line feeds cancel out. One
    // feed replaced by three gives +2, and a fold on 10 to 15 after the change becomes 12 to 17.
    // The counts are made signed first because the difference can be negative.
    const std::ptrdiff_t delta = std::ptrdiff_t(std::count(new_span.begin(), new_span.end(), '\n')) -
                                 std::ptrdiff_t(std::count(old_span.begin(), old_span.end(), '\n'));
    // Held at 0, since a negative result cast back to an unsigned line would become enormous.
    auto shifted = [&](std::size_t line) { return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, std::ptrdiff_t(line) + delta)); };

    std::vector<FoldRange> out;      // untouched folds, then the moved ones
    std::vector<FoldRange> touched;  // folds over changed lines, as in the old text
    for (const auto& f : folds) {
        // Folds that start past the old text or end before they start are dropped; this also makes
        // the direct indexing of line_starts below valid.
        if (f.start_line >= line_starts.size() || f.end_line < f.start_line) continue;
        // Take a change over bytes 40 to 60. A fold over 10 to 30 is before it and stays; one over
        // 70 to 90 is after it and shifts. One over 10 to 80 whose first line ends by 20 surrounds
        // it: the start stays and just the end shifts. Anything else overlaps the change and is
        // looked up by text.
        const std::size_t start = line_start(f.start_line), end = line_start(f.end_line);
        if (end <= span.prefix) out.push_back(f);                                              // wholly before
        else if (start >= span.old_end) out.push_back({shifted(f.start_line), shifted(f.end_line)});  // wholly after
        else if (line_start(f.start_line + 1) <= span.prefix && end >= span.old_end)
            out.push_back({f.start_line, shifted(f.end_line)});                                 // around the change
        else touched.push_back(f);
    }
    // Marks where the moved folds begin in `out`; the ranking below relies on this split.
    const std::size_t untouched = out.size();

    if (!touched.empty()) {
        // The first line of each touched fold, then where each text first occurs in the new text.
        std::unordered_map<std::size_t, std::string_view> old_line_at;
        for (const auto& f : touched) {
            std::string_view line = old_text.substr(line_starts[f.start_line]);
            line = line.substr(0, line.find('\n'));
            // The line is shorter than the rest of the text when a line feed was found, and just
            // then is a carriage return part of the line ending. for_each_line follows the same
            // rule, which the text comparison depends on.
            if (line.size() < old_text.size() - line_starts[f.start_line] && line.ends_with('\r')) line.remove_suffix(1);
            old_line_at.emplace(f.start_line, line);
        }
        std::unordered_map<std::string_view, std::size_t> first_line;
        for (const auto& [index, line] : old_line_at) first_line.emplace(line, npos);
        // Counts distinct line texts, so the scan of the new text can stop as soon as each has
        // been found.
        std::size_t unresolved = first_line.size();
        for_each_line(new_text, [&](std::size_t index, std::string_view line) {
            auto it = first_line.find(line);
            if (it != first_line.end() && it->second == npos) {
                it->second = index;
                --unresolved;
            }
            return unresolved > 0;
        });
        for (const auto& f : touched) {
            // Both lookups must succeed, because the two maps were filled from this same list.
            const std::size_t at = first_line.at(old_line_at.at(f.start_line));
            if (at != npos) out.push_back({at, at + (f.end_line - f.start_line)});
        }
    }

    // Cut to the new text, then one fold per line, the untouched ones first.
    std::size_t line_count = static_cast<std::size_t>(std::ptrdiff_t(line_starts.size() - 1) + delta);
    // Old line feeds plus the delta give the new line feeds; text after the last one is a further
    // line. "a\nb" has one feed and two lines, "a\nb\n" two feeds and two lines.
    if (!new_text.empty() && new_text.back() != '\n') ++line_count;
    std::vector<std::pair<FoldRange, std::size_t>> ranked;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A fold starting past the end is dropped, and one reaching past it is cut to line_count,
        // the line after the last.
        if (out[i].start_line >= line_count) continue;
        ranked.push_back({FoldRange{out[i].start_line, std::min(out[i].end_line, line_count)}, i < untouched ? 0 : 1});
    }
    // Ordered by start line, with an untouched fold (rank 0) ahead of a moved one (rank 1). The
    // sort is stable, so equal entries keep their order in `out`.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first.start_line != b.first.start_line ? a.first.start_line < b.first.start_line : a.second < b.second;
    });
    std::vector<FoldRange> result;
    // The first fold on each line wins, which by the order above is the untouched one if there is
    // one.
    for (const auto& [fold, rank] : ranked)
        if (result.empty() || result.back().start_line != fold.start_line) result.push_back(fold);
    return result;
}

}  // namespace org_editor
