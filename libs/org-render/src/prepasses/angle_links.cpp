#include "org_render/prepasses.hpp"

#include "text_lines.hpp"

namespace preview {

const platform::regex::Regex& ANGLE_LINK_RE() {
    static const platform::regex::Regex re(R"(<((?:https?://|mailto:)[^>\s]+)>)");
    return re;
}

std::string preprocess_angle_bracket_links(std::string_view text) {
    // A match never crosses a line end (\s stops it), so code lines are skipped
    // by where a match starts.
    if (text.find('<') == std::string_view::npos) return std::string(text);
    const std::vector<lines::Range> code = lines::verbatim_ranges(text);
    lines::RangeCursor in_code(code);
    return ANGLE_LINK_RE().replace_all(text, [&](const platform::regex::Captures& m) {
        if (in_code.contains(m.start())) return std::string(m.str());
        std::string link = "[[";
        link += m.get(1);
        link += "]]";
        return link;
    });
}

}  // namespace preview
