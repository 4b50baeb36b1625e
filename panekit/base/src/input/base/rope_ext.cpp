/*
 * Converts between the rope's byte offsets and rows, positions and character counts, and reads the
 * characters, words and lines around an offset. The line start and line end helpers are the base
 * for slicing and positions, and they send rows past the last to the text's end. Offsets inside a
 * character are either clipped to a boundary or answered with nothing, depending on the function.
 */
#include "base/input/rope_ext.hpp"

#include "platform/unicode.hpp"

namespace input {

// The underscore counts as part of a word, so foo_bar is one word. ASCII is decided here, and only
// other characters need the Unicode lookup.
bool is_word_char(char32_t c) {
    if (c < 0x80) {
        return c == U'_' || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') ||
               (c >= U'A' && c <= U'Z');
    }
    return platform::unicode::is_alphanumeric(c);
}

std::size_t clip_offset(const Rope& text, std::size_t offset, Bias bias) {
    return text.clip_offset(offset, bias);
}

std::size_t lines_len(const Rope& text) { return text.line_count(); }

std::size_t line_start_offset(const Rope& text, std::size_t row) {
    if (row >= text.line_count()) return text.len();
    return text.line_to_offset(row);
}

// The line break is left out: in "ab\ncd" row 0 ends at 3 - 1 = 2. The last row has no break to
// leave out and ends with the text.
std::size_t line_end_offset(const Rope& text, std::size_t row) {
    if (row + 1 >= text.line_count()) return text.len();
    return text.line_to_offset(row + 1) - 1;
}

std::string slice_line(const Rope& text, std::size_t row) {
    if (row >= text.line_count()) return {};
    return text.slice_string(line_start_offset(text, row), line_end_offset(text, row));
}

Point offset_to_point(const Rope& text, std::size_t offset) {
    auto lc = text.offset_to_line_column(text.clip_offset(offset, Bias::Left));
    return {lc.line, lc.column};
}

// The column counts characters from the line's start, not bytes: after one two-byte letter, byte
// offset 2 is character 1.
Position offset_to_position(const Rope& text, std::size_t offset) {
    std::size_t o = text.clip_offset(offset, Bias::Left);
    std::size_t row = text.offset_to_line(o);
    std::size_t start = line_start_offset(text, row);
    std::size_t chars = text.offset_to_char(o) - text.offset_to_char(start);
    return {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(chars)};
}

std::size_t position_to_offset(const Rope& text, Position position) {
    if (position.line >= text.line_count()) return text.len();
    std::size_t start = line_start_offset(text, position.line);
    std::size_t end = line_end_offset(text, position.line);
    std::size_t first = text.offset_to_char(start);
    std::size_t count = text.offset_to_char(end) - first;
    std::size_t k = position.character < count ? position.character : count;
    return text.char_to_offset(first + k);
}

std::size_t char_index_to_offset(const Rope& text, std::size_t index) {
    if (index >= text.char_count()) return text.len();
    return text.char_to_offset(index);
}

// An offset inside a character counts that character as passed, whereas offset_to_position rounds
// down.
std::size_t offset_to_char_index(const Rope& text, std::size_t offset) {
    return text.offset_to_char(text.clip_offset(offset, Bias::Right));
}

// An offset inside a character gives nothing here and in char_before; neither clips it.
std::optional<char32_t> char_at(const Rope& text, std::size_t offset) {
    if (offset >= text.len() || !text.is_char_boundary(offset)) return std::nullopt;
    auto cursor = text.char_cursor(offset);
    return cursor.next();
}

std::optional<char32_t> char_before(const Rope& text, std::size_t offset) {
    if (offset == 0 || offset > text.len() || !text.is_char_boundary(offset)) return std::nullopt;
    auto cursor = text.char_cursor(offset);
    return cursor.prev();
}

// Grows in both directions from the offset, so a caret just after a word finds that word: offset 3
// in "foo bar" gives 0..3. Between two non-word characters, or at the end of the text, there is no
// result.
std::optional<ByteRange> word_range(const Rope& text, std::size_t offset) {
    if (offset >= text.len()) return std::nullopt;
    std::size_t o = text.clip_offset(offset, Bias::Left);
    std::size_t start = o;
    {
        auto cursor = text.char_cursor(o);
        while (auto c = cursor.prev()) {
            if (!is_word_char(*c)) break;
            start = cursor.offset();
        }
    }
    std::size_t end = o;
    {
        auto cursor = text.char_cursor(o);
        while (auto c = cursor.next()) {
            if (!is_word_char(*c)) break;
            end = cursor.offset();
        }
    }
    if (start >= end) return std::nullopt;
    return ByteRange{start, end};
}

// The range is widened to whole characters, so no character is cut in half. A reversed range
// becomes an insertion at its start.
void replace(Rope& text, ByteRange range, std::string_view replacement) {
    std::size_t start = text.clip_offset(range.start, Bias::Left);
    std::size_t end = text.clip_offset(range.end, Bias::Right);
    if (end < start) end = start;
    text.replace(start, end, replacement);
}

std::size_t utf16_len(std::string_view text) {
    std::size_t n = 0;
    // Expects UTF-8 and counts lead bytes only. A lead byte from 0xF0 starts a four-byte
    // character, which takes two UTF-16 units, so characters of one, two and four bytes give 1 + 1
    // + 2 = 4.
    for (unsigned char b : text) {
        if ((b & 0xC0) == 0x80) continue;
        n += (b >= 0xF0) ? 2 : 1;
    }
    return n;
}

}  // namespace input
