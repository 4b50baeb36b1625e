#include "base/text/selection/word_boundary.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/input/selection.hpp"

namespace word_boundary_test {

namespace {

using input::ByteRange;
using text_boundary::CharType;

TEST(WordBoundary, CharacterClasses) {
    struct Row {
        char32_t c;
        CharType type;
    };
    for (const Row& r : std::initializer_list<Row>{
             {U'_', CharType::Word},       {U'7', CharType::Word},        {U'Q', CharType::Word},
             {0xC0, CharType::Word},       {0xD7, CharType::Word},        {0xF7, CharType::Word},  // × and ÷ too
             {0x24F, CharType::Word},      {0x301, CharType::Word},       {0x416, CharType::Word},
             {0x1E9E, CharType::Word},     {0x250, CharType::Other},      {0x3B1, CharType::Other},  // Greek
             {0x6F22, CharType::Other},    {U'-', CharType::Other},       {U',', CharType::Other},
             {U'\n', CharType::Newline},   {U'\r', CharType::Newline},    {U' ', CharType::Whitespace},
             {U'\t', CharType::Whitespace}, {0x0B, CharType::Whitespace}, {0x0C, CharType::Whitespace},
             {0x85, CharType::Whitespace}, {0xA0, CharType::Whitespace},  {0x2007, CharType::Whitespace},
             {0x200B, CharType::Other},    {0x3000, CharType::Whitespace}, {0x202F, CharType::Whitespace},
         }) {
        EXPECT_EQ(text_boundary::char_type(r.c), r.type) << std::hex << static_cast<std::uint32_t>(r.c);
    }
}

// The string form of read-only text and the rope form of the text editing
// model follow one rule; only the end of the text differs (the rope form
// gives none there, the string form the last character's word).
TEST(WordBoundary, WordRangesOfStringsAndRopes) {
    struct Row {
        std::string text;
        std::size_t offset;
        std::optional<ByteRange> in_string;
        std::optional<ByteRange> in_rope;
    };
    std::string letters(300, 'a');
    for (const Row& r : std::initializer_list<Row>{
             {"ab_cd_e fgh", 2, ByteRange{0, 7}, ByteRange{0, 7}},  // underscores join the word
             {"ab_cd_e fgh", 7, ByteRange{7, 8}, ByteRange{7, 8}},  // the single space
             {"ab  \t cd", 3, ByteRange{2, 6}, ByteRange{2, 6}},    // a white-space run
             {"a,b", 1, ByteRange{1, 2}, ByteRange{1, 2}},          // a comma alone
             {"a,,b", 1, ByteRange{1, 2}, ByteRange{1, 2}},         // punctuation one at a time
             {letters, 150, ByteRange{22, 279}, ByteRange{22, 279}},  // 128 + 1 + 128 characters
             {"foo bar", 7, ByteRange{4, 7}, std::nullopt},       // at the text length
             {"foo bar", 99, ByteRange{4, 7}, std::nullopt},      // past it
             {"", 0, std::nullopt, std::nullopt},
             {"caf\xC3\xA9 na\xC3\xAFve", 1, ByteRange{0, 5}, ByteRange{0, 5}},  // café: diacritics join
             {"caf\xC3\xA9", 4, ByteRange{0, 5}, ByteRange{0, 5}},  // inside é: its start
             {"\xCE\xB1\xCE\xB2\xCE\xB3", 2, ByteRange{2, 4}, ByteRange{2, 4}},  // Greek one by one
             {"\xE6\xBC\xA2\xE5\xAD\x97", 3, ByteRange{3, 6}, ByteRange{3, 6}},  // CJK one by one
             {"a\xC3\x97" "b c", 0, ByteRange{0, 4}, ByteRange{0, 4}},  // × is a word character
             {"a\r\nb", 1, ByteRange{1, 2}, ByteRange{1, 2}},           // CR alone
             {"a\r\nb", 2, ByteRange{2, 3}, ByteRange{2, 3}},           // LF alone
             {"x\n\n\ny", 2, ByteRange{2, 3}, ByteRange{2, 3}},         // line breaks never join
         }) {
        EXPECT_EQ(selection::word_range_at(r.text, r.offset), r.in_string) << r.text << " @" << r.offset;
        EXPECT_EQ(input::word_range_at(input::Rope(r.text), r.offset), r.in_rope) << r.text << " @" << r.offset;
    }
}

TEST(WordBoundary, InvalidBytesOfAStringStandAlone) {
    // A stray byte counts as one character of its own; no range splits a valid one.
    std::string text = "ab\xFF" "cd\xE2\x82";
    EXPECT_EQ(selection::word_range_at(text, 2), (ByteRange{2, 3}));
    EXPECT_EQ(selection::word_range_at(text, 1), (ByteRange{0, 2}));
    EXPECT_EQ(selection::word_range_at(text, 3), (ByteRange{3, 5}));
    auto last = selection::word_range_at(text, text.size());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->end, text.size());
    EXPECT_LE(last->start, 6u);
}

TEST(WordBoundary, BoundedIteratorsStopTheWalk) {
    // Iterators that end early (a bounded view of the text) end the range there.
    std::string before = "cba", after = "ef";
    std::size_t b = 0, a = 0;
    text_boundary::CharSource back = [&]() -> std::optional<platform::unicode::Decoded> {
        if (b == 2) return std::nullopt;
        return platform::unicode::Decoded{static_cast<char32_t>(before[b++]), 1};
    };
    text_boundary::CharSource forward = [&]() -> std::optional<platform::unicode::Decoded> {
        if (a == after.size()) return std::nullopt;
        return platform::unicode::Decoded{static_cast<char32_t>(after[a++]), 1};
    };
    EXPECT_EQ(text_boundary::word_range_from_chars(10, {U'd', 1}, back, forward), (ByteRange{8, 13}));
}

}  // namespace

}  // namespace word_boundary_test
