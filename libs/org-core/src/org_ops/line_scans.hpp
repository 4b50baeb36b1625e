#pragma once
// The per-line steps of the line analysers, shared by the whole-text
// analysers and the range form of the decorations: each step looks at one line
// and at most a small state carried from the lines above.

#include "org_core/org_ops/line_analysers.hpp"
#include "org_core/org_ops/lines.hpp"

#include "platform/regex.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace org_ops::detail {

// What compute_block_contexts carries from line to line: the block open above.
class BlockContextState {
public:
    // The context of a line (its text with leading white space removed), and
    // the state for the line after it.
    BlockContext line(std::string_view trimmed);
    BlockContext open() const;

private:
    const void* current_ = nullptr;  // the open block's markers
};

// Begin and end lines of source and example blocks (the text with leading
// white space removed), and whether such a block is open after a line.
enum class VerbatimMarker : std::uint8_t { none, begin, end };
VerbatimMarker verbatim_marker(std::string_view trimmed);
bool verbatim_open_after(bool open, VerbatimMarker marker);

// The indent of a line after its context, carrying the indent the heading
// above gave.
std::uint32_t line_indent(BlockContext context, std::string_view line, std::uint32_t& current);

// Keyword, block and drawer prefixes of the whole lines [from, to), in pass order.
std::vector<KeywordPrefixRange> keyword_prefixes_in(std::string_view text, std::size_t from, std::size_t to);

// Tag padding of one line starting at `start`, appended to `out`.
void tag_padding_of_line(std::size_t start, std::string_view line, std::vector<TextRange>& out);

// "(ref:label)" of one line inside a source or example block.
void ref_labels_of_line(std::size_t start, std::string_view line, std::vector<OrgRefLabel>& out);

// The caption pattern, and whether a caption match can start at the line start `at`.
const platform::regex::Regex& caption_re();
bool caption_can_start(std::string_view text, std::size_t at);
OrgCaption caption_from(const platform::regex::Captures& m);

// Whether a line (without its line feed) is a horizontal rule.
bool is_horizontal_rule(std::string_view line);

}  // namespace org_ops::detail
