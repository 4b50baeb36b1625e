#pragma once
// Reading a text one line at a time by byte offset, for the passes that walk
// lines of a Markdown or Org text. A line ends at LF; a CR before the LF is not
// part of the line's text. Views point into the caller's text.

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::text {

struct TextLine {
    std::string_view text;  // without its terminator
    std::size_t next = 0;   // offset of the following line
};

// The line starting at `pos`, or none when `pos` is at or past the end.
inline std::optional<TextLine> line_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return std::nullopt;
    const std::size_t feed = text.find('\n', pos);
    TextLine line;
    if (feed == std::string_view::npos) {
        line.text = text.substr(pos);
        line.next = text.size();
    } else {
        line.text = text.substr(pos, feed - pos);
        line.next = feed + 1;
    }
    if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    return line;
}

}  // namespace platform::text
