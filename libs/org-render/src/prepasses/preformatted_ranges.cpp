#include "org_render/prepasses.hpp"

#include "platform/unicode.hpp"

namespace preview {

namespace {

bool is_word_char(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const auto d = platform::unicode::decode_at(text, at);
    return d.code_point == '_' || platform::unicode::is_alphanumeric(d.code_point);
}

// Elements "<name\b[^>]*>.*?</name>" over the lower-cased HTML. Once a start
// tag finds no ">" or no end tag, no later one can, so the scan is linear.
void collect(std::string_view html, std::string_view lowered, std::string_view name,
             std::vector<PreformattedRange>& out) {
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = lowered.find(open, pos);
        if (start == std::string_view::npos) return;
        if (is_word_char(html, start + open.size())) {
            pos = start + 1;
            continue;
        }
        const std::size_t gt = lowered.find('>', start + open.size());
        if (gt == std::string_view::npos) return;
        const std::size_t end = lowered.find(close, gt + 1);
        if (end == std::string_view::npos) return;
        out.push_back({start, end + close.size()});
        pos = end + close.size();
    }
}

}  // namespace

std::vector<PreformattedRange> find_preformatted_ranges(std::string_view html) {
    std::vector<PreformattedRange> out;
    if (html.find('<') == std::string_view::npos) return out;
    const std::string lowered = platform::unicode::ascii_lower(html);
    collect(html, lowered, "pre", out);
    collect(html, lowered, "code", out);
    return out;
}

}  // namespace preview
