#include "base/number_input.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace number_input_test {

using number_input::step_value;

TEST(NumberStep, Table) {
    struct Case {
        const char* text;
        bool increment;
        std::optional<double> min, max;
        double step;
        std::optional<std::string> expected;
    } cases[] = {
        {"1.25", true, {}, {}, 0.1, "1.35"},  // decimals from the text
        {"1", true, {}, {}, 0.25, "1.25"},    // decimals from the step
        {"9", true, {}, 10.0, 5, "10"},
        {"10", true, {}, 10.0, 5, std::nullopt},  // already at the bound
        {"0.5", false, 0.0, {}, 1, "0.0"},
        {" 2 ", true, {}, {}, 1, "3"},
        {"", true, {}, {}, 1, "1"},
        {"abc", false, {}, {}, 1, "-1"},
        {"3", true, {}, {}, 0, std::nullopt},  // a zero step does not move
        {"1", true, {}, 1.125, 5, "1.125"},   // decimals from the bound that was hit
        {"1", true, {}, {}, 1e-5, "1.00001"},  // the step's shortest text, not its exponent form
        {"1.2.3", true, {}, {}, 1, "1.0"},      // unparsable; fraction counted up to the second point
        {"+4", false, {}, {}, 1, "3"},
        {"\u00a05\u3000", true, {}, {}, 1, "6"},  // Unicode white space
        {"1e3", true, {}, {}, 1, "1001"},
        {"nan", true, {}, {}, 1, std::nullopt},
        {"1", true, {}, {}, std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(step_value(c.text, c.increment, c.min, c.max, c.step), c.expected) << c.text;
}

TEST(NumberStep, HugeFractionsAreCapped) {
    std::string text = "1." + std::string(100000, '0');
    auto r = step_value(text, true, {}, {}, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 2 + number_input::kMaxFractionDigits);
    EXPECT_EQ(r->substr(0, 4), "2.00");
    // A tiny step keeps all of its digits.
    EXPECT_EQ(number_input::shortest_fraction_digits(5e-324), 324u);
}

}  // namespace number_input_test
