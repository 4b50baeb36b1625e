#include "org_core/org_ops/line_analysers.hpp"

#include "text_util.hpp"

#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>

namespace org_ops {

namespace {

using platform::regex::Captures;
using platform::regex::Regex;

// Lines without terminators: a final carriage return is dropped and a line
// feed at the very end starts no further line.
std::vector<std::string_view> lines_without_terminators(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        lines.push_back(strip_cr(text.substr(start, end - start)));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

std::vector<KeywordPrefixRange> compute_keyword_prefix_ranges(std::string_view text) {
    static const Regex block_re(R"((?im)^[ \t]*(#\+(?:BEGIN|END)_)(\S+))");
    static const Regex dynamic_re(R"((?im)^[ \t]*(#\+(?:BEGIN|END):))");
    static const Regex keyword_re(R"((?im)^[ \t]*(#\+)(\S+))");
    static const Regex drawer_re(R"((?im)^[ \t]*(:[A-Za-z][A-Za-z0-9_]*:)[ \t]*$)");

    std::vector<KeywordPrefixRange> out;
    std::vector<std::size_t> claimed;
    if (text.find("#+") != std::string_view::npos) {
        for (const Regex* re : {&block_re, &dynamic_re}) {
            re->for_each(text, [&](const Captures& m) {
                auto g = *m.span(1);
                out.push_back({g.start, g.end, KeywordPrefixKind::Block});
                claimed.push_back(g.start);
                return true;
            });
        }
        std::sort(claimed.begin(), claimed.end());
        keyword_re.for_each(text, [&](const Captures& m) {
            auto g = *m.span(1);
            if (!std::binary_search(claimed.begin(), claimed.end(), g.start)) {
                out.push_back({g.start, g.end, KeywordPrefixKind::Keyword});
            }
            return true;
        });
    }
    if (text.find(':') != std::string_view::npos) {
        drawer_re.for_each(text, [&](const Captures& m) {
            auto g = *m.span(1);
            out.push_back({g.start, g.start + 1, KeywordPrefixKind::DrawerColon});
            out.push_back({g.end - 1, g.end, KeywordPrefixKind::DrawerColon});
            return true;
        });
    }
    return out;
}

std::optional<MetadataBlock> detect_metadata_block(std::string_view text) {
    auto lines = lines_without_terminators(text);
    auto is_keyword = [](std::string_view line) {
        std::string_view t = detail::trim(line);
        return t.size() >= 2 && detail::starts_with(t, "#+");
    };
    if (lines.empty() || !is_keyword(lines[0])) return std::nullopt;
    std::size_t last = 0;
    std::size_t i = 1;
    while (i < lines.size()) {
        if (is_keyword(lines[i])) {
            last = i++;
            continue;
        }
        if (!detail::trim(lines[i]).empty()) break;
        // Blank lines continue the run only when a keyword line follows them.
        std::size_t j = i;
        while (j < lines.size() && detail::trim(lines[j]).empty()) ++j;
        if (j == lines.size() || !is_keyword(lines[j])) break;
        i = j;
    }
    if (last < 1) return std::nullopt;
    return MetadataBlock{0, last};
}

std::vector<OrgCaption> compute_caption_ranges(std::string_view text) {
    static const Regex caption_re(R"((?im)^(#\+CAPTION(?:\[[^\]]*\])?:\s*)(.*)$)");
    std::vector<OrgCaption> out;
    if (text.find("#+") == std::string_view::npos) return out;
    caption_re.for_each(text, [&](const Captures& m) {
        auto kw = *m.span(1);
        auto body = *m.span(2);
        out.push_back({std::string(m.get(2)), m.start(), m.end(), kw.start, kw.end, body.start, body.end});
        return true;
    });
    return out;
}

std::vector<std::size_t> compute_horizontal_rule_lines(std::string_view text) {
    std::vector<std::size_t> out;
    if (text.find("-----") == std::string_view::npos) return out;
    auto lines = lines_without_terminators(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view t = detail::trim(lines[i]);
        if (t.size() >= 5 && t.find_first_not_of('-') == std::string_view::npos) out.push_back(i);
    }
    return out;
}

std::vector<TextRange> compute_tag_padding_ranges(std::string_view text) {
    static const Regex tags_re(R"((\s{2,})(:[a-zA-Z0-9_@#%:]+:)\s*$)");
    std::vector<TextRange> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(start, end - start);
        if (org_heading_level(line) && line.find(':') != std::string_view::npos) {
            if (auto m = tags_re.captures(line)) {
                // Without the first blank: a whole character, which may be
                // more than one byte (a no-break space, say).
                auto g = *m->span(1);
                std::size_t first = platform::unicode::next_char(line, g.start);
                out.push_back({start + first, start + g.end});
            }
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace org_ops
