// The HTML minifier: exact outputs for whitespace, tag omission, quoting and
// escaping, that its output parses back to the same document, and the one
// tree it refuses.

#include "base/text/format/html.hpp"
#include "base/text/html_minify.hpp"
#include "rich_text_dump.hpp"

#include <gtest/gtest.h>

#include <string>

namespace html_minify_test {

namespace {

struct Case {
    const char* name;
    const char* html;
    const char* minified;
};

TEST(HtmlMinify, Outputs) {
    const Case cases[] = {
        {"blocks_lose_optional_tags_and_whitespace", "<p>Hello   <b>World</b></p>\n<p>x</p>",
         "<p>Hello <b>World</b><p>x"},
        {"text_after_paragraph_keeps_its_end_tag", "<div><p>a</p>b</div>", "<div><p>a</p>b</div>"},
        {"last_paragraph_loses_its_end_tag", "<div><p>a</p></div>", "<div><p>a</div>"},
        {"space_between_inline_elements_stays", "<span>a</span> <span>b</span>", "<span>a</span> <span>b</span>"},
        {"space_between_paragraphs_goes", "<p>a</p> <p>b</p>", "<p>a<p>b"},
        {"href_quoted_with_escaped_ampersand", "<a href=\"x.html?a=1&amp;b=2\" title=\"it's\">l</a>",
         "<a href=\"x.html?a=1&#38;b=2\" title=\"it's\">l</a>"},
        {"value_with_double_quote_in_single_quotes", "<a title='say \"hi\" it&apos;s'>l</a>",
         "<a title='say \"hi\" it&#39;s'>l</a>"},
        {"plain_value_unquoted_empty_value_bare", "<img src=\"a.png\" alt=\"\">", "<img src=a.png alt>"},
        {"greater_than_in_value_escaped", "<p title=\"a>b\">x</p>", "<p title=\"a&gt;b\">x"},
        {"whitespace_in_value_collapsed", "<p title=\"a   b \">x</p>", "<p title=\"a b\">x"},
        {"reserved_characters_in_text", "<p>a &lt; b &amp; c</p>", "<p>a &lt; b &#38; c"},
        {"preformatted_text_kept", "<pre>a  &lt;  b\n&amp;  c</pre>", "<pre>a  &lt;  b\n&#38;  c</pre>"},
        {"script_trimmed_unescaped", "<p>x</p><script>  if (a < b && c) {}  </script>",
         "<p>x</p><script>if (a < b && c) {}</script>"},
        {"style_trimmed_unescaped", "<style> p > a {} </style><p>x</p>", "<style>p > a {}</style><p>x"},
        {"comments_and_doctype_dropped", "<!DOCTYPE html><!-- c --><p>x<!-- d --></p>", "<p>x"},
        {"html_with_attribute_keeps_start_tag", "<html lang=\"en\"><body><p>x</p></body></html>",
         "<html lang=en><p>x"},
        {"head_with_title_loses_both_tags", "<head><title>T</title></head><body><p>x</p></body>",
         "<title>T</title><p>x"},
        {"body_starting_with_script_keeps_start_tag", "<body><script>s()</script><p>x</p></body>",
         "<body><script>s()</script><p>x"},
        {"space_after_image_kept", "<p>a<img src=i.png> b</p>", "<p>a<img src=i.png> b"},
        {"list_items_and_cells", "<ul>\n  <li>a</li>\n  <li>b</li>\n</ul><table><tr><td>1</td><td>2</td></tr></table>",
         "<ul><li>a<li>b</ul><table><tbody><tr><td>1<td>2</table>"},
        // Faults of the plain rules, mended:
        {"ampersand_in_value_is_quoted", "<a title=\"R&amp;copy\" href=\"?a&amp;b\">x</a>",
         "<a title=\"R&#38;copy\" href=\"?a&#38;b\">x</a>"},
        {"leading_empty_line_of_code_survives", "<pre>\n\ncode</pre>", "<pre>\n\ncode</pre>"},
        {"leading_line_of_textarea_survives", "<textarea>\n\nx</textarea>", "<textarea>\n\nx</textarea>"},
        {"text_after_list_item_keeps_its_end_tag", "<ul><li>a</li>b</ul>", "<ul><li>a</li>b</ul>"},
        {"paragraph_in_inline_element_keeps_its_end_tag", "<span><p>a</p></span>b", "<span><p>a</p></span>b"},
        {"body_starting_with_meta_keeps_start_tag", "<body><meta charset=x><p>y</p></body>",
         "<body><meta charset=x><p>y"},
        {"whitespace_between_table_sections_goes", "<table><thead><tr><th>h</th></tr></thead>\n<tbody><tr><td>d</td></tr></tbody></table>",
         "<table><thead><tr><th>h<tbody><tr><td>d</table>"},
        {"raw_text_element_unescaped", "<xmp>a < b</xmp>", "<xmp>a < b</xmp>"},
        // The body's leading whitespace is trimmed away, so it never needs the start tag.
        {"body_starting_with_whitespace_loses_start_tag", "<body>\t&gt; x</body>", "&gt; x"},
        // Whitespace between words stays wherever the inline elements around it end or begin.
        {"space_at_the_end_of_an_inline_element_stays", "<p><span>a </span>b</p>", "<p><span>a </span>b"},
        {"space_at_the_start_of_an_inline_element_stays", "<div></div><p>x<b> e</b></p>", "<div></div><p>x<b> e</b>"},
        {"one_space_between_inline_elements", "<p><b>a </b><i> b</i></p>", "<p><b>a </b><i>b</i>"},
        {"space_after_a_line_break_element_goes", "<p>a<br> b </p>", "<p>a<br>b"},
        {"space_around_images_and_word_breaks", "<p>a <img src=i.png> b <wbr> c</p>", "<p>a <img src=i.png> b <wbr>c"},
        // Shapes of the parser's tree that written plainly would parse to another tree:
        {"definition_in_a_list_item_before_another_keeps_its_end_tag", "<li><dd></dd><li>", "<li><dd></dd><li>"},
        {"paragraph_in_a_list_item_before_another_keeps_its_end_tag", "<ul><li><p>a</p><li>b</ul>",
         "<ul><li><p>a</p><li>b</ul>"},
        {"definition_in_option_keeps_its_end_tag", "<i>><option>\n<dd>", "<i>&gt;<option><dd></dd></option></i>"},
        {"noscript_content_is_markup", "<p><noscript>a &ltAp><", "<p><noscript>a &lt;Ap&gt;&lt;</noscript>"},
        {"body_starting_with_noscript_keeps_start_tag", "<body><noscript>a</noscript></body>", "<body><noscript>a</noscript>"},
        {"stray_end_tag_in_svg_written_again", "<svg><</p>e", "<svg>&lt;</p>e</svg>"},
        // The tree builder knows an SVG element by its name up to a vertical
        // tab, and only an end tag of that name closes it.
        {"foreign_end_tag_named_as_the_tree_builder_knows_it", "<svg><Pa\vb>x</pa>r", "<svg><pa\vb>x</pa>r</svg>"},
        {"unknown_void_name_is_an_ordinary_element", "<command>h", "<command>h</command>"},
        // An end tag closes the nearest open element of its name: a list
        // item's definition of that name is closed first.
        {"end_tag_written_after_a_child_of_its_name", "<b><dd><li><dd>x", "<b><dd><li><dd>x</dd></dd></b>"},
        {"end_tag_written_after_an_item_of_its_name", "<b><li><dd><li>x", "<b><li><dd><li>x</li></li></b>"},
        // The tree builder moves a text that ends right at a form's end tag
        // out of the form.
        {"text_ending_a_form_kept_inside_by_an_empty_comment", "<div><form>b<!-- x --></form>c</div>",
         "<div><form>b<!----></form>c</div>"},
        // A "/" in an attribute name may leave the parser one that holds a "=".
        {"attribute_name_holding_equals_dropped", "<g/\x0f/\x0f/=>", "<g \xef\xbf\xbd></g>"},
        {"nothing_after_plaintext_is_markup", "<div><plaintext>a</div>b", "<div><plaintext>a</div>b"},
        {"end_tag_without_name_before_a_tag", "></><t></", "&gt;<t>&lt;/</t>"},
        {"vertical_tab_belongs_to_the_tag_name", "<tr\v>", "<tr\v></tr\v>"},
        {"attribute_named_from_a_stray_equals_dropped", "<p U/=>", "<p u>"},
        {"listing_keeps_its_whitespace", "<listing>\n\n a  b</listing>", "<listing>\n\n a  b</listing>"},
        {"paragraph_before_a_line_feed_in_pre_keeps_its_end_tag", "<pre><p>x</p>\n</pre>", "<pre><p>x</p>\n</pre>"},
        {"line_feed_after_a_comment_in_pre_survives", "<pre></\n>\n</pre>", "<pre>\n\n</pre>"},
        {"whitespace_text_at_a_line_start_goes", "<t></x><p>\n<v> e", "<t></t><p><v>e</v>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto minified = html_minify::minify(c.html);
        ASSERT_TRUE(minified.ok()) << minified.error().message();
        EXPECT_EQ(*minified, c.minified);
        // A second minification changes nothing: the output parses to the same tree.
        const auto again = html_minify::minify(*minified);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, *minified);
    }
}

TEST(HtmlMinify, NameTablesAndEscapes) {
    EXPECT_TRUE(html_minify::is_self_closing("img"));
    EXPECT_FALSE(html_minify::is_self_closing("div"));
    EXPECT_TRUE(html_minify::optional_end_tag("li"));
    EXPECT_FALSE(html_minify::optional_end_tag("ul"));
    EXPECT_TRUE(html_minify::is_block_element_name("figcaption"));
    EXPECT_FALSE(html_minify::is_block_element_name("span"));
    EXPECT_TRUE(html_minify::is_paragraph_closer("menu"));
    EXPECT_FALSE(html_minify::is_paragraph_closer("li"));
    EXPECT_EQ(html_minify::reserved_entity('&'), "&#38;");
    EXPECT_EQ(html_minify::reserved_entity('\''), std::nullopt);
    EXPECT_EQ(html_minify::reserved_entity_with_apos('\''), "&#39;");
    EXPECT_EQ(html_minify::reserved_entity_with_apos('>'), "&gt;");
}

// Inputs the fuzzer found whose minified text minified again differently.
TEST(HtmlMinify, FoundByFuzzingMinifyOnce) {
    // A NUL before the first text; a NUL as an attribute name, after a tab and a carriage return;
    // stray end tags inside SVG and MathML.
    const std::string inputs[] = {std::string("\0\t>", 3),  std::string("<g\t\0>", 5),
                                  std::string("<n\r\0>", 5), std::string("<body \0><p>x</p></body>", 24),
                                  "<svg></p>",              "<p>a<svg><g></br></g></svg>b",
                                  "<math></p>x",            std::string("\0<noscript><", 12),
                                  "<plaintext>",            "<p><noscript>a &lt; b <i>c</i></",
                                  // Foreign elements whose names hold a vertical tab, closed
                                  // by a self-closing tag or an end tag of the name before it.
                                  "<svg><p\v/>r",          "<math><br\v>x</br>r",
                                  // A paragraph of whitespace alone in an SVG title.
                                  "<svg><title><p>\n"};
    for (const std::string& html : inputs) {
        const auto minified = html_minify::minify(html);
        ASSERT_TRUE(minified.ok());
        const auto again = html_minify::minify(*minified);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, *minified);
    }
}

// A definition the parser left inside another (a special element was open
// when it began and closed later), or a paragraph that foster parenting put
// inside another, or an element after a plaintext, comes back from no markup: the minifier
// refuses the tree, and the HTML parser reads the text unminified by either
// road, keeping every text.
TEST(HtmlMinify, RefusesItemsNestedAsNoMarkupGivesBack) {
    for (const char* html : {"<dl><dd>one<p><noscript>two<dd>three", "<ul><li>one<p><noscript>two<li>three",
                             "<p>one<table><p>two</table>three", "e<a>one<table><a>two</table>three",
                             "<p>one<table><plaintext>two three", "<p>one<table><plaintext> two three\n",
                             // An HTML element named as a MathML one bounds no scope.
                             "<p>one<table><ms><p>two</table>three", "<ul><li>one<table><ms><li>two</table>three",
                             // A stray </p> read in SVG while a table bounded the scope.
                             "<p>one<table><svg>two</p>three"}) {
        SCOPED_TRACE(html);
        const auto minified = html_minify::minify(html);
        ASSERT_FALSE(minified.ok());
        EXPECT_EQ(minified.error().message(), html_minify::kUnwritableNesting);
        const auto fast = html::parse(html);
        const auto reference = html::parse_reparsed(html);
        ASSERT_TRUE(fast.ok() && reference.ok());
        const std::string text = rich_text_test::document(*fast);
        EXPECT_EQ(text, rich_text_test::document(*reference));
        for (const char* word : {"one", "two", "three"}) EXPECT_NE(text.find(word), std::string::npos) << text;
    }
    // The same written plainly, one after the other, are no such tree.
    for (const char* html : {"<dl><dd>a<p>b<dd>c", "<p>a<table><tr><td><p>b</table>c", "<p>a<button><p>b</button>",
                             "<a>a<table><tr><td><a>b</table>c", "<p>a<button><svg>b</p>c"})
        EXPECT_TRUE(html_minify::minify(html).ok()) << html;
}

// A name the minifier leaves out is read by neither road: "=:href" is no link.
TEST(HtmlMinify, AnAttributeLeftOutIsReadByNeitherRoad) {
    for (const char* html : {"<a =:href=/>t", "<a =href=/x>t", "<p class=a =:class=b>t"}) {
        SCOPED_TRACE(html);
        const auto fast = html::parse(html);
        const auto reference = html::parse_reparsed(html);
        ASSERT_TRUE(fast.ok() && reference.ok());
        EXPECT_EQ(rich_text_test::document(*fast), rich_text_test::document(*reference));
    }
}

}  // namespace

}  // namespace html_minify_test
