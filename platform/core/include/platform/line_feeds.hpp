#pragma once
// Counting the line feeds of a text: the line number of an offset, or how
// many lines a table of them needs. Sixteen bytes at a time.

#include <cstddef>
#include <string_view>

namespace platform::text {

std::size_t count_line_feeds(std::string_view text);

}  // namespace platform::text
