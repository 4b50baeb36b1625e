/*
 * Rewrites the targets of double-bracket links whose abbreviation the table can expand, keeping
 * the description if there is one.
 */
#include "org_text_passes.hpp"

#include "platform/regex.hpp"
#include "text_lines.hpp"

namespace preview {

std::string expand_abbreviated_links(std::string_view text, const link_resolver::LinkAbbreviations& table) {
    if (table.empty()) return std::string(text);
    static const platform::regex::Regex link_re(R"(\[\[([^\[\]]*)\](?:\[([^\[\]]*)\])?\])");
    const std::vector<lines::Range> code = lines::verbatim_ranges(text);
    lines::RangeCursor in_code(code);
    return link_re.replace_all(text, [&](const platform::regex::Captures& m) {
        // Returning the whole match leaves the link as it was, both inside verbatim ranges and,
        // below, when the table has no expansion for the target.
        if (in_code.contains(m.start())) return std::string(m.str());
        const auto expansion = link_resolver::expand_link_abbreviation(m.get(1), table);
        if (!expansion) return std::string(m.str());
        std::string link = "[[" + *expansion;
        if (m.has(2)) {
            link += "][";
            link += m.get(2);
        }
        link += "]]";
        return link;
    });
}

}  // namespace preview
