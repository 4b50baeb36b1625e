// Finding links in a text and reading their targets.
#include "org_core/link_resolver.hpp"

#include "link_resolver/patterns.hpp"
#include "platform/numbers.hpp"
#include "platform/regex.hpp"

namespace link_resolver {

namespace {

// The substr call stops at the end of the text, so a text shorter than the prefix compares unequal
// instead of failing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// Offsets are in bytes, with the end just past the closing brackets; the description range leaves
// its own brackets out. For "[[a][b]]" the link is 0 to 8 and the description 5 to 6.
std::vector<LinkRange> find_link_ranges(std::string_view text) {
    std::vector<LinkRange> ranges;
    patterns::link().for_each(text, [&](const platform::regex::Captures& m) {
        LinkRange range{m.start(), m.end(), std::nullopt};
        if (auto description = m.span(2)) range.description = ByteRange{description->start, description->end};
        ranges.push_back(range);
        return true;
    });
    return ranges;
}

// The cursor counts as on the link at either edge, including just past the last bracket. Between
// two touching links the first one wins: in "[[a]][[b]]", position 5 gives "a". The target is
// returned as written, with its escapes still in it.
std::optional<LinkAtCursor> find_link_at_cursor(std::string_view text, std::size_t cursor) {
    std::optional<LinkAtCursor> found;
    patterns::link().for_each(text, [&](const platform::regex::Captures& m) {
        // Matches come in text order, so once one starts behind the cursor no later one can hold
        // it.
        if (m.start() > cursor) return false;
        if (cursor <= m.end()) {
            found = LinkAtCursor{std::string(m.get(1)), std::nullopt, m.start(), m.end()};
            if (m.has(2)) found->description = std::string(m.get(2));
            return false;
        }
        return true;
    });
    return found;
}

// A link under the cursor is stepped over, even when the cursor is at its start, so repeated calls
// move on. In "[[a]] [[b]]" a cursor at 2 searches from 5 and finds 6. There is no wrap-around:
// after the last link the result is none.
std::optional<std::size_t> next_link_position(std::string_view text, std::size_t cursor) {
    const auto links = find_link_ranges(text);
    std::size_t from = cursor;
    for (const auto& link : links) {
        if (link.start <= cursor && cursor < link.end) {
            from = link.end;
            break;
        }
    }
    for (const auto& link : links) {
        if (link.start >= from) return link.start;
    }
    return std::nullopt;
}

// The mirror of next_link_position: the search ends at the start of the link under the cursor, and
// the last link that ends by then is taken. In "[[a]] [[b]]" a cursor at 8 searches up to 6 and
// finds 0.
std::optional<std::size_t> previous_link_position(std::string_view text, std::size_t cursor) {
    const auto links = find_link_ranges(text);
    std::size_t until = cursor;
    for (const auto& link : links) {
        if (link.start <= cursor && cursor < link.end) {
            until = link.start;
            break;
        }
    }
    std::optional<std::size_t> result;
    for (const auto& link : links) {
        if (link.end <= until) result = link.start;
    }
    return result;
}

// A backslash is dropped only before a bracket or another backslash; before other characters both
// stay. Each pair is consumed whole, so the second of two backslashes does not escape what follows
// it. A lone backslash at the end is kept.
std::string unescape_link_target(std::string_view target) {
    std::string out;
    out.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        const char c = target[i];
        if (c == '\\' && i + 1 < target.size()) {
            const char next = target[i + 1];
            if (next == '[' || next == ']' || next == '\\') {
                out.push_back(next);
            } else {
                out.push_back(c);
                out.push_back(next);
            }
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

LinkAbbreviations parse_link_abbreviations(std::string_view text) {
    static const platform::regex::Regex re(R"((?mi)^#\+LINK:\s+(\S+)\s+(.+?)\s*$)");
    LinkAbbreviations table;
    re.for_each(text, [&](const platform::regex::Captures& m) {
        // When an abbreviation is defined twice, the later line wins.
        table.insert_or_assign(std::string(m.get(1)), std::string(m.get(2)));
        return true;
    });
    return table;
}

namespace {

// The search goes on after each hit in the source text, so a replacement that holds the pattern is
// not expanded again. The pattern must not be empty, or the position would never advance.
std::string replace_every(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(what, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(with);
        pos = hit + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string percent_encode(std::string_view tag) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : tag) {
        // Encoding works on single bytes, so each byte of a UTF-8 character gets its own escape.
        // The unsigned value keeps bytes above 127 from becoming negative table indexes.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || std::string_view("-._~:/").find(c) != std::string_view::npos;
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> expand_link_abbreviation(std::string_view target, const LinkAbbreviations& table) {
    // Only the first colon separates the name, so the tag may hold more of them: "gh:a:b" looks up
    // "gh" with the tag "a:b".
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto entry = table.find(target.substr(0, colon));
    if (entry == table.end()) return std::nullopt;
    const std::string_view replacement = entry->second;
    const std::string_view tag = target.substr(colon + 1);
    // The "%s" form takes the tag as it is and wins when both marks are present; "%h" takes it
    // encoded, so "w/%h" with the tag "a b" gives "w/a%20b". With neither mark the tag is put at
    // the end.
    if (replacement.find("%s") != std::string_view::npos) return replace_every(replacement, "%s", tag);
    if (replacement.find("%h") != std::string_view::npos) return replace_every(replacement, "%h", percent_encode(tag));
    return std::string(replacement) + std::string(tag);
}

std::optional<SpecialLinkKind> classify_special_link(std::string_view target) {
    if (target.size() <= 2) return std::nullopt;
    if (starts_with(target, "id:")) return SpecialLinkKind{SpecialLinkKind::Id, std::string(target.substr(3))};
    if (starts_with(target, "doi:")) return SpecialLinkKind{SpecialLinkKind::Doi, std::string(target.substr(4))};
    return std::nullopt;
}

// The external tests come first, so "::" makes even a target starting with "#" external. A dot
// does so too, except after "#" or "*": "notes.org" is external, while "*v1.2" is a heading. What
// remains is told apart by its first character.
InternalLinkKind classify_internal_link(std::string_view target) {
    const bool external =
        target.find("://") != std::string_view::npos || (target.size() >= 7 && starts_with(target, "mailto:")) ||
        starts_with(target, "/") || starts_with(target, "./") || starts_with(target, "../") ||
        (target.find('.') != std::string_view::npos && !starts_with(target, "#") && !starts_with(target, "*")) ||
        starts_with(target, "file:") || target.find("::") != std::string_view::npos ||
        classify_special_link(target).has_value();
    if (external) return InternalLinkKind{InternalLinkKind::External, {}};
    if (starts_with(target, "#")) return InternalLinkKind{InternalLinkKind::CustomId, std::string(target.substr(1))};
    if (starts_with(target, "*")) return InternalLinkKind{InternalLinkKind::Heading, std::string(target.substr(1))};
    return InternalLinkKind{InternalLinkKind::Plain, std::string(target)};
}

std::pair<std::string, bool> strip_file_prefix(std::string_view target) {
    if (starts_with(target, "file:") && !starts_with(target.substr(5), "//")) {
        return {std::string(target.substr(5)), true};
    }
    return {std::string(target), false};
}

// Splits at the first "::". "a.org::*Plan" gives "a.org" and "*Plan"; "a.org::" gives an empty
// search, which is not the same as none.
std::pair<std::string, std::optional<std::string>> split_file_search(std::string_view target) {
    const std::size_t sep = target.find("::");
    if (sep == std::string_view::npos) return {std::string(target), std::nullopt};
    return {std::string(target.substr(0, sep)), std::string(target.substr(sep + 2))};
}

FileSearchOption parse_file_search_option(std::string_view search) {
    using O = FileSearchOption;
    if (search.empty()) return O{O::Text{}};
    // Numbers are tried before the other forms, so "42" is a line and not a text to look for.
    if (auto line = platform::numbers::parse_u64(search)) return O{O::Line{*line}};
    if (starts_with(search, "#")) return O{O::CustomId{std::string(search.substr(1))}};
    if (starts_with(search, "*")) return O{O::Heading{std::string(search.substr(1))}};
    // The size test makes sure something is left between the slashes: "//" is searched as plain
    // text.
    if (search.size() > 2 && search.front() == '/' && search.back() == '/') {
        return O{O::Regex{std::string(search.substr(1, search.size() - 2))}};
    }
    return O{O::Text{std::string(search)}};
}

}  // namespace link_resolver
