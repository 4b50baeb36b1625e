// Reading, aligning and replacing the tag block of heading lines.
#include "org_core/tags.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"
#include "platform/unicode_width.hpp"
#include "tags/tag_lines.hpp"

#include <algorithm>
#include <set>

namespace tags {

namespace {

using platform::regex::Regex;

const Regex& tag_block_re() {
    static const Regex re(R"(\s+:([\w@#%:]+):\s*$)");
    return re;
}

// Alignment only moves blocks of ASCII tags.
const Regex& align_block_re() {
    static const Regex re(R"((\s+)(:[a-zA-Z0-9_@#%:]+:)\s*$)");
    return re;
}

bool is_alignable_heading(std::string_view line) {
    static const Regex re(R"(^(\*+ ))");
    return re.is_match(line);
}

std::string place_block(std::string_view title, std::string_view block, std::size_t column) {
    const std::size_t c = std::min(column, MAX_TAGS_COLUMN);
    // Columns as the line is seen: "Café" and CJK titles end where their
    // width says, not where their byte count would put them. The block is ASCII.
    const std::size_t used = platform::unicode::display_width(title) + block.size();
    const std::size_t blanks = used + 1 <= c ? c - used : 1;
    std::string out(title);
    out.append(blanks, ' ');
    out.append(block);
    return out;
}

std::vector<std::string> split_colons(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t colon = s.find(':', start);
        if (colon == std::string_view::npos) colon = s.size();
        if (colon > start) out.emplace_back(s.substr(start, colon - start));
        start = colon + 1;
    }
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view tag) {
    return std::find(list.begin(), list.end(), tag) != list.end();
}

}  // namespace

std::vector<std::string> extract_tags(std::string_view line) {
    const auto m = tag_block_re().captures(line);
    if (!m) return {};
    return split_colons(m->get(1));
}

std::string format_tag_string(const std::vector<std::string>& tags) {
    if (tags.empty()) return {};
    std::string out = ":";
    for (const std::string& t : tags) {
        out += t;
        out += ':';
    }
    return out;
}

std::optional<std::string> align_tags(std::string_view line, std::size_t column) {
    if (!is_alignable_heading(line)) return std::nullopt;
    const auto m = align_block_re().captures(line);
    if (!m) return std::nullopt;
    return place_block(line.substr(0, m->span(1)->start), m->get(2), column);
}

std::vector<TagLineEdit> tag_alignment_edits(std::string_view text, std::size_t column) {
    std::vector<TagLineEdit> edits;
    const std::vector<detail::TagLine> lines = detail::split_tag_lines(text);
    std::optional<std::vector<bool>> in_block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const detail::TagLine& line = lines[i];
        // Heading lines start with a star: the test spares every other line the regexes.
        if (line.end == line.start || text[line.start] != '*') continue;
        // Code or quoted text that starts with "* " is no heading; the blocks
        // are found once, and only in a text that has a candidate line.
        if (!in_block) in_block = detail::lines_inside_blocks(text, lines);
        if ((*in_block)[i]) continue;
        const std::string_view content = detail::line_content(text, line);
        if (auto aligned = align_tags(content, column); aligned && *aligned != content)
            edits.push_back(TagLineEdit{line.start, line.end, std::move(*aligned)});
    }
    return edits;
}

std::string align_all_tags(std::string_view text, std::size_t column) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const TagLineEdit& edit : tag_alignment_edits(text, column)) {
        out.append(text.substr(copied, edit.start - copied));
        out += edit.line;
        copied = edit.end;
    }
    out.append(text.substr(copied));
    return out;
}

std::optional<std::string> set_heading_tags(std::string_view line, const std::vector<std::string>& tags,
                                            std::size_t column) {
    if (!is_alignable_heading(line)) return std::nullopt;
    std::string title(line);
    if (auto span = tag_block_re().find(title)) title.erase(span->start, span->end - span->start);
    title.resize(platform::unicode::trim_end(title).size());
    if (tags.empty()) return title;
    return place_block(title, format_tag_string(tags), column);
}

std::vector<std::string> toggle_tag(const std::vector<std::string>& current, std::string_view tag,
                                    const std::vector<TagGroup>& groups) {
    if (contains(current, tag)) {
        std::vector<std::string> out;
        for (const std::string& t : current) {
            if (t != tag) out.push_back(t);
        }
        return out;
    }
    return enforce_mutual_exclusion(current, tag, groups);
}

std::optional<std::string> resolve_tag_input(std::string_view input, const std::vector<TagGroup>& groups) {
    std::string_view s = input;
    if (s.size() > 3 && (s.substr(0, 4) == "[x] " || s.substr(0, 4) == "[ ] ")) s.remove_prefix(4);
    s = platform::unicode::trim(s);
    if (s.empty()) return std::nullopt;
    const std::size_t hint = s.rfind(" (");
    if (hint != std::string_view::npos && s.size() - hint == 4 && s.back() == ')') {
        s = platform::unicode::trim(s.substr(0, hint));
    }
    if (s.size() == 1 && static_cast<unsigned char>(s[0]) < 0x80) {
        const auto shortcuts = tag_shortcut_map(groups);
        if (auto it = shortcuts.find(static_cast<unsigned char>(s[0])); it != shortcuts.end()) return it->second;
    }
    return std::string(s);
}

std::vector<std::string> format_tag_completions(const std::vector<std::string>& available,
                                                const std::vector<std::string>& current,
                                                const std::vector<TagGroup>& groups) {
    std::map<std::string, char32_t> keys;
    for (const auto& [key, tag] : tag_shortcut_map(groups)) keys.emplace(tag, key);
    std::vector<std::string> rows;
    for (const std::string& tag : available) {
        std::string row = contains(current, tag) ? "[x] " : "[ ] ";
        row += tag;
        if (auto it = keys.find(tag); it != keys.end()) {
            row += " (";
            platform::unicode::append_utf8(row, it->second);
            row += ')';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> collect_all_tags(std::string_view text) {
    static const Regex heading(R"((?m)^\*+ )");
    std::set<std::string> all;
    for (const detail::TagLine& line : detail::split_tag_lines(text)) {
        const std::string_view content = detail::line_content(text, line);
        if (!heading.is_match(content)) continue;
        for (std::string& t : extract_tags(content)) all.insert(std::move(t));
    }
    return {all.begin(), all.end()};
}

std::vector<std::string> collect_available_tags(std::string_view text) {
    std::set<std::string> all;
    for (const TagGroup& g : parse_tag_definitions(text)) {
        for (const TagDefinition& m : g.members) all.insert(m.name);
    }
    for (std::string& t : collect_all_tags(text)) all.insert(std::move(t));
    return {all.begin(), all.end()};
}

}  // namespace tags
