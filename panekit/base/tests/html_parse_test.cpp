// The HTML parser: small HTML texts and the compact dump of the tree each gives,
// the attribute readers, deep nesting, and that the one-tree walk gives what
// the walk of a second parse of the minified text gives.

#include "base/text/format/html.hpp"
#include "base/text/format/html_segments.hpp"
#include "base/text/html_minify.hpp"
#include "org_syntax/html.hpp"
#include "rich_text_dump.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace html_parse_test {

namespace {

// Folds both outcomes into one string, so a failed parse reaches the comparison as "error: " and
// its message and shows up beside the expected tree instead of needing a check of its own at each
// call.
std::string dump(std::string_view html) {
    const auto document = html::parse(html);
    if (!document.ok()) return "error: " + document.error().message();
    return rich_text_test::document(*document);
}

// One row of the table below. The name goes into the failure trace, html is the input and tree is
// the exact dump expected. The fields are C strings, so a row's input ends at its first NUL byte
// and cannot test one inside the text.
struct Case {
    const char* name;
    const char* html;
    const char* tree;
};

// Kept outside the test because corpus() feeds these inputs to the two comparison tests as well,
// so a new row must also hold there. In a dump, the braces after a quoted text give ranges within
// it, end exclusive, with their marks: "ab"{0..1}{1..2 i}{0..2 b} is italic on the b alone and
// bold across both letters. Colours are hex with alpha last, so the pill's 0.15 becomes 38 of 255,
// written 26.
const Case kCases[] = {
    {"empty_text", "", "{div{}}"},
    {"empty_heading_stays", "<h2></h2>", "{h2[]}"},
    {"empty_pre", "<pre></pre>", R"({code""})"},
    {"empty_table", "<table></table>", "{table(){}}"},
    {"empty_paragraph_goes", "<p></p>", "{div{}}"},
    {"text_around_paragraph", "a<p>b</p>c", R"({div{div{p["a"{0..1}] p["b"{0..1}]} p["c"{0..1}]}})"},
    {"blockquote_flushes_after_each_child", "<blockquote>x<b>y</b></blockquote>",
     R"({quote{p["x"{0..1}] p["y"{0..1 b}]}})"},
    {"div_keeps_inline_children_together", "<div>x<b>y</b></div>", R"({p["x"{0..1} "y"{0..1 b}]})"},
    {"center_token", "<div class=\"note center\">a</div>", R"({center{p["a"{0..1}]}})"},
    {"centered_is_not_center", "<div class=\"centered\">a</div>", R"({p["a"{0..1}]})"},
    {"image_only_paragraph", "<p><img src=\"a.png\"></p>", "{p[img(a.png)]}"},
    {"image_without_source", "<p>a<img alt=x></p>", R"({p["a"{0..1}]})"},
    {"checkbox_markers", "<ul><li>\u2611 a</li><li>\u2610 b</li><li>\u2612 c</li><li>d</li></ul>",
     R"({ul{li[x]{p["a"{0..1}]} li[ ]{p["b"{0..1}]} li[ ]{p["c"{0..1}]} li{p["d"{0..1}]}}})"},
    {"checkbox_marker_in_bold", "<ul><li><b>\u2611 a</b></li></ul>", R"({ul{li[x]{p["a"{0..1 b}]}}})"},
    {"inline_joins_paragraph_in_item", "<ul><li><p>a</p>b</li></ul>", R"({ul{li{p["a"{0..1} "b"{0..1}]}}})"},
    {"nested_list_splits_item_text", "<ul><li>a<ul><li>b</li></ul>c</li></ul>",
     R"({ul{li{p["a"{0..1}] ul{li{p["b"{0..1}]}} p["c"{0..1}]}}})"},
    {"image_in_span_in_item_is_kept", "<ul><li><span><img src=i.png></span></li></ul>",
     "{ul{li{p[img(i.png)]}}}"},
    {"untagged_description_keeps_its_text_before_a_sub_list",
     "<dl><dt>t</dt><dd>m</dd><dd>plain words<ul><li>sub</li></ul></dd></dl>",
     R"({div{p["t"{0..1}] dd{p["m"{0..1}]} dd{div{p["plain words"{0..11}] ul{li{p["sub"{0..3}]}}}}}})"},
    {"text_before_a_list_is_a_paragraph", "<div>words<ol><li>one</li></ol></div>",
     R"({div{p["words"{0..5}] ol{li{p["one"{0..3}]}}}})"},
    {"description_list_terms_and_descriptions_on_lines_of_their_own",
     "<dl><dt>Term one</dt><dd>Definition one.</dd><dt>Term two</dt><dd><p>a</p>b</dd></dl>",
     R"({div{p["Term one"{0..8}] dd{p["Definition one."{0..15}]} p["Term two"{0..8}] dd{p["a"{0..1}] p["b"{0..1}]}}})"},
    {"image_between_texts_outside_a_paragraph_flows_with_them",
     "<p>x<p><img src=d.png></p> a <img src=i.png> b <img src=j.png></p>",
     R"({div{p["x"{0..1}] p[img(d.png)] p["a "{0..2} img(i.png) " b "{0..3} img(j.png)]}})"},
    {"ordered_list", "<ol><li>a</li></ol>", R"({ol{li{p["a"{0..1}]}}})"},
    {"code_language_and_start_line",
     "<pre data-line-start=\"12\"><code class=\"hl language-org\">fn</code></pre>", R"({code[org]:12"fn"})"},
    {"start_line_not_a_number", "<pre data-line-start=\"x\"><code>fn</code></pre>", R"({code"fn"})"},
    {"bare_language_prefix", "<pre><code class=\"language-\">fn</code></pre>", R"({code[]"fn"})"},
    {"code_text_with_breaks", "<pre>a<br>b <i>c</i></pre>", R"({code"a\nb c"})"},
    {"leading_empty_code_line_kept", "<pre>\n\nx</pre>", R"({code"\nx"})"},
    {"first_aligning_row_decides",
     "<table><tr><td>a</td><td style=\"text-align: right\">b</td></tr>"
     "<tr><td style=\"text-align:center\">c</td><td>d</td></tr></table>",
     R"({table(lr){row(["a"{0..1}]|["b"{0..1}]) row(["c"{0..1}]|["d"{0..1}])}})"},
    {"header_cells_and_empty_cell", "<table><thead><tr><th>h</th><th></th></tr></thead></table>",
     R"({table(){row(["h"{0..1}]|[])}})"},
    {"text_before_a_table", "x<table><tr><td>a</td></tr></table>",
     R"({div{p["x"{0..1}] table(){row(["a"{0..1}])}}})"},
    {"file_url_with_localhost", "<img src=\"file://localhost/tmp/a%20b.png\">",
     R"({p[img(file://localhost/tmp/a%20b.png path="/tmp/a b.png")]})"},
    {"file_url_without_host", "<img src=\"file:///tmp/x.png\">", R"({p[img(file:///tmp/x.png path="/tmp/x.png")]})"},
    {"absolute_path", "<img src=\"/tmp/x.png\">", R"({p[img(/tmp/x.png path="/tmp/x.png")]})"},
    {"web_address_has_no_path", "<img src=\"https://x.org/a.png\">", "{p[img(https://x.org/a.png)]}"},
    {"relative_path_has_no_path", "<img src=\"a.png\" alt=\"A\" title=\"T\">", R"({p[img(a.png alt="A" title="T")]})"},
    {"nul_in_decoded_path_gives_no_path", "<img src=\"file:///tmp/a%00b.png\">", "{p[img(file:///tmp/a%00b.png)]}"},
    {"sizes", "<img src=a width=\"50%\" height=\"12px\">", "{p[img(a w=0.5fr h=12px)]}"},
    {"invalid_width_falls_back_to_style", "<img src=a width=\"12 px\" style=\"width: 30px\">", "{p[img(a w=30px)]}"},
    {"unreadable_sizes", "<img src=a width=\"infpx\" height=\"-10px\" style=\"height: nan%\">", "{p[img(a)]}"},
    {"baseline_ratio", "<p><img src=a data-baseline-ratio=\"0.25\"><img src=b data-baseline-ratio=\"1.5\">",
     "{p[img(a baseline=0.25) img(b)]}"},
    {"weight_600_is_not_bold", "<span style=\"font-weight: 600\">a</span>", R"({p["a"{0..1}]})"},
    {"weight_700_is_bold", "<span style=\"font-weight: 700\">a</span>", R"({p["a"{0..1 b}]})"},
    {"italic_style", "<span style=\"font-style: italic\">a</span>", R"({p["a"{0..1 i}]})"},
    {"mark_color_attribute", "<mark color=\"Yellow\">a</mark>", R"({p["a"{0..1 hl#FACC15FF}]})"},
    {"mark_default_color", "<mark>a</mark>", R"({p["a"{0..1 hl#FEF08AFF}]})"},
    {"mark_style_color", "<mark style=\"background-color: blue\">a</mark>", R"({p["a"{0..1 hl#3B82F6FF}]})"},
    {"mark_hex_color", "<mark color=\"#f00\">a</mark>", R"({p["a"{0..1 hl#FF0000FF}]})"},
    {"style_rgb_color", "<span style=\"color: rgb(255, 0, 0)\">a</span>", R"({p["a"{0..1 color#FF0000FF}]})"},
    {"colour_names_unread", "<span style=\"color: red\">a</span>", R"({p["a"{0..1}]})"},
    {"rgba_needs_four_parts", "<span style=\"color: rgba(1, 2, 3)\">a</span>", R"({p["a"{0..1}]})"},
    {"non_finite_colour_parts", "<span style=\"color: rgb(nan, 0, 0); background: rgba(0, inf, 0, 1)\">a</span>",
     R"({p["a"{0..1}]})"},
    {"background_decides_over_background_color",
     "<span style=\"background: bad; background-color: #00ff00\">a</span>", R"({p["a"{0..1}]})"},
    {"hash_colours", "<span style=\"background-color: #00ff0080; color: #00f\">a</span>",
     R"({p["a"{0..1 color#0000FFFF bg#00FF0080}]})"},
    {"linked_image", "<a href=\"u\"><img src=\"i.png\">t</a>", R"({p[img(i.png link(u)) "t"{0..1 link(u)}]})"},
    {"link_title_and_missing_href", "<a title=\"T\">x</a>", R"({p["x"{0..1 link( title=T)}]})"},
    {"merged_marks", "<b>a<i>b</i></b>", R"({p["ab"{0..1}{1..2 i}{0..2 b}]})"},
    {"bold_in_bold_folds", "<b><b>x</b></b>", R"({p["x"{0..1 b}]})"},
    {"bold_ignores_its_style", "<b style=\"color: rgb(255, 0, 0)\">a</b>", R"({p["a"{0..1 b}]})"},
    {"span_takes_its_style", "<span style=\"color: rgb(255, 0, 0)\">a</span>", R"({p["a"{0..1 color#FF0000FF}]})"},
    {"sub_is_coloured_text", "H<sub>2</sub>O", R"({p["H"{0..1} "2"{0..1 color#7B59C0FF} "O"{0..1}]})"},
    {"underline_strike_code", "<u>a</u><s>b</s><del>c</del><code>d</code>",
     R"({p["a"{0..1 u} "b"{0..1 s} "c"{0..1 s} "d"{0..1 code}]})"},
    {"tag_pill",
     "<span class=\"org-tag\" style=\"background-color: rgba(92, 120, 226, 0.15); color: rgb(72, 100, 200)\"> work "
     "</span>",
     "{p[tag(work color#4864C8FF bg#5C78E226)]}"},
    {"break_inside_and_outside_paragraphs", "<p>a<br>b</p>c<br>d",
     R"({div{p["a"{0..1} "\n" "b"{0..1}] br p["c"{0..1} "d"{0..1}]}})"},
    {"horizontal_rule_flushes", "a<hr>b", R"({div{div{p["a"{0..1}] hr} p["b"{0..1}]}})"},
    {"heading_after_text", "a<h3>t</h3>", R"({div{p["a"{0..1}] h3["t"{0..1}]}})"},
    {"style_and_script_ignored", "<style>p{}</style><script>x()</script><p>a</p>", R"({p["a"{0..1}]})"},
    {"comments_join_texts", "a<!-- c -->b", R"({p["ab"{0..2}]})"},
    {"whitespace_collapsed", "<p>  a \n  b  </p>\n<p> c</p>", R"({div{p["a b"{0..3}] p["c"{0..1}]}})"},
    {"space_between_inline_elements", "<p><b>a</b> <i>b</i></p>", R"({p["a"{0..1 b} " "{0..1} "b"{0..1 i}]})"},
    {"unknown_elements_are_inline", "<custom-el>a</custom-el><center>b</center>",
     R"({p["a"{0..1} "b"{0..1}]})"},
    {"character_references", "<p title=x>R&amp;copy &lt;3</p>", R"({p["R&copy <3"{0..9}]})"},
};

// Compares whole dumps character for character, so a change to the dump's notation breaks these
// rows just as a change in the parser does.
TEST(HtmlParse, Trees) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and one run
        // lists each row that changed.
        EXPECT_EQ(dump(c.html), c.tree);
    }
}

