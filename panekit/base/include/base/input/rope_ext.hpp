#pragma once
// Line, point, position, character-index and word operations over the rope that
// every text input keeps its text in. Offsets are UTF-8 byte offsets; every
// operation accepts any offset and clips it, and what it returns lies on a
// character boundary within the text. Only LF ends a line: a CR is content.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rope.hpp"

namespace input {

using Rope = platform::Rope;
using Bias = platform::Rope::Bias;

// A byte range [start, end).
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool empty() const { return start >= end; }
    std::size_t len() const { return end > start ? end - start : 0; }
    bool operator==(const ByteRange&) const = default;
};

// Row (line index) and byte column within the row, as tree-sitter counts them.
struct Point {
    std::size_t row = 0;
    std::size_t column = 0;
    bool operator==(const Point&) const = default;
};

// A language-server position: `character` counts Unicode scalar values of the
// line before the position (not UTF-16 units, not bytes).
struct Position {
    std::uint32_t line = 0;
    std::uint32_t character = 0;
    bool operator==(const Position&) const = default;
};

// Underscore, ASCII letters and digits, Alphabetic, and Nd/Nl/No.
bool is_word_char(char32_t c);

std::size_t clip_offset(const Rope& text, std::size_t offset, Bias bias);
std::size_t lines_len(const Rope& text);
// Past the last row: the text length.
std::size_t line_start_offset(const Rope& text, std::size_t row);
// Just after the row's content, before its LF; past the last row: the text length.
std::size_t line_end_offset(const Rope& text, std::size_t row);
// The row without its LF (a CR before it stays); past the last row: empty.
std::string slice_line(const Rope& text, std::size_t row);
Point offset_to_point(const Rope& text, std::size_t offset);
Position offset_to_position(const Rope& text, std::size_t offset);
std::size_t position_to_offset(const Rope& text, Position position);
std::size_t char_index_to_offset(const Rope& text, std::size_t index);
std::size_t offset_to_char_index(const Rope& text, std::size_t offset);
// The character that starts at the offset; none at the end or inside a character.
std::optional<char32_t> char_at(const Rope& text, std::size_t offset);
// The character that ends at the offset; none at the start or inside a character.
std::optional<char32_t> char_before(const Rope& text, std::size_t offset);
// The run of word characters around the offset (an offset right after a word
// gives that word); none at or past the end, or between two non-word characters.
std::optional<ByteRange> word_range(const Rope& text, std::size_t offset);
// Replaces the range, its start clipped towards the start and its end towards the end.
void replace(Rope& text, ByteRange range, std::string_view replacement);

// UTF-16 length of a piece of UTF-8 text.
std::size_t utf16_len(std::string_view text);

}  // namespace input
