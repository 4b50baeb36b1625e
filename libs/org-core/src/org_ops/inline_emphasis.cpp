#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/lines.hpp"

#include "markup_context.hpp"
#include "text_util.hpp"

#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace org_ops {

using platform::regex::Regex;

char emphasis_marker(EmphasisKind kind) {
    static constexpr char markers[] = {'*', '/', '_', '~', '=', '+'};
    auto i = static_cast<std::size_t>(kind);
    return i < sizeof markers ? markers[i] : '*';
}

namespace {

// One pattern per kind, in kind order; they differ only in the marker.
const std::array<Regex, 6>& emphasis_patterns() {
    static const std::array<Regex, 6> patterns{
        Regex(R"re((?:^|(?P<pre>[\s\-({'\x22]))\*(?P<content>(?:[^\s\n*]|[^\s\n*][^\n*]*[^\s\n*]))\*(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re"),
        Regex(R"re((?:^|(?P<pre>[\s\-({'\x22]))/(?P<content>(?:[^\s\n/]|[^\s\n/][^\n/]*[^\s\n/]))/(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re"),
        Regex(R"re((?:^|(?P<pre>[\s\-({'\x22]))_(?P<content>(?:[^\s\n_]|[^\s\n_][^\n_]*[^\s\n_]))_(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re"),
        Regex(R"re((?:^|(?P<pre>[\s\-({'\x22]))~(?P<content>(?:[^\s\n~]|[^\s\n~][^\n~]*[^\s\n~]))~(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re"),
        Regex(R"re((?:^|(?P<pre>[\s\-({'\x22]))=(?P<content>(?:[^\s\n=]|[^\s\n=][^\n=]*[^\s\n=]))=(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re"),
        Regex(R"re((?:^|(?P<pre>[\s\-({'\x22]))\+(?P<content>(?:[^\s\n+]|[^\s\n+][^\n+]*[^\s\n+]))\+(?:$|(?P<post>[\s\-.,;:!?')\x22}\]])))re"),
    };
    return patterns;
}

bool is_table_row(LineSpan, std::string_view line) {
    return detail::starts_with(detail::trim_start(line), "|");
}

}  // namespace

namespace detail {

bool emphasis_enters_afresh(std::string_view text, std::size_t at) {
    // A match ends at a line start only by taking the line feed before it as
    // the character after its closing marker, which ends the line above.
    if (at < 2) return true;
    return std::string_view("*/_~=+").find(text[at - 2]) == std::string_view::npos;
}

namespace {

// The spans of the kinds in [first_kind, last_kind]: each kind is searched on
// its own, so a subset of kinds finds exactly its share of the full result.
std::vector<EmphasisSpan> kinds_in(std::string_view text, Window window, std::size_t first_kind,
                                   std::size_t last_kind) {
    std::vector<EmphasisSpan> spans;
    const auto& patterns = emphasis_patterns();
    for (std::size_t k = first_kind; k <= last_kind; ++k) {
        const Regex& re = patterns[k];
        const char marker = emphasis_marker(static_cast<EmphasisKind>(k));
        const std::size_t pre = *re.group_index("pre");
        const std::size_t post = *re.group_index("post");
        // A match starts at the text's start or one character before an opening
        // marker, and never runs past the line feed after its line; so each
        // search only looks at the line of the next marker. This gives the
        // matches of a plain left-to-right search over the whole text while
        // skipping the lines that hold no marker at all. Entering a window at
        // its line feed is where that search stands when no match took it.
        detail::PerLine on_table_row(text, is_table_row);
        std::size_t from = window.from == 0 ? 0 : window.from - 1;
        while (from < window.to) {
            std::size_t q = text.find(marker, from);
            if (q == std::string_view::npos || q >= window.to) break;
            std::size_t candidate = std::max(from, platform::unicode::prev_char(text, q));
            std::size_t nl = text.find('\n', q);
            std::size_t window_end = nl == std::string_view::npos ? text.size() : nl + 1;
            // Every match on this line opens at q or later and closes with a
            // second marker before the line feed: without one, the line holds
            // none, and the regular expression need not be asked.
            const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
            const bool closer = q + 1 < line_end && std::memchr(text.data() + q + 1, marker, line_end - q - 1) != nullptr;
            auto m = closer ? re.captures(text.substr(0, window_end), candidate) : std::nullopt;
            if (!m) {
                // No match starts before the line feed; one may start on it.
                from = nl == std::string_view::npos ? text.size() : nl;
                if (from < candidate + 1) from = candidate + 1;
                continue;
            }
            std::size_t start = m->has(pre) ? m->span(pre)->end : m->start();
            std::size_t end = m->has(post) ? m->span(post)->start : m->end();
            if (!on_table_row(start)) spans.push_back({start, end, static_cast<EmphasisKind>(k)});
            from = m->end() > m->start() ? m->end() : m->end() + 1;
        }
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const EmphasisSpan& a, const EmphasisSpan& b) { return a.start < b.start; });
    return spans;
}

}  // namespace

std::vector<EmphasisSpan> emphasis_in(std::string_view text, Window window) {
    return kinds_in(text, window, 0, 5);
}

std::vector<EmphasisSpan> code_spans_in(std::string_view text, Window window) {
    static_assert(static_cast<int>(EmphasisKind::Code) + 1 == static_cast<int>(EmphasisKind::Verbatim));
    return kinds_in(text, window, static_cast<std::size_t>(EmphasisKind::Code),
                    static_cast<std::size_t>(EmphasisKind::Verbatim));
}

}  // namespace detail

std::vector<EmphasisSpan> compute_inline_emphasis_ranges(std::string_view text) {
    return detail::emphasis_in(text, {0, text.size()});
}

}  // namespace org_ops
