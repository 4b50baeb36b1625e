#pragma once
// Small byte-level helpers shared by the org_ops sources.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops::detail {

// Characters in valid UTF-8 (every byte that does not continue a sequence).
inline std::size_t count_chars(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Length of the Unicode white-space character at `i`, 0 when there is none.
std::size_t white_space_at(std::string_view s, std::size_t i);
// Length of the Unicode white-space character ending at `i`, 0 when there is none.
std::size_t white_space_before(std::string_view s, std::size_t i);

std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
// Words separated by runs of white space.
std::vector<std::string_view> split_white_space(std::string_view s);

std::string ascii_lower(std::string_view s);

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_alnum(char c) { return is_ascii_digit(c) || is_ascii_alpha(c); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace org_ops::detail
