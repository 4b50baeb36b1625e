/*
 * Pins down how the regex wrapper finds, captures, replaces and refuses, through a table of
 * patterns run by find_all and a set of single tests for the other calls. Expected positions are
 * half-open byte offsets into UTF-8 text, not character counts, so a non-ASCII letter moves later
 * matches by more than one. The helpers turn brace lists into spans and spans back into text so
 * that whole results can be compared at once. Patterns built with the constructor have to compile,
 * while compile() returns an error that a test can inspect.
 */
#include "platform/regex.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <thread>
#include <vector>

namespace platform::regex {
namespace regex_test {
// Writes a span as a half-open range, so the two bytes at 2 and 3 print as [2, 4).
void PrintTo(const Span& s, std::ostream* os) { *os << '[' << s.start << ", " << s.end << ')'; }
}  // namespace platform::regex

namespace {

using platform::regex::Limits;
using platform::regex::Regex;
using platform::regex::Span;

// Cuts each match out by its byte range and copies it, so the strings stay valid after the
// searched text is gone.
std::vector<std::string> all_texts(const Regex& re, std::string_view text) {
    std::vector<std::string> out;
    for (const Span& s : re.find_all(text)) out.emplace_back(text.substr(s.start, s.end - s.start));
    return out;
}

// An empty list gives an empty vector, meaning no match; {{0, 0}} instead means one empty match at
// the start.
std::vector<Span> spans(std::initializer_list<std::pair<std::size_t, std::size_t>> list) {
    std::vector<Span> out;
    for (auto [s, e] : list) out.push_back({s, e});
    return out;
}

// One row of the table. The name becomes part of the generated test's name, so it has to be unique
// in the table and made of letters, digits or underscores.
struct FindAllCase {
    const char* name;
    const char* pattern;
    const char* text;
    // Byte offsets: in "é€" the characters take 2 and 3 bytes, so the empty matches of x* fall at
    // 0, 2 and 5.
    std::vector<Span> expected;
    // GoogleTest finds this through the argument's type and prints the short name instead of the
    // raw fields.
    friend void PrintTo(const FindAllCase& c, std::ostream* os) { *os << c.name; }
};

// Needs no state; it ties the parameter type to the suite name shared by TEST_P and the
// instantiation.
class RegexFindAll : public ::testing::TestWithParam<FindAllCase> {};

// Comparing the whole vectors checks number, order and both ends of the matches together. The
// constructor ends the program on a bad pattern, so a typing error in the table stops the run
// instead of failing one case.
TEST_P(RegexFindAll, GivesTheMatchesLeftToRight) {
    const FindAllCase& c = GetParam();
    const Regex re(c.pattern);
    EXPECT_EQ(re.find_all(c.text), c.expected) << c.pattern << " on " << c.text;
}

// One case per rule of the matching semantics.
INSTANTIATE_TEST_SUITE_P(
    Semantics, RegexFindAll,
    ::testing::Values(
        // The first alternative that lets the pattern match wins, not the longest.
        FindAllCase{"LeftmostFirstAlternation", "a|ab", "ab", spans({{0, 1}})},
        FindAllCase{"LeftmostFirstLaterAlternativeWhenFirstFails", "ab|a", "ac ab", spans({{0, 1}, {3, 5}})},
        // Matches never overlap: the search resumes at the end of the previous one.
        FindAllCase{"NonOverlapping", "aa", "aaaaa", spans({{0, 2}, {2, 4}})},
        FindAllCase{"ContextCharactersAreConsumed", " x ", " x x x ", spans({{0, 3}, {4, 7}})},
        // After an empty match the search moves one character on; an empty
        // match where the previous match ended is not reported.
        FindAllCase{"EmptyMatchesBetweenCharacters", "x*", "ab", spans({{0, 0}, {1, 1}, {2, 2}})},
        FindAllCase{"EmptyMatchRightAfterMatchSkipped", "a*", "baaa", spans({{0, 0}, {1, 4}})},
        FindAllCase{"EmptyMatchStepsOverWholeCharacter", "x*", "é€", spans({{0, 0}, {2, 2}, {5, 5}})},
        FindAllCase{"EmptyPatternOnEmptyText", "", "", spans({{0, 0}})},
        // Without (?m), $ is only the very end (not before a final line feed).
        FindAllCase{"DollarOnlyAtEnd", "a$", "a\na\n", spans({})},
        FindAllCase{"DollarAtEndOfText", "a$", "a\na", spans({{2, 3}})},
        // With (?m), $ matches before a line feed, never before a carriage return.
        FindAllCase{"MultilineDollarBeforeLineFeed", "(?m)a$", "a\na", spans({{0, 1}, {2, 3}})},
        FindAllCase{"MultilineDollarNotBeforeCarriageReturn", "(?m)a$", "a\r\na", spans({{3, 4}})},
        FindAllCase{"MultilineCaretAfterEveryLineFeed", "(?m)^", "a\n\nb\n", spans({{0, 0}, {2, 2}, {3, 3}, {5, 5}})},
        FindAllCase{"CaretWithoutMultilineOnlyAtStart", "^a", "a\na", spans({{0, 1}})},
        // Dot stops at a line feed unless (?s).
        FindAllCase{"DotStopsAtLineFeed", "a.", "a\nab", spans({{2, 4}})},
        FindAllCase{"DotAllFlag", "(?s)a.", "a\nab", spans({{0, 2}, {2, 4}})},
        // \w \d \s \b are Unicode.
        FindAllCase{"UnicodeWord", "\\w+", "héllo wörld", spans({{0, 6}, {7, 13}})},
        FindAllCase{"UnicodeDigit", "\\d+", "x٣٤5", spans({{1, 6}})},
        FindAllCase{"UnicodeSpace", "\\s", "a\u00A0b\u2003c", spans({{1, 3}, {4, 7}})},
        FindAllCase{"UnicodeWordBoundary", "\\bé\\w*", "café élan", spans({{6, 11}})},
        // Words keep their combining marks (vowel signs, decomposed accents).
        FindAllCase{"WordIncludesCombiningMarks", "\\w+", "हिंदी e\u0301t\u00E9", spans({{0, 15}, {16, 22}})},
        FindAllCase{"WordClassInBrackets", "[\\w@]+", "a@हिंदी!", spans({{0, 17}})},
        FindAllCase{"NotWordLeavesMarks", "\\W+", "ab\u0301 c", spans({{4, 5}})},
        FindAllCase{"BoundaryNotBeforeCombiningMark", "\\be\\b", "e\u0301 e", spans({{4, 5}})},
        FindAllCase{"NonBoundary", "\\B.", "ab c", spans({{1, 2}})},
        FindAllCase{"SpaceIsWhiteSpaceProperty", "\\s+", "a\u0085b\u180Ec", spans({{1, 3}})},
        FindAllCase{"NotSpaceInClass", "[^\\s]+", "ab\u2003cd", spans({{0, 2}, {5, 7}})},
        FindAllCase{"BackspaceEscapeInClassUntouched", "[\\b]", "a\bb", spans({{1, 2}})},
        // Bracketed POSIX classes are ASCII only.
        FindAllCase{"PosixAlnumIsAscii", "[[:alnum:]]+", "aé1Z", spans({{0, 1}, {3, 5}})},
        FindAllCase{"PosixAlphaIsAscii", "[[:alpha:]]+", "ñab", spans({{2, 4}})},
        FindAllCase{"PosixDigitIsAscii", "[[:digit:]]+", "٣42", spans({{2, 4}})},
        FindAllCase{"PosixSpaceIsAscii", "[[:space:]]", "\u00A0 ", spans({{2, 3}})},
        FindAllCase{"PosixUpperLowerAscii", "[[:upper:]][[:lower:]]", "ÀbCd", spans({{3, 5}})},
        FindAllCase{"PosixPunct", "[[:punct:]]+", "a!-/[`{~b", spans({{1, 8}})},
        FindAllCase{"PosixNegatedIsComplementOfAscii", "[[:^alpha:]]+", "abé1c", spans({{2, 5}})},
        FindAllCase{"PosixWithOtherMembers", "[_[:digit:]x-]+", "a_1x-b", spans({{1, 5}})},
        FindAllCase{"PosixInNegatedClass", "[^[:space:]]+", "ab cd", spans({{0, 2}, {3, 5}})},
        FindAllCase{"BracketFirstIsMember", "[]a]+", "]a]b", spans({{0, 3}})},
        FindAllCase{"EscapedBracketInClass", "[\\][:alpha:]]+", "]éa", spans({{0, 1}, {3, 4}})},
        FindAllCase{"QuotedPosixNameIsLiteral", "\\Q[[:alpha:]]\\E", "[[:alpha:]]", spans({{0, 11}})},
        // Inline flags.
        FindAllCase{"CaseInsensitiveFlag", "(?i)straße", "STRASSE Straße", spans({{8, 15}})},
        FindAllCase{"CaseInsensitiveUnicode", "(?i)é", "É", spans({{0, 2}})},
        FindAllCase{"ScopedFlag", "a(?i:b)c", "aBc aBC", spans({{0, 3}})},
        FindAllCase{"FlagTurnedOff", "(?i)a(?-i)b", "AB Ab", spans({{3, 5}})},
        FindAllCase{"CombinedFlags", "(?mi)^x$", "X\nx", spans({{0, 1}, {2, 3}})},
        FindAllCase{"CaseInsensitivePosixClass", "(?i)[[:lower:]]+", "aBé", spans({{0, 2}})},
        FindAllCase{"ExtendedFlagComments", "(?x) a b # comment [[:alpha:]\n c", "abc", spans({{0, 3}})},
        FindAllCase{"ExtendedPosixStillAscii", "(?x)[[:alpha:]]+ # x", "éab", spans({{2, 4}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Names written as (?P<key>) and (?<value>) share one numbering, in order of their opening
// brackets.
TEST(Regex, NamedGroupsInBothSyntaxes) {
    const Regex re("(?P<key>\\w+)=(?<value>\\d+)?");
    // Group 0, the whole match, is counted too, so two named groups give 3.
    ASSERT_EQ(re.group_count(), 3u);
    EXPECT_EQ(re.group_index("key"), 1u);
    EXPECT_EQ(re.group_index("value"), 2u);
    EXPECT_EQ(re.group_index("none"), std::nullopt);

    // The lone x cannot match because no = follows it. The match starts at byte 3, and the digits
    // after the = at byte 7 are bytes 8 and 9, hence the span 8 to 10.
    auto c = re.captures("x  size=12");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->str(), "size=12");
    EXPECT_EQ(c->get("key"), "size");
    EXPECT_EQ(c->get("value"), "12");
    EXPECT_EQ(c->span("value"), (Span{8, 10}));

    // Here the optional value group takes no part in the match. get() then returns empty text, the
    // same as for a group that matched nothing, so has() or span() is needed to tell the two
    // apart.
    auto d = re.captures("flag=");
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->has("key"));
    EXPECT_FALSE(d->has("value"));
    EXPECT_FALSE(d->has(2));
    EXPECT_EQ(d->get("value"), "");
    EXPECT_EQ(d->span(2), std::nullopt);
    // Asking for a name the pattern lacks answers false rather than failing.
    EXPECT_FALSE(d->has("unknown"));
}

// The offset says where the search begins, but does not cut the text there: anchors and word
// boundaries still look at what stands before it.
TEST(Regex, SearchFromOffsetSeesTheTextBefore) {
    const Regex word("\\bab");
    // At offset 1 the a follows an x, which is no word boundary, so the match is the second ab at
    // 4. Searching a substring from 1 would wrongly match at once.
    EXPECT_EQ(word.find("xab ab", 1), (Span{4, 6}));
    const Regex start("^a");
    // Without (?m), ^ means the start of the whole text, not the start of the search.
    EXPECT_EQ(start.find("aa", 1), std::nullopt);
    const Regex line("(?m)^a");
    // The line feed at 1 lies before the match, so with (?m) the a at 2 begins a line.
    EXPECT_EQ(line.find("b\na", 1), (Span{2, 3}));
    // An offset beyond the two bytes of text gives no match instead of an error.
    EXPECT_EQ(word.find("ab", 3), std::nullopt);
    // An offset inside a character moves to the next character.
    const Regex any(".");
    // The é fills bytes 0 and 1, so offset 1 is its second byte and the search begins at the a.
    EXPECT_EQ(any.find("éa", 1), (Span{2, 3}));
}

// The message has to contain both the pattern and the byte offset of the problem.
TEST(Regex, CompileErrorsSayWhatAndWhere) {
    auto bad = Regex::compile("ab(c");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message().find("ab(c"), std::string::npos) << bad.error().message();
    // The missing bracket is noticed at the end of the pattern, which is 4 bytes long.
    EXPECT_NE(bad.error().message().find("offset 4"), std::string::npos) << bad.error().message();
    // Offsets refer to the pattern as written, before POSIX classes are expanded.
    auto bad2 = Regex::compile("[[:alpha:]](");
    ASSERT_FALSE(bad2.ok());
    // The class takes 11 bytes and the open bracket one more, so the end is at 12; an offset into
    // an expanded class would be a different number.
    EXPECT_NE(bad2.error().message().find("offset 12"), std::string::npos) << bad2.error().message();
    // An unknown POSIX class name and a group name used twice are errors, not silently accepted.
    EXPECT_FALSE(Regex::compile("[[:nosuch:]]").ok());
    EXPECT_FALSE(Regex::compile("(?P<a>x)(?P<a>y)").ok());
}

// Unlike compile(), the constructor has no way to return an error, so it ends the process with a
// message. The DeathTest suffix makes GoogleTest run this suite ahead of ordinary ones, before the
// threads started further down exist.
TEST(RegexDeathTest, BuiltInPatternThatDoesNotCompileEndsTheProgram) {
    EXPECT_DEATH({ const Regex re("(unclosed"); }, "built-in pattern does not compile");
}

// Limited mode rejects constructs at compile time: look-around, back references in their several
// spellings, \K, recursion and group calls, conditions and callouts.
TEST(Regex, LimitedModeRefusesLookAroundAndBackReferences) {
    const char* refused[] = {
        "a(?=b)",    "a(?!b)",    "(?<=a)b",   "(?<!a)b",  "(a)\\1",      "(?<n>a)\\k<n>",
        "(?P<n>a)(?P=n)", "(a)\\g1", "(a)\\g{-1}", "a\\Kb", "(a|(?R))", "(a)(?1)",
        "(a)?(?(1)b|c)", "(*pla:a)", "(?C1)a",
    };
    // Compiling the same pattern again without limits proves that it is valid, so the refusal
    // comes from the construct and not from a syntax mistake.
    for (const char* p : refused) {
        auto r = Regex::compile(p, Limits::Limited);
        ASSERT_FALSE(r.ok()) << p;
        EXPECT_NE(r.error().message().find("not supported"), std::string::npos) << r.error().message();
        // Program patterns may use them.
        EXPECT_TRUE(Regex::compile(p).ok()) << p;
    }
    // Look-alikes that are fine: escapes, classes, quoted text, named groups.
    const char* accepted[] = {"[(?=]", "\\(?=", "\\Q(?=\\E", "(?<name>a)", "(?i)a", "[\\1]", "(?:a)", "a{2}"};
    // A plain search for the characters (?= would refuse some of these, so the check has to know
    // when it is inside a class, a quoted part or an escape. (?<name>a) also starts like a
    // look-behind.
    for (const char* p : accepted) EXPECT_TRUE(Regex::compile(p, Limits::Limited).ok()) << p;
}

// Running into a limit is reported like an ordinary failure to match, so a caller of is_match or
// find_all sees no difference and gets no error.
TEST(Regex, LimitedModeReachingALimitIsNoMatch) {
    // Nested repeats that backtrack exponentially before failing.
    for (const char* p : {"(a+)+$", "(\\w+\\s?)+$", "^(a|a?)+$"}) {
        auto re = Regex::compile(p, Limits::Limited);
        ASSERT_TRUE(re.ok()) << p;
        EXPECT_TRUE(re->limited());
        // For (a+)+$, 60 letters can be divided among the nested repeats in 2^59 ways, and each
        // fails at the final !, so plain backtracking would not end in useful time.
        const std::string text = std::string(60, 'a') + "!";
        EXPECT_FALSE(re->is_match(text)) << p;
        EXPECT_TRUE(re->find_all(text).empty()) << p;
        // Sane input still matches in limited mode.
        EXPECT_EQ(re->find("aaa"), (Span{0, 3})) << p;
    }
}

// The limits must not turn a long but harmless match into no match, so both modes have to give the
// same full span.
TEST(Regex, LongRepetitionsStillMatchInLimitedMode) {
    // Deep backtracking state (one entry per repetition) beyond the JIT's stack.
    std::string text;
    // Each letter is one round of the group: 20000 times two letters make 40000 rounds before the
    // final c.
    for (int i = 0; i < 20000; ++i) text += "ab";
    text += "c";
    for (Limits limits : {Limits::Unlimited, Limits::Limited}) {
        auto re = Regex::compile("(a|b)*c", limits);
        ASSERT_TRUE(re.ok());
        EXPECT_EQ(re->find(text), (Span{0, text.size()}));
    }
}

// replace_all asks the callback for the new text of each match, while replace_all_literal inserts
// its argument unchanged.
TEST(Regex, ReplaceAll) {
    const Regex re("(\\d+)");
    EXPECT_EQ(re.replace_all("a1b22", [](const auto& c) { return "<" + std::string(c.get(1)) + ">"; }),
              "a<1>b<22>");
    // $1 stays two plain characters; it is not read as a reference to the group.
    EXPECT_EQ(re.replace_all_literal("a1b22c", "$1"), "a$1b$1c");
    const Regex empty("x*");
    // x* matches empty at 0, 1, 2 and 3, which puts a dash before each letter and one at the end.
    EXPECT_EQ(empty.replace_all_literal("abc", "-"), "-a-b-c-");
    // Matches are empty at 0, xx from 1 to 3, and empty at 4. The empty one at 3 touches the end
    // of xx and is skipped, so only one dash stands between a and b.
    EXPECT_EQ(empty.replace_all_literal("axxb", "-"), "-a-b-");
}

// The callback returns true to go on and false to stop. After the second letter the size is 2, so
// the c is not visited.
TEST(Regex, ForEachStopsWhenAsked) {
    const Regex re("\\w");
    std::vector<std::string> seen;
    re.for_each("abc", [&](const auto& c) {
        seen.emplace_back(c.str());
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(re.captures_all("x y").size(), 2u);
}

// The literal holds pattern characters, a space, #, a line feed and a non-ASCII letter. The added
// dashes show that the escaped pattern is found inside other text and matches exactly the literal.
TEST(Regex, EscapeMatchesTheLiteral) {
    const std::string literal = "a.b*c (x) [y] {z} ^$|?+\\ # é\n";
    const Regex re(platform::regex::escape(literal));
    EXPECT_EQ(all_texts(re, "--" + literal), (std::vector<std::string>{literal}));
    // In extended mode bare spaces and # comments are dropped from a pattern, so escape() has to
    // protect them as well.
    const Regex extended("(?x)" + platform::regex::escape(literal));
    EXPECT_TRUE(extended.is_match(literal));
}

// Bad bytes count as positions of their own, so spans still point into the caller's original
// bytes.
TEST(Regex, InvalidUtf8TextDoesNotBreakMatching) {
    const Regex re("b+");
    // The b's are bytes 2 and 3. The literal is split because a hex escape would otherwise take
    // the following b's as digits.
    EXPECT_EQ(re.find_all("a\xFF" "bb\xC3"), spans({{2, 4}}));
    const Regex empty("");
    // The empty pattern matches before and after the single bad byte.
    EXPECT_EQ(empty.find_all("\xFF").size(), 2u);
}

// One compiled Regex serves four threads at once without a lock, so find_all must not keep its
// working state unguarded in the shared object.
TEST(Regex, SharedAcrossThreads) {
    static const Regex re("(?m)^\\*+ (\\w+)$");
    std::string text;
    for (int i = 0; i < 200; ++i) text += "* head\nbody\n";
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<std::size_t> counts(4);
    for (std::size_t t = 0; t < counts.size(); ++t)
        threads.emplace_back([&, t] { counts[t] = re.find_all(text).size(); });
    // Joining comes before the counts are read; without it the reads would race with the writes.
    for (auto& th : threads) th.join();
    // Of the two lines added per round only "* head" fits the pattern, giving 200 matches.
    for (std::size_t c : counts) EXPECT_EQ(c, 200u);
}

}  // namespace regex_test
}  // namespace
