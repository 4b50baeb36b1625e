#pragma once
// Lines as the tag operations cut them: at line feeds, a CR before the line
// feed left out, and no further line after a final line feed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tags::detail {

struct TagLine {
    std::size_t start = 0;
    std::size_t end = 0;   // first byte of the terminator, or the text end
    std::size_t next = 0;  // start of the next line (end + terminator length)
};

std::vector<TagLine> split_tag_lines(std::string_view text);

inline std::string_view line_content(std::string_view text, const TagLine& line) {
    return text.substr(line.start, line.end - line.start);
}

// For each line, whether it lies strictly inside a "#+begin_NAME" ...
// "#+end_NAME" block (any NAME, any letter case, indented or not): a "* x"
// line there is code or quoted text, not a heading. A begin line without its
// end line opens no block.
std::vector<bool> lines_inside_blocks(std::string_view text, const std::vector<TagLine>& lines);

// Level of a "^(\*+) " heading line, 0 for any other line.
std::size_t heading_level(std::string_view line);

}  // namespace tags::detail
