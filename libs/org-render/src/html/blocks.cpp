// Verse blocks, paragraph breaks, sub- and superscripts.
#include "html_passes.hpp"

#include "org_render/html_helpers.hpp"
#include "text_lines.hpp"

namespace preview {

// Rewrites the inside of each verse paragraph and copies everything else through. The body ends at
// the first "</p>" after the opening tag. An opening without a close ends the loop before pos
// moves, so the remaining text is copied unchanged, tag included.
std::string verse_blocks_to_lines(std::string_view html) {
    static constexpr std::string_view open = "<p class=\"verse\">";
    std::string out;
    out.reserve(html.size() + 64);
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = html.find(open, pos);
        if (start == std::string_view::npos) break;
        const std::size_t close = html.find("</p>", start + open.size());
        if (close == std::string_view::npos) break;
        out += html.substr(pos, start - pos);
        std::string_view body = html.substr(start + open.size(), close - start - open.size());
        while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
        // A poem is text, not code: its lines kept apart, each line's indent
        // as blanks that do not collapse.
        out += open;
        // True until the first character of a line that is not a blank, so only the indent is
        // replaced: "  a b" keeps the ordinary blank between "a" and "b".
        bool line_start = true;
        for (char c : body) {
            if (c == '\n') {
                out += "<br/>";
                line_start = true;
            } else if (line_start && c == ' ') {
                out += "\u00A0";
            } else {
                line_start = false;
                out += c;
            }
        }
        out += "</p>";
        pos = close + 4;
    }
    out += html.substr(pos);
    return out;
}

namespace {

// The next occurrence of a fixed needle at or after an offset, remembered
// while the scan moves forward so every needle is searched for once.
class NextFinder {
public:
    NextFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
    // Offsets must not decrease between calls: a remembered hit at or after the offset is returned
    // without searching, so going back could miss an earlier one. A search that found nothing is
    // remembered too and not repeated.
    std::size_t from(std::size_t at) {
        if (!valid_ || (found_ != std::string_view::npos && found_ < at)) {
            found_ = text_.find(needle_, at);
            valid_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    std::size_t found_ = 0;
    bool valid_ = false;
};

}  // namespace

// Replaces each sup or sub element with what emit_sub_sup makes of its content; the tags
// themselves are dropped even when the content stays unconverted.
std::string unicode_sub_superscripts(std::string_view html) {
    if (html.find("<su") == std::string_view::npos) return std::string(html);
    std::string out;
    out.reserve(html.size());
    NextFinder sup(html, "<sup>"), sub(html, "<sub>"), sup_end(html, "</sup>"), sub_end(html, "</sub>");
    std::size_t pos = 0;
    while (true) {
        const std::size_t a = sup.from(pos);
        const std::size_t b = sub.from(pos);
        if (a == std::string_view::npos && b == std::string_view::npos) break;
        // npos is the largest value, so this also picks the right kind when just one of the two is
        // left.
        const bool is_sup = a < b;
        const std::size_t start = is_sup ? a : b;
        out += html.substr(pos, start - pos);
        const std::size_t close = (is_sup ? sup_end : sub_end).from(start + 5);
        // An opening without its closing tag is copied as it stands, and the scan goes on behind
        // it.
        if (close == std::string_view::npos) {
            out += html.substr(start, 5);
            pos = start + 5;
            continue;
        }
        emit_sub_sup(html.substr(start + 5, close - start - 5), is_sup, out);
        pos = close + 6;
    }
    out += html.substr(pos);
    return out;
}

std::string remove_zero_width_spaces(std::string_view html) { return lines::replace_literal(html, "\u200B", ""); }

}  // namespace preview
