#include "platform/unicode.hpp"
#include "platform/unicode_width.hpp"
#include "platform/unicode_words.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace platform::unicode {
namespace unicode_test {
void PrintTo(const Span& s, std::ostream* os) { *os << '[' << s.start << ", " << s.end << ')'; }
}  // namespace platform::unicode

namespace {

namespace u = platform::unicode;
using u::Span;

TEST(Utf8, ValidationFindsTheFirstBadByte) {
    struct Case {
        std::string bytes;
        std::optional<std::size_t> first_invalid;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"plain", std::nullopt},
        {"é€😀", std::nullopt},
        {"a\x80", 1},                   // lone continuation
        {"ab\xC3", 2},                  // truncated at the end
        {"\xC0\xAF", 0},                // overlong
        {"\xE0\x80\xAF", 0},            // overlong three-byte
        {"x\xED\xA0\x80", 1},           // surrogate
        {"\xF4\x90\x80\x80", 0},        // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xF0\x9F\x98", 0},            // truncated four-byte
        {"ok\xE2\x82\xACz\xFF", 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u::first_invalid_utf8(c.bytes), c.first_invalid) << c.bytes;
        EXPECT_EQ(u::is_valid_utf8(c.bytes), !c.first_invalid.has_value()) << c.bytes;
    }
}

TEST(Utf8, LossyConversionReplacesEachMaximalBadSubsequenceOnce) {
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(u::to_valid_utf8_lossy("abc"), "abc");
    EXPECT_EQ(u::to_valid_utf8_lossy("a\xFF" "b"), "a" + r + "b");
    EXPECT_EQ(u::to_valid_utf8_lossy("\xE2\x82"), r);               // one truncated sequence
    EXPECT_EQ(u::to_valid_utf8_lossy("\xE2\x82" "a"), r + "a");
    EXPECT_EQ(u::to_valid_utf8_lossy("\xC0\xAF"), r + r);           // never a valid prefix
    EXPECT_EQ(u::to_valid_utf8_lossy("\xED\xA0\x80"), r + r + r);   // surrogate
    EXPECT_EQ(u::to_valid_utf8_lossy("\xF0\x9F\x98\xF0\x9F\x98\x80"), r + "😀");
}

TEST(Utf8, DecodingTreatsEachBadByteAsOneReplacementCharacter) {
    const std::string text = "aé\xFF€😀";
    EXPECT_EQ(u::decode_at(text, 0).code_point, U'a');
    EXPECT_EQ(u::decode_at(text, 1).code_point, U'é');
    EXPECT_EQ(u::decode_at(text, 1).length, 2u);
    EXPECT_EQ(u::decode_at(text, 3).code_point, 0xFFFDu);
    EXPECT_EQ(u::decode_at(text, 3).length, 1u);
    EXPECT_EQ(u::decode_at(text, 4).code_point, U'€');
    EXPECT_EQ(u::decode_at(text, 7).code_point, U'😀');
    EXPECT_EQ(u::decode_at(text, 11).length, 0u);
    EXPECT_EQ(u::decode_before(text, 11).code_point, U'😀');
    EXPECT_EQ(u::decode_before(text, 7).code_point, U'€');
    EXPECT_EQ(u::decode_before(text, 4).length, 1u);
    EXPECT_EQ(u::decode_before(text, 3).code_point, U'é');
    EXPECT_EQ(u::decode_before(text, 0).length, 0u);

    EXPECT_EQ(u::char_count(text), 5u);
    EXPECT_EQ(u::offset_of_char(text, 2), 3u);
    EXPECT_EQ(u::offset_of_char(text, 99), text.size());
    EXPECT_EQ(u::utf16_length(text), 6u);
    EXPECT_EQ(u::next_char(text, 1), 3u);
    EXPECT_EQ(u::prev_char(text, 7), 4u);
    EXPECT_EQ(u::prev_char(text, 4), 3u);
    EXPECT_FALSE(u::is_char_boundary(text, 2));
    EXPECT_TRUE(u::is_char_boundary(text, 4));
    EXPECT_EQ(u::floor_char_boundary(text, 9), 7u);
    EXPECT_EQ(u::ceil_char_boundary(text, 8), 11u);
    EXPECT_EQ(u::ceil_char_boundary(text, 99), text.size());
    // A stray continuation byte is a character of its own.
    EXPECT_TRUE(u::is_char_boundary("a\x80\x80", 2));
}

