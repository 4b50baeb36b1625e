#pragma once
// The small part of UTF-8 handling that file names and file contents need.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::fs::detail {

// Length of the well-formed sequence at `offset`, or 0 when the bytes there do
// not start one. `invalid_length` receives the length of the maximal ill-formed
// subpart (at least 1) when 0 is returned.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t offset, std::size_t* invalid_length);
char32_t utf8_decode(std::string_view bytes, std::size_t offset, std::size_t length);

bool is_valid_utf8(std::string_view bytes);
// Each maximal ill-formed subpart replaced with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace platform::fs::detail
