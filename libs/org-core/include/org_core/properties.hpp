#pragma once
// Properties of an Org text: the ":PROPERTIES:" ... ":END:" drawer under a
// heading, "#+PROPERTY:" buffer properties, property values with inheritance and
// allowed values, property searches, and the column view built on them.
//
// Offsets are byte offsets into UTF-8 text. Editing operations return the whole
// new text (equal to the input when nothing applies); the caller keeps its cursor
// and replaces the buffer only when the text differs. Keys are "the same" when
// equal with ASCII letters folded. A property value never spans lines: reading
// stops at the line end, and setting a value holding CR or LF is refused.
// Nothing else here fails.

#include "org_core/tags.hpp"

#include "platform/result.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace properties {

// Heading lines for property work; group 1 is the stars.
inline constexpr std::string_view HEADING_RE = "(?m)^(\\*+) ";
// "#+PROPERTY: KEY[+] value"; group 1 key, group 2 "+" or empty, group 3 value.
inline constexpr std::string_view BUFFER_PROP_RE =
    "(?mi)^#\\+PROPERTY:[^\\S\\n]+([^\\s]+?)(\\+?)[^\\S\\n]+(\\S.*?)[^\\S\\n]*$";

struct Property {
    std::string key;
    std::string value;       // empty for a ":KEY:" line without a value
    std::size_t start = 0;   // start of the line, or of blank lines directly above it
    std::size_t end = 0;     // end of the line's content
    bool operator==(const Property&) const = default;
};

struct PropertyDrawer {
    std::vector<Property> properties;  // in text order; repeated keys repeat
    std::size_t start = 0;
    std::size_t end = 0;               // just after ":END:" (and blanks after it)
    bool operator==(const PropertyDrawer&) const = default;
};

struct HeadingLine {
    std::size_t start = 0;
    std::size_t end = 0;  // offset of the line feed, or the text length
    std::size_t level = 0;
    bool operator==(const HeadingLine&) const = default;
};

struct Heading {
    std::size_t offset = 0;
    std::size_t level = 0;
    bool operator==(const Heading&) const = default;
};

struct PropertyLine {
    std::string key;
    std::string value;
    std::size_t line_start = 0;
    std::size_t line_end = 0;
    bool operator==(const PropertyLine&) const = default;
};

// "#+PROPERTY:" values by key as written.
using BufferProperties = std::map<std::string, std::string>;

// ---- headings and drawers

std::optional<HeadingLine> find_heading_line(std::string_view text, std::size_t offset);
// The nearest heading line at or above the offset's line.
std::optional<Heading> find_heading_at_offset(std::string_view text, std::size_t offset);
// Parent first, then grandparent and so on.
std::vector<Heading> ancestor_headings(std::string_view text, std::size_t offset);
std::vector<Heading> collect_heading_offsets_and_levels(std::string_view text);
// The drawer in the section of the heading on whose line `offset` lies (after
// its planning lines, before the next line starting with "*").
std::optional<PropertyDrawer> find_property_drawer_for_heading(std::string_view text, std::size_t offset);
// The ":KEY: value" line containing the cursor (a value is required).
std::optional<PropertyLine> property_line_at_cursor(std::string_view text, std::size_t cursor);

std::string insert_property_drawer(std::string_view text, std::size_t offset);
std::string insert_property_drawer_buffer_level(std::string_view text);
// The error "A property value cannot span lines" for a value holding CR or LF
// (it would split the drawer); otherwise the new text.
platform::Result<std::string> set_property(std::string_view text, std::size_t offset, std::string_view key,
                                           std::string_view value);
// A replacement of text[start, end) by `replacement`.
struct PropertyEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string replacement;
    bool operator==(const PropertyEdit&) const = default;
};
// `set_property` as the least edit, for a table cell edited in place: when
// the drawer holds the key, only that line's value is replaced, so the key's
// spelling, the indentation and the blanks before the value stay (a drawer
// whose values line up stays lined up); otherwise the span where the text of
// `set_property` differs. An unchanged text gives an empty edit at 0. Errors
// as `set_property`.
platform::Result<PropertyEdit> set_property_in_place(std::string_view text, std::size_t offset, std::string_view key,
                                                     std::string_view value);
std::string delete_property(std::string_view text, std::size_t offset, std::string_view key);
std::string delete_property_globally(std::string_view text, std::string_view key);
BufferProperties parse_buffer_properties(std::string_view text);

