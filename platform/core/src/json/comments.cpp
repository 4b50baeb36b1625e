/*
 * Drops // comments line by line so that a plain JSON parser can read the rest. Each input line
 * yields one output line, which keeps line numbers in parse errors true to the source. String
 * state starts afresh on each line, as a JSON string cannot hold a raw line break.
 */
#include "platform/json.hpp"

namespace platform::json {

namespace {

// Length of the White_Space character at the start of `s`, or 0.
std::size_t white_space_length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    const unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    // Shorter input cannot hold the three-byte forms below.
    if (s.size() < 3) return 0;
    const unsigned c1 = b(1), c2 = b(2);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
        return 3;  // U+2000..200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
    return 0;
}

void strip_line(std::string_view line, std::string& out) {
    std::string_view rest = line;
    while (std::size_t n = white_space_length(rest)) rest.remove_prefix(n);
    // Without this exit the blanks before the comment would be kept.
    if (rest.substr(0, 2) == "//") return;  // a whole comment line becomes empty

    bool in_string = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            if (c == '\\') ++i;  // an escaped quote does not end the string
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            // Blanks before a trailing comment stay, and slashes inside a string are not a
            // comment: `"a//b" // c` leaves `"a//b" `.
            out.append(line.substr(0, i));
            return;
        }
    }
    out.append(line);
}

}  // namespace

std::string strip_comments(std::string_view text) {
    std::string out;
    // One more for the line feed given to a last line that lacks it.
    out.reserve(text.size() + 1);
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        // CR LF becomes LF, but a CR that ends the text without LF stays.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        strip_line(line, out);
        out += '\n';
    }
    return out;
}

}  // namespace platform::json
