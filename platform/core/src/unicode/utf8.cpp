// UTF-8 validation, decoding and encoding. Hand-written rather than ICU: these
// run on every offset computation and must treat each invalid byte as one
// replacement character, which ICU's converters do not promise.
#include "platform/unicode.hpp"

#include <cstdint>
#include <cstring>

namespace platform::unicode {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence at `offset`, 0 when the bytes there are
// ill-formed (overlong forms, surrogates and values above U+10FFFF included).
std::size_t sequence_length(std::string_view s, std::size_t i, char32_t* out) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t left = s.size() - i;
    auto cont = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    }
    // C0 and C1 could only encode values below 0x80, so the range starts at C2 and overlong
    // two-byte forms fall through to 0.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        // The length test comes first in each branch, because `cont` reads without a bounds check
        // of its own.
        if (left < 2 || (cont(1) & 0xC0) != 0x80) return 0;
        *out = (char32_t(b0 & 0x1F) << 6) | (cont(1) & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3) return 0;
        const unsigned char b1 = cont(1);
        // Two leads narrow the second byte. After E0 it must be at least A0, since a smaller one
        // gives a value below 0x800 that fits in two bytes; after ED it must be at most 9F, since
        // ED A0 80 would be the surrogate U+D800.
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        if (b1 < lo || b1 > hi || (cont(2) & 0xC0) != 0x80) return 0;
        *out = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (cont(2) & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4) return 0;
        const unsigned char b1 = cont(1);
        // F0 needs at least 90 to reach U+10000, and F4 allows at most 8F, since F4 90 80 80 would
        // be U+110000.
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (b1 < lo || b1 > hi || (cont(2) & 0xC0) != 0x80 || (cont(3) & 0xC0) != 0x80) return 0;
        *out = (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) |
               (char32_t(cont(2) & 0x3F) << 6) | (cont(3) & 0x3F);
        return 4;
    }
    // Reached by a stray continuation byte, C0, C1 and F5 to FF, none of which can start a
    // sequence.
    return 0;
}

// Length of the maximal prefix of a well-formed sequence at `i` (at least 1):
// the unit that one replacement character stands for in lossy conversion.
std::size_t maximal_subpart(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t len = 1;
    // The narrowed range holds for the second byte only. E2 82 followed by "y" stops with a length
    // of 2, while ED A0 80 stops at once with 1, so its three bytes are replaced one by one.
    for (std::size_t k = 0; k < need && i + len < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[i + len]);
        if (k == 0 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) break;
        ++len;
    }
    return len;
}

bool is_continuation(std::string_view s, std::size_t i) {
    return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return !first_invalid_utf8(bytes).has_value(); }

// The result is the offset where the bad sequence starts, not that of the byte that breaks it: "ok
// \xE2\x82" gives 3.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size()) {
        // ASCII, the common case, eight bytes at a time.
        while (i + 8 <= bytes.size()) {
            std::uint64_t word;
            // Copied rather than cast, because the address need not be aligned for a 64-bit read.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            // A set high bit in one of the eight bytes means the block is not pure ASCII, so the
            // single steps below take over until that byte is passed.
            if (word & 0x8080808080808080u) break;
            i += 8;
        }
        if (i == bytes.size()) break;
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = sequence_length(bytes, i, &c);
        if (n == 0) return i;
        i += n;
    }
    return std::nullopt;
}

// Unlike `decode_at`, which takes one byte at a time, this replaces a cut sequence as a whole: E2
// 82 at the end becomes one U+FFFD here but decodes as two. The output can outgrow the reserved
// size, as one bad byte becomes three.
std::string to_valid_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size()) {
        const std::size_t n = sequence_length(bytes, i, &c);
        if (n != 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            append_utf8(out, kReplacement);
            i += maximal_subpart(bytes, i);
        }
    }
    return out;
}

// A length of 0 means the end of the text. Inside the text it is at least 1, even for a bad byte,
// which is what keeps the loops that add it moving.
Decoded decode_at(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return {0, 0};
    char32_t c = 0;
    const std::size_t n = sequence_length(text, offset, &c);
    if (n == 0) return {kReplacement, 1};
    return {c, n};
}

Decoded decode_before(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    if (offset == 0) return {0, 0};
    // A well-formed sequence is at most 4 bytes; look for one that ends exactly here.
    for (std::size_t back = 1; back <= 4 && back <= offset; ++back) {
        const std::size_t start = offset - back;
        // Steps back over continuation bytes to a possible lead. For C3 A9 the second step finds
        // C3, whose length of 2 matches. For "a" followed by 80 it finds "a", whose length of 1
        // does not, so the stray byte stands alone.
        if (back < 4 && is_continuation(text, start)) continue;
        char32_t c = 0;
        if (sequence_length(text, start, &c) == back) return {c, back};
        break;
    }
    return {kReplacement, 1};
}

void append_utf8(std::string& out, char32_t cp) {
    // Values that UTF-8 cannot hold are swapped for U+FFFD, so what is appended is well-formed.
    // `utf8_length` relies on the same ranges and must change together with this.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode_utf8(char32_t code_point) {
    std::string out;
    append_utf8(out, code_point);
    return out;
}

std::size_t utf8_length(char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 3;  // written as U+FFFD
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

bool is_char_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) return true;
    if (offset > text.size()) return false;
    if (!is_continuation(text, offset)) return true;
    // A continuation byte starts a character of its own when it is not part of
    // the well-formed sequence before it.
    for (std::size_t back = 1; back <= 3 && back <= offset; ++back) {
        const std::size_t start = offset - back;
        if (is_continuation(text, start)) continue;
        char32_t c = 0;
        // `start` is the nearest byte that is not a continuation. Its sequence must end at or
        // before `offset`: in E2 82 AC offset 1 fails, as 3 > 1. An ill-formed start gives 0 and
        // passes, because each of its bytes counts as a character.
        return sequence_length(text, start, &c) <= back;
    }
    // No lead lies within three bytes, so this byte cannot belong to a sequence, which has three
    // continuation bytes at most.
    return true;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    while (offset > 0 && !is_char_boundary(text, offset)) --offset;
    return offset;
}

std::size_t ceil_char_boundary(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    while (offset < text.size() && !is_char_boundary(text, offset)) ++offset;
    return offset;
}

std::size_t next_char(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    return offset + decode_at(text, offset).length;
}

std::size_t prev_char(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    if (offset == 0) return 0;
    return offset - decode_before(text, offset).length;
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) i += decode_at(text, i).length;
    return count;
}

// An `n` beyond the last character yields the size of the text.
std::size_t offset_of_char(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (; n > 0 && i < text.size(); --n) i += decode_at(text, i).length;
    return i;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        // Code points from U+10000 up take a surrogate pair; a bad byte counts as the single unit
        // of U+FFFD.
        units += d.code_point >= 0x10000 ? 2 : 1;
        i += d.length;
    }
    return units;
}

}  // namespace platform::unicode
