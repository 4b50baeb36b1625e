/*
 * Separates a YAML or TOML block at the top of a Markdown text from what follows it. The first
 * line picks the style, and a scan line by line then looks for the closing delimiter. The result
 * is filled in only when that line turns up.
 */
#include "platform/front_matter.hpp"
#include "platform/text_lines.hpp"

#include "platform/unicode.hpp"

#include <optional>

namespace platform::text {
namespace {

// White space may follow the delimiter but nothing else: "--- " passes, "----" does not.
bool is_delimiter(std::string_view line, std::string_view delimiter) {
    if (!line.starts_with(delimiter)) return false;
    return unicode::trim(line.substr(delimiter.size())).empty();
}

}  // namespace

FrontMatterSplit split_front_matter(std::string_view markdown) {
    FrontMatterSplit split;
    const auto first = line_at(markdown, 0);
    if (!first) return split;
    FrontMatterStyle style;
    if (is_delimiter(first->text, "---")) {
        style = FrontMatterStyle::Yaml;
    } else if (is_delimiter(first->text, "+++")) {
        style = FrontMatterStyle::Toml;
    } else {
        return split;
    }
    // "---" followed by a blank line is a horizontal rule.
    const auto second = line_at(markdown, first->next);
    if (!second || unicode::trim(second->text).empty()) return split;

    // Starts at the second line, so "---" directly followed by "---" is found, with empty content.
    for (std::size_t pos = first->next; pos < markdown.size();) {
        const auto line = line_at(markdown, pos);
        const bool closes = style == FrontMatterStyle::Toml
                                ? is_delimiter(line->text, "+++")
                                : is_delimiter(line->text, "---") || is_delimiter(line->text, "...");
        if (closes) {
            split.found = true;
            split.style = style;
            // Stops at the first byte of the closing line, leaving the delimiters out.
            split.content = markdown.substr(first->next, pos - first->next);
            split.rest = markdown.substr(line->next);
            split.rest_offset = line->next;
            return split;
        }
        pos = line->next;
    }
    return split;  // never closed
}

}  // namespace platform::text
