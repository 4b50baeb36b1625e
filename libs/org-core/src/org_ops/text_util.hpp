#pragma once
// Small byte-level helpers shared by the org_ops sources.

#include "platform/unicode.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops::detail {

inline std::size_t count_chars(std::string_view s) { return platform::unicode::char_count(s); }

// Length of the Unicode white-space character at `i`, 0 when there is none.
std::size_t white_space_at(std::string_view s, std::size_t i);

// An ASCII byte that is not white space ends trimming at once; most lines start
// and end with one, so the analysers skip the Unicode lookup for them.
inline bool is_ascii_non_blank(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x80 && u != ' ' && (u < 0x09 || u > 0x0D);
}
inline std::string_view trim_start(std::string_view s) {
    if (s.empty() || is_ascii_non_blank(s.front())) return s;
    return platform::unicode::trim_start(s);
}
inline std::string_view trim_end(std::string_view s) {
    if (s.empty() || is_ascii_non_blank(s.back())) return s;
    return platform::unicode::trim_end(s);
}
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }
// Words separated by runs of white space.
std::vector<std::string_view> split_white_space(std::string_view s);

inline std::string ascii_lower(std::string_view s) { return platform::unicode::ascii_lower(s); }

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_alnum(char c) { return is_ascii_digit(c) || is_ascii_alpha(c); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace org_ops::detail

namespace org_ops::detail {

// Whether `s` begins with `lower_prefix` when A-Z in `s` are folded to a-z.
inline bool starts_with_folded(std::string_view s, std::string_view lower_prefix) {
    if (s.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_prefix[i]) return false;
    }
    return true;
}

}  // namespace org_ops::detail