TEST(Utf8, Encoding) {
    EXPECT_EQ(u::encode_utf8(U'A'), "A");
    EXPECT_EQ(u::encode_utf8(0xE9), "é");
    EXPECT_EQ(u::encode_utf8(0x20AC), "€");
    EXPECT_EQ(u::encode_utf8(0x1F600), "😀");
    EXPECT_EQ(u::encode_utf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(u::encode_utf8(0x110000), "\xEF\xBF\xBD");
    EXPECT_EQ(u::utf8_length(0x7FF), 2u);
    EXPECT_EQ(u::utf8_length(0x10000), 4u);
}

TEST(Unicode, Properties) {
    EXPECT_TRUE(u::is_white_space(U' '));
    EXPECT_TRUE(u::is_white_space(0x00A0));
    EXPECT_TRUE(u::is_white_space(0x3000));
    EXPECT_FALSE(u::is_white_space(0x200B));  // zero width space is not White_Space
    EXPECT_TRUE(u::is_alphabetic(U'é'));
    EXPECT_TRUE(u::is_alphabetic(0x4E2D));
    EXPECT_FALSE(u::is_alphabetic(U'1'));
    EXPECT_TRUE(u::is_numeric(0x0663));   // Arabic-Indic three
    EXPECT_TRUE(u::is_numeric(0x2163));   // Roman numeral four (Nl)
    EXPECT_TRUE(u::is_numeric(0x00BD));   // one half (No)
    EXPECT_TRUE(u::is_alphanumeric(U'x'));
    EXPECT_TRUE(u::is_alphanumeric(U'7'));
    EXPECT_FALSE(u::is_alphanumeric(U'_'));
}

TEST(Unicode, DisplayWidthCountsColumnsOfAMonospaceGrid) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"plain", 5},
        {"Caf\u00e9", 4},             // precomposed é
        {"Cafe\u0301", 4},            // e + combining acute
        {"\u65e5\u672c\u8a9e", 6},     // CJK ideographs
        {"\uff21", 2},                 // fullwidth A
        {"\ud55c\uae00", 4},           // Hangul syllables
        {"\u1100\u1161\u11a8", 2},     // conjoining jamo: one syllable
        {"\U0001F600", 2},             // emoji
        {"a\u200bb", 2},              // zero width space
        {"a\tb", 3},
        {"\x01\x7f", 0},
        {"\xff", 1},                  // an invalid byte shows as one replacement character
    };
    for (const Case& c : cases) EXPECT_EQ(u::display_width(c.text), c.width) << c.text;
}

TEST(Unicode, TrimWhiteSpace) {
    EXPECT_EQ(u::trim(" \t\u00A0ab c\u3000\n"), "ab c");
    EXPECT_EQ(u::trim_start("  x "), "x ");
    EXPECT_EQ(u::trim_end("  x "), "  x");
    EXPECT_EQ(u::trim(" \u2003 "), "");
    EXPECT_EQ(u::trim(""), "");
    EXPECT_EQ(u::trim(" \xFF "), "\xFF");
}

TEST(Unicode, FullCaseMappingInTheRootLocale) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"Hello", "hello", "HELLO"},
        {"straße", "straße", "STRASSE"},
        {"İstanbul", "i̇stanbul", "İSTANBUL"},  // dotted capital I lowers to i + U+0307
        {"ﬁ", "ﬁ", "FI"},
        {"ΣΟΦΟΣ", "\u03C3\u03BF\u03C6\u03BF\u03C2", "ΣΟΦΟΣ"},  // final sigma
        {"I", "i", "I"},                          // root locale: no Turkish dotless i
        {"a\xFF" "B", "a\xEF\xBF\xBD" "b", "A\xEF\xBF\xBD" "B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u::to_lower(c.text), c.lower) << c.text;
        EXPECT_EQ(u::to_upper(c.text), c.upper) << c.text;
    }
    EXPECT_EQ(u::ascii_lower("ÀB-c"), "Àb-c");
    EXPECT_EQ(u::ascii_upper("àb-C"), "àB-C");
    EXPECT_TRUE(u::ascii_iequals("Key_1", "kEY_1"));
    EXPECT_FALSE(u::ascii_iequals("É", "é"));
    EXPECT_FALSE(u::ascii_iequals("a", "ab"));
}

