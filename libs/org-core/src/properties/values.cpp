// Special properties, inheritance and allowed values.
#include "org_core/org_ops/lines.hpp"
#include "org_core/properties.hpp"
#include "platform/unicode.hpp"
#include "properties/patterns.hpp"

#include <string>

namespace properties {

namespace {

using platform::regex::Regex;

// Unlike the drawer work, any white space may follow the stars here, and a
// title of at least one character is needed.
const Regex& title_heading_re() {
    static const Regex re(R"((?m)^(\*+)\s+(.+)$)");
    return re;
}

const Regex& todo_re() {
    static const Regex re(R"(^(TODO|DONE|NEXT|WAITING|CANCELLED|HOLD)\s)");
    return re;
}

const Regex& priority_re() {
    // Not anchored: the first "[#A]"-style mark counts wherever it stands in the title.
    static const Regex re(R"(\[#([A-Z])\])");
    return re;
}

const Regex& title_tags_re() {
    // Tags need white space before them and must close the title. Group 1 keeps the outer colons,
    // as in ":home:urgent:".
    static const Regex re(R"(\s+(:[^\s:]+(?::[^\s:]+)*:)\s*$)");
    return re;
}

// The timestamp stays on the keyword's line.
const Regex& planning_timestamp_re() {
    static const Regex re(R"((?m)^(DEADLINE|SCHEDULED|CLOSED):[^\S\n]+(<[^>\n]+>|\[[^\]\n]+\]))");
    return re;
}

void erase_first(std::string& s, const Regex& re) {
    if (auto span = re.find(s)) s.erase(span->start, span->end - span->start);
}

std::optional<std::string> planning_timestamp(std::string_view text, std::size_t line_end, std::string_view keyword) {
    // Stops before the next line that begins with a star, so a timestamp belonging to a child
    // heading is not taken for this one.
    const std::size_t star_line = text.find("\n*", line_end);
    const std::size_t end = star_line == std::string_view::npos ? text.size() : star_line;
    const std::string_view section = text.substr(line_end, end - line_end);
    std::optional<std::string> found;
    planning_timestamp_re().for_each(section, [&](const platform::regex::Captures& m) {
        // Returning true moves on to the next match and false ends the scan, so the first
        // timestamp with the wanted keyword is the one returned.
        if (m.get(1) != keyword) return true;
        found = std::string(m.get(2));
        return false;
    });
    return found;
}

// The returned pointer points into `holder`, which the caller owns. It is valid until `holder` is
// assigned again or destroyed, so the value has to be copied out before the next call.
const Property* own_property(std::string_view text, std::size_t heading_offset, std::string_view key,
                             std::optional<PropertyDrawer>& holder) {
    holder = find_property_drawer_for_heading(text, heading_offset);
    return holder ? detail::find_key(*holder, key) : nullptr;
}

// The first value of `key` in the heading's drawer, else in the nearest
// ancestor drawer that has it.
std::optional<std::string> drawer_value_in_force(std::string_view text, std::size_t heading_offset,
                                                 std::string_view key) {
    std::optional<PropertyDrawer> drawer;
    if (const Property* p = own_property(text, heading_offset, key, drawer)) return p->value;
    // Ancestors come nearest first, so the first hit decides. Unlike in inherited_value, a "nil"
    // gets no special treatment here and is returned as it stands.
    for (const Heading& ancestor : ancestor_headings(text, heading_offset)) {
        if (const Property* p = own_property(text, ancestor.offset, key, drawer)) return p->value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> get_special_property(std::string_view text, std::size_t offset, std::string_view name) {
    const org_ops::LineSpan line = org_ops::line_span_at(text, offset);
    const auto m = title_heading_re().captures(org_ops::line_text(text, line));
    if (!m) return std::nullopt;
    const std::string_view stars = m->get(1);
    const std::string_view title = m->get(2);
    // The names below, and the keywords of the planning pattern, are in capitals; raising the name
    // lets callers write it in either case.
    const std::string n = platform::unicode::to_upper(name);
    if (n == "ITEM") {
        std::string item(title);
        erase_first(item, todo_re());
        erase_first(item, priority_re());
        erase_first(item, title_tags_re());
        return std::string(platform::unicode::trim(item));
    }
    if (n == "TODO") {
        if (auto t = todo_re().captures(title)) return std::string(t->get(1));
        return std::nullopt;
    }
    if (n == "PRIORITY") {
        if (auto p = priority_re().captures(title)) return std::string(p->get(1));
        return std::nullopt;
    }
    if (n == "TAGS") {
        if (auto t = title_tags_re().captures(title)) return std::string(t->get(1));
        return std::nullopt;
    }
    if (n == "LEVEL") return std::to_string(stars.size());
    if (n == "DEADLINE" || n == "SCHEDULED" || n == "CLOSED") return planning_timestamp(text, line.end, n);
    return std::nullopt;
}

std::optional<std::string> resolve_inherited_property(std::string_view text, std::size_t heading_offset,
                                                      std::string_view key, const BufferProperties& buffer) {
    std::vector<std::optional<PropertyDrawer>> drawers;
    drawers.push_back(find_property_drawer_for_heading(text, heading_offset));
    for (const Heading& a : ancestor_headings(text, heading_offset)) {
        drawers.push_back(find_property_drawer_for_heading(text, a.offset));
    }
    // Pointers are taken only after the last push_back, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    std::vector<const PropertyDrawer*> chain;
    for (const auto& d : drawers) chain.push_back(d ? &*d : nullptr);
    return detail::inherited_value(chain, key, buffer);
}

// The list for a key is stored under the key with "_ALL" added, so Effort is governed by
// Effort_ALL. The nearest drawer that has it decides, even if its list turns out empty; the buffer
// is parsed only when no drawer has it.
std::vector<std::string> parse_allowed_values(std::string_view text, std::size_t heading_offset,
                                              std::string_view key) {
    const std::string all = std::string(key) + "_ALL";
    if (auto v = drawer_value_in_force(text, heading_offset, all)) return split_allowed_values(*v);
    const BufferProperties buffer = parse_buffer_properties(text);
    if (const std::string* b = detail::buffer_value(buffer, all)) return split_allowed_values(*b);
    return {};
}

// Splits at white space, with double quotes keeping a value together: a "b c" d gives three
// values, the middle one being b c. A quote has this effect only at the start of a value; inside a
// word it is an ordinary character.
std::vector<std::string> split_allowed_values(std::string_view value) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < value.size()) {
        // Decoding whole characters lets white space outside ASCII separate values too, and keeps
        // the index from landing inside a multi-byte character.
        const auto c = platform::unicode::decode_at(value, i);
        if (platform::unicode::is_white_space(c.code_point)) {
            i += c.length;
            continue;
        }
        if (value[i] == '"') {
            // Without a closing quote the value runs to the end of the text. An empty pair of
            // quotes adds nothing.
            const std::size_t close = value.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? value.size() : close;
            if (end > i + 1) out.emplace_back(value.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? value.size() : close + 1;
            continue;
        }
        std::size_t j = i;
        while (j < value.size()) {
            const auto d = platform::unicode::decode_at(value, j);
            if (platform::unicode::is_white_space(d.code_point)) break;
            j += d.length;
        }
        out.emplace_back(value.substr(i, j - i));
        i = j;
    }
    return out;
}

// Returns the whole text with the property line rebuilt around the new value. There is no result
// when the cursor is not on a property line, no heading is found for it, or the key has no allowed
// values.
std::optional<std::string> cycle_property_value(std::string_view text, std::size_t cursor, bool forward) {
    const auto line = property_line_at_cursor(text, cursor);
    if (!line) return std::nullopt;
    const auto heading = find_heading_at_offset(text, line->line_start);
    if (!heading) return std::nullopt;
    const auto values = parse_allowed_values(text, heading->offset, line->key);
    if (values.empty()) return std::nullopt;
    // A current value that is not in the list leaves this at 0, so both directions move to the
    // first allowed value.
    std::size_t next = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == line->value) {
            // Wraps at both ends. With three values, forward from index 2 gives 3 % 3 = 0 and
            // backward from 0 gives 2 % 3 = 2; the size is added before subtracting because the
            // index is unsigned.
            next = forward ? (i + 1) % values.size() : (i + values.size() - 1) % values.size();
            break;
        }
    }
    std::size_t end = line->line_end;
    // Keep the CR of a CR LF line ending.
    if (end > line->line_start && end < text.size() && text[end - 1] == '\r') --end;
    std::string out(text.substr(0, line->line_start));
    out += ':';
    out += line->key;
    out += ": ";
    out += values[next];
    out.append(text.substr(end));
    return out;
}

}  // namespace properties
