/*
 * Checks the conversion between numbers and decimal text in both directions, along with saturating
 * arithmetic. The parsers return an optional that is empty when the text breaks the grammar; an
 * integer out of range is also empty, whereas a float out of range becomes infinity or zero.
 * Formatting comes in two kinds: the shortest fixed notation that identifies the value, and an
 * exact expansion rounded to a given number of decimals. A loop over random bit patterns ties the
 * shortest form to the parsers by demanding the same value back.
 */
#include "platform/numbers.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <limits>
#include <random>

namespace numbers_test {

namespace {

namespace n = platform::numbers;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, FloatGrammar) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Out of range is not an error: 1e400 gives infinity and 1e-400 gives zero. The cases near
    // 5e-324 sit on either side of half the smallest double, about 2.47e-324, so 2.5e-324 rounds
    // up to it and 2.4e-324 down to zero. The long mantissas with large exponents do the same
    // around the largest double. Spaces, hex, digit separators and non-ASCII digits are refused.
    const Case cases[] = {
        {"0", 0.0},         {"42", 42.0},        {"-3.5", -3.5},      {"+2", 2.0},
        {"1.", 1.0},        {".5", 0.5},         {"-.5", -0.5},       {"1e3", 1000.0},
        {"2.5E-3", 0.0025}, {"1e+2", 100.0},     {"007", 7.0},        {"inf", kInf},
        {"-Infinity", -kInf}, {"+INF", kInf},    {"iNfInItY", kInf},  {"1e400", kInf},
        {"-1e400", -kInf},  {"1e-400", 0.0},     {"4.9e-324", 4.9e-324}, {"2.5e-324", 5e-324},
        {"2.4e-324", 0.0},  {"1797693134862315708e290", 1.7976931348623157e308}, {"17976931348623159e292", kInf},  {"0.000001e-318", 0.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt},
        {"e5", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"0x10", std::nullopt}, {"1,5", std::nullopt}, {"1_000", std::nullopt},
        {"in", std::nullopt}, {"infinit", std::nullopt}, {"nan(1)", std::nullopt}, {"--1", std::nullopt},
        {"+-1", std::nullopt}, {"1.2.3", std::nullopt}, {"١", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = n::parse_f64(c.text);
        // Must stop the test on a mismatch, since the comparison below dereferences both
        // optionals. The quotes in the message make an empty or space-padded input visible.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_EQ(*v, *c.value) << c.text;
        }
    }
    // NaN is unequal even to itself, so these cases cannot sit in the table above and need isnan.
    for (const char* text : {"nan", "NaN", "-NAN", "+nan"}) {
        const auto v = n::parse_f64(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_TRUE(std::isnan(*v)) << text;
    }
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(*n::parse_f64("-0")));
    EXPECT_EQ(n::parse_f32("0.1"), 0.1f);
    EXPECT_EQ(n::parse_f32("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(n::parse_f32("3.4028235e38"), std::numeric_limits<float>::max());
    // The smallest float is about 1.4e-45. The input is more than half of that, so it rounds up
    // and does not vanish.
    EXPECT_EQ(n::parse_f32("1e-45"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(n::parse_f32("-1e-50"), -0.0f);
    EXPECT_TRUE(std::signbit(*n::parse_f32("-1e-50")));
}

TEST(Numbers, IntegerGrammarAndOverflow) {
    EXPECT_EQ(n::parse_u64("0"), 0u);
    EXPECT_EQ(n::parse_u64("+17"), 17u);
    EXPECT_EQ(n::parse_u64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    // One past the maximum yields nothing; integers neither wrap nor clamp.
    EXPECT_EQ(n::parse_u64("18446744073709551616"), std::nullopt);
    EXPECT_EQ(n::parse_u64("-1"), std::nullopt);
    // The unsigned grammar has no minus sign at all, so even a negative zero is refused.
    EXPECT_EQ(n::parse_u64("-0"), std::nullopt);
    EXPECT_EQ(n::parse_u64("++1"), std::nullopt);
    EXPECT_EQ(n::parse_u64("+"), std::nullopt);
    EXPECT_EQ(n::parse_u64(""), std::nullopt);
    EXPECT_EQ(n::parse_u64(" 1"), std::nullopt);
    EXPECT_EQ(n::parse_u64("1.0"), std::nullopt);
    EXPECT_EQ(n::parse_u64("1e2"), std::nullopt);
    EXPECT_EQ(n::parse_u64("0x1"), std::nullopt);
    // Leading zeros do not switch to octal, which would give 10.
    EXPECT_EQ(n::parse_u64("00012"), 12u);

    // The minimum's magnitude is one more than the maximum, so the same digits are valid with a
    // minus and refused without it two lines below.
    EXPECT_EQ(n::parse_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(n::parse_i64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(n::parse_i64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(n::parse_i64("-9223372036854775809"), std::nullopt);
    EXPECT_EQ(n::parse_i64("+5"), 5);
    EXPECT_EQ(n::parse_i64("-"), std::nullopt);
    EXPECT_EQ(n::parse_i64("-+5"), std::nullopt);
    EXPECT_EQ(n::parse_i64("+-5"), std::nullopt);

    EXPECT_EQ(n::parse_u32("4294967295"), 4294967295u);
    EXPECT_EQ(n::parse_u32("4294967296"), std::nullopt);
    EXPECT_EQ(n::parse_i32("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(n::parse_i32("2147483648"), std::nullopt);
    EXPECT_EQ(n::parse_usize("12"), 12u);
}

TEST(Numbers, ShortestFixedNotation) {
    struct Case {
        double value;
        std::string text;
    };
    // No exponent appears at any size. 5e-324 therefore needs 323 zeros after the point before its
    // single digit.
    const Case cases[] = {
        {3.0, "3"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {-3.0, "-3"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e15, "1000000000000000"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {1.5e-10, "0.00000000015"},
        {123456.789, "123456.789"},
        {-0.0, "-0"},
        {0.0, "0"},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {std::nan(""), "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(n::format_f64(c.value), c.text) << c.text;
    EXPECT_EQ(n::format_f64(1.7976931348623157e308).size(), 309u);

    EXPECT_EQ(n::format_f32(0.65f), "0.65");
    EXPECT_EQ(n::format_f32(16.0f), "16");
    EXPECT_EQ(n::format_f32(0.1f), "0.1");
    EXPECT_EQ(n::format_f32(1e-7f), "0.0000001");
    // Only the eight digits that identify the float are kept, and zeros fill the rest, although
    // its exact integer value has other digits there.
    EXPECT_EQ(n::format_f32(3.4028235e38f), "340282350000000000000000000000000000000");
}

TEST(Numbers, ShortestFormReadsBackExactly) {
    // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 3000; ++i) {
        double d = 0;
        const std::uint64_t bits = rng();
        // Copying raw bits reaches the whole range of exponents, subnormals included, which a
        // uniform distribution over values would hardly touch.
        std::memcpy(&d, &bits, sizeof d);
        // Infinity and NaN are passed over: NaN could never compare equal. The continue also skips
        // the float half of this round.
        if (!std::isfinite(d)) continue;
        const std::string text = n::format_f64(d);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        const auto back = n::parse_f64(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, d) << text;

        float f = 0;
        // The low 32 bits of the same draw serve as a float pattern.
        const auto fbits = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &fbits, sizeof f);
        if (!std::isfinite(f)) continue;
        EXPECT_EQ(n::parse_f32(n::format_f32(f)), f);
    }
}

TEST(Numbers, ExactFixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding works on the exact binary value, and only true ties go to the even digit: 0.125
    // gives 0.12 and 0.375 gives 0.38. 2.675 is stored slightly below its decimal form, so it
    // gives 2.67. A negative count of decimals acts as zero.
    const Case cases[] = {
        {2.5, 0, "2"},          // exact tie: to even
        {3.5, 0, "4"},
        {0.125, 2, "0.12"},     // exact tie
        {0.375, 2, "0.38"},
        {1.005, 2, "1.00"},     // 1.005 is really 1.00499999999999989...
        {2.675, 2, "2.67"},
        {1.0, 3, "1.000"},
        {-1.25, 1, "-1.2"},
        {-0.0, 2, "-0.00"},
        {0.1, 20, "0.10000000000000000555"},
        {1e22, 0, "10000000000000000000000"},
        {123.456, -1, "123"},
        {std::nan(""), 2, "NaN"},
        {-kInf, 2, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(n::format_fixed(c.value, c.decimals), c.text) << c.text;
    // The count of decimals is not capped at what a double can hold: "0." plus 2000 digits makes
    // 2002 characters.
    EXPECT_EQ(n::format_fixed(0.5, 2000).size(), 2002u);
}

TEST(Numbers, SaturatingArithmetic) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(n::saturating_add(1, 2), 3u);
    EXPECT_EQ(n::saturating_add(max, 1), max);
    // 2^31 times 4 is 2^33, which 32-bit arithmetic would wrap to 0, so the product must be formed
    // in 64 bits.
    EXPECT_EQ(n::saturating_mul(1u << 31, 4), std::uint64_t{1} << 33);
    EXPECT_EQ(n::saturating_mul(max / 2, 3), max);
}

}  // namespace

}  // namespace numbers_test
