#pragma once
// How the text element turns its styling sources (syntax, semantic tokens,
// decoration layers, diagnostics, the owner's highlights, focus fading,
// colour swatches, concealed text, the input method's marked text) into the
// text runs of each shaped row. Free functions over plain lists; offsets are
// display byte offsets, ranges half-open.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/input/text_view.hpp"
#include "platform/highlight_style.hpp"
#include "platform/text_system.hpp"

namespace input {

// Lays `above` over `below`: a colour is blended by its alpha, fades compound,
// every other part set in `above` replaces.
void merge_highlight_style(platform::HighlightStyle& below, const platform::HighlightStyle& above);

// Disjoint ascending segments; where entries overlap, later entries (and any
// entry of `second` over one of `first`) win. Empty or reversed entries are skipped.
HighlightList combine_highlights_ordered(const HighlightList& first, const HighlightList& second);

// Stacks the layers over `base` inside `range`, the last layer first; none when nothing is left.
std::optional<HighlightList> compose_decoration_collections(const HighlightList& base,
                                                            const std::vector<HighlightList>& collections,
                                                            ByteRange range);

// The parts of the (start-sorted) styles inside the sorted, disjoint covered ranges.
HighlightList clip_styles_to_ranges(const HighlightList& styles, const std::vector<ByteRange>& covered);

// The runs over [base + range.start, base + range.end), cut to it.
std::vector<platform::TextRun> runs_for_range(const std::vector<platform::TextRun>& runs, std::size_t base,
                                              ByteRange range);

// Text over a swatch turns black or white by the swatch's lightness.
std::vector<platform::TextRun> split_runs_by_bg_segments(std::size_t start, const std::vector<platform::TextRun>& runs,
                                                         const std::vector<ColorSwatch>& segments);

std::string strip_concealed_bytes(std::string_view text, const std::vector<ByteRange>& ranges);
std::vector<platform::TextRun> adjust_runs_for_concealed(const std::vector<platform::TextRun>& runs,
                                                         const std::vector<ByteRange>& ranges);
// None when every run already ends on a character boundary inside the text.
std::optional<std::vector<platform::TextRun>> align_runs_to_char_boundaries(std::string_view text,
                                                                            const std::vector<platform::TextRun>& runs);

// The run over [start, end) cut around the marked range, whose piece takes `underline`.
std::vector<platform::TextRun> split_run_for_ime_underline(const platform::TextRun& run, std::size_t start,
                                                           std::size_t end, std::optional<ByteRange> marked,
                                                           const platform::UnderlineStyle& underline);

// Every character of a masked text shows as "•" (3 bytes).
std::size_t masked_display_offset(const Rope& text, std::size_t offset);
std::optional<ByteRange> ime_marked_display_range(const Rope& text, std::optional<ByteRange> marked, bool masked);

// The placeholder's lines with their runs (a trailing line break gives an empty last line).
std::vector<std::pair<std::string, std::vector<platform::TextRun>>> placeholder_line_runs(
    std::string_view placeholder, const std::vector<platform::TextRun>& runs);

bool has_background(const std::vector<platform::TextRun>& runs);

// Bytes of an Org list item's bullet with its blanks ("  - " gives 4).
std::optional<std::size_t> org_list_prefix_len(std::string_view line);

// The highlighter's styles for a range (the highlighter may be null: nothing).
HighlightList highlighter_styles(const InputHighlighter* highlighter, ByteRange range,
                                 const HighlightStyleResolver* resolver);

}  // namespace input
