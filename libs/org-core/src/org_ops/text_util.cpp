/*
 * Measures white space in UTF-8 text and cuts text into words; the splitter skips gaps by the byte
 * lengths the measuring function returns, so a multi-byte space is passed whole.
 */
#include "text_util.hpp"

namespace org_ops::detail {

std::size_t white_space_at(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    auto d = platform::unicode::decode_at(s, i);
    return platform::unicode::is_white_space(d.code_point) ? d.length : 0;
}

std::vector<std::string_view> split_white_space(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (std::size_t n = white_space_at(s, i)) i += n;
        if (i >= s.size()) break;
        std::size_t start = i;
        while (i < s.size() && white_space_at(s, i) == 0) ++i;
        // The words are views into the caller's text, which must outlive them.
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

}  // namespace org_ops::detail
