#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/lines.hpp"

#include "text_util.hpp"

#include "platform/regex.hpp"

#include <algorithm>
#include <array>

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

bool on_table_row(std::string_view text, std::size_t offset) {
    return detail::starts_with(detail::trim_start(get_line_at_offset(text, offset)), "|");
}

}  // namespace

std::vector<EmphasisSpan> compute_inline_emphasis_ranges(std::string_view text) {
    std::vector<EmphasisSpan> spans;
    const auto& patterns = emphasis_patterns();
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        // Cheap skip: no marker byte, no span of this kind.
        if (text.find(emphasis_marker(static_cast<EmphasisKind>(k))) == std::string_view::npos) continue;
        std::size_t pre = *patterns[k].group_index("pre");
        std::size_t post = *patterns[k].group_index("post");
        patterns[k].for_each(text, [&](const platform::regex::Captures& m) {
            std::size_t start = m.has(pre) ? m.span(pre)->end : m.start();
            std::size_t end = m.has(post) ? m.span(post)->start : m.end();
            if (!on_table_row(text, start)) spans.push_back({start, end, static_cast<EmphasisKind>(k)});
            return true;
        });
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const EmphasisSpan& a, const EmphasisSpan& b) { return a.start < b.start; });
    return spans;
}

}  // namespace org_ops
