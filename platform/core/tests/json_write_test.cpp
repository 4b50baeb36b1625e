// The pretty writer's exact output, and records written through their declarations.
#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace json_write_test {

namespace json = platform::json;

namespace {

// Folds success and failure into one string, so a single EXPECT_EQ can check either the text
// written or the refusal, which appears as "error: " and its message.
std::string pretty(const json::Value& v, json::WriteOptions options = {}) {
    auto r = json::write_pretty(v, options);
    return r.ok() ? *r : "error: " + r.error().message();
}

// Pins the points where the notation changes. Large values stay in fixed form at 1e15 and take an
// exponent from 1e16; small ones stay fixed at 0.00001 and take one at 1e-6. A whole value in
// fixed form keeps ".0", so the text still shows a float and not an integer. The exponent form
// gets no such suffix.
TEST(JsonWrite, FloatsAreShortestWithPointZeroForWholeValues) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {16.0, "16.0"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {900.0, "900.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1e21, "1e21"},
        {1.5e300, "1.5e300"},
        {0.00001, "0.00001"},
        {1e-6, "1e-6"},
        {1.25e-7, "1.25e-7"},
        {123456.789, "123456.789"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(pretty(json::Value(value)), text) << value;
    // Digits must be the shortest for a float, not for the double it widens to: 0.1f widened is
    // about 0.10000000149, yet "0.1" is expected.
    EXPECT_EQ(pretty(json::float_value(0.1f)), "0.1");
    EXPECT_EQ(pretty(json::float_value(16.0f)), "16.0");
    EXPECT_EQ(pretty(json::float_value(0.3f)), "0.3");
    EXPECT_EQ(pretty(json::float_value(3.4028235e38f)), "3.4028235e38");
}

TEST(JsonWrite, ExactLayout) {
    auto v = json::Value::parse(R"({"a": 1, "b": [], "c": {}, "d": [1, -2, true, null, "x"], "e": {"f": {"g": 0.5}}})");
    EXPECT_EQ(pretty(v),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [],\n"
              "  \"c\": {},\n"
              "  \"d\": [\n"
              "    1,\n"
              "    -2,\n"
              "    true,\n"
              "    null,\n"
              "    \"x\"\n"
              "  ],\n"
              "  \"e\": {\n"
              "    \"f\": {\n"
              "      \"g\": 0.5\n"
              "    }\n"
              "  }\n"
              "}");
    // The newline at the end comes only on request. The value was parsed from an integer, so it is
    // written without ".0".
    EXPECT_EQ(pretty(v["a"], {.final_newline = true}), "1\n");
    EXPECT_EQ(pretty(json::Value::array()), "[]");
    // This is 2^64 - 1, beyond the signed 64-bit range, so the value must keep its unsigned type
    // up to the output. The next check takes the other end, whose magnitude has no positive signed
    // counterpart.
    EXPECT_EQ(pretty(json::Value(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(pretty(json::Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
}

TEST(JsonWrite, StringsEscapeOnlyWhatJsonRequires) {
    // The slash stays bare, since JSON allows escaping it but does not require it.
    EXPECT_EQ(pretty(json::Value("a\"b\\c/d")), R"("a\"b\\c/d")");
    EXPECT_EQ(pretty(json::Value("\n\t\r\b\f")), R"("\n\t\r\b\f")");
    EXPECT_EQ(pretty(json::Value(std::string("\x01\x1f\x7f", 3))), "\"\\u0001\\u001f\x7f\"");
    // The explicit length matters: built from a plain C string, the value would end at the NUL and
    // be empty.
    EXPECT_EQ(pretty(json::Value(std::string("\0", 1))), R"("\u0000")");
    EXPECT_EQ(pretty(json::Value("é — 日本 🎉")), "\"é — 日本 🎉\"");
    json::Value keyed = json::Value::object();
    // Keys go through the same escaping as string values.
    keyed["k\"\n"] = 1;
    EXPECT_EQ(pretty(keyed), "{\n  \"k\\\"\\n\": 1\n}");
}

TEST(JsonWrite, RefusesWhatCouldNotBeReadBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(pretty(json::Value(nan)), "error: cannot write the non-finite number NaN");
    EXPECT_EQ(pretty(json::Value(-inf)), "error: cannot write the non-finite number -inf");
    // With this option only the offending element turns into null; its neighbour is still written
    // as 1.0.
    EXPECT_EQ(pretty(json::Value::array({1.0, inf}), {.non_finite = json::NonFinite::null}), "[\n  1.0,\n  null\n]");
    EXPECT_EQ(pretty(json::Value(std::string("a\xff"))), "error: cannot write a string that is not valid UTF-8");
    // These three bytes have the shape of a UTF-8 sequence but encode the surrogate U+D800, which
    // UTF-8 forbids. Checking only lead and continuation bytes would let them through.
    EXPECT_EQ(pretty(json::Value(std::string("\xed\xa0\x80"))), "error: cannot write a string that is not valid UTF-8");

    // Builds arrays nested to the given depth: the innermost empty array counts as level one, and
    // each pass wraps it once more, so nest(3) is [[[]]].
    auto nest = [](int levels) {
        json::Value v = json::Value::array();
        for (int i = 1; i < levels; ++i) v = json::Value::array({v});
        return v;
    };
    // 127 levels is the deepest nesting the writer accepts, and the parser must accept that text
    // too. One level more is refused instead of written.
    auto ok = json::write_pretty(nest(127));
    ASSERT_TRUE(ok.ok());
    EXPECT_TRUE(json::parse(*ok).ok());
    EXPECT_EQ(pretty(nest(128)), "error: recursion limit exceeded");
}

// A record shaped like the application's state file.
struct State {
    // An optional without a value is written as null, except where its declaration says to skip
    // it.
    std::optional<std::string> last_opened_file;
    std::optional<std::string> sort_mode;
    float window_width = 900.0f;
    float window_height = 700.0f;
    std::optional<float> window_x;
    std::vector<std::string> favorite_files;
    std::uint64_t count = 3;
    // The one member that vanishes from the output when empty, because skip_if_absent follows its
    // field in the declaration below.
    std::optional<std::string> context;
};

const json::Record<State>& json_record(json::Tag<State>) {
    // Built once, on the first call; later calls return the same object, so the reference stays
    // valid. The order of the field calls sets the order of the keys in the output.
    static const auto r = json::Record<State>("State")
                              .field("last_opened_file", &State::last_opened_file)
                              .field("sort_mode", &State::sort_mode)
                              .field("window_width", &State::window_width)
                              .field("window_height", &State::window_height)
                              .field("window_x", &State::window_x)
                              .field("favorite_files", &State::favorite_files)
                              .field("count", &State::count)
                              .field("context", &State::context)
                              .skip_if_absent();
    return r;
}

TEST(JsonWrite, RecordsWriteEveryFieldInDeclarationOrder) {
    State s;
    s.sort_mode = "alphabetical";
    EXPECT_EQ(pretty(json::to_value(s)),
              "{\n"
              "  \"last_opened_file\": null,\n"
              "  \"sort_mode\": \"alphabetical\",\n"
              "  \"window_width\": 900.0,\n"
              "  \"window_height\": 700.0,\n"
              "  \"window_x\": null,\n"
              "  \"favorite_files\": [],\n"
              "  \"count\": 3\n"
              "}");
    // Fills the members that were null, empty or left out, to show that each keeps its place in
    // the order.
    s.window_x = 0.1f;
    s.favorite_files = {"/a", "/b"};
    s.context = "Input";
    EXPECT_EQ(pretty(json::to_value(s)),
              "{\n"
              "  \"last_opened_file\": null,\n"
              "  \"sort_mode\": \"alphabetical\",\n"
              "  \"window_width\": 900.0,\n"
              "  \"window_height\": 700.0,\n"
              "  \"window_x\": 0.1,\n"
              "  \"favorite_files\": [\n"
              "    \"/a\",\n"
              "    \"/b\"\n"
              "  ],\n"
              "  \"count\": 3,\n"
              "  \"context\": \"Input\"\n"
              "}");
}

TEST(JsonWrite, ReadThenWriteKeepsValues) {
    // Most keys are missing here and the read must still succeed. The width is given as an integer
    // although the member is a float.
    auto s = json::read<State>(R"({"window_width": 1200, "window_x": 13.7, "favorite_files": ["é"]})");
    ASSERT_TRUE(s.ok()) << s.error().message();
    auto text = json::write_pretty(json::to_value(*s));
    ASSERT_TRUE(text.ok());
    // The member's type decides the form, so the 1200 that was read is written back as 1200.0.
    EXPECT_NE(text->find("\"window_width\": 1200.0,"), std::string::npos);
    EXPECT_NE(text->find("\"window_x\": 13.7,"), std::string::npos);
    auto again = json::read<State>(*text);
    ASSERT_TRUE(again.ok());
    // Exact comparison is intended: the shortest text for a float must read back as the same
    // float.
    EXPECT_EQ(again->window_x, s->window_x);
    EXPECT_EQ(again->favorite_files, s->favorite_files);
}

}  // namespace

}  // namespace json_write_test
