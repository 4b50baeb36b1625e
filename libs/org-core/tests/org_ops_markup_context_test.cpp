// The point queries of the markup context remember their last answer; in any
// order of queries they answer as a plain search does.

#include "org_ops/markup_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace org_ops_markup_context_test {

namespace {

using namespace org_ops::detail;

// One set answers all 200 queries of a round, so an answer wrongly kept from an earlier query
// would show up.
TEST(OrgOpsMarkupContext, IntervalSetAnswersAsASearchInAnyOrder) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<Interval> intervals;
        for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) {
            const std::size_t start = rng() % 100;
            // Lengths run from 0 to 7 and starts are unsorted, so intervals may be empty, overlap
            // or repeat. An empty one contains no position.
            intervals.push_back({start, start + rng() % 8});
        }
        const IntervalSet set(intervals);
        for (int q = 0; q < 200; ++q) {
            // Runs of nearby queries, forward and back, and jumps.
            const std::size_t p = q % 3 == 0 ? rng() % 110 : (q * 7 + rng() % 3) % 110;
            // The reference looks at every interval anew. Ends reach at most 106 and positions
            // 109, so queries beyond all intervals occur too.
            const bool inside = std::any_of(intervals.begin(), intervals.end(),
                                            [&](const Interval& iv) { return iv.start <= p && p < iv.end; });
            ASSERT_EQ(set.contains(p), inside) << "round " << round << " at " << p;
        }
    }
}

TEST(OrgOpsMarkupContext, LineOfAnswersAsASearchInAnyOrder) {
    std::mt19937 rng(4);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(rng() % 80); i < n; ++i) text += rng() % 4 == 0 ? '\n' : 'x';
        // An empty text must not reach the remainder, which would divide by zero.
        const std::size_t from = text.empty() ? 0 : rng() % text.size();
        // The window starts at a line start. If from is itself on a line feed the window begins
        // just after it, possibly at the end of the text.
        const std::size_t window_start = text.rfind('\n', from) == std::string::npos ? 0 : text.rfind('\n', from) + 1;
        const LineIndex lines(text, Window{window_start, text.size()});
        for (int q = 0; q < 100; ++q) {
            // The extra one admits the position at the end of the text and keeps the span above
            // zero for an empty window.
            const std::size_t span = text.size() - window_start + 1;
            const std::size_t p = window_start + (q % 2 == 0 ? rng() % span : (q * 5 + rng() % 2) % span);
            // Lines are counted from the window's start, not the text's. A line feed at p is not
            // counted, so it belongs to the line it ends.
            const auto expected = static_cast<std::size_t>(
                std::count(text.begin() + static_cast<std::ptrdiff_t>(window_start),
                           text.begin() + static_cast<std::ptrdiff_t>(std::min(p, text.size())), '\n'));
            const std::size_t line = lines.line_of(p);
            ASSERT_EQ(line, expected) << "round " << round << " at " << p;
        }
    }
}

}  // namespace

}  // namespace org_ops_markup_context_test
