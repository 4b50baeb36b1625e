/*
 * Checks the mail link for feedback in two steps: the encoder that makes a value fit for a URL,
 * then the link that puts encoded subject and body behind the address.
 */
#include <gtest/gtest.h>

#include <string>

#include "about/feedback_link.hpp"
#include "org_editor/link_targets.hpp"

namespace feedback_link_test {

namespace {

// Letters, digits and "-._~" stay as they are; other bytes become "%" and two hex digits, so "é",
// two bytes in UTF-8, gives %C3%A9.
TEST(FeedbackLink, ValuesArePercentEncodedByteByByte) {
    struct Case {
        std::string text, encoded;
    };
    const Case cases[] = {{"two words", "two%20words"}, {"a\nb", "a%0Ab"}, {"&", "%26"},   {"+", "%2B"},
                          {"é", "%C3%A9"},            {"a~b_c", "a~b_c"}, {"", ""},        {"Az09-.", "Az09-."},
                          {"=?/", "%3D%3F%2F"}};
    for (const Case& c : cases) EXPECT_EQ(org_editor::percent_encode(c.text), c.encoded) << c.text;
}

TEST(FeedbackLink, SendBuildsTheMailtoLink) {
    EXPECT_EQ(quorvel::feedback_mailto("team@example.org", "Hi there", "Line 1\nLine 2"),
              "mailto:team@example.org?subject=Hi%20there&body=Line%201%0ALine%202");
    // Empty fields keep their keys.
    EXPECT_EQ(quorvel::feedback_mailto("team@example.org", "", ""), "mailto:team@example.org?subject=&body=");
    // Without a built-in address the mail program asks for the recipient.
    EXPECT_EQ(quorvel::feedback_mailto("", "a&b", "c"), "mailto:?subject=a%26b&body=c");
}

}  // namespace

}  // namespace feedback_link_test
