#pragma once
// Org links: finding them in a text, reading and classifying their targets,
// resolving internal links and file search options to byte offsets, radio
// targets, and the index of ID properties across a notes folder.
//
// Every text operation is a pure function; offsets are byte offsets into the
// text given and always fall on a character boundary. Nothing here fails: when
// nothing is found the result is absent or empty. Headings are recognised by
// this module's own rule: a run of stars at a line start followed by any white
// space (a tab included).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace link_resolver {

using Path = std::filesystem::path;

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

// The link under the cursor; target and description as written, escapes kept.
struct LinkAtCursor {
    std::string target;
    std::optional<std::string> description;
    std::size_t start = 0;  // its first "["
    std::size_t end = 0;    // just after its last "]"
    bool operator==(const LinkAtCursor&) const = default;
};

struct LinkRange {
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<ByteRange> description;
    bool operator==(const LinkRange&) const = default;
};

// "<<<text>>>": the text as written and the range of the whole definition.
struct RadioTarget {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const RadioTarget&) const = default;
};

// The text after "::" in a file link.
struct FileSearchOption {
    struct Line { std::uint64_t number = 0; bool operator==(const Line&) const = default; };
    struct Heading { std::string text; bool operator==(const Heading&) const = default; };
    struct CustomId { std::string id; bool operator==(const CustomId&) const = default; };
    struct Regex { std::string pattern; bool operator==(const Regex&) const = default; };
    struct Text { std::string text; bool operator==(const Text&) const = default; };
    std::variant<Line, Heading, CustomId, Regex, Text> value;
    bool operator==(const FileSearchOption&) const = default;
};

struct InternalLinkKind {
    enum Kind { Heading, CustomId, Plain, External };
    Kind kind = External;
    std::string payload;  // heading text, custom ID or whole target; empty for External
    bool operator==(const InternalLinkKind&) const = default;
};

struct SpecialLinkKind {
    enum Kind { Id, Doi };
    Kind kind = Id;
    std::string rest;  // the target after "id:" or "doi:"
    bool operator==(const SpecialLinkKind&) const = default;
};

// Abbreviation name → replacement, from "#+LINK:" lines.
using LinkAbbreviations = std::map<std::string, std::string, std::less<>>;

// ---- finding links
std::vector<LinkRange> find_link_ranges(std::string_view text);
// The first link with start <= cursor <= end (just after "]]" still counts).
std::optional<LinkAtCursor> find_link_at_cursor(std::string_view text, std::size_t cursor);
// Start of the next link; from inside a link, the one after it.
std::optional<std::size_t> next_link_position(std::string_view text, std::size_t cursor);
// Start of the previous link; from inside a link, the one before it.
std::optional<std::size_t> previous_link_position(std::string_view text, std::size_t cursor);

// ---- reading targets
// "\[", "\]" and "\\" become the character escaped; other backslashes stay.
std::string unescape_link_target(std::string_view target);
LinkAbbreviations parse_link_abbreviations(std::string_view text);
// "name:tag" through the table: "%s" takes the tag, else "%h" the tag
// percent-encoded, else the tag is appended. Absent without a ":" or an entry.
std::optional<std::string> expand_link_abbreviation(std::string_view target, const LinkAbbreviations& table);
std::optional<SpecialLinkKind> classify_special_link(std::string_view target);
InternalLinkKind classify_internal_link(std::string_view target);
// "file:x" → ("x", true); "file://..." and anything else unchanged, false.
std::pair<std::string, bool> strip_file_prefix(std::string_view target);
// Split at the first "::".
std::pair<std::string, std::optional<std::string>> split_file_search(std::string_view target);
FileSearchOption parse_file_search_option(std::string_view search);

// ---- resolving within a text
// A regex option comes from a document and runs with matching limits; one that
// does not compile, or hits the limits, finds nothing.
std::optional<std::size_t> resolve_file_search(std::string_view text, const FileSearchOption& option);
std::optional<std::size_t> resolve_internal_link(std::string_view text, std::string_view target);
std::optional<std::size_t> resolve_heading_link(std::string_view text, std::string_view heading);
std::optional<std::size_t> resolve_custom_id_link(std::string_view text, std::string_view custom_id);
// The heading whose ":ID:" line holds the ID; 0, the top of the note, for the
// ID of the note's own property drawer (see `file_property_drawer`).
std::optional<std::size_t> resolve_id_link_in_document(std::string_view text, std::string_view id);
// Every ":ID:" value of the text, in text order, in one pass.
std::vector<std::string> find_ids(std::string_view text);
// The drawer that holds the properties of the whole note: a ":PROPERTIES:"
// line before the first heading, with only blank, comment ("#") and keyword
// ("#+") lines above it, up to its ":END:" line (both in any letter case).
// The range runs from the start of the ":PROPERTIES:" line to the end of the
// ":END:" line, its line feed excluded; none without such a drawer.
std::optional<ByteRange> file_property_drawer(std::string_view text);
// Start of the last heading line that begins before the offset.
std::optional<std::size_t> find_parent_heading(std::string_view text, std::size_t offset);
// Drops a leading TODO keyword and priority cookie, then a trailing statistics
// cookie and trailing tags, and trims.
std::string strip_heading_decorations(std::string_view heading);
// "*" + the undecorated title of every heading, for link completion.
std::vector<std::string> collect_headings(std::string_view text);

// ---- radio targets
// Where a radio target neither forms nor is referred to: the text Org keeps
// verbatim (source and example blocks with their delimiter lines, fixed-width
// lines, code and verbatim spans). In order, not overlapping. The editor and
// the preview both ask this, so a word is a link in both or in neither.
std::vector<ByteRange> radio_target_excluded_ranges(std::string_view text);
// The "<<<text>>>" definitions outside those ranges.
std::vector<RadioTarget> find_radio_targets(std::string_view text);
// Whole-word, case-insensitive occurrences of the name outside links, radio
// target definitions and the excluded ranges.
std::vector<ByteRange> find_radio_target_references(std::string_view text, std::string_view name);
// Every reference becomes "[[target]]"; where references overlap, the one that
// starts first is rewritten and the other stays plain text.
std::string preprocess_radio_targets(std::string_view text);

// ---- paths
// "~" and "~/rest" expand to the home folder ("." without one); anything else,
// "~user" included, is returned as it stands.
Path expand_tilde(std::string_view path);

// The ID index: every ":ID:" value of the Org files under a folder, mapped to
// the file that holds it and the heading above it.
struct OrgIdEntry {
    std::filesystem::path file;  // the scanned folder joined with the file's relative path
    std::string heading;         // nearest heading above, stars dropped, trimmed; may be empty
    bool operator==(const OrgIdEntry&) const = default;
};

struct OrgIdIndex {
    std::unordered_map<std::string, OrgIdEntry> ids;

    // Walks the tree (links to folders followed, each folder entered once, so
    // link loops end), skipping folders whose name starts with "."; every file
    // with the extension "org" is read. An identifier met again replaces the
    // earlier entry. Never fails; what cannot be read contributes nothing.
    static OrgIdIndex scan_directory(const std::filesystem::path& folder);
    // (identifier, heading) pairs of one file; empty when it cannot be read as UTF-8.
    static std::vector<std::pair<std::string, std::string>> scan_file(const std::filesystem::path& file);
    static std::vector<std::pair<std::string, std::string>> extract_ids_from_text(std::string_view text);

    // Exact, case-sensitive lookup.
    std::optional<OrgIdEntry> resolve_id(std::string_view id) const;
};

}  // namespace link_resolver
