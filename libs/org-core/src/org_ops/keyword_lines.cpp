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

// ---- the line patterns below, read by hand on ASCII
//
// The patterns are caseless and their blanks are Unicode blanks: where a byte
// past ASCII stands at a place that decides, the pattern itself is asked.

enum class Fit { no, yes, ask };

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// `word` (lower case) at `at`, ASCII case folded.
Fit folded_at(std::string_view line, std::size_t at, std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (at + i >= line.size()) return Fit::no;
        const char c = line[at + i];
        if (!is_ascii(c)) return Fit::ask;
        if (detail::lower_ascii(c) != word[i]) return Fit::no;
    }
    return Fit::yes;
}

// One character of \S at `at`.
Fit non_space_at(std::string_view line, std::size_t at) {
    if (at >= line.size()) return Fit::no;
    if (!is_ascii(line[at])) return Fit::ask;
    return is_ascii_space(line[at]) ? Fit::no : Fit::yes;
}

struct Reading {
    Fit fit = Fit::no;
    int pattern = 0;  // which of the patterns matched
    platform::regex::Span group{};
};

// A line whose first text, at `k`, is "#+": the block, dynamic block and
// keyword patterns of keyword_prefixes_in, tried in that order.
Reading read_hash_line(std::string_view line, std::size_t k) {
    const std::size_t p = k + 2;
    for (std::string_view word : {std::string_view("begin_"), std::string_view("end_")}) {
        const Fit f = folded_at(line, p, word);
        if (f == Fit::ask) return {Fit::ask};
        if (f == Fit::no) continue;
        const Fit name = non_space_at(line, p + word.size());
        if (name == Fit::ask) return {Fit::ask};
        if (name == Fit::yes) return {Fit::yes, 0, {k, p + word.size()}};
    }
    for (std::string_view word : {std::string_view("begin:"), std::string_view("end:")}) {
        const Fit f = folded_at(line, p, word);
        if (f == Fit::ask) return {Fit::ask};
        if (f == Fit::yes) return {Fit::yes, 1, {k, p + word.size()}};
    }
    const Fit word = non_space_at(line, p);
    if (word == Fit::ask) return {Fit::ask};
    return word == Fit::yes ? Reading{Fit::yes, 2, {k, k + 2}} : Reading{};
}

// A line whose first text, at `k`, is ":": the drawer pattern. `line` ends
// after its line feed (or at the end of the text).
Reading read_drawer_line(std::string_view line, std::size_t k) {
    std::size_t p = k + 1;
    if (p >= line.size()) return {};
    if (!is_ascii(line[p])) return {Fit::ask};
    if (!is_ascii_alpha(line[p])) return {};
    ++p;
    while (p < line.size() && (is_ascii_alpha(line[p]) || is_ascii_digit(line[p]) || line[p] == '_')) ++p;
    if (p < line.size() && !is_ascii(line[p])) return {Fit::ask};
    if (p >= line.size() || line[p] != ':') return {};
    const std::size_t colon = p++;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p == line.size() || line[p] == '\n') return {Fit::yes, 0, {k, colon + 1}};
    return {};
}

// The tags pattern of tag_padding_of_line on a line of ASCII: the blanks
// (two or more) before a last word ":tag:...:" that only blanks follow.
std::optional<platform::regex::Span> ascii_tag_padding(std::string_view line) {
    std::size_t e = line.size();
    while (e > 0 && is_ascii_space(line[e - 1])) --e;
    std::size_t b = e;
    while (b > 0 && !is_ascii_space(line[b - 1])) --b;
    if (e - b < 3 || line[b] != ':' || line[e - 1] != ':') return std::nullopt;
    for (std::size_t i = b; i < e; ++i) {
        const char c = line[i];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '_' && c != '@' && c != '#' && c != '%' && c != ':')
            return std::nullopt;
    }
    std::size_t w = b;
    while (w > 0 && is_ascii_space(line[w - 1])) --w;
    if (b - w < 2) return std::nullopt;
    return platform::regex::Span{w, b};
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
    // Lines of ASCII are read by hand; the patterns decide the others.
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
            const Reading r = read_hash_line(line, k);
            if (r.fit == Fit::yes) {
                const KeywordPrefixRange range{from + r.group.start, from + r.group.end,
                                               r.pattern == 2 ? KeywordPrefixKind::Keyword : KeywordPrefixKind::Block};
                (r.pattern == 0 ? blocks : r.pattern == 1 ? dynamics : keywords).push_back(range);
            } else if (r.fit == Fit::ask) {
                if (auto g = group_at_line_start(block_re)) {
                    blocks.push_back({from + g->start, from + g->end, KeywordPrefixKind::Block});
                } else if (auto d = group_at_line_start(dynamic_re)) {
                    dynamics.push_back({from + d->start, from + d->end, KeywordPrefixKind::Block});
                } else if (auto w = group_at_line_start(keyword_re)) {
                    keywords.push_back({from + w->start, from + w->end, KeywordPrefixKind::Keyword});
                }
            }
        } else if (k < next && text[k] == ':') {
            const Reading r = read_drawer_line(line, k);
            std::optional<platform::regex::Span> g;
            if (r.fit == Fit::yes) g = r.group;
            else if (r.fit == Fit::ask) g = group_at_line_start(drawer_re);
            if (g) {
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
    const bool ascii = std::all_of(line.begin(), line.end(), is_ascii);
    std::optional<platform::regex::Span> found;
    if (ascii) {
        found = ascii_tag_padding(line);
    } else if (auto m = tags_re.captures(line)) {
        found = m->span(1);
    }
    if (found) {
        // Without the first blank: a whole character, which may be
        // more than one byte (a no-break space, say).
        auto g = *found;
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
