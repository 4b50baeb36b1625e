#pragma once
// The little UTF-8 the rope needs. Kept here so the rope stands on nothing else.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::rope_detail {

inline bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length of the character whose first byte is `lead` (valid text only).
inline std::size_t sequence_length(char lead) {
    auto b = static_cast<unsigned char>(lead);
    if (b < 0x80) return 1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    return 4;
}

// The character starting at text[at] (valid text, at < size).
char32_t decode(std::string_view text, std::size_t at);

// `text` itself when it is valid UTF-8; otherwise a copy in `storage` with each
// maximal ill-formed subsequence replaced by U+FFFD.
std::string_view valid_utf8(std::string_view text, std::string& storage);

}  // namespace platform::rope_detail
