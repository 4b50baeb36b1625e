// Markdown imported as Org, then shown by the preview: what the Markdown
// reads as text stays text, and an ordered list keeps its numbers.
#include <gtest/gtest.h>

#include <string>

#include "org_core/md_import.hpp"
#include "org_render/preview.hpp"

namespace md_import_preview_test {

namespace {

std::string preview_of_markdown(std::string_view markdown) {
    return preview::org_to_html(md_import::markdown_to_org(markdown), std::nullopt, "1a1a1a", 16);
}

TEST(ImportedMarkdownPreview, TextStaysTextAndListsStayWhole) {
    const struct {
        const char* markdown;
        const char* shown;      // in the page
        const char* not_shown;  // nowhere in it
    } cases[] = {
        {"An \\*escaped\\* star.\n", "*escaped*", "<b>"},
        {"A snake_case name.\n", "snake_case", "<sub>"},
        {"x^2 stays.\n", "x^2", "<sup>"},
        {"| a |\n|---|\n| `x\\|y` |\n", "<code>x</code>", "vert"},
        {"1. one\n\n   ```\n   code\n   ```\n2. two\n", "two", "<ol><li>two"},
    };
    for (const auto& c : cases) {
        const std::string html = preview_of_markdown(c.markdown);
        EXPECT_NE(html.find(c.shown), std::string::npos) << c.markdown << "\n" << html;
        EXPECT_EQ(html.find(c.not_shown), std::string::npos) << c.markdown << "\n" << html;
    }
}

}  // namespace

}  // namespace md_import_preview_test
