#pragma once
// Line and block analysers for the editor's layout and styling: keyword, block
// and drawer prefixes, block contexts, the metadata block at the top, captions,
// code references, tag padding, horizontal rules, line indents, and the header
// of a source or example block. Safe to call from any thread.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace org_ops {

enum class KeywordPrefixKind : std::uint8_t {
    Block = 0,        // "#+BEGIN_", "#+END_", "#+BEGIN:", "#+END:" in any letter case
    Keyword = 1,      // the "#+" of any other keyword line
    DrawerColon = 2,  // one colon of a drawer line such as ":PROPERTIES:"
};

struct KeywordPrefixRange {
    std::size_t start = 0;
    std::size_t end = 0;
    KeywordPrefixKind kind = KeywordPrefixKind::Keyword;
    bool operator==(const KeywordPrefixRange&) const = default;
};

// What block a line lies strictly inside (begin and end lines are None).
enum class BlockContext : std::uint8_t { None = 0, Verse = 1, Quote = 2, Center = 3, Example = 4, Src = 5 };

// What the line holding an offset is to the structure commands (tables,
// lists, checkboxes, footnotes). Literal: strictly inside a source, example,
// export or comment block, or a fixed-width line (": text" or ":" alone); such
// lines hold no Org structure. Verse: inside a verse block, text without
// tables or lists. A block counts only when its end line comes before the
// next heading, as Org reads it; a begin line inside a literal block is text.
enum class LineSetting : std::uint8_t { Text = 0, Verse = 1, Literal = 2 };

// Lines first_line..last_line (first_line is always 0).
struct MetadataBlock {
    std::size_t first_line = 0;
    std::size_t last_line = 0;
    bool operator==(const MetadataBlock&) const = default;
};

struct OrgCaption {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t keyword_start = 0;
    std::size_t keyword_end = 0;  // after the ":" and the white space after it
    std::size_t text_start = 0;
    std::size_t text_end = 0;
    bool operator==(const OrgCaption&) const = default;
};

struct OrgRefLabel {
    std::string label;
    std::size_t start = 0;  // the "("
    std::size_t end = 0;    // just after the ")"
    bool operator==(const OrgRefLabel&) const = default;
};

struct CodeBlockMeta {
    std::optional<std::string> language;
    std::optional<std::uint64_t> line_numbers;  // "-n [start]"
    bool continue_numbering = false;            // "+n"
    bool remove_labels = false;                 // "-r"
    bool preserve_indent = false;               // "-i"
    bool operator==(const CodeBlockMeta&) const = default;
};

// In pass order (block prefixes, dynamic block prefixes, keyword "#+", drawer
// colons), not sorted by position.
std::vector<KeywordPrefixRange> compute_keyword_prefix_ranges(std::string_view text);
// One entry per line (lines split at every line feed).
std::vector<BlockContext> compute_block_contexts(std::string_view text);
// The run of "#+" lines starting at line 0 (blank lines inside allowed), when
// it holds at least two lines.
std::optional<MetadataBlock> detect_metadata_block(std::string_view text);
std::vector<OrgCaption> compute_caption_ranges(std::string_view text);
// "(ref:label)" inside source and example blocks.
std::vector<OrgRefLabel> compute_ref_label_ranges(std::string_view text);
// On heading lines, the blanks before right-aligned tags, without the first blank.
std::vector<TextRange> compute_tag_padding_ranges(std::string_view text);
// Numbers of the lines made of at least five "-" (white space around allowed).
std::vector<std::size_t> compute_horizontal_rule_lines(std::string_view text);
// Visual indent in character cells of every line (split at every line feed).
std::vector<std::uint32_t> compute_org_line_indents(std::string_view text);
LineSetting line_setting_at(std::string_view text, std::size_t offset);
// Whether no table, list or checkbox command may act on the line at the offset.
inline bool structure_refused_at(std::string_view text, std::size_t offset) {
    return line_setting_at(text, offset) != LineSetting::Text;
}
// The language and switches of a "#+BEGIN_SRC" / "#+BEGIN_EXAMPLE" line.
CodeBlockMeta parse_code_block_meta(std::string_view line);

}  // namespace org_ops
