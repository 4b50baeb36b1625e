#pragma once
// Styles of inline text ranges and the runs a styled text is drawn with.
//
// An `InlineHighlight` restyles one byte range of a text: the highlight style
// (colour, weight, italic, background, underline, strike-through, fade), a
// relative font size (present only for inline code, which is drawn boxed) and
// a font family override. The functions below merge highlight lists, cut a
// text into ranges of equal relative size and build the text runs that cover
// a text. Pure functions over plain values, safe from any thread.

#include "base/text/inline_state.hpp"
#include "platform/highlight_style.hpp"
#include "platform/style.hpp"
#include "platform/text_system.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {

struct InlineHighlight {
    platform::HighlightStyle style;
    std::optional<float> size;               // relative to the base size; set for inline code
    std::optional<std::string> font_family;  // set for inline code
    bool operator==(const InlineHighlight&) const = default;
};

using HighlightRange = std::pair<ByteRange, InlineHighlight>;
using HighlightRanges = std::vector<HighlightRange>;

}  // namespace base

// `inline` is a keyword, hence the longer namespace name.
namespace inline_text {

// One sorted list of non-overlapping ranges from two lists that may overlap:
// where ranges overlap their styles merge in the order they started (a later
// highlight's set fields win; a later size or family replaces an earlier one).
// Empty ranges are dropped; equal positions keep the input order (a, then b).
base::HighlightRanges combine_highlights(const base::HighlightRanges& a, const base::HighlightRanges& b);

struct SizeRange {
    base::ByteRange range;
    float size = 1.0f;
    bool operator==(const SizeRange&) const = default;
};
// Ranges covering [0, length) with their relative font size (1.0 outside the
// highlights and where a highlight sets none), equal neighbours merged.
// `highlights` must be sorted and non-overlapping; ranges past `length` are cut.
std::vector<SizeRange> text_size_ranges(std::size_t length, const base::HighlightRanges& highlights);

// The runs covering [0, length): the base style, overridden inside each
// highlight by its weight, style, colour (blended over the base colour, then
// faded), background, underline, strike-through and family. `highlights`
// must be sorted and non-overlapping; ranges past `length` are cut.
std::vector<platform::TextRun> text_runs(std::size_t length, const platform::TextStyle& base,
                                         const base::HighlightRanges& highlights);

// The highlights that fall inside [start, end), cut to it and moved to start at 0.
base::HighlightRanges highlights_within(const base::HighlightRanges& highlights, std::size_t start, std::size_t end);

}  // namespace inline_text
