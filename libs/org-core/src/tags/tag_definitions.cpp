// "#+TAGS:" groups, shortcut keys, exclusive groups and "#+TAG_FACES:".
#include "org_core/tags.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <set>

namespace tags {

namespace {

using platform::regex::Regex;

const Regex& token_re() {
    static const Regex re(R"(^([\w@#%]+)(?:\((\w)\))?$)");
    return re;
}

std::vector<std::string_view> split_white_space(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = platform::unicode::decode_at(s, i);
        if (platform::unicode::is_white_space(c.code_point)) {
            i += c.length;
            continue;
        }
        std::size_t j = i;
        while (j < s.size()) {
            const auto d = platform::unicode::decode_at(s, j);
            if (platform::unicode::is_white_space(d.code_point)) break;
            j += d.length;
        }
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::optional<TagDefinition> read_token(std::string_view piece) {
    const auto m = token_re().captures(piece);
    if (!m) return std::nullopt;
    TagDefinition def{std::string(m->get(1)), std::nullopt};
    if (m->has(2)) def.shortcut = platform::unicode::decode_at(m->get(2), 0).code_point;
    return def;
}

std::vector<TagDefinition> read_tokens(std::string_view run) {
    std::vector<TagDefinition> out;
    for (std::string_view piece : split_white_space(run)) {
        if (auto def = read_token(piece)) out.push_back(std::move(*def));
    }
    return out;
}

void append_plain(std::vector<TagGroup>& groups, std::string_view run, bool exclusive) {
    auto members = read_tokens(run);
    if (!members.empty()) groups.push_back(TagGroup{std::move(members), {}, std::nullopt, exclusive});
}

void parse_declaration(std::string_view r, std::vector<TagGroup>& groups) {
    for (;;) {
        r = platform::unicode::trim_start(r);
        if (r.empty()) return;
        if (r.front() == '[' || r.front() == '{') {
            const bool braced = r.front() == '{';
            const std::size_t close = r.find(braced ? '}' : ']');
            if (close == std::string_view::npos) {
                // An unclosed bracket turns the rest of the line into plain tags.
                append_plain(groups, r.substr(1), false);
                return;
            }
            const std::string_view inner = r.substr(1, close - 1);
            if (!braced || inner.find(':') != std::string_view::npos) {
                groups.push_back(parse_bracketed_group(inner, braced));
            } else {
                append_plain(groups, inner, true);
            }
            r = r.substr(close + 1);
            continue;
        }
        const std::size_t open = r.find_first_of("[{");
        append_plain(groups, r.substr(0, open), false);
        if (open == std::string_view::npos) return;
        r = r.substr(open);
    }
}

}  // namespace

TagGroup parse_bracketed_group(std::string_view inner, bool exclusive) {
    TagGroup group;
    group.exclusive = exclusive;
    const std::size_t colon = inner.find(':');
    if (colon == std::string_view::npos) {
        group.members = read_tokens(inner);
        return group;
    }
    const std::string_view head = platform::unicode::trim(inner.substr(0, colon));
    if (auto token = token_re().captures(head)) {
        group.name = std::string(token->get(1));
    } else if (!head.empty()) {
        group.name = std::string(head);
    }
    static const Regex pattern_re(R"(^\{(.+)\}$)");
    for (std::string_view piece : split_white_space(inner.substr(colon + 1))) {
        if (auto p = pattern_re.captures(piece)) {
            group.patterns.emplace_back(p->get(1));
        } else if (auto def = read_token(piece)) {
            group.members.push_back(std::move(*def));
        }
    }
    return group;
}

std::vector<TagGroup> parse_tag_definitions(std::string_view text) {
    // The declaration stays on the keyword's line.
    static const Regex re(R"((?mi)^#\+TAGS:[^\S\n]+(.+)$)");
    std::vector<TagGroup> groups;
    re.for_each(text, [&](const platform::regex::Captures& m) {
        parse_declaration(platform::unicode::trim(m.get(1)), groups);
        return true;
    });
    return groups;
}

std::map<char32_t, std::string> tag_shortcut_map(const std::vector<TagGroup>& groups) {
    std::map<char32_t, std::string> out;
    for (const TagGroup& g : groups) {
        for (const TagDefinition& m : g.members) {
            if (m.shortcut) out[*m.shortcut] = m.name;
        }
    }
    return out;
}

std::vector<std::string> enforce_mutual_exclusion(const std::vector<std::string>& current, std::string_view tag,
                                                  const std::vector<TagGroup>& groups) {
    std::set<std::string, std::less<>> removed;
    for (const TagGroup& g : groups) {
        if (!g.exclusive) continue;
        const bool holds = std::any_of(g.members.begin(), g.members.end(),
                                       [&](const TagDefinition& m) { return m.name == tag; });
        if (!holds) continue;
        for (const TagDefinition& m : g.members) {
            if (m.name != tag) removed.insert(m.name);
        }
    }
    std::vector<std::string> out;
    for (const std::string& t : current) {
        if (!removed.contains(t)) out.push_back(t);
    }
    if (std::find(out.begin(), out.end(), tag) == out.end()) out.emplace_back(tag);
    return out;
}

TagFaces parse_tag_faces(std::string_view text) {
    static const Regex line_re(R"((?mi)^#\+TAG_FACES:[^\S\n]+(.+)$)");
    static const Regex entry_re(R"re(\(\s*"([^"]+)"\s*\.\s*\(([^)]*)\)\s*\))re");
    static const Regex foreground_re(R"re(:foreground\s+"([^"]+)")re");
    static const Regex background_re(R"re(:background\s+"([^"]+)")re");
    static const Regex short_re(R"(([\w@#%]+):([\w#]+))");
    TagFaces faces;
    line_re.for_each(text, [&](const platform::regex::Captures& line) {
        const std::string_view d = line.get(1);
        bool any_entry = false;
        entry_re.for_each(d, [&](const platform::regex::Captures& e) {
            any_entry = true;
            const std::string_view props = e.get(2);
            TagFace face;
            if (auto fg = foreground_re.captures(props)) face.foreground = std::string(fg->get(1));
            if (auto bg = background_re.captures(props)) face.background = std::string(bg->get(1));
            if (face.foreground || face.background) faces[std::string(e.get(1))] = std::move(face);
            return true;
        });
        if (!any_entry) {
            short_re.for_each(d, [&](const platform::regex::Captures& s) {
                faces[std::string(s.get(1))] = TagFace{std::string(s.get(2)), std::nullopt};
                return true;
            });
        }
        return true;
    });
    return faces;
}

}  // namespace tags
