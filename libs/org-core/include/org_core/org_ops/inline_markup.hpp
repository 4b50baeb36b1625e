#pragma once
// Inline markup analysers: emphasis, LaTeX fragments, special symbols and
// sub/superscripts found anywhere in a text, as byte ranges for the editor's
// decorations and the preview. Each returns a list sorted by start (stable).
// Safe to call from any thread; patterns and tables are built once.

#include "org_core/sub_super_mode.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops {

enum class EmphasisKind : std::uint8_t {
    Bold = 0,           // "*"
    Italic = 1,         // "/"
    Underline = 2,      // "_"
    Code = 3,           // "~"
    Verbatim = 4,       // "="
    StrikeThrough = 5,  // "+"
};

// The one-byte marker of a kind.
char emphasis_marker(EmphasisKind kind);

// [start, end) runs from the opening marker to just after the closing marker.
struct EmphasisSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    EmphasisKind kind = EmphasisKind::Bold;
    bool operator==(const EmphasisSpan&) const = default;
};

struct LatexDelimiter {
    enum class Kind : std::uint8_t { InlineDollar, InlineParen, DisplayDollar, DisplayBracket, Environment };
    Kind kind = Kind::InlineDollar;
    std::string environment;  // the name, for Kind::Environment only
    bool operator==(const LatexDelimiter&) const = default;
};

struct OrgLatexFragment {
    std::string content;  // between the delimiters
    LatexDelimiter kind;
    std::size_t start = 0;  // first delimiter character
    std::size_t end = 0;    // just after the last delimiter character
    bool display = false;   // "$$", "\[" and environments
    bool operator==(const OrgLatexFragment&) const = default;
};

struct OrgSpecialSymbol {
    std::string replacement;  // the Unicode text shown instead of the source
    std::size_t start = 0;
    std::size_t end = 0;  // an entity's "{}" included
    bool operator==(const OrgSpecialSymbol&) const = default;
};

struct OrgSubSuperMatch {
    std::string body;
    std::size_t start = 0;  // the "_" or "^"
    std::size_t end = 0;
    std::size_t body_start = 0;
    std::size_t body_end = 0;
    bool is_superscript = false;
    bool operator==(const OrgSubSuperMatch&) const = default;
};

std::vector<EmphasisSpan> compute_inline_emphasis_ranges(std::string_view text);
// Not in code or verbatim spans, source/example blocks, keyword lines or table rows.
std::vector<OrgLatexFragment> compute_latex_fragment_ranges(std::string_view text);
// Entities ("\alpha", "\alpha{}") and "---", "--", "..." outside code, LaTeX and blocks.
std::vector<OrgSpecialSymbol> compute_special_symbol_ranges(std::string_view text);
std::vector<OrgSubSuperMatch> compute_sub_superscript_ranges(std::string_view text, SubSuperMode mode);

}  // namespace org_ops