// The input ends in a line feed that adds no block to the tree, which makes it visible that source
// holds the text as given and not some trimmed or minified form.
TEST(HtmlParse, SourceIsTheInputAndSpansStayUnset) {
    const std::string html = "<p>a</p>\n";
    const auto document = html::parse(html);
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(*document->source, html);
    // Has to be an ASSERT, since the next line calls front(), which is undefined on an empty
    // vector.
    ASSERT_EQ(document->blocks->size(), 1u);
    EXPECT_FALSE(document->blocks->front().get<base::Paragraph>()->span);
}

// Covers the colour reader directly, with numbers the dumps cannot show: hue is a fraction of a
// full turn, so pure green, at 120 of 360 degrees, is 1/3.
TEST(HtmlParse, CssColours) {
    struct ColourCase {
        const char* text;
        // nullopt means the text must be rejected, which is different from being read as black or
        // as transparent.
        std::optional<base::Hsla> colour;
    };
    // Channels above 255 are not clamped. For rgb(300, 0, 0) the largest channel is 300/255, about
    // 1.176, and the smallest is 0, so lightness is half of that, about 0.588, and saturation is
    // 1.176 / (2 - 1.176), about 1.43, which is above 1. The rejected rows cover too few parts,
    // parts that are no finite number, four digits after the hash, bytes that are no hex digits,
    // and a plain colour name.
    const ColourCase cases[] = {
        {"rgb(255, 0, 0)", base::Hsla{0, 1, 0.5f, 1}},
        {" rgba(0, 0, 0, 0.5) ", base::Hsla{0, 0, 0, 0.5f}},
        {"rgb(300, 0, 0)", base::Hsla{0, (300.0f / 255) / (2 - 300.0f / 255), 300.0f / 255 / 2, 1}},
        {"#fff", base::Hsla{0, 0, 1, 1}},
        {"rgb(0, 255, 0)", base::Hsla{1.0f / 3, 1, 0.5f, 1}},
        {"rgb(1, 2)", std::nullopt},
        {"rgb(a, 0, 0)", std::nullopt},
        {"rgb(inf, 0, 0)", std::nullopt},
        {"#ggg", std::nullopt},
        {"#ffff", std::nullopt},
        {"#\xC3\xA9\xC3\xA9", std::nullopt},
        {"blue", std::nullopt},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour = html::parse_css_color(c.text);
        // Stops at a disagreement about whether the text is a colour. After it, c.colour holds a
        // value whenever colour does, which the dereferences below rely on.
        ASSERT_EQ(colour.has_value(), c.colour.has_value());
        if (!colour) continue;
        // The components come out of float divisions, and values such as 1/3 have no exact form,
        // so they are compared within a small tolerance.
        EXPECT_NEAR(colour->h, c.colour->h, 1e-6);
        EXPECT_NEAR(colour->s, c.colour->s, 1e-6);
        EXPECT_NEAR(colour->l, c.colour->l, 1e-6);
        EXPECT_NEAR(colour->a, c.colour->a, 1e-6);
    }
    // The mark reader has its own small set of names: the table above shows Yellow and blue giving
    // colours through a mark, while red is unknown to it. An empty text and bad hex digits give no
    // colour either.
    EXPECT_FALSE(html::parse_mark_color(""));
    EXPECT_FALSE(html::parse_mark_color("red"));
    EXPECT_FALSE(html::parse_mark_color("#zz"));
}

