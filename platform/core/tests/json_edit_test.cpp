// Edits of JSON-with-comments text keep the comments, the order and the layout.
#include "platform/json_edit.hpp"

#include "platform/json.hpp"

#include <gtest/gtest.h>

namespace json_edit_test {

namespace {

using platform::json::Value;
namespace json = platform::json;

// Tests editing JSON text in place. patch_object_text gets the text, the value it stands for now
// and the value wanted, and writes the difference into the text; the remove and append calls
// instead take a scan of the text and, for removal, an index. Results are compared byte for byte,
// and several are read back through this helper, which strips comments before parsing because the
// parser refuses them. The inputs are not modified: an edit comes back as a new string, or as an
// empty result where the text cannot be followed.
Value read(std::string_view text) { return json::parse(json::strip_comments(text)).value(); }

// Each text patched from what it reads as to that value with `change` merged
// in (a null in `change` leaves the member out).
TEST(JsonEdit, PatchChangesOnlyWhatDiffers) {
    // Shared by several cases. The commented-out `"dark"` line in `theme` shows where a new member
    // lands next to a comment, and `// pixels` shows that a trailing comment survives a change of
    // the value before it.
    const char* const settings =
        "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\"\n    // \"dark\": \"Mine\"\n  },\n\n"
        "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true\n}\n";
    struct Case {
        const char* name;
        const char* text;
        const char* change;
        const char* expected;
    };
    // A new member goes right after the last one, ahead of any comment that follows, and the comma
    // it needs is put directly behind the old value: `"light"` becomes `"light",` with the new
    // `"dark"` line above the commented one. Replacing a whole object by another type drops the
    // comments inside it, such as `// one`. Removing the last member also removes the comma before
    // it, yet `// mine` behind that comma stays.
    const Case cases[] = {
        {"one value in place", settings, R"({"size": 18})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 18, // pixels\n  \"wrap\": true\n}\n"},
        {"inside a nested object, its comment kept", settings, R"({"theme": {"mode": "dark"}})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"dark\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true\n}\n"},
        {"a new member after the last", settings, R"({"font": "Plex"})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true,\n  \"font\": \"Plex\"\n}\n"},
        {"a new member of a nested object", settings, R"({"theme": {"mode": "light", "dark": "Night"}})",
         "{\n  // Quorvel settings\n  \"theme\": {\n    \"mode\": \"light\",\n    \"dark\": \"Night\"\n    // \"dark\": \"Mine\"\n  },\n\n"
         "  // the size\n  \"size\": 16, // pixels\n  \"wrap\": true\n}\n"},
        {"CR LF lines stay CR LF", "{\r\n  \"a\": 1\r\n}\r\n", R"({"b": {"c": 2}})",
         "{\r\n  \"a\": 1,\r\n  \"b\": {\r\n    \"c\": 2\r\n  }\r\n}\r\n"},
        {"a value that changes type", "{\n  \"a\": {\n    \"x\": 1 // one\n  },\n  \"b\": 2\n}",
         R"({"a": "flat", "b": [1, 2]})", "{\n  \"a\": \"flat\",\n  \"b\": [\n    1,\n    2\n  ]\n}"},
        {"escapes and slashes inside strings", "{\n  \"q\\\"k\": \"a // not a comment\", // but this is\n  \"u\": \"x\"\n}",
         R"({"u": "C:\\dir \"y\""})",
         "{\n  \"q\\\"k\": \"a // not a comment\", // but this is\n  \"u\": \"C:\\\\dir \\\"y\\\"\"\n}"},
        {"a cleared member goes with its line", "{\n  \"theme\": {\n    \"mode\": \"dark\", // mine\n    \"light\": \"Paper\"\n  }\n}",
         R"({"theme": {"light": null}})", "{\n  \"theme\": {\n    \"mode\": \"dark\" // mine\n  }\n}"},
        {"a member on the closing line", "{\"a\": 1}", R"({"b": true})", "{\"a\": 1, \"b\": true}"},
    };
    for (const Case& c : cases) {
        const Value current = read(c.text);
        // The target starts as a copy, so members that `change` does not name are equal on both
        // sides and their text must not be touched.
        Value target = current;
        target.merge_patch(json::parse(c.change).value());
        auto patched = json::patch_object_text(c.text, current, target);
        ASSERT_TRUE(patched) << c.name;
        EXPECT_EQ(*patched, c.expected) << c.name;
        // The exact text alone would not show that it still means the right thing, so the result
        // is read again and compared with the target value.
        EXPECT_EQ(read(*patched), target) << c.name;
    }
}

