/*
 * Checks the passes that rewrite finished HTML text on its way to the preview: verse, scripts,
 * footnotes, table alignment, images, links, tag pills and code blocks. Each pass is called alone
 * with a string and its result is compared whole, so a change in attribute order or spacing fails
 * a test. Many tables include markup that is never closed, which must come back unharmed. The
 * image tests need real files, since those passes look at the disk when they have a base folder,
 * and their fixture writes one readable picture and one damaged one.
 */
#include "html_passes.hpp"

#include <gtest/gtest.h>

#include "org_render/html_helpers.hpp"
#include "platform/fs.hpp"

namespace html_passes_test {

namespace {

struct Case {
    std::string input;
    std::string output;
};

TEST(HtmlBlocks, VerseAndScripts) {
    // Inner line ends become <br/>, and the blanks that indent a line become non-breaking ones so
    // the browser keeps them. The blank inside "b c" stays ordinary, and line ends before the
    // closing tag are dropped.
    const std::vector<Case> verse = {
        {"<p class=\"verse\">a\n  b c\n</p>", "<p class=\"verse\">a<br/>\u00A0\u00A0b c</p>"},
        {"x<p class=\"verse\">a</p>y<p class=\"verse\">b\n\n</p>", "x<p class=\"verse\">a</p>y<p class=\"verse\">b</p>"},
        {"<p class=\"verse\">open", "<p class=\"verse\">open"},
    };
    for (const Case& c : verse) EXPECT_EQ(preview::verse_blocks_to_lines(c.input), c.output) << c.input;

    // The tags go even where no Unicode form exists, so "TM" ends up as plain text. An unclosed
    // tag is left in place, while an empty pair vanishes.
    const std::vector<Case> scripts = {
        {"H<sub>2</sub>O and x<sup>2</sup>", "H\u2082O and x\u00B2"},
        {"x<sup>th</sup>", "x\u1D57\u02B0"},
        {"x<sup>TM</sup>", "xTM"},
        {"<sup>2F</sup><sub>2O</sub><sub>10</sub>", "\u00B2F\u2082O\u2081\u2080"},
        {"a<sup>b", "a<sup>b"},
        {"<sub></sub>z", "z"},
    };
    for (const Case& c : scripts) EXPECT_EQ(preview::unicode_sub_superscripts(c.input), c.output) << c.input;
}

TEST(HtmlFootnotes, ReferenceIdsAndSection) {
    // A second reference to the same note gets "-2" on its id, since ids must be unique in a page.
    // The definition marker and the unknown marker are removed, leaving the blanks on both sides
    // of them, hence the double blank; a marker with no closing bracket stays.
    EXPECT_EQ(preview::footnote_reference_links("a\u27E6FNREF:1:1\u27E7 b\u27E6FNREF:1:1\u27E7 \u27E6FNDEF:1:1\u27E7"
                                                "\u27E6other\u27E7 \u27E6open"),
              "a<sup><a href=\"org-fnote://def/1\" id=\"fnref-1\">[1]</a></sup> "
              "b<sup><a href=\"org-fnote://def/1\" id=\"fnref-1-2\">[1]</a></sup>  \u27E6open");
    // Listed by number, whatever order the notes were met in (an inline one comes early).
    const std::vector<preview::FootnoteDefinition> defs = {
        {"x", 3, "one\n\ntwo"}, {"1", 1, "Some *bold* text"}, {"n", 2, ""}};
    // A text of one paragraph loses its <p> wrapper to sit on the line of its number, while
    // several paragraphs keep theirs. An empty text still gets its entry.
    EXPECT_EQ(preview::footnote_section(defs),
              "<hr/><p><b>Footnotes</b></p>"
              "<p id=\"fn-1\"><b>[1]</b> Some <b>bold</b> text <a href=\"org-fnote://ref/1\">\u21A9\uFE0E</a></p>"
              "<p id=\"fn-2\"><b>[2]</b>  <a href=\"org-fnote://ref/n\">\u21A9\uFE0E</a></p>"
              "<p id=\"fn-3\"><b>[3]</b> <p>one</p><p>two</p> <a href=\"org-fnote://ref/x\">\u21A9\uFE0E</a></p>");
    // Without notes there is no rule and no title either.
    EXPECT_EQ(preview::footnote_section({}), "");
}

TEST(HtmlTables, AlignmentStyles) {
    const std::string table = "<table><tbody><tr><td>a</td><td style=\"color: red\">b</td><td>c</td></tr></tbody></table>";
    // One letter per column: "rl" sets the first cell right and the second left, and the third has
    // no letter and is untouched. The alignment goes in front of a style the cell already has, so
    // both remain in a single attribute.
    EXPECT_EQ(preview::align_table_cells(table, {"rl"}),
              "<table><tbody><tr><td style=\"text-align: right\">a</td>"
              "<td style=\"text-align: left; color: red\">b</td><td>c</td></tr></tbody></table>");
    // Entry k goes to table k; an empty entry leaves its table alone.
    EXPECT_EQ(preview::align_table_cells(table + table, {"", "c"}),
              table + "<table><tbody><tr><td style=\"text-align: center\">a</td>"
                      "<td style=\"color: red\">b</td><td>c</td></tr></tbody></table>");
    EXPECT_EQ(preview::align_table_cells(table, {""}), table);
    // Header cells are aligned too, and a table cut off in the middle is still handled.
    EXPECT_EQ(preview::align_table_cells("<table><tr><th>h", {"c"}), "<table><tr><th style=\"text-align: center\">h");
}

class HtmlImages : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = platform::fs::TempDir::create("quorvel-render-images");
        ASSERT_TRUE(made.ok());
        temp_.emplace(std::move(*made));
        // A real picture of one pixel, and one cut short that no decoder reads.
        static constexpr unsigned char one_pixel[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
            0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
            0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        // The length is passed because the bytes contain zeros, at which a plain C string would
        // end.
        ASSERT_TRUE(platform::fs::write_atomic(temp_->path() / "pic.png",
                                               std::string(reinterpret_cast<const char*>(one_pixel), sizeof one_pixel))
                        .ok());
        ASSERT_TRUE(platform::fs::write_atomic(temp_->path() / "cut.png", "png").ok());
    }
    std::string dir() const { return temp_->path().string(); }
    std::optional<platform::fs::TempDir> temp_;
};

TEST_F(HtmlImages, LinksImagesAndFigures) {
    // The expected addresses use the canonical folder while the passes receive dir() as it is, so
    // the tests hold when the temporary folder is reached through a symbolic link.
    const std::string folder = platform::fs::canonical_or_self(dir()).string();
    // A link turns into an image when its target has an image extension and is a readable file.
    // Otherwise the link is returned unchanged, so the reader still has something to click.
    const std::vector<Case> links = {
        {"<a href=\"file:pic.png\">A picture</a>",
         "<img src=\"file://" + folder + "/pic.png\" alt=\"A picture\" style=\"max-width:100%;height:auto;\">"},
        {"<a href=\"/no/such/pic.png\">x</a>", "<a href=\"/no/such/pic.png\">x</a>"},
        {"<a href=\"notes.org\">n</a>", "<a href=\"notes.org\">n</a>"},
        // A damaged picture stays a link showing its name.
        {"<a href=\"file:cut.png\">cut.png</a>", "<a href=\"file:cut.png\">cut.png</a>"},
    };
    for (const Case& c : links) EXPECT_EQ(preview::image_links_to_images(c.input, dir()), c.output) << c.input;
    // With no base folder the relative target cannot be looked up, and the link becomes an image
    // anyway with its address as written. The link text is escaped for the alt attribute.
    EXPECT_EQ(preview::image_links_to_images("<a href=\"pic.png\">a \"q\"</a>", std::nullopt),
              "<img src=\"pic.png\" alt=\"a &quot;q&quot;\" style=\"max-width:100%;height:auto;\">");

    // The reverse of the link cases: an image that is missing or unreadable becomes a link. Its
    // href is the resolved address, its text the source as the document wrote it. "x.txt" has no
    // image extension and is left alone.
    const std::vector<Case> images = {
        {"<img src=\"pic.png\">", "<img src=\"file://" + folder + "/pic.png\" style=\"max-width:100%;height:auto;\">"},
        {"<img src=\"/no/such.png\">", "<a href=\"file:///no/such.png\">/no/such.png</a>"},
        {"<img src=\"x.txt\">", "<img src=\"x.txt\">"},
        {"<img src=\"file:pic.png\">", "<img src=\"file://" + folder + "/pic.png\" style=\"max-width:100%;height:auto;\">"},
        {"<img src=\"file:///no/such.png\">", "<a href=\"file:///no/such.png\">file:///no/such.png</a>"},
        {"<img src=\"cut.png\">", "<a href=\"file://" + folder + "/cut.png\">cut.png</a>"},
    };
    for (const Case& c : images) EXPECT_EQ(preview::style_inline_images(c.input, dir()), c.output) << c.input;

    // The caption comes first in the paragraph and moves below the picture; the blank and line end
    // between them are dropped, and the figure replaces the whole paragraph.
    EXPECT_EQ(preview::captioned_figures("<p><i>A plot</i> \n<img src=\"a.png\" style=\"x\"></p>"),
              "<figure style=\"text-align:center;margin:1em 0;\"><img src=\"a.png\" style=\"x\">"
              "<figcaption><em>A plot</em></figcaption></figure>");
    EXPECT_EQ(preview::captioned_figures("<p><i>no image</i></p>"), "<p><i>no image</i></p>");
}

TEST(HtmlLinks, TargetsInThePreviewSchemes) {
    // A target without a known scheme is either a file or a place in the document: "rel.txt" is
    // joined to the base, whereas "plain target" becomes an internal link with its blank
    // percent-encoded. A "::" search part after a file name is kept, and web, mail and empty
    // targets pass unchanged.
    const std::vector<Case> cases = {
        {"<a href=\"id:1234\">", "<a href=\"org-id://1234\">"},
        {"<a href=\"doi:10.1000/182\">", "<a href=\"https://doi.org/10.1000/182\">"},
        {"<a href=\"*My Heading\">", "<a href=\"org-internal://*My%20Heading\">"},
        {"<a href=\"#anchor\">", "<a href=\"org-internal://#anchor\">"},
        {"<a href=\"plain target\">", "<a href=\"org-internal://plain%20target\">"},
        {"<a href=\"https://x.org/a?b=1&amp;c=2\">", "<a href=\"https://x.org/a?b=1&amp;c=2\">"},
        {"<a href=\"mailto:me@x.org\">", "<a href=\"mailto:me@x.org\">"},
        {"<a href=\"\">", "<a href=\"\">"},
        {"<a href=\"file:/abs/notes.org::*Intro\">", "<a href=\"file:///abs/notes.org::*Intro\">"},
        {"<a href=\"file:rel.org\">", "<a href=\"file:///base/rel.org\">"},
        {"<a href=\"rel.txt\">", "<a href=\"file:///base/rel.txt\">"},
        {"<a href=\"unclosed", "<a href=\"unclosed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview::rewrite_link_targets(c.input, std::string("/base")), c.output) << c.input;
    // Without a base the "file:" prefix is still removed, but the path stays relative.
    EXPECT_EQ(preview::rewrite_link_targets("<a href=\"file:rel.org\">", std::nullopt), "<a href=\"rel.org\">");
}

TEST(HtmlLinks, BareUrlsOnlyInText) {
    const std::vector<Case> cases = {
        {"<p>see https://x.org/a now</p>", "<p>see <a href=\"https://x.org/a\">https://x.org/a</a> now</p>"},
        {"<p>(http://x.org)</p>", "<p>(<a href=\"http://x.org\">http://x.org</a>)</p>"},
        {"<img src=\"https://x.org/a.png\">", "<img src=\"https://x.org/a.png\">"},
        {"<a href=\"https://x.org\">https://x.org</a>", "<a href=\"https://x.org\">https://x.org</a>"},
        {"<a href=\"x\">a</a> https://y.org", "<a href=\"x\">a</a> <a href=\"https://y.org\">https://y.org</a>"},
        {"<p>http:// and httpx</p>", "<p>http:// and httpx</p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::link_bare_urls(c.input), c.output) << c.input;
}

TEST(HtmlTagPills, FirstHeadingHoldingTheTitle) {
    // The pass is called with no faces, so the expected pills are the default ones that a null
    // face gives.
    const std::string work = preview::render_tag_pill("work", nullptr);
    const std::string home = preview::render_tag_pill("home", nullptr);
    struct PillCase {
        std::string html;
        std::vector<preview::HeadingTagRecord> records;
        std::string output;
    };
    // A record is a title, a level and its tags. The heading's text must contain the title, so a
    // trailing "[1/2]" does no harm. The title is compared as Org text, so "*Bold* x" does not
    // match the rendered "Bold x".
    const std::vector<PillCase> cases = {
        {"<h2>Title [1/2]</h2>", {{"Title", 2, {"work", "home"}}}, "<h2>Title [1/2]" + work + home + "</h2>"},
        // Same title twice: both sets go into the first heading.
        {"<h1>A</h1><h1>A</h1>", {{"A", 1, {"work"}}, {"A", 1, {"home"}}}, "<h1>A" + work + home + "</h1><h1>A</h1>"},
        // Wrong level or missing title: nothing.
        {"<h1>A</h1>", {{"A", 2, {"work"}}, {"B", 1, {"work"}}}, "<h1>A</h1>"},
        {"<h3><b>Bold</b> x</h3>", {{"*Bold* x", 3, {"work"}}}, "<h3><b>Bold</b> x</h3>"},
        // A pill given earlier counts as text of its heading.
        {"<h1>Projects</h1><h1>Work</h1>", {{"Projects", 1, {"Work"}}, {"Work", 1, {"home"}}},
         "<h1>Projects" + preview::render_tag_pill("Work", nullptr) + home + "</h1><h1>Work</h1>"},
        // A pill keeps its tag's case, so "work" is no "Work".
        {"<h1>Projects</h1><h1>Work</h1>", {{"Projects", 1, {"work"}}, {"Work", 1, {"home"}}},
         "<h1>Projects" + work + "</h1><h1>Work" + home + "</h1>"},
        {"<h1>open", {{"open", 1, {"work"}}}, "<h1>open"},
    };
    for (const PillCase& c : cases) EXPECT_EQ(preview::insert_tag_pills(c.html, c.records, {}), c.output) << c.html;
}

TEST(HtmlCode, LineStartsAndZeroWidthSpaces) {
    const std::string html = "<pre><code>a</code></pre><pre>verse</pre><pre class=\"example\">b</pre>"
                             "<pre><code class=\"language-sh\">c</code></pre>";
    // Entries are handed out in order to blocks that hold <code> or have the example class. The
    // verse block is neither and uses up no entry, so the 1 goes to the example and the empty
    // entry to the shell block.
    EXPECT_EQ(preview::add_code_line_starts(html, {10, 1, std::nullopt}),
              "<pre data-line-start=\"10\"><code>a</code></pre><pre>verse</pre>"
              "<pre class=\"example\" data-line-start=\"1\">b</pre><pre><code class=\"language-sh\">c</code></pre>");
    // A list shorter than the number of blocks leaves the remaining ones unmarked.
    EXPECT_EQ(preview::add_code_line_starts(html, {std::nullopt}), html);
    EXPECT_EQ(preview::remove_zero_width_spaces("a\u200Bb\u200B"), "ab");
}

}  // namespace

}  // namespace html_passes_test