// One input holds several rules. Names and values lose the spaces around them, and "Color" counts
// as "color", or the map would have a third entry. The split is at the first colon, which leaves
// url(a:b) whole. "bad" has no colon and is dropped, and the later color replaces red with blue.
TEST(HtmlParse, StyleDeclarations) {
    const auto style = html::parse_style(" Color : red ; background:url(a:b) ;bad; color: blue");
    EXPECT_EQ(style, (std::map<std::string, std::string>{{"background", "url(a:b)"}, {"color", "blue"}}));
    EXPECT_TRUE(html::parse_style("").empty());
}

// Deeply nested input completes and keeps its text (the parser's own walks and
// frees would otherwise overflow the stack, and its scope checks turn quadratic).
TEST(HtmlParse, DeepNestingIsBounded) {
    // These spans carry no style, so they leave no mark in the tree and the exact dump can be
    // expected however many levels the parser keeps. They are closed again, which runs the end tag
    // handling at the same depth.
    std::string spans;
    for (int i = 0; i < 300000; ++i) spans += "<span>";
    spans += "x";
    for (int i = 0; i < 300000; ++i) spans += "</span>";
    EXPECT_EQ(dump(spans), R"({p["x"{0..1}]})");

    // Left unclosed, so the end of the input has to close them. Only the text is looked for here,
    // because how many levels survive is not part of what is promised.
    std::string divs;
    for (int i = 0; i < 20000; ++i) divs += "<div>";
    divs += "deep";
    const auto document = html::parse(divs);
    ASSERT_TRUE(document.ok());
    // The quotation marks belong to the search, so the dump must hold a text that is exactly this
    // word.
    EXPECT_NE(rich_text_test::document(*document).find("\"deep\""), std::string::npos);

    // Block and inline elements alternate, giving 10,000 open elements, so a limit that watched
    // only one of the two kinds would be put to the test.
    std::string quotes;
    for (int i = 0; i < 5000; ++i) quotes += "<blockquote><b>";
    quotes += "q";
    EXPECT_NE(dump(quotes).find("\"q\""), std::string::npos);
}

