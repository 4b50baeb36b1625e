#pragma once
// Word boundaries of a double click: the class of a character and the word
// range around a position, for read-only text (a string) and for the text
// editing model (characters handed in by iterators over its rope).
//
// Guarantees: results are half-open byte ranges that start and end on
// character boundaries and hold the character at the position; a word or a
// white-space run reaches at most 128 characters back and 128 forward (a huge
// word never costs more than that); a line break or any other character is a
// range of its own. Pure functions, safe from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/input/rope_ext.hpp"
#include "platform/unicode.hpp"

namespace text_boundary {

enum class CharType : std::uint8_t {
    // "_", ASCII digits and letters, Latin-1 to Latin Extended-B, combining
    // diacritics, Cyrillic and Latin Extended Additional.
    Word = 0,
    // Unicode White_Space other than line feed and carriage return.
    Whitespace = 1,
    // Line feed and carriage return.
    Newline = 2,
    // Everything else: punctuation, symbols, other scripts (each alone).
    Other = 3,
};

CharType char_type(char32_t c);

// Characters nearest first, with their byte lengths; none past the end.
using CharSource = std::function<std::optional<platform::unicode::Decoded>()>;

// The word range around `character`, which starts at byte `offset`: `before`
// yields the characters before it, `after` those after it.
input::ByteRange word_range_from_chars(std::size_t offset, platform::unicode::Decoded character,
                                       const CharSource& before, const CharSource& after);

}  // namespace text_boundary

namespace selection {

// The word range around byte `offset` of `text`: an offset inside a character
// counts as that character's start, one at or past the end as the last
// character's. None for empty text.
std::optional<input::ByteRange> word_range_at(std::string_view text, std::size_t offset);

}  // namespace selection
