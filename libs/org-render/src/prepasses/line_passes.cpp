// The line-by-line pre-passes: fixed-width lines, star escapes in code,
// captions, empty table cells and checkboxes.
#include "org_render/prepasses.hpp"

#include "platform/unicode.hpp"
#include "text_lines.hpp"

namespace preview {

namespace {

using lines::trim_start;

constexpr std::string_view zero_width_space = "\u200B";

// Works because trim_start returns a suffix of the line: the difference in size is the length of
// the indentation.
std::string_view leading_whitespace(std::string_view line) {
    return line.substr(0, line.size() - trim_start(line).size());
}

}  // namespace

std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

// Wraps each run of fixed-width lines in an example block and strips the colon. The lines "a", ":
// x", ":", "b" become "a", "#+begin_example", "x", an empty line, "#+end_example", "b". The
// tracker sees only input lines, not the delimiters added here.
std::string preprocess_fixed_width(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64);
    bool in_example = false;
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        const bool verbatim = blocks.verbatim(line);
        const std::string_view t = trim_start(line);
        // A colon counts only when alone or followed by a space, so ":name:" is ordinary text.
        const bool fixed = !verbatim && (t == ":" || t.starts_with(": "));
        if (fixed) {
            if (!in_example) {
                out += "#+begin_example\n";
                in_example = true;
            }
            // For ":" and ": " nothing is left after the prefix, and they give an empty line.
            if (t.size() > 2) out += t.substr(2);
            out += '\n';
            return;
        }
        if (in_example) {
            out += "#+end_example\n";
            in_example = false;
        }
        out += line;
        out += '\n';
    });
    // A run that reaches the end of the text has no following line to close its block.
    if (in_example) out += "#+end_example\n";
    return out;
}

std::string preprocess_block_star_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64);
    bool in_block = false;
    lines::for_each(text, [&](std::string_view line) {
        if (!out.empty()) out += '\n';
        if (lines::opens_block(line)) {
            in_block = true;
        } else if (lines::closes_block(line)) {
            in_block = false;
        } else if (in_block && !line.empty() && line[0] == '*') {
            // A star in the first column would read as a heading even inside a block. The
            // invisible character moves it off the line start; an indented star needs no such
            // help.
            out += zero_width_space;
        }
        out += line;
    });
    if (lines::ends_with_newline(text)) out += '\n';
    return out;
}

std::string preprocess_captions(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64);
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        const std::string_view t = lines::trim(line);
        // The tracker must see every line to keep its state, so its call stands first in the
        // condition. The number 10 is the length of "#+CAPTION:"; mixed case such as "#+Caption:"
        // doesn't match.
        if (!blocks.verbatim(line) && t.size() >= 10 && (t.starts_with("#+CAPTION:") || t.starts_with("#+caption:"))) {
            out += '/';
            out += lines::trim(t.substr(10));
            out += "/ ";
        } else {
            out += line;
        }
        out += '\n';
    });
    return out;
}

std::string preprocess_table_empty_cells(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 16);
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        const std::string_view t = lines::trim(line);
        // Rule lines such as "|---+---|" are copied, since their text is not made of cells.
        if (blocks.verbatim(line) || t.empty() || t[0] != '|' || t.starts_with("|-")) {
            out += line;
            out += '\n';
            return;
        }
        out += leading_whitespace(line);
        out += '|';
        std::string_view rest = t.substr(1);
        // In a lone "|" the same bar is first and last and is already gone from rest, hence the
        // size test.
        if (t.size() > 1 && t.back() == '|') rest.remove_suffix(1);
        std::size_t pos = 0;
        while (true) {
            const std::size_t bar = rest.find('|', pos);
            const std::string_view cell = rest.substr(pos, bar == std::string_view::npos ? rest.size() - pos : bar - pos);
            if (!lines::trim(cell).empty()) {
                out += cell;
                out += '|';
            } else {
                // For "| a | |" the cells are " a " and a blank, giving "| a |" and then a cell
                // holding the zero-width space. A row without its closing bar gains one, as each
                // cell writes its own.
                out += " \u200B |";
            }
            if (bar == std::string_view::npos) break;
            pos = bar + 1;
        }
        out += '\n';
    });
    // The loop ends each line with a line feed; the last one is taken back when the input had
    // none.
    if (!out.empty() && !lines::ends_with_newline(text)) out.pop_back();
    return out;
}

std::string preprocess_checkboxes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 16);
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        const std::string_view t = trim_start(line);
        std::string_view ballot;
        if (!blocks.verbatim(line) && t.size() >= 6 && (t.starts_with("- ") || t.starts_with("+ "))) {
            // The box includes the space after the bracket, so "- [X]done" stays as typed. In "  +
            // [X] done" the indentation and "+ " are kept and the four characters become a ballot
            // sign and a space.
            const std::string_view box = t.substr(2, 4);
            if (box == "[ ] ") ballot = "\u2610";
            else if (box == "[X] " || box == "[x] ") ballot = "\u2611";
            else if (box == "[-] ") ballot = "\u2612";
        }
        if (ballot.empty()) {
            out += line;
        } else {
            out += leading_whitespace(line);
            out += t.substr(0, 2);
            out += ballot;
            out += ' ';
            out += t.substr(6);
        }
        out += '\n';
    });
    return out;
}

}  // namespace preview
