// The generic reader: what it accepts, what it refuses and where it says so.
#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace json_parse_test {

namespace json = platform::json;

namespace {

// Pins down the strict reader json::parse by its messages and positions, as other code and users
// see them. This helper turns a parse into a single string, "ok" or the message, so that accepted
// and refused texts can stand in the same table. Beyond syntax, the tests cover what a parsed
// value keeps (key order and kind of number), the refusal of repeated keys, which json::read does
// not share for plain values, and the limit on nesting.
std::string error_of(std::string_view text) {
    auto r = json::parse(text);
    return r.ok() ? std::string("ok") : r.error().message();
}

// One input with the exact result of error_of, either a message or "ok".
struct SyntaxCase {
    const char* text;
    const char* error;
};

TEST(JsonParse, SyntaxErrorsNameTheFaultAndItsPlace) {
    // Lines and columns count from 1, and at the end of the input the column is the number of
    // characters read on the last line, so it is 0 right after a line break. The place depends on
    // the fault: `[nul]` and `[1.]` point at the start of the word or number, `[1e400]` at its
    // last digit, and a bad escape at the letter after the backslash. In `[01]` the 0 is a
    // complete number, so the 1 in column 3 is where a comma or bracket is missing.
    const SyntaxCase cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   \n  ", "EOF while parsing a value at line 2 column 2"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\":1,\n", "EOF while parsing a value at line 2 column 0"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"{\"a\":1}x", "trailing characters at line 1 column 8"},
        {"{\"a\":1}\n\n  {}", "trailing characters at line 3 column 3"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
        {"[,1]", "expected value at line 1 column 2"},
        {"{\"a\":}", "expected value at line 1 column 6"},
        {"x", "expected value at line 1 column 1"},
        {"[nul]", "expected ident at line 1 column 2"},
        {"[tru", "EOF while parsing a value at line 1 column 4"},
        {"[01]", "expected `,` or `]` at line 1 column 3"},
        {"[-]", "invalid number at line 1 column 2"},
        {"[1.]", "invalid number at line 1 column 2"},
        {"[1e400]", "number out of range at line 1 column 6"},
        {"\"a\\qb\"", "invalid escape at line 1 column 4"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"\xff\"", "invalid UTF-8 in string at line 1 column 2"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"{} // comment", "trailing characters at line 1 column 4"},
        {"[1, 2, 3] ,", "trailing characters at line 1 column 11"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(JsonParse, ErrorLineCountsEveryLineBeforeIt) {
    std::string text = "{\n";
    for (int i = 0; i < 10; ++i) text += "  \"k" + std::to_string(i) + "\": " + std::to_string(i) + ",\n";
    text += "  \"bad\": tru\n}";  // line 12
    EXPECT_EQ(error_of(text), "expected ident at line 12 column 10");
}

TEST(JsonParse, KeepsKeyOrderAndNumberKinds) {
    auto v = json::parse(R"({"z": 1, "a": -2, "m": 3.0, "b": 1e2, "n": null, "t": [true, "x"], "big": 18446744073709551615})");
    ASSERT_TRUE(v.ok()) << v.error().message();
    std::vector<std::string> keys;
    for (const auto& [k, _] : v->items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "b", "n", "t", "big"}));
    // The kind follows from how the number is written: no sign and no fraction gives unsigned, a
    // minus gives signed, and a point or an exponent gives a float even for whole values such as
    // 3.0 and 1e2.
    EXPECT_TRUE((*v)["z"].is_number_unsigned());
    EXPECT_TRUE((*v)["a"].is_number_integer() && !(*v)["a"].is_number_unsigned());
    EXPECT_TRUE((*v)["m"].is_number_float());
    EXPECT_TRUE((*v)["b"].is_number_float());
    EXPECT_EQ((*v)["big"].get<std::uint64_t>(), 18446744073709551615ull);
    // An integer cannot hold a negative zero, so `-0` is read as a float. The sign bit is tested
    // because -0.0 compares equal to 0.0.
    auto negative_zero = json::parse("-0");
    ASSERT_TRUE(negative_zero.ok());
    EXPECT_TRUE(negative_zero->is_number_float());
    EXPECT_TRUE(std::signbit(negative_zero->get<double>()));
}

TEST(JsonParse, DuplicateKeysAreRefusedAtEveryDepth) {
    // The place is the closing quote of the second key: in the first case the second `"a"` fills
    // columns 10 to 12. An equal value does not excuse the repetition, but the same key in
    // different objects is fine.
    const SyntaxCase cases[] = {
        {R"({"a": 1, "a": 2})", "duplicate key `a` at line 1 column 12"},
        {"{\"x\": {\n  \"a\": 1,\n  \"a\": 2}}", "duplicate key `a` at line 3 column 5"},
        {R"([{"b": [{"c": 1, "c": 1}]}])", "duplicate key `c` at line 1 column 20"},
        {R"({"a": {"a": 1}, "b": {"a": 2}})", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(JsonParse, ValuesInsideRecordsKeepTheFirstPlaceAndLastValueOfARepeatedKey) {
    std::string_view text = R"({"b": 1, "a": 2, "b": 3})";
    // Reading the same text as a plain value through json::read is lenient: `b` stays in first
    // place and takes the later 3. parse refuses it.
    auto read = json::read<json::Value>(text);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->dump(), R"({"b":3,"a":2})");
    EXPECT_FALSE(json::parse(text).ok());
}

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The 127th level is the deepest allowed, and the 128th opening bracket is refused at its own
// column. The 10000 open brackets fail at that same bracket and not at the end of the input, so
// long input cannot drive the recursion deeper.
TEST(JsonParse, NestingStopsAtTheHundredAndTwentyEighthLevel) {
    EXPECT_EQ(error_of(nested(127)), "ok");
    EXPECT_EQ(error_of(nested(128)), "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(error_of(std::string(10000, '[')), "recursion limit exceeded at line 1 column 128");
}

}  // namespace

}  // namespace json_parse_test