// Here `current` holds `b`, which the text does not have, as when defaults were filled in after
// reading. Differences are taken between the two values and not between text and target: with `b`
// still 2 nothing is written, with `b` at 3 the member is added.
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
    // With no member to follow, the new one goes directly after the opening brace, above the
    // comment.
    EXPECT_EQ(json::patch_object_text("{\n  // nothing yet\n}", Value::object(), json::parse(R"({"x": 1})").value()),
              "{\n  \"x\": 1\n  // nothing yet\n}");
}

TEST(JsonEdit, TextsTheScannerCannotFollow) {
    const Value target = json::parse(R"({"a": 1})").value();
    // Text that is not one well-formed object gives an empty result and no partial edit. That
    // covers an array at the root, a second value after the first, a trailing comma, an open
    // string and single quotes.
    for (const char* text : {"", "[1]", "{\"a\": }", "{} {}", "{\"a\": 1,}", "{\"a\": \"open}", "{'a': 1}"}) {
        EXPECT_FALSE(json::patch_object_text(text, Value::object(), target)) << text;
    }
}

TEST(JsonEdit, RemovingMembersAndElements) {
    const std::string text = "[\n  // first\n  {\"k\": 1},\n  {\"k\": 2}, // second\n  {\"k\": 3}\n]\n";
    // A scan belongs to the text it was made from, so each text below gets its own. The edits of
    // `text` all start from the same unchanged original.
    auto at = [](const std::string& t) { return json::scan_text(t).value(); };
    // A comment behind the removed element on its line goes with it.
    EXPECT_EQ(json::remove_element(text, at(text), 1), "[\n  // first\n  {\"k\": 1},\n  {\"k\": 3}\n]\n");
    // Removing the last element takes the comma of the one before it, which would otherwise trail,
    // and leaves that element's comment `// second`.
    EXPECT_EQ(json::remove_element(text, at(text), 2), "[\n  // first\n  {\"k\": 1},\n  {\"k\": 2} // second\n]\n");
    // The comment on its own line above the first element is not tied to it and stays.
    EXPECT_EQ(json::remove_element(text, at(text), 0),
              "[\n  // first\n  {\"k\": 2}, // second\n  {\"k\": 3}\n]\n");
    // The last one gone: the brackets close up, unless a comment stays between them.
    const std::string only = "[\n  {\"k\": 1}\n]\n";
    EXPECT_EQ(json::remove_element(only, at(only), 0), "[]\n");
    const std::string noted = "{\n  // mine\n  \"k\": 1\n}";
    // Members are picked by position, as elements are, and not by key.
    EXPECT_EQ(json::remove_member(noted, at(noted), 0), "{\n  // mine\n}");
    const std::string one_line = "{\"a\": 1, \"b\": 2}";
    EXPECT_EQ(json::remove_member(one_line, at(one_line), 0), "{\"b\": 2}");
    EXPECT_EQ(json::remove_member(one_line, at(one_line), 1), "{\"a\": 1}");
    // The appended object is laid out over several lines at the indentation of the list, even
    // though the elements before it stand on one line each.
    const std::string appended = json::append_element(text, at(text), json::parse(R"({"k": 4})").value());
    EXPECT_EQ(appended, "[\n  // first\n  {\"k\": 1},\n  {\"k\": 2}, // second\n  {\"k\": 3},\n  {\n    \"k\": 4\n  }\n]\n");
    EXPECT_EQ(read(appended), json::parse(R"([{"k": 1}, {"k": 2}, {"k": 3}, {"k": 4}])").value());
}

}  // namespace

}  // namespace json_edit_test
