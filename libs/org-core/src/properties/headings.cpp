// Headings as property work sees them: a line starting with stars and a space.
#include "org_core/org_ops/lines.hpp"
#include "org_core/properties.hpp"
#include "properties/patterns.hpp"

#include <algorithm>

namespace properties {

using detail::heading_re;

// Any offset within the line will do, because the whole line is cut out first and matched by
// itself. The level is the number of stars in group 1, so "** Plan" gives 2.
std::optional<HeadingLine> find_heading_line(std::string_view text, std::size_t offset) {
    const org_ops::LineSpan line = org_ops::line_span_at(text, offset);
    const auto m = heading_re().captures(org_ops::line_text(text, line));
    if (!m) return std::nullopt;
    return HeadingLine{line.start, line.end, m->get(1).size()};
}

std::optional<Heading> find_heading_at_offset(std::string_view text, std::size_t offset) {
    const std::size_t o = std::min(offset, text.size());
    // At the very end of the text this check is skipped; the scan below then covers the whole
    // text, so a heading on the last line is still found.
    if (o < text.size()) {
        if (auto line = find_heading_line(text, o)) return Heading{line->start, line->level};
    }
    // Each match overwrites the one before, which leaves the nearest heading above the offset.
    std::optional<Heading> last;
    heading_re().for_each(text.substr(0, o), [&](const platform::regex::Captures& m) {
        last = Heading{m.start(), m.get(1).size()};
        return true;
    });
    return last;
}

std::vector<Heading> collect_heading_offsets_and_levels(std::string_view text) {
    std::vector<Heading> out;
    heading_re().for_each(text, [&](const platform::regex::Captures& m) {
        out.push_back(Heading{m.start(), m.get(1).size()});
        return true;
    });
    return out;
}

// Walks backwards and takes a heading only when it has fewer stars than the last one taken, so the
// result runs nearest first. With levels 1, 2, 2, 3 and an own level of 3, it takes the second 2,
// skips the first and ends with 1.
std::vector<Heading> ancestor_headings(std::string_view text, std::size_t offset) {
    std::vector<Heading> out;
    const auto own = find_heading_at_offset(text, offset);
    if (!own) return out;
    std::size_t level = own->level;
    const auto before = collect_heading_offsets_and_levels(text.substr(0, std::min(offset, text.size())));
    for (auto it = before.rbegin(); it != before.rend() && level > 1; ++it) {
        if (it->level < level) {
            out.push_back(*it);
            level = it->level;
        }
    }
    return out;
}

}  // namespace properties
