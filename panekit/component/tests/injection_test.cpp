/*
 * Checks how code embedded in a host document gets its own layers: which language a region is
 * given, when regions share a layer, and which requests yield none. Most tests highlight a whole
 * text and compare the list of layer languages; two feed edits through `update` to see that the
 * layers follow the text. The expected lists depend on the injection queries and on the registered
 * languages, so a change to either can change them. The last test calls the range helpers
 * directly.
 */
#include "component/highlighter/highlighter.hpp"
#include "component/highlighter/registry.hpp"

#include "highlight_test_support.hpp"

#include <gtest/gtest.h>

namespace injection_test {

namespace {

using highlight_test::capture_at;
using highlight_test::highlighted;
using highlight_test::layer_languages;
using highlight_test::NameResolver;
using highlighter::SyntaxHighlighter;
using platform::Rope;
using Strings = std::vector<std::string>;

// Each script is parsed by itself, hence `javascript` twice in the list; the second `let` is
// checked too, so that a highlight in the first script alone does not pass.
TEST(Injections, HtmlScriptsAreSeparateLayers) {
    std::string html = "<script>let a = 1;</script>\n<p>x</p>\n<script>let b = 2;</script>\n<style>p { color: red; }</style>\n";
    auto h = highlighted("html", html);
    EXPECT_EQ(layer_languages(h), (Strings{"javascript", "javascript", "css"}));
    NameResolver resolver;
    EXPECT_EQ(capture_at(h, resolver, html, "let"), "keyword");
    EXPECT_EQ(capture_at(h, resolver, html, "let", 1), "keyword");
}

// Here both scripts are parsed as one program: a single layer holding at least one range for each
// script, and no second `typescript` layer beside it.
TEST(Injections, SvelteScriptsAreOneCombinedLayer) {
    std::string svelte = "<script>let a = 1;</script>\n<p>{a}</p>\n<script>let b: number = 2;</script>\n";
    auto h = highlighted("svelte", svelte);
    ASSERT_FALSE(h.injection_layers().empty());
    const auto& first = h.injection_layers().front();
    EXPECT_EQ(first.language, "typescript");
    EXPECT_GE(first.ranges.size(), 2u);
    std::size_t typescript_layers = 0;
    for (const auto& layer : h.injection_layers()) typescript_layers += layer.language == "typescript";
    EXPECT_EQ(typescript_layers, 1u);
}

// The body is the same in every case, so the tag alone decides. `js` is an alias that resolves to
// `javascript`, while `Python` with a capital finds nothing: tags match by case.
TEST(Injections, MarkdownFenceByTag) {
    struct Case {
        const char* tag;
        std::vector<std::string> layers;
    };
    for (const Case& c : {Case{"js", {"javascript"}}, Case{"rust", {"rust"}}, Case{"Python", {}},
                          Case{"nonsense", {}}}) {
        std::string md = std::string("```") + c.tag + "\nlet x = 1;\n```\n";
        auto h = highlighted("markdown", md);
        EXPECT_EQ(layer_languages(h), c.layers) << c.tag;
    }
}

TEST(Injections, MarkdownInlineOnlyWhereMarkupIs) {
    auto plain = highlighted("markdown", "Just some words.\n");
    EXPECT_EQ(layer_languages(plain), Strings{});
    auto marked = highlighted("markdown", "Some *strong* words.\n\nAnd `code`.\n\nPlain.\n");
    ASSERT_EQ(layer_languages(marked), Strings{"markdown_inline"});
    // Two inline regions with markup plus the gap between them.
    EXPECT_EQ(marked.injection_layers()[0].ranges.size(), 3u);
    NameResolver resolver;
    std::string text = marked.text().to_string();
    EXPECT_EQ(capture_at(marked, resolver, text, "code`"), "text.code.span");
}

TEST(Injections, OvertypingInsideAFenceRehighlights) {
    NameResolver resolver;
    Rope rope("# T\n\n```rust\nlet x = 1;\n```\n");
    auto h = SyntaxHighlighter::make("markdown");
    ASSERT_TRUE(h.update(std::nullopt, rope));
    std::string text = rope.to_string();
    ASSERT_EQ(capture_at(h, resolver, text, "let"), "keyword");
    // Same byte ranges, different bytes: "let" becomes "lex", no longer a keyword.
    std::size_t at = text.find("let") + 2;
    // `let` begins at byte 13, so this replaces the single byte 15. No offset changes, and a layer
    // reused on its ranges alone would keep the old keyword.
    auto edit = highlight_test::replace(rope, at, at + 1, "x");
    ASSERT_TRUE(h.update(edit, rope));
    text = rope.to_string();
    EXPECT_NE(capture_at(h, resolver, text, "lex"), "keyword");
    // And back again.
    edit = highlight_test::replace(rope, at, at + 1, "t");
    ASSERT_TRUE(h.update(edit, rope));
    EXPECT_EQ(capture_at(h, resolver, rope.to_string(), "let"), "keyword");
}

TEST(Injections, InsertingInsideAFenceKeepsLayerInPlace) {
    NameResolver resolver;
    Rope rope("```rust\nfn a() {}\n```\n");
    auto h = SyntaxHighlighter::make("markdown");
    ASSERT_TRUE(h.update(std::nullopt, rope));
    // Byte 8 is the first one after the opening fence line. The insertion is 11 bytes long, so
    // `fn` moves from 8 to 19 while the layer's start stays where it was.
    auto edit = highlight_test::replace(rope, 8, 8, "let y = 2;\n");
    ASSERT_TRUE(h.update(edit, rope));
    std::string text = rope.to_string();
    EXPECT_EQ(capture_at(h, resolver, text, "let"), "keyword");
    EXPECT_EQ(capture_at(h, resolver, text, "fn"), "keyword");
}

TEST(Injections, SeparateInjectionsAreLimited) {
    std::string html;
    // 600 scripts are more than the limit allows, so the layers must stop at the limit instead of
    // following the count.
    for (int i = 0; i < 600; ++i) html += "<script>a</script>";
    html += "\n";
    auto h = highlighted("html", html);
    EXPECT_EQ(h.injection_layers().size(), highlighter::InjectionLimits::max_separate_injections);
}

TEST(Injections, SpentDeadlineLeavesComputationIncomplete) {
    auto h = highlighted("html", "<script>let a;</script>");
    // The same text does give a layer when there is time, so the empty result below comes from the
    // deadline and not from the document.
    ASSERT_EQ(h.injection_layers().size(), 1u);
    auto data = h.injection_parse_data();
    ASSERT_TRUE(data);
    auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    auto result = SyntaxHighlighter::compute_injection_layers(std::move(*data), *h.tree(), h.text(), past);
    // `incomplete` is what tells a computation that ran out of time from a document without
    // injections; the layers are empty in both.
    EXPECT_TRUE(result.incomplete);
    EXPECT_TRUE(result.layers.empty());
}

TEST(Injections, UnknownLanguagesGiveNoLayer) {
    // "regex" is requested by the JavaScript injections but not registered.
    auto h = highlighted("javascript", "const r = /ab+c/;\n/** @param {number} x */\nfunction f(x) {}\n");
    EXPECT_EQ(layer_languages(h), Strings{"jsdoc"});
    // Three stars open an ordinary comment, not a documentation one, so `jsdoc` is not asked for.
    auto stars = highlighted("javascript", "/*** not doc */\nfunction f(x) {}\n");
    EXPECT_EQ(layer_languages(stars), Strings{});
}

TEST(Injections, ErbHandsCodeToJavascriptAndTextToHtml) {
    auto h = highlighted("erb", "<p><%= x %></p>\n");
    auto languages = layer_languages(h);
    // Sorted because only the set of languages matters here, not the order of the layers.
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (Strings{"html", "javascript"}));
}

TEST(Injections, BoundingRangeAndInlineFilter) {
    EXPECT_FALSE(highlighter::bounding_byte_range({}));
    // A `TSRange` lists its two points first and then its two bytes. The ranges are 5 to 9 and 2
    // to 4, out of order, so the bounds must take the smallest start, 2, and the largest end, 9.
    std::vector<TSRange> ranges = {{{0, 0}, {0, 0}, 5, 9}, {{0, 0}, {0, 0}, 2, 4}};
    auto bounds = highlighter::bounding_byte_range(ranges);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->first, 2u);
    EXPECT_EQ(bounds->second, 9u);
    Rope text("plain *x*");
    // Bytes 0 to 5 cover `plain`, without markup, and 0 to 9 reach the stars. For
    // `markdown_inline` only the second is worth a layer; `html` accepts even the plain words.
    TSRange words{{0, 0}, {0, 5}, 0, 5}, star{{0, 0}, {0, 9}, 0, 9}, empty{{0, 0}, {0, 0}, 3, 3};
    EXPECT_FALSE(highlighter::should_include_injection_range("markdown_inline", words, text));
    EXPECT_TRUE(highlighter::should_include_injection_range("markdown_inline", star, text));
    EXPECT_FALSE(highlighter::should_include_injection_range("markdown_inline", empty, text));
    EXPECT_TRUE(highlighter::should_include_injection_range("html", words, text));
}

}  // namespace

}  // namespace injection_test
