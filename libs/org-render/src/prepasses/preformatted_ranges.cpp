/*
 * Finds the byte ranges of pre and code elements in HTML, tags included. Each element name gets
 * its own scan from the start of the text, and both append to the same list. Tag names match in
 * any ASCII letter case.
 */
#include "org_render/prepasses.hpp"

#include "platform/unicode.hpp"

namespace preview {

namespace {

// An offset at the end of the text counts as no word character, so a name cut off there passes as
// a whole name.
bool is_word_char(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const auto d = platform::unicode::decode_at(text, at);
    return d.code_point == '_' || platform::unicode::is_alphanumeric(d.code_point);
}

bool equals_ci(std::string_view text, std::size_t at, std::string_view lower) {
    // The subtraction needs at to be no greater than the text size; it holds here because at is
    // the offset of a "<" just found.
    if (text.size() - at < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// The next "<…" tag text (given in lower case) at or after `from`, any case.
std::size_t find_tag_ci(std::string_view html, std::string_view lower, std::size_t from) {
    while (true) {
        const std::size_t lt = html.find('<', from);
        if (lt == std::string_view::npos || equals_ci(html, lt, lower)) return lt;
        from = lt + 1;
    }
}

// Elements «<name\b[^>]*>.*?</name>». Once a start tag finds no ">" or no end
// tag, no later one can, so the scan is linear.
void collect(std::string_view html, std::string_view name, std::vector<PreformattedRange>& out) {
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = find_tag_ci(html, open, pos);
        if (start == std::string_view::npos) return;
        // Without this test "<pre" would also match the start of "<present>".
        if (is_word_char(html, start + open.size())) {
            pos = start + 1;
            continue;
        }
        const std::size_t gt = html.find('>', start + open.size());
        if (gt == std::string_view::npos) return;
        const std::size_t end = find_tag_ci(html, close, gt + 1);
        if (end == std::string_view::npos) return;
        out.push_back({start, end + close.size()});
        pos = end + close.size();
    }
}

}  // namespace

std::vector<PreformattedRange> find_preformatted_ranges(std::string_view html) {
    std::vector<PreformattedRange> out;
    if (html.find('<') == std::string_view::npos) return out;
    // The list is ordered within each name only, and ranges can overlap:
    // "<pre><code>x</code></pre>" gives 0 to 25 for pre, then 5 to 19 for code.
    collect(html, "pre", out);
    collect(html, "code", out);
    return out;
}

}  // namespace preview
