#pragma once
// Shared by the analysers: line lookup, the lines of source and example blocks,
// and the positions where inline markup is not recognised.

#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <utility>
#include <string_view>
#include <vector>

namespace org_ops::detail {

struct Interval {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The whole lines [from, to) an analyser looks at: `from` is a line start and
// `to` a line start or the text length. Searches for closers still see the
// whole text; only where matches may start is limited.
struct Window {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Half-open intervals, merged, for point queries.
class IntervalSet {
public:
    IntervalSet() = default;
    explicit IntervalSet(std::vector<Interval> intervals);
    bool contains(std::size_t p) const;  // start <= p < end for some interval
private:
    std::vector<Interval> merged_;
    // The interval (or gap) of the last answer: queries mostly move forward a
    // little. An object of one call, never shared between threads.
    mutable std::size_t hint_ = 0;
};

// Line starts of a text split at every line feed, for the lines of a window.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) : LineIndex(text, Window{0, text.size()}) {}
    LineIndex(std::string_view text, Window window);
    std::size_t count() const { return starts_.size(); }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    // End of the line's content (its line feed or the text length).
    std::size_t end(std::size_t line) const;
    std::string_view text(std::size_t line) const;
    // The window line holding `offset` (an offset inside the window).
    std::size_t line_of(std::size_t offset) const;

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
    mutable std::size_t hint_ = 0;  // the line of the last answer, as IntervalSet's
};

// For every line: whether it is a begin or end line of a source or example
// block, or lies between them (a block without an end runs to the end).
// `open` says whether such a block is open where the lines start.
std::vector<char> verbatim_block_lines(const LineIndex& lines, bool open = false);

// Emphasis spans starting on the lines of the window, as the whole-text search
// finds them, provided that search enters the window's first line afresh (see
// emphasis_enters_afresh).
std::vector<EmphasisSpan> emphasis_in(std::string_view text, Window window);
// The code and verbatim spans of emphasis_in alone: all that an exclusion
// takes from the emphasis, at a third of the search.
std::vector<EmphasisSpan> code_spans_in(std::string_view text, Window window);
// Whether no emphasis match of the whole-text search can end exactly at the
// line start `at` (and so take the line feed before it from the next line).
bool emphasis_enters_afresh(std::string_view text, std::size_t at);

// Where LaTeX fragments, symbols and sub/superscripts are not recognised: code
// and verbatim spans, block lines, keyword lines ("#+") and table rows ("|"),
// and names that are not prose: a heading's tags, a drawer or property line's
// key (":STATUS_ALL:") and the target of a bracket link ("[[file:a_b.org]").
class MarkupExclusion {
public:
    MarkupExclusion(std::string_view text, const std::vector<EmphasisSpan>& emphasis)
        : MarkupExclusion(text, emphasis, Window{0, text.size()}, false) {}
    // For the lines of a window; `verbatim_open` as for verbatim_block_lines.
    MarkupExclusion(std::string_view text, const std::vector<EmphasisSpan>& emphasis, Window window,
                    bool verbatim_open);
    // Adds the LaTeX fragments (for the symbol and sub/superscript analysers).
    void exclude_latex(const std::vector<OrgLatexFragment>& fragments);

    // For positions inside the window.
    bool excluded(std::size_t p) const;
    const LineIndex& lines() const { return lines_; }
    Window window() const { return window_; }

private:
    Window window_;
    LineIndex lines_;
    std::vector<char> line_excluded_;
    IntervalSet code_;
    IntervalSet latex_;
    IntervalSet names_;
};

// Position of the next occurrence of a literal at or after a position that
// only moves forward; repeated misses cost one search in total.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
    std::size_t find(std::size_t from);  // npos when none

private:
    std::string_view text_;
    std::string_view needle_;
    std::size_t from_ = 0;
    std::size_t found_ = 0;
    bool valid_ = false;
};

// A property of the line at an offset, computed once per line while queries
// stay on it (a long line with many queries costs one pass, not one per query).
template <class F>
class PerLine {
public:
    PerLine(std::string_view text, F f) : text_(text), f_(std::move(f)) {}
    auto operator()(std::size_t offset) {
        if (!valid_ || offset < line_.start || offset > line_.end) {
            line_ = line_span_at(text_, offset);
            value_ = f_(line_, line_text(text_, line_));
            valid_ = true;
        }
        return value_;
    }

private:
    std::string_view text_;
    F f_;
    LineSpan line_;
    decltype(std::declval<F&>()(LineSpan{}, std::string_view{})) value_{};
    bool valid_ = false;
};

// The LaTeX scan under an exclusion built from the text's emphasis spans:
// fragments starting in the exclusion's window. Exact for a window whose start
// no fragment of the whole-text scan runs across.
std::vector<OrgLatexFragment> scan_latex_fragments(std::string_view text, const MarkupExclusion& exclusion);
// Entities and dashes starting in the exclusion's window (its LaTeX added).
std::vector<OrgSpecialSymbol> special_symbols_in(std::string_view text, const MarkupExclusion& exclusion);
// Sub- and superscripts starting in the exclusion's window (its LaTeX added).
// Exact for a window whose start no braced match runs across.
std::vector<OrgSubSuperMatch> sub_superscripts_in(std::string_view text, const MarkupExclusion& exclusion,
                                                  SubSuperMode mode);

}  // namespace org_ops::detail
