#include "org_core/org_ops/line_analysers.hpp"

#include "line_scans.hpp"
#include "text_util.hpp"

#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <optional>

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

namespace detail {

// Every pattern stays on one line, so the lines [from, to) can be searched alone.
std::vector<KeywordPrefixRange> keyword_prefixes_in(std::string_view whole, std::size_t from, std::size_t to) {
    static const Regex block_re(R"((?im)^[ \t]*(#\+(?:BEGIN|END)_)(\S+))");
    static const Regex dynamic_re(R"((?im)^[ \t]*(#\+(?:BEGIN|END):))");
    static const Regex keyword_re(R"((?im)^[ \t]*(#\+)(\S+))");
    static const Regex drawer_re(R"((?im)^[ \t]*(:[A-Za-z][A-Za-z0-9_]*:)[ \t]*$)");

    // Every pattern matches a line from its start: only a line whose first
    // character after blanks is '#' or ':' is asked, each on its own. The
    // results keep the order of one search per pattern over the whole range.
    const std::string_view text = whole.substr(from, to - from);
    std::vector<KeywordPrefixRange> blocks, dynamics, keywords, drawers;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        std::size_t k = start;
        while (k < next && (text[k] == ' ' || text[k] == '\t')) ++k;
        const std::string_view line = text.substr(0, next);
        auto group_at_line_start = [&](const Regex& re) -> std::optional<platform::regex::Span> {
            auto m = re.captures(line, start);
            if (!m || m->start() != start) return std::nullopt;
            return m->span(1);
        };
        if (k + 1 < next && text[k] == '#' && text[k + 1] == '+') {
            if (auto g = group_at_line_start(block_re)) {
                blocks.push_back({from + g->start, from + g->end, KeywordPrefixKind::Block});
            } else if (auto d = group_at_line_start(dynamic_re)) {
                dynamics.push_back({from + d->start, from + d->end, KeywordPrefixKind::Block});
            } else if (auto w = group_at_line_start(keyword_re)) {
                keywords.push_back({from + w->start, from + w->end, KeywordPrefixKind::Keyword});
            }
        } else if (k < next && text[k] == ':') {
            if (auto g = group_at_line_start(drawer_re)) {
                drawers.push_back({from + g->start, from + g->start + 1, KeywordPrefixKind::DrawerColon});
                drawers.push_back({from + g->end - 1, from + g->end, KeywordPrefixKind::DrawerColon});
            }
        }
        start = next;
    }
    std::vector<KeywordPrefixRange> out = std::move(blocks);
    out.insert(out.end(), dynamics.begin(), dynamics.end());
    out.insert(out.end(), keywords.begin(), keywords.end());
    out.insert(out.end(), drawers.begin(), drawers.end());
    return out;
}

const Regex& caption_re() {
    static const Regex re(R"((?im)^(#\+CAPTION(?:\[[^\]]*\])?:\s*)(.*)$)");
    return re;
}

bool caption_can_start(std::string_view text, std::size_t at) {
    if (at > 0 && text[at - 1] != '\n') return false;
    if (!starts_with_folded(text.substr(at), "#+caption")) return false;
    std::size_t p = at + 9;
    if (p < text.size() && text[p] == '[') {
        p = text.find(']', p);
        if (p == std::string_view::npos) return false;
        ++p;
    }
    return p < text.size() && text[p] == ':';
}

OrgCaption caption_from(const Captures& m) {
    auto kw = *m.span(1);
    auto body = *m.span(2);
    return {std::string(m.get(2)), m.start(), m.end(), kw.start, kw.end, body.start, body.end};
}

bool is_horizontal_rule(std::string_view line) {
    std::string_view t = detail::trim(strip_cr(line));
    return t.size() >= 5 && t.find_first_not_of('-') == std::string_view::npos;
}

void tag_padding_of_line(std::size_t start, std::string_view line, std::vector<TextRange>& out) {
    static const Regex tags_re(R"((\s{2,})(:[a-zA-Z0-9_@#%:]+:)\s*$)");
    if (!org_heading_level(line) || line.find(':') == std::string_view::npos) return;
    if (auto m = tags_re.captures(line)) {
        // Without the first blank: a whole character, which may be
        // more than one byte (a no-break space, say).
        auto g = *m->span(1);
        std::size_t first = platform::unicode::next_char(line, g.start);
        out.push_back({start + first, start + g.end});
    }
}

}  // namespace detail

std::vector<KeywordPrefixRange> compute_keyword_prefix_ranges(std::string_view text) {
    return detail::keyword_prefixes_in(text, 0, text.size());
}

namespace {

// The lines of lines_without_terminators, read only as far as they are asked
// for: the metadata block sits at the top, so a long note is never split whole.
class LazyLines {
public:
    explicit LazyLines(std::string_view text) : text_(text) {}
    bool has(std::size_t i) {
        while (lines_.size() <= i && next_ < text_.size()) {
            std::size_t nl = text_.find('\n', next_);
            std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
            lines_.push_back(strip_cr(text_.substr(next_, end - next_)));
            next_ = nl == std::string_view::npos ? text_.size() : nl + 1;
        }
        return i < lines_.size();
    }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }

private:
    std::string_view text_;
    std::size_t next_ = 0;
    std::vector<std::string_view> lines_;
};

}  // namespace

std::optional<MetadataBlock> detect_metadata_block(std::string_view text) {
    LazyLines lines(text);
    auto is_keyword = [](std::string_view line) {
        std::string_view t = detail::trim(line);
        return t.size() >= 2 && detail::starts_with(t, "#+");
    };
    if (!lines.has(0) || !is_keyword(lines[0])) return std::nullopt;
    std::size_t last = 0;
    std::size_t i = 1;
    while (lines.has(i)) {
        if (is_keyword(lines[i])) {
            last = i++;
            continue;
        }
        if (!detail::trim(lines[i]).empty()) break;
        // Blank lines continue the run only when a keyword line follows them.
        std::size_t j = i;
        while (lines.has(j) && detail::trim(lines[j]).empty()) ++j;
        if (!lines.has(j) || !is_keyword(lines[j])) break;
        i = j;
    }
    if (last < 1) return std::nullopt;
    return MetadataBlock{0, last};
}

std::vector<OrgCaption> compute_caption_ranges(std::string_view text) {
    std::vector<OrgCaption> out;
    if (text.find("#+") == std::string_view::npos) return out;
    detail::caption_re().for_each(text, [&](const Captures& m) {
        out.push_back(detail::caption_from(m));
        return true;
    });
    return out;
}

std::vector<std::size_t> compute_horizontal_rule_lines(std::string_view text) {
    std::vector<std::size_t> out;
    if (text.find("-----") == std::string_view::npos) return out;
    auto lines = lines_without_terminators(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (detail::is_horizontal_rule(lines[i])) out.push_back(i);
    }
    return out;
}

std::vector<TextRange> compute_tag_padding_ranges(std::string_view text) {
    std::vector<TextRange> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        detail::tag_padding_of_line(start, text.substr(start, end - start), out);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace org_ops
