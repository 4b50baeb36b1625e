/*
 * Runs `split_front_matter` over a table of small documents and compares the parts it returns. The
 * rows cover both fence styles, the accepted closing lines and texts whose opening rule does not
 * start front matter.
 */
#include "platform/front_matter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace front_matter_test {

namespace {

using platform::text::FrontMatterStyle;
using platform::text::split_front_matter;

TEST(FrontMatter, Split) {
    struct Case {
        const char* name;
        std::string text;
        bool found;
        FrontMatterStyle style;
        std::string content;
        std::string rest;
    };
    // Rows with `found` false carry a style and empty strings only to fill the struct.
    const Case cases[] = {
        {"yaml", "---\ntitle: T\n---\nbody\n", true, FrontMatterStyle::Yaml, "title: T\n", "body\n"},
        {"yaml_closed_by_dots", "---\na: 1\n...\nx", true, FrontMatterStyle::Yaml, "a: 1\n", "x"},
        {"toml", "+++\na = 1\n+++\n", true, FrontMatterStyle::Toml, "a = 1\n", ""},
        {"toml_not_closed_by_dashes", "+++\na = 1\n---\n", false, FrontMatterStyle::Yaml, "", ""},
        {"crlf_and_trailing_blanks", "--- \r\na: 1\r\n---\t\r\nx", true, FrontMatterStyle::Yaml, "a: 1\r\n", "x"},
        {"rule_then_blank_line", "---\n\ntext\n---\n", false, FrontMatterStyle::Yaml, "", ""},
        {"rule_at_end", "---", false, FrontMatterStyle::Yaml, "", ""},
        {"never_closed", "---\ntitle: T\n", false, FrontMatterStyle::Yaml, "", ""},
        {"not_at_top", "x\n---\na: 1\n---\n", false, FrontMatterStyle::Yaml, "", ""},
        {"empty", "", false, FrontMatterStyle::Yaml, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto split = split_front_matter(c.text);
        EXPECT_EQ(split.found, c.found);
        // Without front matter just the flag is checked; the other fields are left open.
        if (!c.found) continue;
        EXPECT_EQ(split.style, c.style);
        EXPECT_EQ(split.content, c.content);
        EXPECT_EQ(split.rest, c.rest);
        // The rest is a suffix of the text, so its offset follows from the sizes: the first row
        // has 22 bytes and a rest of 5, giving 17.
        EXPECT_EQ(split.rest_offset, c.text.size() - c.rest.size());
    }
}

}  // namespace

}  // namespace front_matter_test
