// Comment removal for the JSON-with-comments files.
#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace json_comments_test {

namespace json = platform::json;

namespace {

// Checks that strip_comments takes out `//` comments but leaves the line breaks in place, so that
// json::parse run on its output reports line numbers that fit the commented source. A table
// compares exact texts. The two tests after it hand the stripped text to the parser, first for the
// place of an error and then for the values read.
TEST(JsonComments, RemovesCommentsAndKeepsEveryLine) {
    // A `//` starts a comment only outside strings: the escaped quote in `"a\"//b"` does not end
    // the string, while the escaped backslash in `"a\\"` leaves the next quote free to end it. A
    // line holding just a comment loses its indentation too, but the space before a trailing
    // comment stays. CR LF becomes LF, and a last line without an end gets one unless the text is
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"{}", "{}\n"},
        {"{}\n", "{}\n"},
        {"// only\n", "\n"},
        {"  // indented\n{}", "\n{}\n"},
        {"\xC2\xA0\xE3\x80\x80// after Unicode spaces\n", "\n"},
        {"\"a\": 1, // trailing\n", "\"a\": 1, \n"},
        {"\"dir\": \"~//x//y\" // note\n", "\"dir\": \"~//x//y\" \n"},
        {"\"url\": \"http://host:1\"\n", "\"url\": \"http://host:1\"\n"},
        {"\"q\": \"a\\\"//b\" // c\n", "\"q\": \"a\\\"//b\" \n"},
        {"\"e\": \"a\\\\\" // c\n", "\"e\": \"a\\\\\" \n"},
        {"/\n", "/\n"},
        {"a / b\n", "a / b\n"},
        {"x\r\n// y\r\nz", "x\n\nz\n"},
        {"x\ry\n", "x\ry\n"},
        {"\n\n", "\n\n"},
        {"/* block */\n", "/* block */\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(json::strip_comments(in), out) << in;
}

TEST(JsonComments, ErrorsKeepTheLinesOfTheOriginalText) {
    const std::string text =
        "{\n"
        "  // comment\n"
        "  \"a\": 1, // trailing\n"
        "  // \"b\": 2\n"
        "}\n";
    auto r = json::parse(json::strip_comments(text));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "trailing comma at line 5 column 1");
    auto good = json::parse(json::strip_comments("{\n  // c\n  \"a\": \"http://x\" // c\n}"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ((*good)["a"], "http://x");
}

TEST(JsonComments, TheCommentedSettingsTemplateReads) {
    const std::string text =
        "{\n"
        "  // Quorvel settings\n"
        "  // All fields are optional \u2014 omitted fields use their default value.\n"
        "\n"
        "  // Theme mode: \"light\", \"dark\", or \"system\"\n"
        "  \"theme\": {\n"
        "    \"mode\": \"light\"\n"
        "    // \"light\": \"My Light Theme\",\n"
        "    // \"dark\": \"My Dark Theme\"\n"
        "  },\n"
        "  // The default font size for text in the editor, in pixels\n"
        "  \"buffer_font_size\": 16,\n"
        "  // Column to align heading tags to (0 = no alignment). Org default: 77\n"
        "  \"tags_column\": 77,\n"
        "  // Default directory for saving new (untitled) files\n"
        "  \"default_save_directory\": \"~/Documents/\"\n"
        "}\n";
    // The commented lines after `"mode": "light"` are gone before parsing, so that member is the
    // last of its object and needs no comma.
    auto r = json::parse(json::strip_comments(text));
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ((*r)["theme"].dump(), R"({"mode":"light"})");
    EXPECT_EQ((*r)["tags_column"], 77);
    EXPECT_EQ((*r)["default_save_directory"], "~/Documents/");
}

}  // namespace

}  // namespace json_comments_test
