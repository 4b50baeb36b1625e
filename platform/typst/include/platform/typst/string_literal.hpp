#pragma once
// Typst string literals for text that comes from notes (link targets, titles,
// colour names): the text can never end the string or start code.

#include <string>
#include <string_view>

namespace platform::typst {

// «"…"» with backslash, double quote, line feed, carriage return and tab as
// their escapes and other control characters as "\u{hex}". UTF-8 passes as is.
std::string string_literal(std::string_view text);

}  // namespace platform::typst
