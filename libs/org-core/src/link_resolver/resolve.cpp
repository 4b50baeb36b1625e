// Resolving internal links and file search options to offsets in a text.
#include "org_core/link_resolver.hpp"

#include "link_resolver/patterns.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

namespace link_resolver {

namespace {

using platform::regex::Captures;
using platform::regex::Regex;
namespace unicode = platform::unicode;

// Turns link targets and file search options into offsets in a text, with an empty result when
// nothing matches. resolve_internal_link and resolve_file_search choose a resolver by the kind of
// target. Heading links compare cleaned, lowercased titles, while property links find a line with
// the wanted value and then climb to the heading above it. Plain targets end in a search of the
// text itself. The scans pass callbacks to for_each, where returning true moves on to the next
// match and false stops.
std::string lower_trimmed(std::string_view s) { return unicode::to_lower(unicode::trim(s)); }

void remove_first(std::string& s, const Regex& re) {
    if (auto hit = re.find(s)) s.erase(hit->start, hit->end - hit->start);
}

std::optional<std::size_t> find_text(std::string_view text, std::string_view needle) {
    if (auto hit = unicode::find_case_insensitive(text, needle)) return hit->start;
    return std::nullopt;
}

std::optional<std::size_t> line_offset(std::string_view text, std::uint64_t number) {
    if (number == 0) number = 1;
    std::size_t offset = 0;
    for (std::uint64_t line = 1; line < number; ++line) {
        const std::size_t newline = text.find('\n', offset);
        if (newline == std::string_view::npos) return std::nullopt;
        offset = newline + 1;
    }
    return offset;
}

// The heading above the first property line of `re` whose value is `value`.
std::optional<std::size_t> resolve_property_line(std::string_view text, const Regex& re, std::string_view value) {
    std::optional<std::size_t> result;
    re.for_each(text, [&](const Captures& m) {
        if (m.get(1) != value) return true;
        result = find_parent_heading(text, m.start());
        // A match with no heading above it leaves the result empty, so the scan goes on to later
        // lines with the same value.
        return !result.has_value();
    });
    return result;
}

}  // namespace

std::string strip_heading_decorations(std::string_view heading) {
    static const Regex todo(R"(^(TODO|DONE|NEXT|WAITING|CANCELLED|HOLD)\s+)");
    static const Regex priority(R"(^\[#[A-Z]\]\s*)");
    static const Regex statistics(R"(\s*\[\d*/\d*\]\s*$|\s*\[\d+%\]\s*$)");
    static const Regex tags(R"(\s+:[a-zA-Z0-9_@#%:]+:\s*$)");
    std::string s(heading);
    remove_first(s, todo);
    remove_first(s, priority);
    remove_first(s, statistics);
    remove_first(s, tags);
    return std::string(unicode::trim(s));
}

std::optional<std::size_t> find_parent_heading(std::string_view text, std::size_t offset) {
    // Cutting the text at the offset makes the last match the nearest heading above. An offset
    // past the end is clamped, because substr would throw.
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    std::optional<std::size_t> last;
    patterns::heading_start().for_each(before, [&](const Captures& m) {
        last = m.start();
        return true;
    });
    return last;
}

std::optional<std::size_t> resolve_heading_link(std::string_view text, std::string_view heading) {
    // The key is trimmed and lowercased but keeps its decorations, so it has to name the bare
    // title. The first heading that matches wins.
    const std::string key = lower_trimmed(heading);
    std::optional<std::size_t> result;
    patterns::heading().for_each(text, [&](const Captures& m) {
        if (unicode::to_lower(strip_heading_decorations(m.get(2))) != key) return true;
        result = m.start();
        return false;
    });
    return result;
}

std::optional<std::size_t> resolve_custom_id_link(std::string_view text, std::string_view custom_id) {
    return resolve_property_line(text, patterns::custom_id_line(), custom_id);
}

std::optional<std::size_t> resolve_id_link_in_document(std::string_view text, std::string_view id) {
    if (auto heading = resolve_property_line(text, patterns::id_line(), id)) return heading;
    // The note's own ID opens it at its top.
    const auto drawer = file_property_drawer(text);
    if (!drawer) return std::nullopt;
    std::optional<std::size_t> top;
    patterns::id_line().for_each(text.substr(drawer->start, drawer->end - drawer->start), [&](const Captures& m) {
        if (m.get(1) != id) return true;
        // The result is the top of the text, not the place of the ID line inside the drawer.
        top = 0;
        return false;
    });
    return top;
}

std::optional<std::size_t> resolve_file_search(std::string_view text, const FileSearchOption& option) {
    using O = FileSearchOption;
    if (auto* line = std::get_if<O::Line>(&option.value)) return line_offset(text, line->number);
    if (auto* heading = std::get_if<O::Heading>(&option.value)) return resolve_heading_link(text, heading->text);
    if (auto* custom = std::get_if<O::CustomId>(&option.value)) return resolve_custom_id_link(text, custom->id);
    if (auto* regex = std::get_if<O::Regex>(&option.value)) {
        // The pattern is written in a link, so it runs with matching limits.
        auto re = Regex::compile(regex->pattern, platform::regex::Limits::Limited);
        // A pattern that does not compile gives the same empty result as one that finds nothing.
        if (!re.ok()) return std::nullopt;
        if (auto hit = re->find(text)) return hit->start;
        return std::nullopt;
    }
    // Text is the last alternative tried; std::get would throw if the variant held a kind not
    // handled above.
    return find_text(text, std::get<O::Text>(option.value).text);
}

std::optional<std::size_t> resolve_internal_link(std::string_view text, std::string_view target) {
    const InternalLinkKind kind = classify_internal_link(unescape_link_target(target));
    switch (kind.kind) {
        case InternalLinkKind::External: return std::nullopt;
        case InternalLinkKind::Heading: return resolve_heading_link(text, kind.payload);
        case InternalLinkKind::CustomId: return resolve_custom_id_link(text, kind.payload);
        case InternalLinkKind::Plain: break;
    }
    const std::string key = lower_trimmed(kind.payload);
    static const Regex dedicated(R"(<<([^<>\n]+)>>)");
    // Horizontal blanks only: an empty "#+NAME:" must not take the next line as its name.
    static const Regex name_line(R"((?mi)^#\+NAME:[^\S\n]+(.+?)[^\S\n]*$)");
    std::optional<std::size_t> result;
    const auto first_equal = [&](const Regex& re) {
        re.for_each(text, [&](const Captures& m) {
            if (lower_trimmed(m.get(1)) != key) return true;
            result = m.start();
            return false;
        });
        return result.has_value();
    };
    // The order sets precedence: a <<target>> wins over a #+NAME: line even when the name line
    // comes earlier in the text.
    if (first_equal(dedicated) || first_equal(name_line)) return result;
    return find_text(text, key);
}

std::vector<std::string> collect_headings(std::string_view text) {
    std::vector<std::string> headings;
    patterns::heading().for_each(text, [&](const Captures& m) {
        // The title is stripped as in resolve_heading_link, so what follows the star is what that
        // function compares, apart from case. Repeated titles are kept.
        headings.push_back("*" + strip_heading_decorations(m.get(2)));
        return true;
    });
    return headings;
}

}  // namespace link_resolver
