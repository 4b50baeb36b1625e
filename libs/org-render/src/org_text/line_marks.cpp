// Forced line breaks and highlights: marks inside one line.
#include "org_text_passes.hpp"

#include "text_lines.hpp"

namespace preview {

std::string mark_forced_line_breaks(std::string_view text) {
    lines::Joined out(text.size() + 64);
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        std::size_t end = line.size();
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
        // The tracker call stands first in the condition so that short-circuiting cannot skip a
        // line and lose track of the blocks.
        if (blocks.verbatim(line) || end < 2 || line.substr(end - 2, 2) != "\\\\") {
            out.line(line);
            return;
        }
        std::string& s = out.current();
        s += line.substr(0, end - 2);
        s += "@@html:<br/>@@";
    });
    return out.finish(lines::ends_with_newline(text));
}

// In "a ==b== c" the pair opens at 2 and the next "=" is at 5 with another behind it, so "b" is
// wrapped and the scan goes on at 7.
std::string mark_highlights(std::string_view text) {
    static constexpr std::string_view open = "@@html:<span style=\"background-color: rgba(255, 235, 59, 0.6)\">@@";
    static constexpr std::string_view close = "@@html:</span>@@";
    lines::Joined out(text.size() + 64);
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        if (blocks.verbatim(line) || line.find("==") == std::string_view::npos) {
            out.line(line);
            return;
        }
        std::string& s = out.current();
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == '=' && i + 1 < line.size() && line[i + 1] == '=') {
                // The text between may hold no "=": the next "=" must open the closing pair.
                const std::size_t j = line.find('=', i + 2);
                // j > i + 2 refuses an empty highlight, so "====" stays as written.
                if (j != std::string_view::npos && j > i + 2 && j + 1 < line.size() && line[j + 1] == '=') {
                    s += open;
                    s += line.substr(i + 2, j - i - 2);
                    s += close;
                    i = j + 2;
                    continue;
                }
            }
            // Moving on by one character lets a pair start at the second "=": "===b==" gives a
            // plain "=" and then a highlighted "b".
            s += line[i++];
        }
    });
    return out.finish(lines::ends_with_newline(text));
}

}  // namespace preview
