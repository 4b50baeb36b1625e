/*
 * Copies an Org text without the subtrees whose heading starts with COMMENT or carries the tag
 * noexport. It walks the lines once with two pieces of state: whether a source or example block is
 * open, and the level of the subtree being left out. Kept lines are copied byte for byte, line
 * ends included.
 */
#include "org_render/prepasses.hpp"

#include "org_core/tags.hpp"
#include "platform/unicode.hpp"

#include <algorithm>

namespace preview {

namespace {

// The number of stars of a heading line, 0 for any other line.
std::size_t heading_level(std::string_view line) {
    std::size_t stars = 0;
    while (stars < line.size() && line[stars] == '*') ++stars;
    // Blank space must follow the stars, so "**bold**" and a bare "**" are not headings.
    if (stars == 0 || stars == line.size() || (line[stars] != ' ' && line[stars] != '\t')) return 0;
    return stars;
}

// The word must end at a blank or at the end of the text, so "COMMENTS" is not taken for COMMENT.
bool is_word_start(std::string_view text, std::string_view word) {
    return text.starts_with(word) && (text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\t');
}

// Whether a heading's title (after the stars) marks its subtree as not for export.
bool unexported(std::string_view heading) {
    std::string_view title = platform::unicode::trim_start(heading);
    // An optional keyword (an upper-case word) and priority stand before COMMENT.
    for (int part = 0; part < 2 && !is_word_start(title, "COMMENT"); ++part) {
        const std::size_t end = title.find_first_of(" \t");
        if (end == std::string_view::npos) break;
        const std::string_view word = title.substr(0, end);
        const bool keyword = part == 0 && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        const bool priority = word.size() == 4 && word.starts_with("[#") && word.ends_with("]");
        if (!keyword && !priority) break;
        title = platform::unicode::trim_start(title.substr(end));
    }
    if (is_word_start(title, "COMMENT")) return true;
    const std::vector<std::string> tags = tags::extract_tags(heading);
    return std::find(tags.begin(), tags.end(), "noexport") != tags.end();
}

// The prefix must be given in lower case, as only the line is lowered. A line shorter than the
// prefix simply compares unequal.
bool starts_block_line(std::string_view line, std::string_view lower_prefix) {
    line = platform::unicode::trim_start(line);
    return platform::unicode::ascii_lower(line.substr(0, lower_prefix.size())) == lower_prefix;
}

}  // namespace

std::string remove_unexported_subtrees(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t skip_below = 0;  // while set: the level of the subtree left out
    bool in_block = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(at, end - at);
        at = end;
        // Blocks are followed inside left-out subtrees too, so that a starred code line there
        // can't pass for a heading and end the skip early.
        if (!in_block && (starts_block_line(line, "#+begin_src") || starts_block_line(line, "#+begin_example"))) {
            in_block = true;
        } else if (in_block && (starts_block_line(line, "#+end_src") || starts_block_line(line, "#+end_example"))) {
            in_block = false;
        } else if (!in_block) {
            if (const std::size_t level = heading_level(line)) {
                // The skip has to end before the new heading is tested, as that heading may start
                // a skip of its own. After "* A :noexport:" the level is 1: "** B" stays out,
                // while "* C" clears it and is judged afresh.
                if (skip_below != 0 && level <= skip_below) skip_below = 0;
                if (skip_below == 0 && unexported(platform::unicode::trim_end(line.substr(level)))) skip_below = level;
            }
        }
        if (skip_below == 0) out += line;
    }
    return out;
}

}  // namespace preview
