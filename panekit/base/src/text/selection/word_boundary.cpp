/*
 * Finds the run of like characters around a byte offset, such as the word under a double click.
 * word_range_at turns the offset into the start of a UTF-8 character and hands that character over
 * with two sources that step outwards through the text. word_range_from_chars pulls from them,
 * backwards first, and widens the range while the character type stays the same. Ranges are in
 * bytes with an exclusive end: offset 5 in "foo bar" gives 4 to 7.
 */
#include "base/text/selection/word_boundary.hpp"

namespace text_boundary {

namespace {

// Counted in characters on each side, so a run without breaks costs at most 256 reads and a longer
// one is cut short.
constexpr std::size_t kMaxReach = 128;

bool is_word(char32_t c) {
    return c == U'_' || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F) || (c >= 0x300 && c <= 0x36F) || (c >= 0x400 && c <= 0x4FF) ||
           (c >= 0x1E00 && c <= 0x1EFF);
}

bool is_white_space_beyond_ascii(char32_t c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

CharType char_type(char32_t c) {
    // The word test comes first, so × and ÷ inside the Latin-1 range are word characters.
    if (is_word(c)) return CharType::Word;
    if (c == U'\n' || c == U'\r') return CharType::Newline;
    if (c == U'\t' || c == 0x0B || c == 0x0C || c == U' ') return CharType::Whitespace;
    if (c >= 0x80 && is_white_space_beyond_ascii(c)) return CharType::Whitespace;
    return CharType::Other;
}

input::ByteRange word_range_from_chars(std::size_t offset, platform::unicode::Decoded character,
                                       const CharSource& before, const CharSource& after) {
    input::ByteRange range{offset, offset + character.length};
    CharType kind = char_type(character.code_point);
    // Newlines and punctuation don't join up: in "\r\n" each character is a range of its own.
    if (kind == CharType::Newline || kind == CharType::Other) return range;
    for (std::size_t i = 0; i < kMaxReach; ++i) {
        auto c = before();
        // The last test keeps range.start, which is unsigned, from wrapping below zero when a
        // source reports more bytes than are left.
        if (!c || c->length == 0 || char_type(c->code_point) != kind || c->length > range.start) break;
        range.start -= c->length;
    }
    for (std::size_t i = 0; i < kMaxReach; ++i) {
        auto c = after();
        if (!c || c->length == 0 || char_type(c->code_point) != kind) break;
        range.end += c->length;
    }
    return range;
}

}  // namespace text_boundary

namespace selection {

namespace {

// The start of the character holding byte `offset` (offset < text size).
std::size_t character_start(std::string_view text, std::size_t offset) {
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    if (!continuation(offset)) return offset;
    // A UTF-8 character has at most three continuation bytes, so the lead byte is no further back.
    // For "é" (C3 A9) and offset 1, the byte at 0 decodes to length 2, which is more than 1, so
    // the start is 0.
    for (std::size_t back = 1; back <= 3 && back <= offset; ++back) {
        std::size_t candidate = offset - back;
        if (continuation(candidate)) continue;
        // A lead byte: `offset` belongs to its character only when that
        // character reaches past it (an invalid byte counts alone).
        return platform::unicode::decode_at(text, candidate).length > back ? candidate : offset;
    }
    return offset;
}

}  // namespace

std::optional<input::ByteRange> word_range_at(std::string_view text, std::size_t offset) {
    if (text.empty()) return std::nullopt;
    // An offset at or past the end picks the last character, so a click behind the text still
    // finds a word.
    std::size_t at = offset >= text.size() ? text.size() - platform::unicode::decode_before(text, text.size()).length
                                           : character_start(text, offset);
    platform::unicode::Decoded here = platform::unicode::decode_at(text, at);
    std::size_t back = at, forward = at + here.length;
    text_boundary::CharSource before = [&]() -> std::optional<platform::unicode::Decoded> {
        if (back == 0) return std::nullopt;
        auto d = platform::unicode::decode_before(text, back);
        back -= d.length;
        return d;
    };
    text_boundary::CharSource after = [&]() -> std::optional<platform::unicode::Decoded> {
        if (forward >= text.size()) return std::nullopt;
        auto d = platform::unicode::decode_at(text, forward);
        forward += d.length;
        return d;
    };
    return text_boundary::word_range_from_chars(at, here, before, after);
}

}  // namespace selection
