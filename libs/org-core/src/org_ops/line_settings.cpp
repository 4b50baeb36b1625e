#include "org_core/org_ops/line_analysers.hpp"

#include "text_util.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace org_ops {

namespace {

// The lowercased block name of a "#+begin_NAME" / "#+end_NAME" line (its
// text with leading white space removed), empty when it is none.
std::string block_name(std::string_view trimmed, std::string_view prefix) {
    if (!detail::starts_with_folded(trimmed, prefix)) return {};
    std::string_view rest = trimmed.substr(prefix.size());
    std::size_t n = 0;
    while (n < rest.size() && !detail::is_blank(rest[n]) && rest[n] != '\r') ++n;
    return detail::ascii_lower(rest.substr(0, n));
}

bool literal_block(std::string_view name) {
    return name == "src" || name == "example" || name == "export" || name == "comment";
}

bool fixed_width(std::string_view trimmed) {
    trimmed = strip_cr(trimmed);
    return trimmed == ":" || (trimmed.size() >= 2 && trimmed[0] == ':' && detail::is_blank(trimmed[1]));
}

}  // namespace

LineSetting line_setting_at(std::string_view text, std::size_t offset) {
    const LineSpan target = line_span_at(text, std::min(offset, text.size()));
    if (fixed_width(detail::trim_start(line_text(text, target)))) return LineSetting::Literal;

    // Where the search for the end of a block of a name stopped without
    // finding one: a later begin line of that name before there is no block
    // either, so many unclosed begin lines cost one search per section.
    std::map<std::string, std::size_t, std::less<>> no_end_before;
    LineSetting setting = LineSetting::Text;
    std::size_t start = 0;
    while (start < target.start) {
        const std::size_t end = line_end_from(text, start);
        const std::string name = block_name(detail::trim_start(text.substr(start, end - start)), "#+begin_");
        const std::size_t next = end + 1;
        if (name.empty() || end >= text.size()) {
            start = next;
            continue;
        }
        auto stop = no_end_before.find(name);
        if (stop != no_end_before.end() && start < stop->second) {
            start = next;
            continue;
        }
        // The end line, looked for up to the next heading.
        std::size_t at = next;
        std::optional<std::size_t> close;
        for (;;) {
            const std::size_t e = line_end_from(text, at);
            const std::string_view line = text.substr(at, e - at);
            if (org_heading_level(line)) break;
            if (block_name(detail::trim_start(line), "#+end_") == name) {
                close = at;
                break;
            }
            if (e >= text.size()) {
                at = std::string_view::npos;
                break;
            }
            at = e + 1;
        }
        if (!close) {
            no_end_before[name] = at;
            start = next;
            continue;
        }
        if (target.start < *close) {
            // Inside: a literal block decides; the lines of other blocks are
            // Org text and may hold blocks of their own.
            if (literal_block(name)) return LineSetting::Literal;
            if (name == "verse") setting = LineSetting::Verse;
            start = next;
            continue;
        }
        // The whole block lies above the target: its lines are passed by.
        start = literal_block(name) || name == "verse" ? line_end_from(text, *close) + 1 : next;
    }
    return setting;
}

}  // namespace org_ops
