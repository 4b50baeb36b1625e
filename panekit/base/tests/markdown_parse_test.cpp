// The Markdown parser: small Markdown texts and the compact dump of the tree
// each gives, with what the CommonMark library decides for us asserted.

#include "base/text/format/html.hpp"
#include "base/text/format/markdown.hpp"
#include "rich_text_dump.hpp"

#include <gtest/gtest.h>

#include <string>

namespace markdown_parse_test {

namespace {

// Parses and prints the tree without source spans. A parse error comes back as text, so it shows
// up as a mismatch in the caller's comparison.
std::string dump(std::string_view text, bool frontmatter = false, bool mdx = false) {
    base::NodeContext context;
    auto extensions = std::make_shared<base::MarkdownExtensions>();
    extensions->frontmatter = frontmatter;
    extensions->mdx = mdx;
    context.extensions = extensions;
    const auto document = markdown::parse(text, context);
    if (!document.ok()) return "error: " + document.error().message();
    // The flag is shared by every dump in the program, so it is set back to true straight after
    // use; the span tests below call the dumper directly and depend on that. The error return
    // above happens before the flag is touched.
    rich_text_test::show_spans() = false;
    std::string out = rich_text_test::document(*document);
    rich_text_test::show_spans() = true;
    return out;
}

// The name serves only to label a failure.
struct Case {
    const char* name;
    const char* markdown;
    const char* tree;
};

// A quoted run is followed by its marks as byte ranges within that run. In nested_emphasis the
// text "bold it more" has 12 bytes: the pieces are 0..5, 5..7 in italics and 7..12, and the
// enclosing strong adds 0..12 b over all of them. A strong with a single child needs no extra
// range, so "**bold**" gives just 0..4 b.
TEST(MarkdownParse, Trees) {
    // Some results follow from CommonMark rather than from the tree builder: with front matter
    // off, the first "---" is a rule and the second underlines "a: 1" into a level 2 heading.
    const Case cases[] = {
        {"heading", "# Title", R"({h1["Title"{0..5}]})"},
        {"nested_emphasis", "**bold *it* more**", R"({p["bold it more"{0..5}{5..7 i}{7..12}{0..12 b}]})"},
        {"strong_folds_into_its_child", "**bold**", R"({p["bold"{0..4 b}]})"},
        {"two_lines_one_run", "a\nb", R"({p["a b"{0..3}]})"},
        {"hard_break", "a  \nb", R"({p["a"{0..1} "\n" "b"{0..1}]})"},
        {"fence_language_first_word", "```sh -x\necho\n```", R"({code[sh]"echo\n"})"},
        {"indented_code", "    x = 1\n", R"({code"x = 1\n"})"},
        // The library resolves references: no definition node, the url arrives.
        {"reference_resolved", "[x]: /docs \"T\"\n\n[see][x]", R"({p["see"{0..3 link(/docs title=T)}]})"},
        {"ordered_list_start_not_kept", "3. three", R"({ol{li{p["three"{0..5}]}}})"},
        {"loose_list", "- a\n\n- b", R"({ul{li*{p["a"{0..1}]} li*{p["b"{0..1}]}}})"},
        {"task_list", "- [ ] a\n- [x] b", R"({ul{li[ ]{p["a"{0..1}]} li[x]{p["b"{0..1}]}}})"},
        {"block_quote", "> q", R"({quote{p["q"{0..1}]}})"},
        {"html_block", "<div><p>a</p><p>b</p></div>", R"({div{div{p["a"{0..1}] p["b"{0..1}]}}})"},
        {"inline_tag_alone_adds_nothing", "x <b> y", R"({p["x "{0..2} " y"{0..2}]})"},
        {"inline_html_with_text", "a <span>b</span>", R"({p["a "{0..2} "b"{0..1}]})"},
        {"inline_html_break", "a<br>b", R"({p["a"{0..1} "\n" "b"{0..1}]})"},
        {"footnotes_come_last", "[^n]: note\n\na[^n] end",
         R"({p["a"{0..1} "[n]"{0..3 i} " end"{0..4}] p["[n]: "{0..5 i} "note"{0..4}]})"},
        {"single_tilde_strikes", "~a~ ~~b~~", R"({p["a"{0..1 s} " "{0..1} "b"{0..1 s}]})"},
        {"table", "| a | b |\n|:-|-:|\n| c | d |",
         R"({table(lr){row(["a"{0..1}]|["b"{0..1}]) row(["c"{0..1}]|["d"{0..1}])}})"},
        {"autolink_literal", "see https://x.org", R"({p["see "{0..4} "https://x.org"{0..13 link(https://x.org)}]})"},
        {"link_with_title", "[a *b*](u \"t\")", R"({p["a b"{0..2}{2..3 i}{0..3 link(u title=t)}]})"},
        {"image", "![alt *x*](a.png \"t\")", R"({p[img(a.png alt="alt x" title="t")]})"},
        {"linked_image", "[![i](a.png) t](u)", R"({p[img(a.png alt="i" link(u)) " t"{0..2 link(u)}]})"},
        {"inline_code", "`a b`", R"({p["a b"{0..3 code}]})"},
        {"rule", "a\n\n---\n\nb", R"({p["a"{0..1}] hr p["b"{0..1}]})"},
        {"front_matter_off_is_markdown", "---\na: 1\n---\ntext", R"({hr h2["a: 1"{0..4}] p["text"{0..4}]})"},
        {"empty_text", "", "{}"},
    };
    // Failures do not stop the loop, so one run reports every case that differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(c.markdown), c.tree);
    }
}

// A bare start tag of an element read as runs holds no text by itself: the HTML
// parser makes no runs of it, and neither does the Markdown parser, which skips
// parsing it.
TEST(MarkdownParse, BareInlineStartTagsAddNothing) {
    // The list mixes in "<CODE>" and "<Span>" because tag names have to match whatever their case.
    for (const char* tag : {"<a>", "<abbr>", "<b>", "<cite>", "<CODE>", "<del>", "<em>", "<i>", "<ins>", "<kbd>",
                            "<mark>", "<q>", "<s>", "<samp>", "<small>", "<Span>", "<strong>", "<sub>", "<sup>",
                            "<u>", "<var>"}) {
        SCOPED_TRACE(tag);
        const auto parsed = html::parse(tag);
        ASSERT_TRUE(parsed.ok());
        base::Paragraph paragraph;
        // True comes back even though nothing is appended, so the result must not be read as a
        // sign that the paragraph grew.
        EXPECT_TRUE(markdown::append_inline_html_blocks(paragraph, *parsed->blocks));
        EXPECT_TRUE(paragraph.children.empty());
        // The tag vanishes but still splits the text: "x " and " y" remain two runs.
        EXPECT_EQ(dump(std::string("x ") + tag + " y"), R"({p["x "{0..2} " y"{0..2}]})");
    }
}

TEST(MarkdownParse, Flags) {
    // The fence picks the language of the block: dashes give yml, pluses give toml. The fence
    // lines themselves are left out of its text.
    EXPECT_EQ(dump("---\na: 1\n---\ntext", true), R"({code[yml]"a: 1\n" p["text"{0..4}]})");
    EXPECT_EQ(dump("+++\na = 1\n+++\n", true), R"({code[toml]"a = 1\n"})");
    // Without a JSX parser, raw HTML is shown as text when mdx is set.
    EXPECT_EQ(dump("<div>a</div>\n\nx <b>y", false, true), R"({p["<div>a</div>\n"] p["x "{0..2} "<b>"{0..3} "y"{0..1}]})");
}

TEST(MarkdownParse, SpansAreByteRangesPlusTheSourceOffset) {
    base::NodeContext context;
    context.source_offset = 10;
    // The accented letter takes two bytes and each line ending is CRLF, so counting characters or
    // dropping the carriage returns would shift the spans.
    const std::string text = "# T\xC3\xA9\r\n\r\npara *x*\n";
    const auto document = markdown::parse(text, context);
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(*document->source, text);
    // The heading text is at bytes 2..5 and its block at 0..5; adding the offset 10 gives 12..15
    // and 10..15. The paragraph starts at byte 9 and ends at 17, hence 19..27. Ranges inside a run
    // stay relative to that run, without the offset.
    EXPECT_EQ(rich_text_test::document(*document),
              R"({h1["Té"{0..3}]@12..15@10..15 p["para "{0..5} "x"{0..1 i}]@19..27})");

    base::NodeContext front;
    auto extensions = std::make_shared<base::MarkdownExtensions>();
    extensions->frontmatter = true;
    front.extensions = extensions;
    const auto with_front = markdown::parse("---\na: 1\n---\n# H\n", front);
    ASSERT_TRUE(with_front.ok());
    // The front matter block covers its closing fence and newline, 13 bytes in all. The heading is
    // counted from the start of the whole text, not from the end of the front matter.
    EXPECT_EQ(rich_text_test::document(*with_front), R"({code[yml]"a: 1\n"@0..13 h1["H"{0..1}]@15..16@13..16})");
}

TEST(MarkdownParse, ExtensionParsersComeFirst) {
    base::NodeContext context;
    auto extensions = std::make_shared<base::MarkdownExtensions>();
    // The parser alias is a pointer type, so its element_type names the callable that has to be
    // allocated.
    extensions->parsers.push_back(std::make_shared<const base::MarkdownBlockParser::element_type>(
        [](const base::MarkdownSyntaxNode& node, const base::MarkdownParseContext&) -> std::optional<base::MarkdownNode> {
            // Returning nullopt declines the node and leaves it to the built-in handling, which is
            // how the paragraph still comes out as usual.
            if (node.kind != "code_block") return std::nullopt;
            base::MarkdownNode custom;
            custom.name = base::share_text("diagram");
            // Makes an owned string from the literal, so the custom node does not depend on the
            // syntax node's storage.
            custom.text = base::share_text(std::string(node.literal));
            return custom;
        }));
    context.extensions = extensions;
    const auto document = markdown::parse("```\nA -> B\n```\n\ntext", context);
    ASSERT_TRUE(document.ok());
    // The custom node sets no span itself, yet it is dumped with the fenced block's range, 0..14.
    EXPECT_EQ(rich_text_test::document(*document), R"({ext(diagram)@0..14 p["text"{0..4}]@16..20})");
}

// Nesting beyond the walk's bound keeps its text, not its structure.
TEST(MarkdownParse, DeepNestingIsCapped) {
    // Five thousand nested quotes go far beyond the bound. Searching for the word with its quotes
    // checks that it survives as a complete run, while the depth of the tree around it is left
    // open.
    const std::string quotes = std::string(5000, '>') + " deep";
    const std::string tree = dump(quotes);
    EXPECT_NE(tree.find("\"deep\""), std::string::npos);
    std::string emphasis;
    // Every delimiter here follows a space or the start of the text and touches a letter, so it
    // can open emphasis but not close it. Thousands of pending openers pile up, and the text must
    // still come through.
    for (int i = 0; i < 3000; ++i) emphasis += "*a **b ";
    EXPECT_NE(dump(emphasis).find("a"), std::string::npos);
}

}  // namespace

}  // namespace markdown_parse_test
