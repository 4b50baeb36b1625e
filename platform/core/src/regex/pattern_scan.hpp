#pragma once
// A pass over a pattern before PCRE2 sees it: rewrites bracketed POSIX classes
// to ASCII ranges (PCRE2 makes them Unicode under UCP) and, for limited
// patterns, refuses the constructs that are not regular (look-around,
// back-references, recursion, conditionals, verbs).

#include "platform/result.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::regex::detail {

struct PreparedPattern {
    std::string text;
    // For every byte of `text`, the offset of the original byte it came from,
    // plus one entry for the end; used to place PCRE2's error offsets.
    std::vector<std::size_t> origin;
};

Result<PreparedPattern> prepare_pattern(std::string_view pattern, bool limited);

}  // namespace platform::regex::detail
