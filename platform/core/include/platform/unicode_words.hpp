#pragma once
// Word boundaries by the Unicode word-break rules (root locale), beside the
// line-break opportunities and grapheme clusters of unicode.hpp and built the
// same way on ICU's break iterators. Pure, safe from any thread.

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::unicode {

// Offsets inside the text where a word, a run of spaces or a punctuation mark
// begins or ends, in increasing order; never inside a character.
std::vector<std::size_t> word_boundaries(std::string_view text);

}  // namespace platform::unicode