// Within the bound nothing is cut: 250 nested quotes stay 250 quotes, and long
// lists without end tags keep every item.
TEST(HtmlParse, NestingWithinTheBoundIsKept) {
    // The count lies below the nesting limit. Raising it past that limit, or lowering the limit
    // under it, would make the exact comparison below fail.
    std::string quotes;
    for (int i = 0; i < 250; ++i) quotes += "<blockquote>";
    quotes += "q";
    // The expected dump grows from the inside out: it starts as the paragraph, and each turn wraps
    // one more quote around it. Two turns would give quote{quote{p["q"{0..1}]}}. The document's
    // own braces are added only in the comparison.
    std::string expected = R"(p["q"{0..1}])";
    for (int i = 0; i < 250; ++i) expected = "quote{" + expected + "}";
    EXPECT_EQ(dump(quotes), "{" + expected + "}");

    std::string items = "<ul>";
    // A new li start tag closes the open item together with its paragraph, so the items are
    // siblings and the depth stays small. Counting start tags instead of open elements would reach
    // 2000 here and cut the list.
    for (int i = 0; i < 1000; ++i) items += "<li><p>item";
    const auto document = html::parse(items);
    ASSERT_TRUE(document.ok());
    const auto* list = document->blocks->front().get<base::BlockNode::List>();
    // get gives null when the block is of another kind, so this must stop the test before the
    // children are counted.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->children.size(), 1000u);
}

