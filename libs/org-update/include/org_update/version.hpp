#pragma once
// Semantic versions ("0.1.12", "1.0.0-beta.1+build.7") as Semantic Versioning
// 2.0.0 writes them: three numbers without leading zeros, then optional
// pre-release identifiers after "-" and build metadata after "+". Nothing
// else is a version: "v0.1.12", "0.1" and " 0.1.12" are refused.
//
// Precedence follows the same rules: the numbers, then the pre-release (a
// version with one is lower than the same version without); build metadata
// never decides, so "0.1.11+b2" is as new as "0.1.11". Pure functions.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace update {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    bool operator==(const SemanticVersion&) const = default;
    // "0.1.12-beta.1+b2", as it was read.
    std::string text() const;
};

platform::Result<SemanticVersion> parse_version(std::string_view text);

// Precedence only: build metadata is ignored.
std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace update
