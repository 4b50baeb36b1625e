/*
 * Checks how masked inputs turn typed text into display text and back. Normalising maps full-width
 * characters to ASCII, a mask groups digits or fills pattern slots, unmasking strips what the mask
 * added, and validity accepts unfinished input as well as complete values.
 */
#include "base/input/mask_pattern.hpp"

#include <gtest/gtest.h>

namespace input {
namespace mask_pattern_test {
namespace {

TEST(NumberNormalisation, FullWidthForms) {
    // Inputs are spelled as UTF-8 bytes. The literal ending in "5" is split in two because a hex
    // escape takes in every hex digit that follows it.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"12345", "12345"},
        {"\xE2\x88\x92\xEF\xBC\x91\xEF\xBC\x92", "-12"},        // minus sign, full-width 1 2
        {"\xEF\xBC\x8B\xEF\xBC\x99\xEF\xBC\x8E\xEF\xBC\x95", "+9.5"},
        {"1\xE3\x80\x82" "5", "1.5"},                            // ideographic full stop
        {"\xEF\xBC\x91\xEF\xBC\x8C\xEF\xBC\x90", "1,0"},
        {"a\xEF\xBC\x8D", "a-"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_number_input(c.in), c.out) << c.in;
}

TEST(NumberMask, MaskAndUnmask) {
    struct Case {
        std::optional<std::size_t> fraction;
        std::string in, shown;
    } cases[] = {
        {std::nullopt, "1234567.891", "1,234,567.891"},
        {2, "1234567.891", "1,234,567.89"},
        {0, "1234567.891", "1,234,567"},
        {std::nullopt, "-1234", "-1,234"},
        {std::nullopt, "1,2,3,4", "1,234"},
        {std::nullopt, "123", "123"},
        {std::nullopt, "", ""},
        {std::nullopt, "12.", "12."},
    };
    // Extra fraction digits are cut, not rounded: with a limit of 0, 1234567.891 gives 1,234,567
    // and the dot goes too.
    for (const auto& c : cases) EXPECT_EQ(MaskPattern::number(U',', c.fraction).mask(c.in), c.shown) << c.in;
    auto m = MaskPattern::number(U',', std::nullopt);
    EXPECT_EQ(m.unmask("1,234,567.891"), "1234567.891");
    // Trailing fraction zeros are dropped but the dot stays, so 1,000.000 becomes "1000.".
    EXPECT_EQ(m.unmask("1,000.500"), "1000.5");
    EXPECT_EQ(m.unmask("1,000.000"), "1000.");
    EXPECT_EQ(m.unmask("1,000"), "1000");
    auto plain = MaskPattern::number(std::nullopt, std::nullopt);
    EXPECT_EQ(plain.mask("1234"), "1234");
    // Without a separator the text comes back unchanged, zeros included.
    EXPECT_EQ(plain.unmask("1.500"), "1.500");
}

TEST(NumberMask, Validity) {
    auto m = MaskPattern::number(U',', std::nullopt);
    for (const char* ok : {"", "-12", "12.5", "+1,000", "1.2,5"}) EXPECT_TRUE(m.is_valid(ok)) << ok;
    for (const char* bad : {"1-2", "1.2.3", "12a", "1.-2", "--1"}) EXPECT_FALSE(m.is_valid(bad)) << bad;
    EXPECT_TRUE(m.is_valid("-"));  // a sign alone is a start of a number
    EXPECT_FALSE(MaskPattern::number(std::nullopt, std::nullopt).is_valid("1,000"));
}

TEST(PatternMask, PhoneLikePattern) {
    auto m = MaskPattern::pattern("999-9999");
    EXPECT_EQ(m.mask("1234567"), "123-4567");
    EXPECT_EQ(m.mask("123-4567"), "123-4567");
    // The literal is written before the letter fails the digit slot, so the dash remains.
    EXPECT_EQ(m.mask("123a"), "123-");
    EXPECT_EQ(m.mask("12"), "12");
    EXPECT_EQ(m.placeholder(), "___-____");
    EXPECT_EQ(m.unmask("123-4567"), "1234567");
    EXPECT_TRUE(m.is_valid("1234567"));
    EXPECT_TRUE(m.is_valid("12"));
    EXPECT_FALSE(m.is_valid("12345678"));
    EXPECT_FALSE(m.is_valid("abc"));
    EXPECT_FALSE(MaskPattern::number(U',', 2).placeholder());
    EXPECT_FALSE(MaskPattern().placeholder());
    auto letters = MaskPattern::pattern("AA*");
    EXPECT_EQ(letters.mask("ab9"), "ab9");
    // Masking stops at the first mismatch; later characters aren't tried in that slot.
    EXPECT_EQ(letters.mask("a99"), "a");
}

}  // namespace
}  // namespace mask_pattern_test
}  // namespace input
