// The property drawer of a whole note: the one that opens the file.
#include "org_core/link_resolver.hpp"

#include "platform/unicode.hpp"

namespace link_resolver {

namespace {

namespace unicode = platform::unicode;

bool is_heading_line(std::string_view line) {
    const std::size_t stars = line.find_first_not_of('*');
    return stars != 0 && stars != std::string_view::npos && (line[stars] == ' ' || line[stars] == '\t');
}

}  // namespace

std::optional<ByteRange> file_property_drawer(std::string_view text) {
    std::optional<std::size_t> opened;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(pos, line_end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = unicode::trim(line);
        if (opened) {
            if (unicode::ascii_lower(trimmed) == ":end:") return ByteRange{*opened, pos + line.size()};
            // A heading before ":END:" leaves the drawer open: it is no drawer.
            if (is_heading_line(line)) return std::nullopt;
        } else if (unicode::ascii_lower(trimmed) == ":properties:") {
            opened = pos;
        } else if (!trimmed.empty() && trimmed.front() != '#') {
            // Only blank, comment and keyword lines may come before it.
            return std::nullopt;
        }
        pos = line_end + 1;
    }
    return std::nullopt;
}

}  // namespace link_resolver