// ---- values, inheritance and search

// ITEM, TODO, PRIORITY, TAGS, LEVEL, DEADLINE, SCHEDULED, CLOSED (any case) of
// the heading line containing `offset`.
std::optional<std::string> get_special_property(std::string_view text, std::size_t offset, std::string_view name);
// Own drawer, then ancestors' drawers, then buffer properties; "nil" stops.
std::optional<std::string> resolve_inherited_property(std::string_view text, std::size_t heading_offset,
                                                      std::string_view key, const BufferProperties& buffer);
// The values of KEY_ALL in force at the heading.
std::vector<std::string> parse_allowed_values(std::string_view text, std::size_t heading_offset,
                                              std::string_view key);
// Blank-separated values; "double quoted" values may hold blanks.
std::vector<std::string> split_allowed_values(std::string_view value);
// The property line at the cursor set to the next (or previous) allowed value;
// absent without a property line, a heading or allowed values.
std::optional<std::string> cycle_property_value(std::string_view text, std::size_t cursor, bool forward);
// Keys used in drawers, each once (exact), sorted by bytes.
std::vector<std::string> collect_property_keys(std::string_view text);
// The same with the standard keys added unless present (ASCII case ignored).
std::vector<std::string> collect_property_keys_with_standard(std::string_view text);
// Headings whose own drawer has the key with the value (ASCII case ignored).
std::vector<std::size_t> search_by_property(std::string_view text, std::string_view key, std::string_view value);
// Headings whose own drawer has the key with a value the pattern finds a match
// in. The pattern runs with the limits for untrusted patterns; a pattern that
// does not compile finds nothing.
std::vector<std::size_t> search_by_property_regex(std::string_view text, std::string_view key,
                                                  std::string_view pattern);
// "{pattern}" searches by pattern, anything else by value. Ancestor line
// indices come sorted, each once.
tags::SparseTree sparse_tree_property_search(std::string_view text, std::string_view key, std::string_view query);

// ---- column view

struct SummaryType {
    enum Kind {
        Sum, SumFormat, Currency, Min, Max, Mean,
        Checkbox, CheckboxFraction, CheckboxPercent,
        Time, TimeMin, TimeMax, TimeMean,
        AtMin, AtMax, AtMean, Estimate,
    };
    Kind kind = Sum;
    std::string format;  // SumFormat: the text after "+;"
    bool operator==(const SummaryType&) const = default;
};

struct ColumnDef {
    std::optional<std::size_t> width;
    std::string property;
    std::optional<std::string> title;
    std::optional<SummaryType> summary;
    bool operator==(const ColumnDef&) const = default;
};

struct ColumnViewRow {
    std::vector<std::string> values;  // one per column, "" where there is none
    std::size_t level = 0;
    std::size_t offset = 0;
    bool operator==(const ColumnViewRow&) const = default;
};

inline constexpr std::string_view DEFAULT_COLUMNS_FORMAT = "%25ITEM %TAGS %PRIORITY %TODO";

std::vector<ColumnDef> parse_column_format(std::string_view format);
std::optional<SummaryType> parse_summary_type(std::string_view text);
// COLUMNS property in force, else the first "#+COLUMNS:" line, else the default.
std::vector<ColumnDef> resolve_columns_format(std::string_view text, std::size_t heading_offset);
// Rows of the subtree of the heading starting exactly at `heading_offset`.
std::vector<ColumnViewRow> build_column_view(std::string_view text, std::size_t heading_offset,
                                             const std::vector<ColumnDef>& columns);
std::vector<ColumnViewRow> build_column_view_for_buffer(std::string_view text, const std::vector<ColumnDef>& columns);
// "H:MM" (each part a signed integer) in minutes.
std::optional<std::int64_t> parse_time_minutes(std::string_view text);
std::string compute_summary(const std::vector<std::string>& values, const SummaryType& summary);
// Replaces the values of summary columns by the summary of each row's direct
// children, bottom up.
void apply_column_summaries(std::vector<ColumnViewRow>& rows, const std::vector<ColumnDef>& columns);
// The rows as an Org table, padded by bytes.
std::string column_view_to_org_table(const std::vector<ColumnDef>& columns, const std::vector<ColumnViewRow>& rows);
std::string generate_columnview_dblock(const std::vector<ColumnDef>& columns, const std::vector<ColumnViewRow>& rows,
                                       std::optional<std::string_view> id, std::optional<std::size_t> max_level);

}  // namespace properties
