/*
 * Counts the metrics of a text in one pass and adds them up. Each byte is judged alone, so the
 * metrics of adjacent pieces sum to those of the whole.
 */
#include "platform/rope.hpp"

namespace platform {

TextSummary TextSummary::of(std::string_view text) {
    TextSummary s;
    s.bytes = text.size();
    std::size_t line_feeds = 0, starts = 0, four_byte = 0;
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        line_feeds += b == '\n';
        // Skips continuation bytes, so a three-byte character adds 1.
        starts += (b & 0xC0) != 0x80;
        four_byte += b >= 0xF0;
    }
    s.line_feeds = line_feeds;
    s.chars = starts;
    s.utf16 = starts + four_byte;  // characters above U+FFFF take a surrogate pair
    return s;
}

TextSummary& TextSummary::operator+=(const TextSummary& other) {
    bytes += other.bytes;
    line_feeds += other.line_feeds;
    utf16 += other.utf16;
    chars += other.chars;
    return *this;
}

}  // namespace platform
