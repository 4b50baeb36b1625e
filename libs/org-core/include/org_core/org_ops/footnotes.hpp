#pragma once
// Footnotes: "[fn:label]" references, "[fn:label] text" definitions at a line
// start, and inline "[fn:label:text]" / "[fn::text]" footnotes. The scanner finds
// them outside code spans and source/example blocks; the commands jump, insert,
// delete, renumber and sort on top of it.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops {

enum class FootnoteKind : std::uint8_t {
    Reference = 0,
    Definition = 1,
    AnonymousInline = 2,  // "[fn::text]"
    NamedInline = 3,      // "[fn:name:text]"
};

struct OrgFootnote {
    std::string label;  // empty for "[fn::text]" and "[fn:]"
    std::size_t start = 0;  // the "["
    std::size_t end = 0;    // just after the "]"
    FootnoteKind kind = FootnoteKind::Reference;
    std::optional<TextRange> inline_text;      // the text of an inline footnote
    std::optional<TextRange> definition_text;  // the text of a definition
    bool operator==(const OrgFootnote&) const = default;
};

// Every footnote, ordered by start.
std::vector<OrgFootnote> compute_footnote_ranges(std::string_view text);

// From a reference to its definition (or inline footnote), from anything else
// to its first reference; absent without a footnote at the cursor or a partner.
std::optional<std::size_t> footnote_jump(std::string_view text, std::size_t cursor);

// Whether a reference put in at the offset is one and breaks nothing: not at a
// line start, in literal text, keyword, block, drawer or planning lines, a
// heading's stars, TODO keyword, priority or tags, an item's bullet, a link,
// a code or verbatim span, or another footnote (the text of an inline one
// excepted).
bool footnote_allowed_at(std::string_view text, std::size_t cursor);

// A new "[fn:N]" at the cursor, N one more than the largest numeric label, and
// its empty definition on a line of its own at the end, the text still ending
// in a line feed; the cursor goes to the definition. Absent where
// footnote_allowed_at refuses.
Edit insert_footnote(std::string_view text, std::size_t cursor);

// Removes the footnote at the cursor with its references and definition.
Edit delete_footnote(std::string_view text, std::size_t cursor);

// Numeric labels become 1, 2, ... in order of first appearance; cursor 0.
Edit renumber_footnotes(std::string_view text);

// Moves the definitions to the end in order of their first reference; cursor 0.
Edit sort_footnote_definitions(std::string_view text);

}  // namespace org_ops
