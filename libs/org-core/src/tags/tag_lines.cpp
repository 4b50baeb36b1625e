#include "tags/tag_lines.hpp"

#include "platform/regex.hpp"

namespace tags::detail {

std::vector<TagLine> split_tag_lines(std::string_view text) {
    std::vector<TagLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back({start, text.size(), text.size()});
            break;
        }
        const std::size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back({start, end, lf + 1});
        start = lf + 1;
    }
    return lines;
}

std::size_t heading_level(std::string_view line) {
    static const platform::regex::Regex re(R"(^(\*+) )");
    const auto m = re.captures(line);
    return m ? m->get(1).size() : 0;
}

}  // namespace tags::detail
