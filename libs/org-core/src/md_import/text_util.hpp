#pragma once
// Small text helpers shared by the Markdown import files.

#include "platform/unicode.hpp"

#include <string>
#include <string_view>

namespace md_import {

inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// White_Space at both ends.
inline std::string_view trim(std::string_view text) { return platform::unicode::trim(text); }

// Removes every `c` at either end.
inline std::string_view trim_char(std::string_view text, char c) {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
    return text;
}

inline std::string ascii_lower(std::string_view text) { return platform::unicode::ascii_lower(text); }

// Characters, not bytes.
inline std::size_t char_count(std::string_view text) { return platform::unicode::char_count(text); }

}  // namespace md_import
