// The rich text document model: runs and paragraphs, compaction, tables, the
// view style's equality, extension sets, and the inline state's copy text.

#include "base/text/document.hpp"
#include "base/text/node.hpp"
#include "base/text/text_view_style.hpp"
#include "rich_text_dump.hpp"

#include <gtest/gtest.h>

namespace rich_text_model_test {

namespace {

using base::BlockNode;
using base::Paragraph;

// push_str adds a new run each time instead of extending the last one, and gives it a flagless
// mark over its whole length. Offsets restart in each run, hence {0..2} and not a paragraph
// offset. is_empty must therefore look at the content: one run with no text still counts as empty.
TEST(RichTextModel, PushStrAppendsEvenAnEmptyText) {
    Paragraph paragraph;
    paragraph.push_str("");
    ASSERT_EQ(paragraph.children.size(), 1u);
    EXPECT_EQ(rich_text_test::paragraph(paragraph), R"([""{0..0}])");
    EXPECT_TRUE(paragraph.is_empty());
    paragraph.push_str("ab");
    EXPECT_EQ(rich_text_test::paragraph(paragraph), R"([""{0..0} "ab"{0..2}])");
    EXPECT_FALSE(paragraph.is_empty());
    EXPECT_EQ(paragraph.text(), "ab");
}

// Images and tags add nothing to text(), yet they are content. A check for an empty text() cannot
// stand in for is_empty, or such paragraphs would be taken for blank ones.
TEST(RichTextModel, ImageOrTagOnlyParagraphIsNotEmpty) {
    Paragraph image;
    base::ImageNode node;
    node.src = base::share_text("a.png");
    image.push_image(node);
    EXPECT_FALSE(image.is_empty());
    EXPECT_EQ(image.text(), "");

    Paragraph tag;
    tag.push_tag(base::TagPillNode{base::share_text("work"), std::nullopt, std::nullopt});
    EXPECT_FALSE(tag.is_empty());
    EXPECT_EQ(tag.text(), "");
    EXPECT_TRUE(Paragraph().is_empty());
    // The constructor leaves the run without marks, unlike push_str, which would show {0..1} here.
    EXPECT_EQ(rich_text_test::paragraph(Paragraph("x")), R"(["x"])");
}

// Copying a paragraph copies the pointers to its states, not the states. A selection set through
// one copy is therefore seen through the other, both for the runs and for the paragraph's own
// state.
TEST(RichTextModel, CopiesShareInlineStates) {
    Paragraph paragraph("x");
    const Paragraph copy = paragraph;
    paragraph.children[0].state->set_selection(base::ByteRange{0, 1});
    EXPECT_EQ(copy.children[0].state->selection(), (base::ByteRange{0, 1}));
    EXPECT_EQ(copy.state, paragraph.state);
}

// A div with exactly one child gives way to that child, again and again, so two nested divs around
// "a" end as the paragraph. With two children the outer div stays, and its inner single-child div
// is left as it is. Empty divs and other node types come back unchanged.
TEST(RichTextModel, CompactUnwrapsOnlyTheNodeItself) {
    const BlockNode nested = BlockNode::Div{std::nullopt, {BlockNode::Div{std::nullopt, {Paragraph("a")}}}};
    EXPECT_EQ(rich_text_test::block(BlockNode::compact(nested)), R"(p["a"])");

    const BlockNode two = BlockNode::Div{
        std::nullopt, {BlockNode::Div{std::nullopt, {Paragraph("a")}}, Paragraph("b")}};
    EXPECT_EQ(rich_text_test::block(BlockNode::compact(two)), R"(div{div{p["a"]} p["b"]})");
    EXPECT_EQ(rich_text_test::block(BlockNode::compact(BlockNode::Div{})), "div{}");
    EXPECT_EQ(rich_text_test::block(BlockNode::compact(BlockNode::HorizontalRule{})), "hr");
}

// Pins positions in the variant, so inserting or moving an alternative shows up here. The
// default-made node holds the last one listed, 13.
TEST(RichTextModel, VariantIndexIsTheDeclaredOrder) {
    EXPECT_EQ(BlockNode(BlockNode::Div{}).node.index(), 0u);
    EXPECT_EQ(BlockNode(Paragraph()).node.index(), 1u);
    EXPECT_EQ(BlockNode(base::CodeBlock(nullptr, nullptr, std::nullopt)).node.index(), 7u);
    EXPECT_EQ(BlockNode(base::Table{}).node.index(), 9u);
    EXPECT_EQ(BlockNode(BlockNode::Definition{}).node.index(), 12u);
    EXPECT_EQ(BlockNode().node.index(), 13u);
}

// The alignment list may be shorter than the row: with one entry for three cells, columns 1 and 2
// fall back to left instead of reading past its end.
TEST(RichTextModel, ColumnsWithoutAlignmentAreLeft) {
    base::Table table;
    table.rows.push_back({base::TableCell{Paragraph("a")}, base::TableCell{Paragraph("b")},
                          base::TableCell{Paragraph("c")}});
    table.alignments = {base::ColumnAlignment::right};
    EXPECT_EQ(table.alignment(0), base::ColumnAlignment::right);
    EXPECT_EQ(table.alignment(1), base::ColumnAlignment::left);
    EXPECT_EQ(table.alignment(2), base::ColumnAlignment::left);
}

TEST(RichTextModel, CodeBlockHoldsItsCodeInItsState) {
    const base::CodeBlock block(base::share_text("fn main"), base::share_text("rs"), base::Span{1, 9});
    EXPECT_EQ(*block.code(), "fn main");
    EXPECT_EQ(*block.lang, "rs");
    EXPECT_FALSE(block.line_start);
    // The gutter state exists from the start with an empty text; drawing a block with a line_start
    // fills it in.
    EXPECT_EQ(*block.gutter_state->text(), "");
    // The highlight holder is there too, but with no value until a highlighter has run.
    EXPECT_FALSE(block.highlights->value);
}

TEST(RichTextModel, StyleEquality) {
    const base::TextViewStyle light;
    const base::ColorTokens tokens = base::ColorTokens::light();
    EXPECT_EQ(light.foreground, tokens.foreground);
    EXPECT_EQ(light.muted_foreground, tokens.muted_foreground);
    EXPECT_EQ(light.link, tokens.primary);
    EXPECT_EQ(light.selection, tokens.selection);
    EXPECT_EQ(light.code_background, tokens.accent);
    EXPECT_EQ(light.border, tokens.border);
    EXPECT_EQ(light.code_highlight.background_color, tokens.accent);
    EXPECT_FALSE(light.code_highlight.color);
    EXPECT_EQ(light.paragraph_gap, 1.0f);
    EXPECT_EQ(light.text_size, 14.0f);

    EXPECT_EQ(base::TextViewStyle(), base::TextViewStyle());
    // The tokens are the same light ones that the default matches above, yet the style differs
    // once the second argument is true.
    EXPECT_NE(base::TextViewStyle(), base::TextViewStyle::from_colors(tokens, true));
    const auto doubled = [](std::uint8_t level, float size) { return size * 2 / level; };
    auto with_heading = base::TextViewStyle().with_heading_font_size(doubled);
    EXPECT_NE(with_heading, base::TextViewStyle());
    EXPECT_EQ(with_heading, base::TextViewStyle().with_heading_font_size(doubled));
    // Different functions that give the same sizes are equal.
    EXPECT_EQ(with_heading,
              base::TextViewStyle().with_heading_font_size([](std::uint8_t level, float size) { return 2 * size / level; }));
    // At level 2 both functions give the same size (14 * 2 / 2 = 14), so the difference has to be
    // found at another level, such as 28 against 14 at level 1.
    EXPECT_NE(with_heading,
              base::TextViewStyle().with_heading_font_size([](std::uint8_t, float size) { return size; }));

    platform::StyleRefinement padded;
    padded.padding_top = platform::px(4);
    EXPECT_NE(base::TextViewStyle().with_code_block(padded), base::TextViewStyle());
    // Two styles built separately from the same refinement are equal, so refinements compare by
    // value.
    EXPECT_EQ(base::TextViewStyle().with_table_cell(padded), base::TextViewStyle().with_table_cell(padded));
}

TEST(RichTextModel, ExtensionSetsCompareByRendererNames) {
    const auto renderer = [](int) {
        // Each call makes a new shared function, whatever the number passed, so equal sets below
        // cannot come from shared pointers.
        return std::make_shared<const base::MarkdownBlockRenderer::element_type>(
            [](const base::MarkdownNode&, const base::NodeContext&, platform::Window&, platform::App&) {
                return platform::AnyElement();
            });
    };
    base::MarkdownExtensions a;
    base::MarkdownExtensions b;
    a.renderers["mermaid"] = renderer(1);
    b.renderers["mermaid"] = renderer(2);
    // The revision differs as well and must not count: only what affects parsing does.
    b.revision = 7;
    EXPECT_TRUE(a.has_same_parser_configuration(b));
    b.renderers["math"] = renderer(3);
    EXPECT_FALSE(a.has_same_parser_configuration(b));
    base::MarkdownExtensions c = a;
    c.frontmatter = true;
    EXPECT_FALSE(a.has_same_parser_configuration(c));
    // Starting again from a undoes the frontmatter change, so that the parser list alone makes the
    // difference.
    c = a;
    c.parsers.push_back(nullptr);
    EXPECT_FALSE(a.has_same_parser_configuration(c));
    base::MarkdownExtensions d;
    // As many renderers as in a but under another name, so comparing the counts would not be
    // enough.
    d.renderers["other"] = renderer(4);
    EXPECT_FALSE(a.has_same_parser_configuration(d));
}

// Bytes 0..2 and 5..7 hold the line numbers "1 " and "2 ". A copy of 1..6 begins and ends inside
// them and so gives just "ab\n". An end past the text, as in 6..99, is cut to its length of 10,
// and a reversed range such as 4..2 gives nothing.
TEST(RichTextModel, TextForCopyLeavesOutExcludedRanges) {
    base::InlineState state(base::share_text("1 ab\n2 cd\n"));
    state.set_excluded({{0, 2}, {5, 7}});
    struct Case {
        std::size_t start, end;
        const char* copied;
    };
    const Case cases[] = {
        {0, 10, "ab\ncd\n"}, {1, 6, "ab\n"}, {3, 4, "b"}, {5, 7, ""}, {6, 99, "cd\n"}, {4, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        EXPECT_EQ(state.text_for_copy(c.start, c.end), c.copied);
    }
    const base::InlineState fresh;
    EXPECT_FALSE(fresh.selection());
    EXPECT_EQ(*fresh.text(), "");
    EXPECT_TRUE(fresh.excluded().empty());
}

}  // namespace

}  // namespace rich_text_model_test
