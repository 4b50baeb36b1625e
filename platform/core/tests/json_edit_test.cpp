// Edits of JSON-with-comments text keep the comments, the order and the layout.
#include "platform/json_edit.hpp"

#include "platform/json.hpp"

#include <gtest/gtest.h>

namespace json_edit_test {

namespace {

using platform::json::Value;
namespace json = platform::json;

Value read(std::string_view text) { return json::parse(json::strip_comments(text)).value(); }

TEST(JsonEdit, PatchChangesOnlyWhatDiffers) {
    const std::string text =
        "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\"\n    // \"dark\": \"Mine\"\n  },\n\n"
        "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true\n}\n";
    struct Case {
        const char* name;
        const char* change;  // the target: the text's value with these members set
        const char* expected;
    };
    const Case cases[] = {
        {"one value in place", R"({"size": 18})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 18, // pixels\n  \"wrap\": true\n}\n"},
        {"inside a nested object, its comment kept", R"({"theme": {"mode": "dark"}})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"dark\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true\n}\n"},
        {"a new member after the last", R"({"font": "Plex"})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true,\n  \"font\": \"Plex\"\n}\n"},
        {"a new member of a nested object", R"({"theme": {"mode": "light", "dark": "Night"}})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\",\n    \"dark\": \"Night\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true\n}\n"},
    };
    for (const Case& c : cases) {
        Value current = read(text);
        Value target = current;
        target.merge_patch(json::parse(c.change).value());
        auto patched = json::patch_object_text(text, current, target);
        ASSERT_TRUE(patched) << c.name;
        EXPECT_EQ(*patched, c.expected) << c.name;
        EXPECT_EQ(read(*patched), target) << c.name;
    }
}

TEST(JsonEdit, DefaultsTheTextLacksAreWrittenOnlyWhenChanged) {
    const std::string text = "{\n  // only one\n  \"a\": 1\n}";
    const Value current = json::parse(R"({"a": 1, "b": 2})").value();
    EXPECT_EQ(json::patch_object_text(text, current, current), text);
    auto patched = json::patch_object_text(text, current, json::parse(R"({"a": 1, "b": 3})").value());
    ASSERT_TRUE(patched);
    EXPECT_EQ(*patched, "{\n  // only one\n  \"a\": 1,\n  \"b\": 3\n}");
    // An empty object, on one line and over several.
    EXPECT_EQ(json::patch_object_text("{}", Value::object(), json::parse(R"({"x": [1]})").value()),
              "{\n  \"x\": [\n    1\n  ]\n}");
    EXPECT_EQ(json::patch_object_text("{\n  // nothing yet\n}", Value::object(), json::parse(R"({"x": 1})").value()),
              "{\n  \"x\": 1\n  // nothing yet\n}");
}

TEST(JsonEdit, TextsTheScannerCannotFollow) {
    const Value target = json::parse(R"({"a": 1})").value();
    for (const char* text : {"", "[1]", "{\"a\": }", "{} {}", "{\"a\": 1,}", "{\"a\": \"open}", "{'a': 1}"}) {
        EXPECT_FALSE(json::patch_object_text(text, Value::object(), target)) << text;
    }
}

TEST(JsonEdit, RemovingMembersAndElements) {
    const std::string text = "[\n  // first\n  {\"k\": 1},\n  {\"k\": 2}, // second\n  {\"k\": 3}\n]\n";
    auto at = [](const std::string& t) { return json::scan_text(t).value(); };
    EXPECT_EQ(json::remove_element(text, at(text), 1), "[\n  // first\n  {\"k\": 1},\n  {\"k\": 3}\n]\n");
    EXPECT_EQ(json::remove_element(text, at(text), 2), "[\n  // first\n  {\"k\": 1},\n  {\"k\": 2} // second\n]\n");
    EXPECT_EQ(json::remove_element(text, at(text), 0),
              "[\n  // first\n  {\"k\": 2}, // second\n  {\"k\": 3}\n]\n");
    const std::string one_line = "{\"a\": 1, \"b\": 2}";
    EXPECT_EQ(json::remove_member(one_line, at(one_line), 0), "{\"b\": 2}");
    EXPECT_EQ(json::remove_member(one_line, at(one_line), 1), "{\"a\": 1}");
    const std::string appended = json::append_element(text, at(text), json::parse(R"({"k": 4})").value());
    EXPECT_EQ(appended, "[\n  // first\n  {\"k\": 1},\n  {\"k\": 2}, // second\n  {\"k\": 3},\n  {\n    \"k\": 4\n  }\n]\n");
    EXPECT_EQ(read(appended), json::parse(R"([{"k": 1}, {"k": 2}, {"k": 3}, {"k": 4}])").value());
}

}  // namespace

}  // namespace json_edit_test
