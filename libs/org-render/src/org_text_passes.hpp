#pragma once
// The conversion's own rewrites of the Org text, in the order the conversion
// runs them, and the side tables they collect for the HTML passes. Each pass
// is pure and linear; source and example block lines pass through untouched.

#include "org_core/org_ops/todo_keywords.hpp"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_core/link_resolver.hpp"
#include "org_render/latex_math.hpp"

namespace preview {

// Column alignments of one Org table ('l', 'c', 'r' each), empty when the
// table has no alignment row.
using TableAlignment = std::string;

struct FootnoteDefinition {
    std::string key;
    std::uint64_t number = 0;
    std::string text;
    bool operator==(const FootnoteDefinition&) const = default;
};

struct HeadingTagRecord {
    std::string title;  // without keyword, priority, statistics cookie and tags
    std::size_t level = 0;
    std::vector<std::string> tags;
    bool operator==(const HeadingTagRecord&) const = default;
};

// Alignment rows ("| <l> | <c10> | <r> |") are dropped and recorded, one entry
// per table in text order. Line-terminated output.
std::string collect_table_alignments(std::string_view text, std::vector<TableAlignment>& alignments);
// "[[abbrev:tag]]" and "[[abbrev:tag][desc]]" expanded through the table.
std::string expand_abbreviated_links(std::string_view text, const link_resolver::LinkAbbreviations& table);
// A line ending in "\\" (then only blanks) gets "@@html:<br/>@@" instead.
std::string mark_forced_line_breaks(std::string_view text);
// "==text==" becomes a highlighted span.
std::string mark_highlights(std::string_view text);
// Footnote references and definitions become "⟦FNREF:key:n⟧" / "⟦FNDEF:key:n⟧"
// markers; definition texts go to `definitions`.
std::string mark_footnotes(std::string_view text, std::vector<FootnoteDefinition>& definitions);
// Every LaTeX fragment becomes its marker.
std::string cut_latex_fragments(std::string_view text, std::vector<LatexPlaceholder>& placeholders);
// "#+PROPERTY: key value" lines are emptied.
std::string remove_property_lines(std::string_view text);
// Titles are taken without their TODO keyword (the note's own, or a common one).
std::vector<HeadingTagRecord> collect_heading_tag_records(std::string_view text, const org_ops::TodoKeywords& keywords);
// One entry per block opening line: its first line number when it has "-n".
std::vector<std::optional<std::uint64_t>> collect_code_line_starts(std::string_view text);
// "#+BEGIN_AI" … "#+END_AI" becomes a quote of class "ai" with one paragraph
// per blank-line-separated piece.
std::string mark_ai_blocks(std::string_view text);

}  // namespace preview
