// Finding, inserting and editing property drawers.
#include "org_core/org_ops/lines.hpp"
#include "org_core/properties.hpp"
#include "properties/patterns.hpp"

#include <algorithm>
#include <string>

namespace properties {

namespace {

constexpr std::string_view kEmptyDrawer = ":PROPERTIES:\n:END:\n";

std::size_t line_start_at(std::string_view text, std::size_t offset) {
    return org_ops::line_span_at(text, offset).start;
}

// Without a further line feed this gives the text's size, so a last line that lacks one is handled
// like the others.
std::size_t line_feed_at_or_after(std::string_view text, std::size_t offset) {
    const std::size_t lf = text.find('\n', offset);
    return lf == std::string_view::npos ? text.size() : lf;
}

// No line feed is added, so a caller that replaces a line can keep the ending already there.
std::string property_line(std::string_view key, std::string_view value) {
    std::string line = ":";
    line.append(key);
    line.append(": ");
    line.append(value);
    return line;
}

// The blanks that open the line starting at `line_start`.
std::string_view line_indent(std::string_view text, std::size_t line_start) {
    std::size_t end = line_start;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    return text.substr(line_start, end - line_start);
}

// Adds the property before the drawer's first ":END:" line, indented as the
// drawer's ":PROPERTIES:" line is.
std::string append_to_drawer(std::string_view text, const PropertyDrawer& drawer, std::string_view key,
                             std::string_view value) {
    const std::size_t end_marker = text.substr(drawer.start, drawer.end - drawer.start).find(":END:");
    // Going back to the start of the `:END:` line puts the new property ahead of that line's own
    // indent. The drawer's offsets must belong to this same text.
    const std::size_t at = line_start_at(text, drawer.start + end_marker);
    std::string out(text.substr(0, at));
    out += line_indent(text, line_start_at(text, drawer.start));
    out += property_line(key, value);
    out += '\n';
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::optional<PropertyDrawer> find_property_drawer_for_heading(std::string_view text, std::size_t offset) {
    const auto heading = find_heading_line(text, offset);
    // A heading that closes the text, with or without its line feed, has no room for a drawer.
    if (!heading || heading->end + 1 >= text.size()) return std::nullopt;
    std::size_t p = heading->end + 1;
    // Planning lines may stand between the heading and its drawer, so they are stepped over; if
    // the text ends with them there is no drawer.
    while (detail::is_planning_line(org_ops::line_text(text, org_ops::line_span_at(text, p)))) {
        const auto next = org_ops::next_line_start(text, p);
        if (!next || *next >= text.size()) return std::nullopt;
        p = *next;
    }
    // Any line starting with "*" ends the section, including the line right
    // after the heading: the next heading's drawer is never this heading's.
    if (text[p] == '*') return std::nullopt;
    const std::size_t star_line = text.find("\n*", p);
    const std::size_t q = star_line == std::string_view::npos ? text.size() : star_line;
    const std::string_view section = text.substr(p, q - p);
    const auto m = detail::drawer_re().captures(section);
    if (!m) return std::nullopt;
    const auto body = *m->span(1);
    PropertyDrawer drawer;
    // The match counts from the start of the section, so `p` is added to get offsets of the whole
    // text. The properties get the same shift through the base handed to `read_properties`.
    drawer.start = p + m->start();
    drawer.end = p + m->end();
    drawer.properties = detail::read_properties(section.substr(body.start, body.end - body.start), p + body.start);
    return drawer;
}

// The line alone decides; whether it lies inside a drawer is not checked. A line whose value is
// empty gives nothing, just like one that does not match.
std::optional<PropertyLine> property_line_at_cursor(std::string_view text, std::size_t cursor) {
    const org_ops::LineSpan line = org_ops::line_span_at(text, cursor);
    const auto m = detail::property_line_re().captures(org_ops::line_text(text, line));
    if (!m || m->get(2).empty()) return std::nullopt;
    return PropertyLine{std::string(m->get(1)), std::string(m->get(2)), line.start, line.end};
}

std::string insert_property_drawer(std::string_view text, std::size_t offset) {
    // A heading that already has a drawer leaves the text unchanged, so repeated calls do not add
    // another.
    if (find_property_drawer_for_heading(text, offset)) return std::string(text);
    const auto heading = find_heading_line(text, offset);
    if (!heading) return std::string(text);
    std::string out(text);
    // A heading at the very end may lack a line feed; adding one keeps the drawer off the
    // heading's line and makes `p` a valid insert position.
    if (heading->end >= out.size()) out += '\n';
    std::size_t p = heading->end + 1;
    // The drawer goes below the planning lines, which is where the search for it starts looking. A
    // final planning line without a line feed is given one first.
    while (p < out.size() && detail::is_planning_line(org_ops::line_text(out, org_ops::line_span_at(out, p)))) {
        const std::size_t end = line_feed_at_or_after(out, p);
        if (end >= out.size()) out += '\n';
        p = end + 1;
    }
    out.insert(p, kEmptyDrawer);
    return out;
}

// The drawer goes directly before the first heading, or at the end when there is no heading. If
// `:PROPERTIES:` already occurs in the part before that point, the text is returned unchanged.
std::string insert_property_drawer_buffer_level(std::string_view text) {
    const auto first = detail::heading_re().find(text);
    if (first) {
        const std::string_view before = text.substr(0, first->start);
        if (before.find(":PROPERTIES:") != std::string_view::npos) return std::string(text);
        std::string out(before);
        out += kEmptyDrawer;
        out.append(text.substr(first->start));
        return out;
    }
    if (text.find(":PROPERTIES:") != std::string_view::npos) return std::string(text);
    std::string out(text);
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += kEmptyDrawer;
    return out;
}

platform::Result<std::string> set_property(std::string_view text, std::size_t offset, std::string_view key,
                                           std::string_view value) {
    // A line break would end the property's line and turn the rest of the value into separate
    // lines of the drawer.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return platform::Error("A property value cannot span lines");
    const auto drawer = find_property_drawer_for_heading(text, offset);
    if (drawer) {
        if (const Property* p = detail::find_key(*drawer, key)) {
            const std::size_t a = line_start_at(text, p->start);
            std::size_t b = line_feed_at_or_after(text, p->end);
            // Keep the line's CR of a CR LF ending.
            if (b > a && b < text.size() && text[b - 1] == '\r') --b;
            std::string out(text.substr(0, a));
            // An indented drawer stays indented.
            out += line_indent(text, a);
            out += property_line(key, value);
            out.append(text.substr(b));
            return out;
        }
        return append_to_drawer(text, *drawer, key, value);
    }
    std::string with_drawer = insert_property_drawer(text, offset);
    // The drawer's position is known only in the changed text, so it is looked up again there.
    // Without a heading nothing was inserted, and the text goes back as it came.
    const auto inserted = find_property_drawer_for_heading(with_drawer, offset);
    if (!inserted) return with_drawer;
    return append_to_drawer(with_drawer, *inserted, key, value);
}

namespace {

// The span where `after` differs from `before`, as an edit of `before`.
PropertyEdit differing_span(std::string_view before, std::string_view after) {
    std::size_t head = 0;
    const std::size_t least = std::min(before.size(), after.size());
    while (head < least && before[head] == after[head]) ++head;
    if (head == before.size() && head == after.size()) return {};
    // The common tail may use only what the head has left of the shorter text, so the two never
    // overlap. From `aa` to `aaa` the head takes 2 and the tail 0, which gives an insertion of `a`
    // at 2.
    std::size_t tail = 0;
    while (tail < least - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    // Never split a character: widen to the start of the one the span begins in.
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    while (head > 0 && head < before.size() && continuation(before[head])) --head;
    while (tail > 0 && continuation(before[before.size() - tail])) --tail;
    // For `é` changed to `è`, which share their first byte in UTF-8, the widening moves the head
    // from 1 back to 0, so the edit replaces the whole character, bytes 0 to 2.
    return {head, before.size() - tail, std::string(after.substr(head, after.size() - tail - head))};
}

bool is_line_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Returns an edit of the given text where `set_property` returns a whole new text. For an existing
// property only the part behind the key is touched, so the indent and the key's spelling stay. A
// missing one is added through `set_property`, and the edit is taken from the difference between
// the two texts.
platform::Result<PropertyEdit> set_property_in_place(std::string_view text, std::size_t offset, std::string_view key,
                                                     std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return platform::Error("A property value cannot span lines");
    const auto drawer = find_property_drawer_for_heading(text, offset);
    const Property* p = drawer ? detail::find_key(*drawer, key) : nullptr;
    if (!p) {
        auto next = set_property(text, offset, key, value);
        if (!next) return next.error();
        return differing_span(text, *next);
    }
    // The ":KEY:" line: its value starts after the blanks behind the key's
    // closing colon and ends before the line's trailing blanks.
    const std::size_t line = line_start_at(text, p->end);
    std::size_t k = line;
    while (k < p->end && is_line_blank(text[k])) ++k;
    // After the indent `k` is at the colon that opens the key, so searching from `k + 1` finds the
    // closing one.
    const std::size_t colon = text.find(':', k + 1);
    // Comparing the text with itself yields an empty edit, so a line without a closing colon is
    // left alone.
    if (colon == std::string_view::npos || colon >= p->end) return differing_span(text, text);
    std::size_t value_start = colon + 1;
    while (value_start < p->end && is_line_blank(text[value_start])) ++value_start;
    std::size_t value_end = p->end;
    while (value_end > value_start && (is_line_blank(text[value_end - 1]) || text[value_end - 1] == '\r')) --value_end;
    PropertyEdit edit;
    if (value_start == value_end) {
        // No value yet: one blank after the key, as a new line has.
        edit = {colon + 1, value_end, value.empty() ? std::string() : " " + std::string(value)};
    } else if (value.empty()) {
        // Clearing also removes the blanks ahead of the value: `:K: v` becomes `:K:`.
        edit = {colon + 1, value_end, std::string()};
    } else {
        edit = {value_start, value_end, std::string(value)};
    }
    // Setting the value that is already there becomes a default edit, so nothing is replaced.
    if (text.substr(edit.start, edit.end - edit.start) == edit.replacement) return PropertyEdit{};
    return edit;
}

std::string delete_property(std::string_view text, std::size_t offset, std::string_view key) {
    const auto drawer = find_property_drawer_for_heading(text, offset);
    if (!drawer) return std::string(text);
    const Property* p = detail::find_key(*drawer, key);
    if (!p) return std::string(text);
    std::size_t from = 0;
    std::size_t to = 0;
    // With two or more properties only the one line goes. The last property takes the whole drawer
    // with it, so no empty drawer stays behind.
    if (drawer->properties.size() >= 2) {
        from = line_start_at(text, p->start);
        to = line_feed_at_or_after(text, p->end);
        // The line feed is removed along with the line, or a blank line would remain in the
        // drawer.
        if (to < text.size()) ++to;
    } else {
        from = drawer->start;
        to = drawer->end;
        if (to < text.size() && text[to] == '\n') ++to;
    }
    std::string out(text.substr(0, from));
    out.append(text.substr(to));
    return out;
}

std::string delete_property_globally(std::string_view text, std::string_view key) {
    const auto headings = collect_heading_offsets_and_levels(text);
    std::string out(text);
    // Working from the last heading to the first keeps the collected offsets valid: a deletion
    // shifts only the text behind it, and those headings are already done.
    for (auto it = headings.rbegin(); it != headings.rend(); ++it) out = delete_property(out, it->offset, key);
    return out;
}

BufferProperties parse_buffer_properties(std::string_view text) {
    BufferProperties out;
    detail::buffer_prop_re().for_each(text, [&](const platform::regex::Captures& m) {
        std::string key(m.get(1));
        std::string_view value = m.get(3);
        // A `+` entry extends an earlier value after one blank and a plain entry replaces it: `x`
        // followed by `+` with `y` gives `x y`, and a later plain `z` leaves just `z`. A `+` entry
        // with nothing before it simply sets the value.
        if (m.get(2) == "+") {
            auto it = out.find(key);
            if (it != out.end()) {
                it->second += ' ';
                it->second.append(value);
            } else {
                out.emplace(std::move(key), std::string(value));
            }
        } else {
            out[std::move(key)] = std::string(value);
        }
        return true;
    });
    return out;
}

}  // namespace properties
