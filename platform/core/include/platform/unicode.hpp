#pragma once
// Unicode over UTF-8 text (ICU underneath). Offsets are byte offsets; "character"
// means Unicode scalar value. Functions that take text accept any bytes and
// treat each invalid byte as U+FFFD of length 1, so nothing here fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode {

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

// ---- validation and decoding
bool is_valid_utf8(std::string_view bytes);
// Offset of the first byte that does not belong to a well-formed sequence.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);
// Every ill-formed sequence replaced with U+FFFD: one per maximal ill-formed
// subpart, as the Unicode standard recommends (a truncated "\xE2\x82" gives
// one, the surrogate "\xED\xA0\x80" three).
std::string to_valid_utf8_lossy(std::string_view bytes);

struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;  // bytes taken, 0 only at the end of the text
};
// The character starting at `offset` (U+FFFD of length 1 on an invalid byte).
Decoded decode_at(std::string_view text, std::size_t offset);
// The character ending at `offset` (whose last byte is at offset - 1).
Decoded decode_before(std::string_view text, std::size_t offset);

void append_utf8(std::string& out, char32_t code_point);
std::string encode_utf8(char32_t code_point);
std::size_t utf8_length(char32_t code_point);

bool is_char_boundary(std::string_view text, std::size_t offset);
// Nearest boundary at or before / at or after the offset (clamped to the text).
std::size_t floor_char_boundary(std::string_view text, std::size_t offset);
std::size_t ceil_char_boundary(std::string_view text, std::size_t offset);
std::size_t next_char(std::string_view text, std::size_t offset);  // text length at the end
std::size_t prev_char(std::string_view text, std::size_t offset);  // 0 at the start

std::size_t char_count(std::string_view text);
// Byte offset after the first n characters (the text length when shorter).
std::size_t offset_of_char(std::string_view text, std::size_t n);
std::size_t utf16_length(std::string_view text);

// ---- properties
bool is_white_space(char32_t c);     // White_Space
bool is_alphabetic(char32_t c);      // Alphabetic
bool is_numeric(char32_t c);         // general category Nd, Nl or No
bool is_alphanumeric(char32_t c);    // Alphabetic or numeric

std::string_view trim(std::string_view text);  // White_Space at both ends
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// ---- segmentation (root locale)
// Offsets before which a line may break by the Unicode line-breaking rules
// (after spaces and hyphens, between ideographs, never before a non-breaking
// space or inside an emoji sequence), in increasing order, each inside the text.
std::vector<std::size_t> line_break_opportunities(std::string_view text);
// Boundaries of extended grapheme clusters inside the text, in increasing order.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);

// ---- letter case (full mappings, root locale)
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

// Lower-cased text with, for every byte of it, the offset in the original text
// of the character that produced it; `source_offsets` has one more entry, the
// original text length, so a match [s, e) in `text` maps to
// [source_offsets[s], end of the character at source_offsets[e - 1]).
struct LoweredText {
    std::string text;
    std::vector<std::size_t> source_offsets;
    // Maps a span of `text` back to the original text.
    Span to_source(Span lowered, std::string_view original) const;
};
LoweredText lower_with_offsets(std::string_view text);

// Case-insensitive search (both sides lower-cased fully); the result refers to
// `haystack` as given. An empty needle matches at `from`.
std::optional<Span> find_case_insensitive(std::string_view haystack, std::string_view needle,
                                          std::size_t from = 0);

}  // namespace platform::unicode
