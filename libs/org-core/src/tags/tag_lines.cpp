/*
 * Cuts text into lines recorded as byte offsets, marks the lines that lie between paired block
 * markers, and measures heading stars. No line text is copied: the offsets mean something only
 * with the same text they were cut from, so split_tag_lines and lines_inside_blocks must be given
 * the same one. The flags run parallel to the lines, one per index.
 */
#include "tags/tag_lines.hpp"

#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <map>

namespace tags::detail {

std::vector<TagLine> split_tag_lines(std::string_view text) {
    std::vector<TagLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        // A last line without a line feed has no terminator, so its end and next are both the text
        // size.
        if (lf == std::string_view::npos) {
            lines.push_back({start, text.size(), text.size()});
            break;
        }
        // The lf > start test keeps an empty line from looking at the byte before it. For "a\r\nb"
        // the first line is start 0, end 1, next 3.
        const std::size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back({start, end, lf + 1});
        start = lf + 1;
    }
    return lines;
}

namespace {

// The NAME of a "#+begin_NAME" or "#+end_NAME" line, lower-cased, with
// whether it begins or ends; nothing for any other line.
struct BlockMarker {
    bool begins = false;
    std::string name;
};

std::optional<BlockMarker> block_marker(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (line.size() - i < 2 || line[i] != '#' || line[i + 1] != '+') return std::nullopt;
    std::string_view rest = line.substr(i + 2);
    BlockMarker marker;
    // The size must exceed the prefix, so a bare "#+begin_" with no name is no marker.
    if (rest.size() > 6 && platform::unicode::ascii_iequals(rest.substr(0, 6), "begin_")) {
        marker.begins = true;
        rest.remove_prefix(6);
    } else if (rest.size() > 4 && platform::unicode::ascii_iequals(rest.substr(0, 4), "end_")) {
        rest.remove_prefix(4);
    } else {
        return std::nullopt;
    }
    // Whatever follows the first blank is dropped: "src python" gives "src". With no blank the
    // search returns npos, which min turns into the full length.
    const std::size_t name_end = std::min(rest.find_first_of(" \t"), rest.size());
    if (name_end == 0) return std::nullopt;
    marker.name = platform::unicode::ascii_lower(rest.substr(0, name_end));
    return marker;
}

}  // namespace

std::vector<bool> lines_inside_blocks(std::string_view text, const std::vector<TagLine>& lines) {
    std::vector<bool> inside(lines.size(), false);
    std::vector<std::pair<std::size_t, std::string>> begins;
    // Lines are visited in order, so each list of end lines is ascending, which the binary search
    // below relies on.
    std::map<std::string, std::vector<std::size_t>, std::less<>> ends;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto marker = block_marker(line_content(text, lines[i]));
        if (!marker) continue;
        if (marker->begins) begins.emplace_back(i, std::move(marker->name));
        else ends[marker->name].push_back(i);
    }
    // Each block runs from its begin line to the first end line of its name
    // below; the lines after it are looked at afresh.
    std::size_t resume = 0;
    for (const auto& [begin, name] : begins) {
        // A begin line inside a block already taken is only content and opens nothing.
        if (begin < resume) continue;
        const auto found = ends.find(name);
        if (found == ends.end()) continue;
        const auto end = std::upper_bound(found->second.begin(), found->second.end(), begin);
        if (end == found->second.end()) continue;
        std::fill(inside.begin() + static_cast<std::ptrdiff_t>(begin + 1), inside.begin() + static_cast<std::ptrdiff_t>(*end),
                  true);
        resume = *end + 1;
    }
    return inside;
}

std::size_t heading_level(std::string_view line) {
    static const platform::regex::Regex re(R"(^(\*+) )");
    const auto m = re.captures(line);
    // The blank after the stars is required: "** a" gives 2, while "**a" and "**" give 0.
    return m ? m->get(1).size() : 0;
}

}  // namespace tags::detail
