#pragma once
// Patterns and small helpers shared by the properties sources.

#include "org_core/properties.hpp"
#include "platform/regex.hpp"

#include <string_view>

namespace properties::detail {

using platform::regex::Regex;

const Regex& heading_re();
// ":PROPERTIES:" ... ":END:"; group 1 is the body.
const Regex& drawer_re();
// One ":KEY: value" line; group 1 key, group 2 value (absent for ":KEY:"). The
// blanks after the key never cross a line feed, so a value stays on its line.
const Regex& property_line_re();
const Regex& buffer_prop_re();

// Same key: equal with ASCII letters folded.
bool same_key(std::string_view a, std::string_view b);
// DEADLINE:/SCHEDULED:/CLOSED: as the first non-blank text of the line.
bool is_planning_line(std::string_view line);
// The properties of a drawer body that starts at `body_offset` in the text.
std::vector<Property> read_properties(std::string_view body, std::size_t body_offset);
// First property of the drawer with the same key.
const Property* find_key(const PropertyDrawer& drawer, std::string_view key);
// The buffer property of exactly that key, else one of the same key.
const std::string* buffer_value(const BufferProperties& buffer, std::string_view key);
// The inherited value of `key` given the drawers of a heading and of its
// ancestors, nearest first (null where a heading has none): the first drawer
// holding the key decides, else the buffer; "nil" means no value.
std::optional<std::string> inherited_value(const std::vector<const PropertyDrawer*>& chain, std::string_view key,
                                           const BufferProperties& buffer);

}  // namespace properties::detail
