/*
 * Supplies the regexes and key lookups that the heading, search and value code builds on. Each
 * regex is a function-local static, compiled on the first call and shared by reference afterwards.
 * Drawer bodies become Property records in read_properties, find_key picks from those, and
 * inherited_value walks a chain of drawers before it turns to the buffer.
 */
#include "properties/patterns.hpp"

#include "platform/unicode.hpp"

namespace properties::detail {

const Regex& heading_re() {
    static const Regex re(HEADING_RE);
    return re;
}

const Regex& drawer_re() {
    static const Regex re(R"((?ms)^\s*:PROPERTIES:\s*\n(.*?)\s*:END:\s*$)");
    return re;
}

const Regex& property_line_re() {
    static const Regex re(R"((?m)^\s*:([^\s:]+):(?:[^\S\n]+(.*?))?[^\S\n]*$)");
    return re;
}

const Regex& buffer_prop_re() {
    static const Regex re(BUFFER_PROP_RE);
    return re;
}

bool same_key(std::string_view a, std::string_view b) { return platform::unicode::ascii_iequals(a, b); }

bool is_planning_line(std::string_view line) {
    static const Regex re(R"((?m)^(DEADLINE|SCHEDULED|CLOSED):\s)");
    return re.is_match(platform::unicode::trim(line));
}

// Match positions count from the start of the body; adding body_offset turns them into positions
// in the whole text.
std::vector<Property> read_properties(std::string_view body, std::size_t body_offset) {
    std::vector<Property> out;
    for (const auto& m : property_line_re().captures_all(body)) {
        out.push_back(Property{std::string(m.get(1)), std::string(m.get(2)), body_offset + m.start(),
                               body_offset + m.end()});
    }
    return out;
}

const Property* find_key(const PropertyDrawer& drawer, std::string_view key) {
    for (const Property& p : drawer.properties) {
        if (same_key(p.key, key)) return &p;
    }
    return nullptr;
}

const std::string* buffer_value(const BufferProperties& buffer, std::string_view key) {
    // The exact spelling is tried first, so it wins when the map also holds the key in other
    // letter case.
    if (auto it = buffer.find(std::string(key)); it != buffer.end()) return &it->second;
    for (const auto& [k, v] : buffer) {
        if (same_key(k, key)) return &v;
    }
    return nullptr;
}

std::optional<std::string> inherited_value(const std::vector<const PropertyDrawer*>& chain, std::string_view key,
                                           const BufferProperties& buffer) {
    const std::string* value = nullptr;
    for (const PropertyDrawer* drawer : chain) {
        if (!drawer) continue;
        if (const Property* p = find_key(*drawer, key)) {
            value = &p->value;
            break;
        }
    }
    if (!value) value = buffer_value(buffer, key);
    // Tested after the search has stopped, so a "nil" in a near drawer hides values in ancestors
    // and in the buffer.
    if (!value || *value == "nil") return std::nullopt;
    return *value;
}

}  // namespace properties::detail
