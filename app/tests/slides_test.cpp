/*
 * Checks how split_into_slides cuts org text into slides, with one table row per rule. Each row's
 * text goes through the function alone and the returned vector is compared whole, so the number of
 * slides, their order and their exact characters all count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/slides.hpp"

namespace slides_test {

namespace {

TEST(SplitIntoSlides, Table) {
    struct Case {
        const char* name;
        std::string text;
        // The expected slides, character for character. A last line without a line end gains one,
        // so "* B" comes back as "* B\n", while empty text stays a single slide with nothing in
        // it.
        std::vector<std::string> slides;
    };
    const Case cases[] = {
        {"no heading: the whole text", "Just a line\nand another", {"Just a line\nand another\n"}},
        {"empty text: one empty slide", "", {""}},
        {"title left out, two headings", "#+TITLE: T\n\n* A\nbody\n* B", {"* A\nbody\n", "* B\n"}},
        {"CR LF becomes LF", "* A\r\nx\r\n* B\r\n", {"* A\nx\n", "* B\n"}},
        {"a lone CR inside a line stays", "* A\rb\n", {"* A\rb\n"}},
        {"a sub-heading stays in its slide", "* A\n** A.1\ntext\n* B\n", {"* A\n** A.1\ntext\n", "* B\n"}},
        {"a bare \"* \" starts a slide", "* A\n* \nx\n", {"* A\n", "* \nx\n"}},
        {"bold, \"**\" and an indented item do not", "* A\n*bold*\n**\n  * item\n", {"* A\n*bold*\n**\n  * item\n"}},
        {"headingless text with CR LF", "a\r\n\r\nb\r\n", {"a\n\nb\n"}},
        {"a \"*\" alone is no heading", "*\n", {"*\n"}},
        {"COMMENT and noexport subtrees are no slides",
         "* A\n* COMMENT Draft\nsecret\n** More\n* Private :noexport:\nhidden\n* B\nshown\n",
         {"* A\n", "* B\nshown\n"}},
        {"a noexport sub-heading leaves its slide", "* A\ntext\n** Aside :noexport:\nx\n* B\n", {"* A\ntext\n", "* B\n"}},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::split_into_slides(c.text), c.slides) << c.name;
}

}  // namespace

}  // namespace slides_test
