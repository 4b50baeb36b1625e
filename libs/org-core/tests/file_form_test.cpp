/*
 * Checks that a file's bytes split into a text and a FileForm, and that the two together give the
 * same bytes back. The form has to be kept with the text, since the text alone no longer tells how
 * its lines ended.
 */
#include "org_core/file_form.hpp"

#include <gtest/gtest.h>

#include <string>

namespace file_form_test {

namespace {

using document::FileForm;

TEST(FileForm, TextAndFormOfTheBytesAndBackAgain) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
        // First flag: there are line feeds and each follows a CR. Second: the bytes start with a
        // byte-order mark.
        FileForm form;
    };
    const std::string bom(document::byte_order_mark);
    const std::vector<Case> cases = {
        {"LF", "* a\nb\n", "* a\nb\n", {}},
        {"CR LF", "* a\r\nb\r\n", "* a\nb\n", {true, false}},
        {"CR LF, last line unended", "* a\r\nb", "* a\nb", {true, false}},
        {"a lone CR in a CR LF file stays", "a\rb\r\nc\r\r\n", "a\rb\nc\r\n", {true, false}},
        {"mixed line ends are kept byte for byte", "a\r\nb\nc\r\n", "a\r\nb\nc\r\n", {}},
        {"no line feed at all", "a\rb", "a\rb", {}},
        {"empty", "", "", {}},
        {"byte-order mark", bom + "#+title: T\n", "#+title: T\n", {false, true}},
        {"byte-order mark and CR LF", bom + "#+title: T\r\nx\r\n", "#+title: T\nx\n", {true, true}},
        {"only a byte-order mark", bom, "", {false, true}},
        {"a mark further on is text", "a" + bom, "a" + bom, {}},
    };
    for (const Case& c : cases) {
        // A copy, because the call rewrites it and c.bytes is compared again below.
        std::string text = c.bytes;
        EXPECT_EQ(document::to_text_in_place(text), c.form) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(document::file_bytes_of(text, c.form), c.bytes) << c.what;
    }
}

TEST(FileForm, NewLinesOfTheTextAreWrittenInTheFilesForm) {
    const FileForm crlf{true, false};
    EXPECT_EQ(document::file_bytes_of("a\nnew\n\nb", crlf), "a\r\nnew\r\n\r\nb");
    // A CR the text holds before a line feed is its own byte: it reads back as it was.
    const std::string written = document::file_bytes_of("x\r\ny", crlf);
    EXPECT_EQ(written, "x\r\r\ny");
    std::string read = written;
    // Each line feed still follows a CR, so the form is recognised and just one CR goes:
    // "x\r\r\ny" becomes "x\r\ny".
    EXPECT_EQ(document::to_text_in_place(read), crlf);
    EXPECT_EQ(read, "x\r\ny");
}

}  // namespace

}  // namespace file_form_test
