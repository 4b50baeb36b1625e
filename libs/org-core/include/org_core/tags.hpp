#pragma once
// Tags of an Org text: the ":a:b:" block at the end of heading lines, file tags
// from "#+FILETAGS:" lines, inheritance from ancestor headings, alignment to a
// tags column, the tag prompt's input and completions, tag sparse trees, the
// file tags of a notes folder, and the "#+TAGS:" groups and "#+TAG_FACES:"
// colours a file declares.
//
// Lines here are cut at line feeds with a carriage return before the line feed
// dropped; a line feed at the very end starts no further line. Offsets are byte
// offsets; widths for alignment count display columns (CJK characters two,
// combining marks none). Tags compare exactly (case counts)
// unless an operation says otherwise. Nothing here fails.

#include "platform/fs.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tags {

// ---- declarations ("#+TAGS:", "#+TAG_FACES:")

struct TagDefinition {
    std::string name;
    std::optional<char32_t> shortcut;  // the key in "@home(h)"
    bool operator==(const TagDefinition&) const = default;
};

struct TagGroup {
    std::vector<TagDefinition> members;
    std::vector<std::string> patterns;  // "{pattern}" members, braces removed
    std::optional<std::string> name;    // the group tag before ":"
    bool exclusive = false;             // braced group: at most one member per heading
    bool operator==(const TagGroup&) const = default;
};

struct TagFace {
    std::optional<std::string> foreground;  // colour text as written
    std::optional<std::string> background;
    bool operator==(const TagFace&) const = default;
};
using TagFaces = std::map<std::string, TagFace>;

// Every group of every "#+TAGS:" line, in text order.
std::vector<TagGroup> parse_tag_definitions(std::string_view text);
// One group from the text between its brackets or braces.
TagGroup parse_bracketed_group(std::string_view inner, bool exclusive);
// Shortcut key -> tag; a key declared twice maps to the later tag.
std::map<char32_t, std::string> tag_shortcut_map(const std::vector<TagGroup>& groups);
// `current` without the other members of every exclusive group holding `tag`,
// with `tag` appended when missing.
std::vector<std::string> enforce_mutual_exclusion(const std::vector<std::string>& current, std::string_view tag,
                                                  const std::vector<TagGroup>& groups);
// Faces of every "#+TAG_FACES:" line, in the long ("tag" . (:foreground "c"))
// form or, for a line without any long entry, the short tag:colour form.
TagFaces parse_tag_faces(std::string_view text);

// ---- tags on headings

// A tags column is clamped to this where it is used, so a bad setting never
// asks for huge padding.
inline constexpr std::size_t MAX_TAGS_COLUMN = 256;

struct TagSearchMatch {
    std::string line;                // the heading line without its terminator
    std::vector<std::string> tags;   // effective tags (empty for property searches)
    std::size_t line_index = 0;
    std::size_t level = 0;
    std::size_t offset = 0;          // start of the heading line
    bool operator==(const TagSearchMatch&) const = default;
};

// A sparse tree: the matching headings and the line indices of their ancestors.
struct SparseTree {
    std::vector<TagSearchMatch> matches;
    std::vector<std::size_t> ancestor_lines;
};

// The heading line that owns an offset.
struct HeadingLineRef {
    std::size_t line_index = 0;
    std::size_t start = 0;
    std::size_t end = 0;  // offset of the line's terminator (or the text end)
    bool operator==(const HeadingLineRef&) const = default;
};

struct HeadingTags {
    std::vector<std::string> own;        // as written, duplicates kept
    std::vector<std::string> effective;  // file tags, ancestors nearest first, own; each once
    bool operator==(const HeadingTags&) const = default;
};

struct FileTagEntry {
    platform::fs::Path path;
    std::vector<std::string> filetags;
    std::vector<std::string> tags;  // filetags, then heading tags not yet present (ASCII case ignored)
    bool operator==(const FileTagEntry&) const = default;
};

