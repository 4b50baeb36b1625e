/*
 * Trims and splits lines, replaces literals and detects source and example blocks for the text
 * passes. The block tests first look at one byte and trim only when a delimiter is still possible.
 * The verbatim ranges are built by feeding each line to a BlockTracker, so they agree with passes
 * that ask the tracker directly.
 */
#include "text_lines.hpp"

#include "platform/unicode.hpp"

namespace preview::lines {

namespace {

bool plain_ascii_non_space(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && u != ' ' && (u < 0x09 || u > 0x0d);
}

// Bytes from 0x80 up fail both tests whether char is signed or not, so they are left to the
// Unicode path.
bool ascii_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

bool non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && ascii_space(text[i])) ++i;
    // Only a non-ASCII character needs the Unicode table.
    if (i < text.size() && non_ascii(text[i])) return platform::unicode::trim_start(text.substr(i));
    return text.substr(i);
}

std::string_view trim(std::string_view text) {
    text = trim_start(text);
    std::size_t end = text.size();
    while (end > 0 && ascii_space(text[end - 1])) --end;
    // ASCII blanks are already off the end here; the Unicode trim goes on from a non-ASCII last
    // byte, which may belong to a wide space.
    if (end > 0 && non_ascii(text[end - 1])) return platform::unicode::trim_end(text.substr(0, end));
    return text.substr(0, end);
}

// The views point into text, which must outlive the list.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> out;
    for_each(text, [&](std::string_view line) { out.push_back(line); });
    return out;
}

std::string replace_literal(std::string_view text, std::string_view needle, std::string_view replacement) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(needle, pos);
        if (at == std::string_view::npos) break;
        out += text.substr(pos, at - pos);
        out += replacement;
        // The search goes on after the needle, so replaced text is not searched again. An empty
        // needle would never advance.
        pos = at + needle.size();
    }
    out += text.substr(pos);
    return out;
}

// The prefix must be in lower case, since only the text's letters are folded.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool opens_block(std::string_view line) {
    // Most lines end here without a trim. A non-ASCII first byte must go on, as it may be Unicode
    // white space before the delimiter.
    if (line.empty() || (line[0] != '#' && plain_ascii_non_space(line[0]))) return false;
    const std::string_view t = trim_start(line);
    return starts_with_ci(t, "#+begin_src") || starts_with_ci(t, "#+begin_example");
}

bool closes_block(std::string_view line) {
    if (line.empty() || (line[0] != '#' && plain_ascii_non_space(line[0]))) return false;
    const std::string_view t = trim_start(line);
    return starts_with_ci(t, "#+end_src") || starts_with_ci(t, "#+end_example");
}

std::vector<Range> verbatim_ranges(std::string_view text) {
    std::vector<Range> out;
    BlockTracker blocks;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        if (blocks.verbatim(text.substr(pos, end - pos))) {
            // Touching lines merge into one range: in "a\n#+begin_src\nx\n#+end_src\n" the three
            // block lines give the single range 2 to 26. A block left open runs to the end of the
            // text.
            if (!out.empty() && out.back().end == pos)
                out.back().end = end;
            else
                out.push_back({pos, end});
        }
        pos = end;
    }
    return out;
}

}  // namespace preview::lines
