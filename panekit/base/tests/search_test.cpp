/*
 * Exercises literal text search over a rope, from finding matches to stepping through and
 * replacing them. A SearchMatcher is given a text with update and a pattern with update_query, and
 * keeps a shared list of byte ranges plus the index of the current match. Changing the text or the
 * query builds a new list, while unchanged input leaves both the list and the index alone.
 * Sessions copied from one another share a list until one of them changes, and replace_all_matches
 * takes such a list with the text it was made from.
 */
#include <gtest/gtest.h>

#include "base/input/editor/search.hpp"

namespace input {
namespace search_test {
namespace {

using Ranges = std::vector<ByteRange>;

// The list is copied out on return, because the matcher that holds it is gone once this function
// ends.
Ranges find(std::string_view text, std::string_view query, bool case_insensitive = true) {
    SearchMatcher m;
    m.update(Rope(text));
    m.update_query(query, case_insensitive);
    return *m.matches();
}

// Ranges are half-open byte offsets, not character positions. Case folding covers ASCII letters
// only: '@' and '`' differ by 0x20 just as 'A' and 'a' do, so folding by flipping that bit alone
// would wrongly match them.
TEST(SearchMatcher, LiteralMatches) {
    struct Case {
        std::string_view text, query;
        bool case_insensitive;
        Ranges expected;
    } cases[] = {
        {"aaaa", "aa", true, {{0, 2}, {2, 4}}},           // non-overlapping
        {"aaa", "aa", true, {{0, 2}}},
        {"foo FOO Foo fOo", "Foo", true, {{0, 3}, {4, 7}, {8, 11}, {12, 15}}},
        {"foo FOO Foo", "Foo", false, {{8, 11}}},
        {"\xC3\xA9 \xC3\x89", "\xC3\xA9", true, {{0, 2}}},  // é does not fold to É
        {"[a] [A]", "[A]", true, {{0, 3}, {4, 7}}},
        {"@ `", "`", true, {{2, 3}}},                       // bytes next to the letters do not fold
        {"abc", "", true, {}},
        {"", "x", true, {}},
        {"ab", "abc", true, {}},
        {"xXxX", "X", true, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.text, c.query, c.case_insensitive), c.expected) << c.text << " / " << c.query;
}

TEST(SearchMatcher, MatchesAcrossRopeChunks) {
    // A chunk border at byte 1024 would cut the first word after its first letter, and the second
    // word ends exactly at 4096. A search that treats each chunk separately could miss such
    // matches.
    std::string text(5000, 'x');
    text.replace(1023, 6, "needle");
    text.replace(4090, 6, "NEEDLE");
    EXPECT_EQ(find(text, "needle"), (Ranges{{1023, 1029}, {4090, 4096}}));
}

TEST(SearchMatcher, EmptyQuery) {
    SearchMatcher m;
    m.update(Rope("abc"));
    m.update_query("", true);
    EXPECT_FALSE(m.has_pattern());
    EXPECT_EQ(m.label(), "0/0");
    EXPECT_FALSE(m.next());
    EXPECT_FALSE(m.next_back());
    EXPECT_FALSE(m.peek());
}

TEST(SearchMatcher, NextAndPreviousWrapAround) {
    SearchMatcher m;
    m.update(Rope("a.a.a.a.a.a.a"));
    m.update_query("a", true);
    EXPECT_EQ(m.label(), "1/7");
    // Stepping back from the first of seven matches wraps to the last, the final "a" at byte 12.
    EXPECT_EQ(m.next_back(), (ByteRange{12, 13}));
    EXPECT_EQ(m.label(), "7/7");
    // Peeking returns the match that next would give without moving to it, which is why the call
    // to next below yields the same range.
    EXPECT_EQ(m.peek(), (ByteRange{0, 1}));
    EXPECT_EQ(m.next(), (ByteRange{0, 1}));
    EXPECT_EQ(m.label(), "1/7");
    // An index past the end is clamped to the last match.
    m.set_current_match_index(99);
    EXPECT_EQ(m.label(), "7/7");

    SearchMatcher one;
    one.update(Rope("xay"));
    one.update_query("a", true);
    // With a single match both directions wrap onto that same match.
    EXPECT_EQ(one.next(), (ByteRange{1, 2}));
    EXPECT_EQ(one.next_back(), (ByteRange{1, 2}));
}

TEST(SearchMatcher, CursorByOffset) {
    SearchMatcher m;
    m.update(Rope("..abc.....abc......."));
    m.update_query("abc", true);
    ASSERT_EQ(*m.matches(), (Ranges{{2, 5}, {10, 13}}));
    struct Case {
        std::size_t offset, index;
    } cases[] = {{0, 0}, {5, 0}, {6, 1}, {13, 1}, {20, 1}};
    // The chosen match is the first one that ends at or after the offset. Offset 5 touches the end
    // of {2, 5} and picks it, 6 moves on to {10, 13}, and 20 lies behind both, so the last match
    // is used.
    for (auto c : cases) {
        m.update_cursor_by_offset(c.offset);
        EXPECT_EQ(m.current_match_index(), c.index) << c.offset;
    }
}

TEST(SearchMatcher, EditsResetTheCurrentMatchUnlessAReplaceKeepsIt) {
    SearchMatcher m;
    m.update(Rope("ab ab ab"));
    m.update_query("ab", true);
    m.next();
    EXPECT_EQ(m.current_match_index(), 1u);
    m.update(Rope("ab ab ab"));  // same content: nothing recomputed
    EXPECT_EQ(m.current_match_index(), 1u);
    m.update(Rope("x ab ab ab"));
    EXPECT_EQ(m.current_match_index(), 0u);

    // The keep flag spares the index for one text change. Index 2 no longer exists among the two
    // matches left, so it is clamped to 1, and the flag is cleared so that the next edit resets as
    // usual.
    m.set_current_match_index(2);
    m.set_keep_current_match(true);
    m.update(Rope("x ab ab Z"));  // the last match was replaced
    EXPECT_EQ(m.current_match_index(), 1u);
    EXPECT_FALSE(m.keep_current_match());
}

TEST(SearchSession, CopiesShareTheMatchListUntilUpdated) {
    SearchSession s;
    s.matcher.update(Rope("one two one"));
    s.update_query("one", true);
    SearchSession copy = s;
    EXPECT_EQ(copy.matcher.matches().get(), s.matcher.matches().get());
    // The update gives this session a new list and leaves the shared one as it was, so the copy
    // still sees both of its matches.
    s.matcher.update(Rope("one"));
    EXPECT_EQ(copy.matcher.matches()->size(), 2u);
    EXPECT_EQ(s.matcher.matches()->size(), 1u);

    auto before = s.matcher.matches().get();
    s.update_query("one", true);  // unchanged: no rebuild
    EXPECT_EQ(s.matcher.matches().get(), before);
    // Case sensitivity is part of the query, so switching it rebuilds the list even though the
    // pattern text is the same.
    s.update_query("one", false);
    EXPECT_NE(s.matcher.matches().get(), before);
}

TEST(SearchReplace, ReplaceAllEditsEveryMatch) {
    Rope text("cat scat CAT");
    SearchMatcher m;
    m.update(text);
    m.update_query("cat", true);
    // The ranges refer to the text before any edit, so a replacement of another length must not
    // shift the later ones. Removing {0, 3}, {5, 8} and {9, 12} leaves only " s ". The rope passed
    // in stays unchanged, which lets the three checks share it.
    EXPECT_EQ(replace_all_matches(text, *m.matches(), "dog").to_string(), "dog sdog dog");
    EXPECT_EQ(replace_all_matches(text, *m.matches(), "").to_string(), " s ");
    EXPECT_EQ(replace_all_matches(text, {}, "x").to_string(), "cat scat CAT");
}

}  // namespace
}  // namespace search_test
}  // namespace input