// Gathers the inputs for the two comparison tests, which need no expected trees because they check
// one way of parsing against another. It returns a value, so a fatal ASSERT cannot be used inside
// it; problems are reported with EXPECT and the texts gathered so far are still returned.
std::vector<std::string> corpus() {
    std::vector<std::string> texts;
    for (const Case& c : kCases) texts.emplace_back(c.html);
    // The preview's own HTML.
    texts.push_back(org_syntax::org_to_html(
        "#+TITLE: Notes\n* TODO [#A] Heading with *bold* and [[https://x.org][a link]] :work:\n"
        "Text with /italic/, =verbatim=, ~code~, x^{2}, H_2O and a footnote[fn:1].\n\n"
        "- [ ] open\n- [X] done\n  1. nested\n- term :: description\n\n"
        "| a | b |\n|---+---|\n| 1 | 2 |\n\n#+begin_src python -n 3\ndef f():\n\n    return 1\n#+end_src\n"
        "#+begin_quote\nquoted\n#+end_quote\n#+begin_center\ncentred\n#+end_center\n: fixed\n-----\n"
        "[[./image.png]]\n[fn:1] The note.\n"));
    // The fuzz target's seed corpus (panekit/base/tests/data → the checkout).
    const std::filesystem::path checkout =
        std::filesystem::path(QUORVEL_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path();
    // The four parent_path calls remove data, tests, base and panekit in turn. Moving this
    // directory, or a trailing slash on the macro's path, changes how many steps are needed.
    const std::filesystem::path seeds = checkout / "fuzz/corpus/html_parse";
    EXPECT_TRUE(std::filesystem::is_directory(seeds)) << seeds;
    // Asked again because EXPECT does not stop, and iterating over a missing directory would
    // throw. Without the seeds the test has already failed but still compares the other texts.
    if (std::filesystem::is_directory(seeds)) {
        // The order of the entries is unspecified, so a failing text is recognised by its traced
        // beginning, not by its position.
        for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
            // Binary mode keeps carriage returns and other control bytes as they are stored, which
            // matters for inputs meant to exercise exactly such bytes.
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            // An empty file makes this insertion set the stream's fail bit, but str() still gives
            // an empty text, so such a seed counts as an empty input.
            text << in.rdbuf();
            texts.push_back(text.str());
        }
    }
    return texts;
}

