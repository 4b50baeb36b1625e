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

std::vector<OrgSubSuperMatch> compute_sub_superscript_ranges(std::string_view text, SubSuperMode mode) {
    std::vector<OrgSubSuperMatch> out;
    if (mode == SubSuperMode::Off) return out;
    if (text.find_first_of("_^") == std::string_view::npos) return out;
    detail::MarkupExclusion ex(text, compute_inline_emphasis_ranges(text));
    ex.exclude_latex(detail::scan_latex_fragments(text, ex));

    auto collect = [&](const Regex& re, bool single, std::size_t braced_count) {
        std::size_t op_g = *re.group_index("op");
        std::size_t body_g = *re.group_index("body");
        re.for_each(text, [&](const platform::regex::Captures& m) {
            auto op = *m.span(op_g);
            auto body = *m.span(body_g);
            if (ex.excluded(op.start)) return true;
            if (single) {
                // Braced records come first, sorted and disjoint: the last one
                // starting at or before the operator is the only one that can hold it.
                auto first = out.begin();
                auto last = first + static_cast<std::ptrdiff_t>(braced_count);
                auto it = std::upper_bound(first, last, op.start,
                                           [](std::size_t v, const OrgSubSuperMatch& r) { return v < r.start; });
                if (it != first && body.end <= std::prev(it)->end) return true;
            }
            OrgSubSuperMatch r;
            r.body = std::string(m.get(body_g));
            r.start = op.start;
            r.end = single ? body.end : m.end();
            r.body_start = body.start;
            r.body_end = body.end;
            r.is_superscript = text[op.start] == '^';
            out.push_back(std::move(r));
            return true;
        });
    };
    collect(braced_re(), false, 0);
    if (mode == SubSuperMode::All) collect(single_re(), true, out.size());

    std::stable_sort(out.begin(), out.end(),
                     [](const OrgSubSuperMatch& a, const OrgSubSuperMatch& b) { return a.start < b.start; });
    return out;
}

}  // namespace org_ops
