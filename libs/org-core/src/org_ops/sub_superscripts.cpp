#include "org_core/org_ops/inline_markup.hpp"

#include "markup_context.hpp"

#include "platform/regex.hpp"

#include <algorithm>

namespace org_ops {

namespace {

using platform::regex::Regex;

const Regex& braced_re() {
    static const Regex re(R"((?P<pre>[[:alnum:])\]}])(?P<op>[_^])\{(?P<body>[^}]+)\})");
    return re;
}

const Regex& single_re() {
    static const Regex re(R"((?P<pre>[[:alnum:])\]}])(?P<op>[_^])(?P<body>[[:alnum:]*+\-]))");
    return re;
}

}  // namespace

namespace detail {

std::vector<OrgSubSuperMatch> sub_superscripts_in(std::string_view text, const MarkupExclusion& ex,
                                                  SubSuperMode mode) {
    std::vector<OrgSubSuperMatch> out;
    if (mode == SubSuperMode::Off) return out;
    const Window window = ex.window();
    if (text.substr(0, window.to).find_first_of("_^", window.from) == std::string_view::npos) return out;

    auto collect = [&](const Regex& re, bool single, std::size_t braced_count) {
        // A braced body may run over line ends, but only to the first "}": a
        // match starting in the window ends at the latest just after the first
        // "}" at or after the window's end.
        std::size_t limit = window.to;
        if (!single && window.to < text.size()) {
            const std::size_t brace = text.find('}', window.to);
            if (brace != std::string_view::npos) limit = brace + 1;
        }
        const std::string_view part = text.substr(0, limit);
        std::size_t op_g = *re.group_index("op");
        std::size_t body_g = *re.group_index("body");
        std::size_t from = window.from;
        while (auto found = re.captures(part, from)) {
            const platform::regex::Captures& m = *found;
            if (m.start() >= window.to) break;
            from = m.end();
            auto op = *m.span(op_g);
            auto body = *m.span(body_g);
            if (ex.excluded(op.start)) continue;
            if (single) {
                // Braced records come first, sorted and disjoint: the last one
                // starting at or before the operator is the only one that can hold it.
                auto first = out.begin();
                auto last = first + static_cast<std::ptrdiff_t>(braced_count);
                auto it = std::upper_bound(first, last, op.start,
                                           [](std::size_t v, const OrgSubSuperMatch& r) { return v < r.start; });
                if (it != first && body.end <= std::prev(it)->end) continue;
            }
            OrgSubSuperMatch r;
            r.body = std::string(m.get(body_g));
            r.start = op.start;
            r.end = single ? body.end : m.end();
            r.body_start = body.start;
            r.body_end = body.end;
            r.is_superscript = text[op.start] == '^';
            out.push_back(std::move(r));
        }
    };
    collect(braced_re(), false, 0);
    if (mode == SubSuperMode::All) collect(single_re(), true, out.size());

    std::stable_sort(out.begin(), out.end(),
                     [](const OrgSubSuperMatch& a, const OrgSubSuperMatch& b) { return a.start < b.start; });
    return out;
}

}  // namespace detail

std::vector<OrgSubSuperMatch> compute_sub_superscript_ranges(std::string_view text, SubSuperMode mode) {
    if (mode == SubSuperMode::Off) return {};
    if (text.find_first_of("_^") == std::string_view::npos) return {};
    detail::MarkupExclusion ex(text, detail::code_spans_in(text, {0, text.size()}));
    ex.exclude_latex(detail::scan_latex_fragments(text, ex));
    return detail::sub_superscripts_in(text, ex, mode);
}

}  // namespace org_ops