// The one-tree walk reads the minifier's decisions into the first tree; the
// reference parses the minified text again and walks that. Both give one tree.
TEST(HtmlParse, OneTreeWalkEqualsTheWalkOfTheMinifiedText) {
    for (const std::string& text : corpus()) {
        // Only the first 200 bytes go into the trace, to keep failures on large seeds readable.
        SCOPED_TRACE(text.substr(0, 200));
        const auto fast = html::parse(text);
        const auto reference = html::parse_reparsed(text);
        // Both results are dereferenced next, so a failure on either road ends the test here.
        ASSERT_TRUE(fast.ok() && reference.ok());
        EXPECT_EQ(rich_text_test::document(*fast), rich_text_test::document(*reference));
        // Run separately from the two parses above to look at the minified text itself: besides
        // giving equal trees, it must not change when minified again.
        const auto minified = html_minify::minify(text);
        // A tree no markup gives back is refused; both roads then read the text as it is.
        if (!minified.ok() && minified.error().message() == html_minify::kUnwritableNesting) continue;
        // The refusal for nesting was skipped above, so an error that gets here is unexpected and
        // fails the test.
        ASSERT_TRUE(minified.ok());
        // value_or turns a failed second run into an empty text, which then differs from the first
        // output unless that was empty too.
        EXPECT_EQ(html_minify::minify(*minified).value_or(""), *minified);
    }
}

// Parsed segment by segment, with every container cut and with a parser that has
// seen the text before (whose segments it reuses), the view lists what the parse
// of the whole text lists.
TEST(HtmlParse, SegmentsListWhatTheWholeTextLists) {
    // Held in a named vector because the loop also reaches for the text after the current one.
    const std::vector<std::string> texts = corpus();
    // Lives across the whole loop, so its memory fills with segments of earlier texts and a wrong
    // match between two of them can show up. It takes the same argument as the fresh parser, which
    // keeps their results comparable.
    html::SegmentParser reused(0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(text.substr(0, 200));
        const auto whole = html::parse(text);
        ASSERT_TRUE(whole.ok());
        // Made anew for each text, so this result comes from parsing alone, with nothing
        // remembered.
        html::SegmentParser fresh(0);
        const auto segments = fresh.parse(text);
        ASSERT_TRUE(segments.ok());
        // Uses the flat listing rather than the tree dump of the other tests, so what must agree
        // is what the view lists, not how the containers are nested.
        EXPECT_EQ(rich_text_test::listed(*segments), rich_text_test::listed(*whole));
        // The same text twice after another one: its segments come from the parser's memory.
        (void)reused.parse(texts[(i + 1) % texts.size()]);
        (void)reused.parse(text);
        // The third parse in a row: the first took the next text, wrapping from the last to the
        // first, and the second took this one, their results being dropped. Only this call is
        // measured, since it directly follows a parse of the same text.
        const auto again = reused.parse(text);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(rich_text_test::listed(*again), rich_text_test::listed(*whole));
        // A repeated text must need no new parsing: one of five segments gives last_segments 5 and
        // last_parsed 0. When a text yields no segments, one parse is counted even on the repeat.
        // Without this check the listings could agree while nothing was reused.
        EXPECT_EQ(reused.last_parsed(), reused.last_segments() == 0 ? 1u : 0u);
    }
}

}  // namespace

}  // namespace html_parse_test
