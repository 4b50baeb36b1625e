/*
 * Recognises one timestamp, or a pair joined by "--", at a given offset and returns the offset
 * just past it. Zero can mean no match because a real end lies beyond pos. match_timestamp calls
 * match_single once, and again when "--" and the same opener follow.
 */
#include "timestamp.hpp"

#include "scan.hpp"

namespace org_syntax::detail {

namespace {

constexpr std::uint32_t max_timestamp = 128;

std::uint32_t match_single(std::string_view t, std::uint32_t pos, std::uint32_t limit) {
    if (pos >= limit) return 0;
    const char open = t[pos];
    if (open != '<' && open != '[') return 0;
    const char close = open == '<' ? '>' : ']';
    std::uint32_t i = pos + 1;
    // Bounds the scan to 128 bytes from the opener, so an unclosed one costs a fixed amount
    // however long the text is.
    const std::uint32_t cap = limit - pos > max_timestamp ? pos + max_timestamp : limit;
    if (open == '<' && i + 2 < cap && t[i] == '%' && t[i + 1] == '%' && t[i + 2] == '(') {
        for (i += 3; i < cap; ++i) {
            if (t[i] == '\n') return 0;
            if (t[i] == '>') return i + 1;
        }
        return 0;
    }
    // YYYY-MM-DD
    auto digits = [&](std::uint32_t n) {
        for (std::uint32_t k = 0; k < n; ++k)
            if (i >= cap || !is_digit(t[i++])) return false;
        return true;
    };
    // For "<2024-01-15>" at pos 0, i stands at 11 after the date, on the closer, and the result is
    // 12.
    if (!digits(4) || i >= cap || t[i++] != '-' || !digits(2) || i >= cap || t[i++] != '-' || !digits(2)) return 0;
    if (i < cap && t[i] == close) return i + 1;
    if (i >= cap || !is_blank(t[i])) return 0;
    // Day name, times, repeaters and delays: anything on the line up to the closer.
    for (; i < cap; ++i) {
        const char c = t[i];
        if (c == close) return i + 1;
        if (c == '\n' || c == '\r' || c == '<' || c == '>' || c == '[' || c == ']') return 0;
    }
    return 0;
}

}  // namespace

std::uint32_t match_timestamp(std::string_view text, std::uint32_t pos, std::uint32_t limit) {
    const std::uint32_t first = match_single(text, pos, limit);
    if (first == 0) return 0;
    // If the second half fails to match, the first still counts alone.
    if (first + 2 < limit && text[first] == '-' && text[first + 1] == '-' && text[first + 2] == text[pos]) {
        const std::uint32_t second = match_single(text, first + 2, limit);
        if (second != 0) return second;
    }
    return first;
}

}  // namespace org_syntax::detail
