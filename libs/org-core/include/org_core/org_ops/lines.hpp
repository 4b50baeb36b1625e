#pragma once
// The vocabulary every Org text operation rests on: lines, heading lines, the
// heading at the cursor, subtrees and the result of an edit, with the read-only
// outline moves built on them.
//
// Text is UTF-8 and every position is a byte offset into it. Lines are cut at
// every line feed and only there: a carriage return before the line feed stays
// in the line's content, a text ending in a line feed has an empty last line and
// the empty text is one empty line. Nothing here fails on any text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops {

// The outcome of an editing operation that applies: the whole new text and the
// byte offset in it where the cursor goes. Operations return
// std::optional<EditResult>; absent means "does not apply here, change nothing".
struct EditResult {
    std::string text;
    std::size_t cursor = 0;
    bool operator==(const EditResult&) const = default;
};
using Edit = std::optional<EditResult>;

// One line: [start, end), where end is the offset of its line feed or the text
// length for the last line.
struct LineSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const LineSpan&) const = default;
};

// A half-open byte range [start, end).
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// The heading line at or before a cursor.
struct HeadingAtCursor {
    std::size_t line_start = 0;
    std::size_t level = 0;
    bool operator==(const HeadingAtCursor&) const = default;
};

// Zero-based line and column; the column counts characters, not bytes.
struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const Position&) const = default;
};

struct ExtractedSubtree {
    std::string text;
    std::size_t end = 0;
    bool operator==(const ExtractedSubtree&) const = default;
};

// ---- lines

// The line containing `offset` (limited to the text length); an offset on a line
// feed belongs to the line that the line feed ends.
LineSpan line_span_at(std::string_view text, std::size_t offset);
// The end of the line starting at `line_start`.
std::size_t line_end_from(std::string_view text, std::size_t line_start);
// Start of the line after the one containing `offset`, or absent on the last line.
std::optional<std::size_t> next_line_start(std::string_view text, std::size_t offset);
// Every line of the text in order (n line feeds give n + 1 lines).
std::vector<LineSpan> split_lines(std::string_view text);
// The content of a line.
inline std::string_view line_text(std::string_view text, LineSpan line) {
    return text.substr(line.start, line.end - line.start);
}
// The line's content without one final carriage return.
std::string_view strip_cr(std::string_view line);

// The content of the line at the offset (a view into `text`).
std::string_view get_line_at_offset(std::string_view text, std::size_t offset);
Position offset_to_position(std::string_view text, std::size_t offset);

// ---- headings

// The level when `line` (without its line feed) is a heading line: one or more
// "*" at its very first byte directly followed by a space.
std::optional<std::size_t> org_heading_level(std::string_view line);

std::optional<HeadingAtCursor> find_heading_at_cursor(std::string_view text, std::size_t cursor);
// Start of the first later line that is a heading of level <= `level`, else the
// text length. The heading's own line is skipped whatever it holds.
std::size_t find_subtree_end(std::string_view text, std::size_t heading_start, std::size_t level);

// ---- outline moves (each returns the start of a heading line)

std::optional<std::size_t> next_visible_heading(std::string_view text, std::size_t cursor);
std::optional<std::size_t> previous_visible_heading(std::string_view text, std::size_t cursor);
std::optional<std::size_t> forward_heading_same_level(std::string_view text, std::size_t cursor);
std::optional<std::size_t> backward_heading_same_level(std::string_view text, std::size_t cursor);
std::optional<std::size_t> outline_up_heading(std::string_view text, std::size_t cursor);

// A copy of the subtree of the heading at the cursor with its end; the whole
// text and its length when the cursor is before the first heading.
ExtractedSubtree extract_subtree_at_cursor(std::string_view text, std::size_t cursor);

// The first of "overview", "content" or "showall" named on a "#+STARTUP:" line
// (keyword in exactly upper, lower or capitalised case).
std::optional<std::string> parse_startup_visibility(std::string_view text);

}  // namespace org_ops
