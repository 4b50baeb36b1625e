#pragma once
// Every analyser result the editor decorates with, from one shared scan: the
// emphasis spans, the markup exclusions and the LaTeX fragments are found once
// and handed on, instead of each analyser finding them again.
//
// The whole-text form gives exactly what the single analysers of
// inline_markup.hpp and line_analysers.hpp give. The range form looks only at
// whole lines around a byte range (what the editor shows, or what an edit
// touched) and gives exactly the whole-text results restricted to those lines:
// the ranges that overlap them, and the per-line values of those lines. It
// finds the context the lines need by itself (a block or drawer opened above,
// the heading above, a LaTeX fragment or emphasis search that started above),
// scanning back only as far as that context reaches. Safe to call from any
// thread; nothing is kept between calls.

#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/line_analysers.hpp"
#include "org_core/org_ops/lines.hpp"
#include "org_core/sub_super_mode.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace org_ops {

struct OrgDecorations {
    // The lines covered: first_line .. first_line + line count - 1, bytes
    // [start, end) with the last line's line feed included.
    std::size_t first_line = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    std::vector<EmphasisSpan> emphasis;
    std::vector<OrgLatexFragment> latex_fragments;
    std::vector<OrgSpecialSymbol> special_symbols;
    std::vector<OrgSubSuperMatch> sub_superscripts;
    std::vector<KeywordPrefixRange> keyword_prefixes;  // in pass order, as compute_keyword_prefix_ranges
    std::vector<OrgCaption> captions;
    std::vector<OrgRefLabel> ref_labels;
    std::vector<TextRange> tag_padding;
    std::vector<std::size_t> horizontal_rule_lines;  // line numbers of the whole text
    std::vector<BlockContext> block_contexts;        // one per covered line
    std::vector<std::uint32_t> line_indents;         // one per covered line
    std::optional<MetadataBlock> metadata_block;     // of the whole text, whatever the range

    bool operator==(const OrgDecorations&) const = default;
};

OrgDecorations compute_org_decorations(std::string_view text, SubSuperMode mode);

// The lines from the one holding range.start to the one holding range.end (an
// offset on a line feed belongs to the line it ends); offsets past the text
// are limited to it.
OrgDecorations compute_org_decorations_in_range(std::string_view text, TextRange range, SubSuperMode mode);

// Whether the inline analysers of the whole text enter the line starting at
// `line_start` afresh: no emphasis search, LaTeX fragment or braced script
// begun above it can run into it, so what they find from there on depends
// only on the text from there (and the blocks open there).
bool inline_scan_enters_afresh(std::string_view text, std::size_t line_start);

}  // namespace org_ops
