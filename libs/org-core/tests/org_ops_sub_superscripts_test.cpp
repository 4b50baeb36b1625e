// Sub- and superscripts are read by hand; over random texts they are what the
// two patterns they were once searched with find, under the same exclusions.

#include "org_core/org_ops/inline_markup.hpp"
#include "org_ops/markup_context.hpp"

#include "platform/regex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace org_ops_sub_superscripts_test {

namespace {

using namespace org_ops;
using platform::regex::Regex;

// The reference answer: collects the braced matches first, then the single-character ones that do
// not lie inside a braced match, and sorts both by start. In curly-only mode the second pass is
// left out, and Off gives an empty list.
std::vector<OrgSubSuperMatch> by_patterns(std::string_view text, const detail::MarkupExclusion& ex, SubSuperMode mode) {
    // Both patterns need a character before the operator, and a braced body needs at least one
    // character, so "x_{}" gives no match.
    static const Regex braced(R"((?P<pre>[[:alnum:])\]}])(?P<op>[_^])\{(?P<body>[^}]+)\})");
    static const Regex single(R"((?P<pre>[[:alnum:])\]}])(?P<op>[_^])(?P<body>[[:alnum:]*+\-]))");
    std::vector<OrgSubSuperMatch> out;
    if (mode == SubSuperMode::Off) return out;
    auto collect = [&](const Regex& re, bool is_single, std::size_t braced_count) {
        std::size_t from = 0;
        while (auto m = re.captures(text, from)) {
            // The search goes on behind the whole match, even one that is then excluded. In
            // "a_1^2" the match "a_1" uses up the 1, so "^2" has no character before it and is not
            // found.
            from = m->end();
            const auto op = *m->span("op");
            const auto body = *m->span("body");
            if (ex.excluded(op.start)) continue;
            if (is_single) {
                // The braced matches form a sorted prefix of out, which the binary search relies
                // on. The iterators are taken anew for each match because push_back may move the
                // storage.
                auto first = out.begin();
                auto last = first + static_cast<std::ptrdiff_t>(braced_count);
                auto it = std::upper_bound(first, last, op.start,
                                           [](std::size_t v, const OrgSubSuperMatch& r) { return v < r.start; });
                // In "a_{b_1}" the braced match runs from 1 to 7 and the inner body ends at 6, so
                // the inner match is dropped.
                if (it != first && body.end <= std::prev(it)->end) continue;
            }
            OrgSubSuperMatch r;
            r.body = std::string(m->get("body"));
            r.start = op.start;
            r.end = is_single ? body.end : m->end();
            r.body_start = body.start;
            r.body_end = body.end;
            r.is_superscript = text[op.start] == '^';
            out.push_back(std::move(r));
        }
    };
    collect(braced, false, 0);
    if (mode == SubSuperMode::All) collect(single, true, out.size());
    std::stable_sort(out.begin(), out.end(),
                     [](const OrgSubSuperMatch& a, const OrgSubSuperMatch& b) { return a.start < b.start; });
    return out;
}

TEST(OrgOpsSubSuperscripts, EqualThePatterns) {
    // Stray and cut-off UTF-8 bytes are among the pieces, so both readers must also agree on
    // offsets in malformed text.
    static const std::string_view pieces[] = {
        "_", "^", "{", "}", "a", "Z", "1", ")", "]", "*", "+", "-", " ", "\n", "x_{", "^{", "}", "_2", "a^b",
        "\xC3\xA9", "\xFF", "\xE2\x82", "=v_1=", "~c^2~", "$x_i$", "\n| t_1 |\n", "#+TITLE: a_b\n", "(", "[", ".",
    };
    std::mt19937 rng(12);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(rng() % 40); i < n; ++i) text += pieces[rng() % std::size(pieces)];
        const SubSuperMode mode = round % 4 == 0 ? SubSuperMode::CurlyOnly : SubSuperMode::All;
        detail::MarkupExclusion ex(text, detail::code_spans_in(text, {0, text.size()}));
        // The LaTeX scan is given the exclusions with the code spans already in them, so this
        // order matters. Both readers then share the finished exclusions.
        ex.exclude_latex(detail::scan_latex_fragments(text, ex));
        const auto expected = by_patterns(text, ex, mode);
        const auto got = detail::sub_superscripts_in(text, ex, mode);
        ASSERT_TRUE(got == expected) << text;
    }
}

}  // namespace

}  // namespace org_ops_sub_superscripts_test