// Tags of the last tag block of a line (without its terminator).
std::vector<std::string> extract_tags(std::string_view line);
// ":a:b:", or "" for no tags.
std::string format_tag_string(const std::vector<std::string>& tags);
// The heading line with its (ASCII) tag block ending in `column` (1-based, in
// display columns) when there is room, one blank before it otherwise; absent when the line
// is no heading or has no such block.
std::optional<std::string> align_tags(std::string_view line, std::size_t column);
// One heading line whose tag block moves: the bytes [start, end) of its content
// (terminator excluded) become `line`.
struct TagLineEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string line;
    bool operator==(const TagLineEdit&) const = default;
};
// The lines `align_all_tags` changes, in text order, none overlapping; empty when
// every tag block already stands in its column. Only lines starting with '*' are
// examined, so a large note with few headings costs one pass over its bytes;
// a line inside a "#+begin_..." / "#+end_..." block is no heading and is left as it is.
std::vector<TagLineEdit> tag_alignment_edits(std::string_view text, std::size_t column);
// Every heading's tag block aligned; line ends (LF or CR LF) and trailing empty
// lines stay as they were. The same as applying `tag_alignment_edits`.
std::string align_all_tags(std::string_view text, std::size_t column);
// The heading line with its tag block replaced by `tags`, aligned to `column`;
// absent when the line is no heading.
std::optional<std::string> set_heading_tags(std::string_view line, const std::vector<std::string>& tags,
                                            std::size_t column);
// Removes `tag` when present, else adds it honouring exclusive groups.
std::vector<std::string> toggle_tag(const std::vector<std::string>& current, std::string_view tag,
                                    const std::vector<TagGroup>& groups);
// A tag from what was typed in the tag prompt: a tag, a shortcut key or a
// completion row ("[x] work (w)"); absent for blank input.
std::optional<std::string> resolve_tag_input(std::string_view input, const std::vector<TagGroup>& groups);
// Completion rows "[x] tag (k)" / "[ ] tag" for the available tags, in order.
std::vector<std::string> format_tag_completions(const std::vector<std::string>& available,
                                                const std::vector<std::string>& current,
                                                const std::vector<TagGroup>& groups);
// Sorted tags used on heading lines.
std::vector<std::string> collect_all_tags(std::string_view text);
// Sorted tags of all "#+TAGS:" members and of heading lines.
std::vector<std::string> collect_available_tags(std::string_view text);
std::optional<HeadingLineRef> find_heading_at_offset(std::string_view text, std::size_t offset);
// Own and effective tags of the heading on line `line_index`; for a line that is
// no heading, no own tags and the file tags alone.
HeadingTags effective_tags_for_heading(std::string_view text, std::size_t line_index);
// Whether `tag` is in `tags`, or names a group one of whose members is in `tags`
// or one of whose patterns matches one of them in full.
bool is_tag_match(std::string_view tag, const std::vector<std::string>& tags, const std::vector<TagGroup>& groups);
// Headings whose effective tags match `tag`, with their ancestors' line indices
// sorted and without duplicates.
SparseTree sparse_tree_tag_search(std::string_view text, std::string_view tag);

// File tags of "#+FILETAGS:" lines, each once, in order.
std::vector<std::string> parse_filetags(std::string_view text);
// Absent when the file cannot be read as UTF-8 text.
std::optional<FileTagEntry> scan_file_filetags(const platform::fs::Path& path);
// The entry of a file whose text is already at hand.
FileTagEntry file_tag_entry(const platform::fs::Path& path, std::string_view text);
// Every ".org" file below the folder; dot-folders are skipped, links to folders
// are followed and a folder is entered once, so link loops end.
std::vector<FileTagEntry> scan_directory_filetags(const platform::fs::Path& folder);
void scan_directory_filetags_recursive(const platform::fs::Path& folder, std::vector<FileTagEntry>& out);

}  // namespace tags
