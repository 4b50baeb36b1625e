/*
 * Checks that a diagnostic set turns line and column ranges into byte ranges of its own text and
 * answers queries by range and by offset. The text is given first, at construction or by reset,
 * because set_entries resolves the entries against it. Queries return pointers to entries, or null
 * where an offset has none.
 */
#include <gtest/gtest.h>

#include "base/input/editor/diagnostics.hpp"

namespace input {
namespace diagnostics_test {
namespace {

DiagnosticEntry entry(std::uint32_t line, std::uint32_t from, std::uint32_t to, std::string message) {
    DiagnosticEntry e;
    e.lsp_range = {{line, from}, {line, to}};
    e.message = std::move(message);
    return e;
}

std::vector<std::string> messages(const std::vector<const DiagnosticEntry*>& found) {
    std::vector<std::string> out;
    for (auto* e : found) out.push_back(e->message);
    return out;
}

using Messages = std::vector<std::string>;

TEST(Diagnostics, EmptySet) {
    DiagnosticSet set(Rope("abc"));
    EXPECT_TRUE(set.range({0, 3}).empty());
    EXPECT_EQ(set.for_offset(1), nullptr);
}

TEST(Diagnostics, RangeAndOffsetQueries) {
    // "0123456789\nabcdef"
    DiagnosticSet set(Rope("0123456789\nabcdef"));
    set.set_entries({entry(0, 6, 8, "c"), entry(0, 0, 9, "wide"), entry(0, 2, 4, "a"), entry(1, 1, 3, "b"),
                     entry(9, 0, 4, "past the end")});
    EXPECT_EQ(set.size(), 5u);
    struct Case {
        ByteRange range;
        Messages expected;
    } cases[] = {
        {{4, 6}, {"wide"}},                   // "a" ends at 4, "c" starts at 6: neither painted
        {{0, 17}, {"wide", "a", "c", "b"}},   // in start order; the clamped one is empty
        {{9, 12}, {}},
        {{12, 13}, {"b"}},
        {{3, 4}, {"wide", "a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(messages(set.range(c.range)), c.expected) << c.range.start;
    // Both "wide" (0..9) and "a" (2..4) cover offset 3; the one that starts first is returned.
    EXPECT_EQ(set.for_offset(3)->message, "wide");
    EXPECT_EQ(set.for_offset(13)->message, "b");
    EXPECT_EQ(set.for_offset(14), nullptr);  // end is exclusive
    EXPECT_EQ(set.for_offset(9), nullptr);
}

TEST(Diagnostics, ResetEmptiesTheSet) {
    DiagnosticSet set(Rope("abc"));
    set.set_entries({entry(0, 0, 2, "x")});
    set.reset(Rope("abcd"));
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.text(), Rope("abcd"));
}

}  // namespace
}  // namespace diagnostics_test
}  // namespace input
