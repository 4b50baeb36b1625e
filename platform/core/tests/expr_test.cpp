/*
 * Checks the expression evaluator through its text input and its result, with `test_lookup`
 * supplying the names an expression may use. `eval_ok` carries the cases that must succeed, while
 * those that must fail call `evaluate` directly and look at the error. The tests cover operator
 * grouping, names and calls, IEEE results, malformed text and very deep nesting.
 */
#include "platform/expr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace expr_test {

namespace {

using platform::expr::evaluate;

// Knows "x" (bare, 10), "sum" (any count) and "neg" (exactly one argument).
std::optional<double> test_lookup(std::string_view name, std::span<const double> args) {
    // A bare name arrives with no arguments, so "x" is told from "x(1)" by the empty span.
    if (name == "x" && args.empty()) return 10.0;
    if (name == "sum") {
        double total = 0;
        for (double a : args) total += a;
        return total;
    }
    if (name == "neg" && args.size() == 1) return -args[0];
    // No value covers both an unknown name and a known one with the wrong number of arguments.
    return std::nullopt;
}

double eval_ok(std::string_view text) {
    auto result = evaluate(text, test_lookup);
    EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message());
    // NaN equals nothing, so a failed evaluation also fails the caller's comparison, and the
    // remaining cases still run.
    return result.ok() ? *result : std::nan("");
}

TEST(Expr, PrecedenceAndAssociativity) {
    struct Case {
        const char* text;
        double expected;
    };
    // Cases are chosen so that the wrong grouping gives another number: 2 ^ 3 ^ 2 taken from the
    // left would be 64, and 10 - 4 - 3 taken from the right would be 9.
    const std::vector<Case> cases = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 4 - 3", 3},        // left-associative
        {"8 / 4 / 2", 1},
        {"2 ^ 3 ^ 2", 512},       // right-associative
        {"-2 ^ 2", -4},           // unary minus looser than ^
        {"(-2) ^ 2", 4},
        {"2 ^ -1", 0.5},          // a signed exponent
        {"2 ^ -1 ^ 2", 0.5},      // 2^(-(1^2))
        {"-3 * -2", 6},
        {"3 - -2", 5},
        {"--3", 3},
        {"+3", 3},
        {"7 % 4", 3},
        {"-7 % 4", -3},           // the sign follows the dividend
        {"7 % 4 * 2", 6},         // same level as *, left to right
        {"1 + 7 % 4", 4},
        {"2 * 3 ^ 2", 18},
        {"1.5e2 + .5 + 2.", 152.5},
        {"2.5E-1", 0.25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(eval_ok(c.text), c.expected) << c.text;
}

TEST(Expr, NamesGoToTheLookup) {
    EXPECT_DOUBLE_EQ(eval_ok("x * 2"), 20);
    EXPECT_DOUBLE_EQ(eval_ok("sum(1, 2, 3)"), 6);
    EXPECT_DOUBLE_EQ(eval_ok("sum()"), 0);
    EXPECT_DOUBLE_EQ(eval_ok("sum(1 + 1, sum(2, 3) * 2)"), 12);
    EXPECT_DOUBLE_EQ(eval_ok("neg(4) ^ 2"), 16);
    EXPECT_DOUBLE_EQ(eval_ok(" \t sum( 1 ,2 ) \n"), 3);

    auto unknown = evaluate("y + 1", test_lookup);
    ASSERT_FALSE(unknown.ok());
    // The message must name the identifier that was not found.
    EXPECT_NE(unknown.error().message().find("'y'"), std::string::npos);
    EXPECT_FALSE(evaluate("neg(1, 2)", test_lookup).ok());  // arguments do not fit
    EXPECT_FALSE(evaluate("x", nullptr).ok());
}

TEST(Expr, IeeeResultsAreValuesNotFailures) {
    EXPECT_EQ(eval_ok("1 / 0"), INFINITY);
    EXPECT_EQ(eval_ok("-1 / 0"), -INFINITY);
    EXPECT_TRUE(std::isnan(eval_ok("0 / 0")));
    EXPECT_TRUE(std::isnan(eval_ok("5 % 0")));
    // The literal is beyond the largest double and is taken as infinity rather than refused.
    EXPECT_EQ(eval_ok("1e999"), INFINITY);
}

TEST(Expr, MalformedInputFails) {
    // Among these are implicit multiplication, a trailing comma, an exponent without digits and a
    // no-break space, which does not count as white space.
    for (const char* text : {"", "   ", "1 +", "(1 + 2", "1 + 2)", "1 2", "2(3)", "sum(1,)",
                             "sum(1 2)", "*3", "1 ** 2", ".", "n/a", "1,2", "$1 + 2", "@2$3",
                             "2e", "é", "1 + \xC2\xA0 2"}) {
        EXPECT_FALSE(evaluate(text, test_lookup).ok()) << text;
    }
    auto open = evaluate("(1 + 2", test_lookup);
    ASSERT_FALSE(open.ok());
    EXPECT_EQ(open.error().message(), "Missing ')' for '(' at 0");
}

// One hundred levels must work. The three long inputs nest in different ways, through parentheses,
// signs and powers that group from the right, and each must come back as an error without
// exhausting the stack.
TEST(Expr, DeepNestingFailsInsteadOfOverflowing) {
    EXPECT_DOUBLE_EQ(eval_ok(std::string(100, '(') + "1" + std::string(100, ')')), 1);
    EXPECT_FALSE(evaluate(std::string(100000, '(') + "1" + std::string(100000, ')'), test_lookup).ok());
    EXPECT_FALSE(evaluate(std::string(100000, '-') + "1", test_lookup).ok());
    std::string tower = "2";
    for (int i = 0; i < 100000; ++i) tower += "^2";
    EXPECT_FALSE(evaluate(tower, test_lookup).ok());
}

}  // namespace

}  // namespace expr_test
