#pragma once
// Display width of text in a monospace grid, as terminals and Org tools count
// columns: what aligning text by eye (tags after a heading) needs, where byte
// or character counts leave accented and CJK lines short.

#include <cstddef>
#include <string_view>

namespace platform::unicode {

// 2 for East Asian wide and fullwidth characters (CJK, most emoji), 0 for
// combining marks, format characters, conjoining Hangul vowels and finals and
// control characters other than tab, 1 for everything else (a tab counts 1).
std::size_t char_width(char32_t c);
// The sum of char_width over the characters of the text (an invalid byte
// counts as U+FFFD, 1 column).
std::size_t display_width(std::string_view text);

}  // namespace platform::unicode
