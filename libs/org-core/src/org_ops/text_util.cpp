#include "text_util.hpp"

namespace org_ops::detail {

namespace {

bool is_white_space_cp(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes the (valid) UTF-8 sequence of `len` bytes at `i`.
char32_t decode(std::string_view s, std::size_t i, std::size_t len) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

std::size_t seq_len(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

bool continuation(std::string_view s, std::size_t from, std::size_t len) {
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[from + k]) & 0xC0) != 0x80) return false;
    }
    return true;
}

}  // namespace

std::size_t white_space_at(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    std::size_t len = seq_len(static_cast<unsigned char>(s[i]));
    if (len == 0 || i + len > s.size() || !continuation(s, i, len)) return 0;
    return is_white_space_cp(decode(s, i, len)) ? len : 0;
}

std::size_t white_space_before(std::string_view s, std::size_t i) {
    if (i == 0 || i > s.size()) return 0;
    std::size_t start = i - 1;
    while (start > 0 && i - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t len = white_space_at(s, start);
    return start + len == i ? len : 0;
}

std::string_view trim_start(std::string_view s) {
    std::size_t i = 0;
    while (std::size_t n = white_space_at(s, i)) i += n;
    return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
    std::size_t i = s.size();
    while (std::size_t n = white_space_before(s, i)) i -= n;
    return s.substr(0, i);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::vector<std::string_view> split_white_space(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (std::size_t n = white_space_at(s, i)) i += n;
        if (i >= s.size()) break;
        std::size_t start = i;
        while (i < s.size() && white_space_at(s, i) == 0) ++i;
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace org_ops::detail