TEST(Unicode, LoweredTextMapsBackToTheOriginal) {
    const std::string original = "Aİß";
    const u::LoweredText lowered = u::lower_with_offsets(original);
    EXPECT_EQ(lowered.text, "ai̇ß");
    // 'a' from 0; "i" + U+0307 (3 bytes) from 1; "ß" (2 bytes) from 3; end 5.
    EXPECT_EQ(lowered.source_offsets, (std::vector<std::size_t>{0, 1, 1, 1, 3, 3, 5}));
    EXPECT_EQ(lowered.to_source({1, 2}, original), (Span{1, 3}));  // part of İ maps to all of it
    EXPECT_EQ(lowered.to_source({0, 6}, original), (Span{0, 5}));
    EXPECT_EQ(lowered.to_source({4, 4}, original), (Span{3, 3}));
}

TEST(Unicode, CaseInsensitiveSearchReportsOriginalOffsets) {
    struct Case {
        const char* haystack;
        const char* needle;
        std::size_t from;
        std::optional<Span> expected;
    };
    const Case cases[] = {
        {"Hello World", "world", 0, Span{6, 11}},
        {"xİSTANBUL", "istanbul", 0, std::nullopt},       // "i̇stanbul" is not "istanbul"
        {"xİSTANBUL", "i̇stanbul", 0, Span{1, 10}},
        {"xİSTANBUL", "i", 0, Span{1, 3}},                // whole İ, never half of it
        {"ÀÉ straße", "É STRAßE", 0, Span{2, 12}},
        {"abcABC", "abc", 1, Span{3, 6}},
        {"abc", "", 2, Span{2, 2}},
        {"abc", "x", 0, std::nullopt},
        {"abc", "a", 4, std::nullopt},
        {"ΣΑΣ σας", "σας", 0, Span{0, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u::find_case_insensitive(c.haystack, c.needle, c.from), c.expected)
            << c.haystack << " / " << c.needle;
}

TEST(Unicode, SegmentationKeepsToCharactersAndClusters) {
    using V = std::vector<std::size_t>;
    EXPECT_EQ(u::line_break_opportunities(""), V{});
    EXPECT_EQ(u::line_break_opportunities("one two\tthree"), (V{4, 8}));
    EXPECT_EQ(u::line_break_opportunities("a\r\nb"), (V{3}));  // never between CR and LF
    // Words, the space run between them and each punctuation mark apart; "can't" stays one word.
    EXPECT_EQ(u::word_boundaries("can't  stop, x"), (V{5, 7, 11, 12, 13}));
    // e + combining acute, a flag (two regional indicators), then x.
    EXPECT_EQ(u::grapheme_boundaries("e\xCC\x81\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7x"), (V{3, 11}));
    // Bad bytes count as characters of their own; no position falls inside one.
    std::string bad = "a \xE2\x82 b\xFF";
    for (auto v : {u::line_break_opportunities(bad), u::grapheme_boundaries(bad), u::word_boundaries(bad)})
        for (auto pos : v) EXPECT_TRUE(u::is_char_boundary(bad, pos)) << pos;
}

// ASCII text is cut without ICU: every character a cluster, CR LF one. A
// character after it sends the same text through ICU's rules, whose answer
// must be the same before it (an "é" extends nothing before it).
TEST(Unicode, AsciiClustersAreThoseOfTheUnicodeRules) {
    using V = std::vector<std::size_t>;
    EXPECT_EQ(u::grapheme_boundaries("ab\r\ncd"), (V{1, 2, 4, 5}));
    EXPECT_EQ(u::grapheme_boundaries("\r\r\n\n"), (V{1, 3}));
    EXPECT_EQ(u::grapheme_boundaries("x"), V{});
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7f; };
    const std::string alphabet = "a Z9-\t\r\n\x01\x7f.'";
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (std::uint32_t n = next() % 40 + 1; n > 0; --n) text += alphabet[next() % alphabet.size()];
        V through_icu = u::grapheme_boundaries(text + "\xC3\xA9");
        while (!through_icu.empty() && through_icu.back() >= text.size()) through_icu.pop_back();
        ASSERT_EQ(u::grapheme_boundaries(text), through_icu) << round;
    }
}

}  // namespace unicode_test
}  // namespace
