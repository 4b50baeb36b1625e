// Drawing rich text: paragraphs (highlights, the form chosen, which state
// holds which text, pills), blocks (gaps, headings, lists and task boxes,
// code blocks with numbers and highlight cache) and tables (column lengths
// and widths, header, stripes, borders, actions, the kept scroll offset).
// Headless window, fake text system: 16 px text, 8 px a character, 20 px rows.
#include "base/text/render.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/text/copy.hpp"
#include "platform/unicode.hpp"
#include "rich_text_scene.hpp"

namespace rich_text_render_test {

namespace {

using base::BlockNode;
using base::Paragraph;
using rich_text_scene::Scene;

// Builds a document straight from nodes, for trees whose exact shape matters more than the HTML
// that would give them. Only the blocks are set; other fields keep their defaults.
base::ParsedDocument doc_of(std::vector<BlockNode> blocks) {
    base::ParsedDocument d;
    d.blocks = std::make_shared<const std::vector<BlockNode>>(std::move(blocks));
    return d;
}

// Moves on by one byte after each hit, so overlapping matches count: "aa" is found twice in "aaa".
// The needle must not be empty.
std::size_t count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Counts filled boxes by exact colour. The colour passed in has to come from the same numbers as
// the drawn one, since no tolerance is allowed.
std::size_t quads_of(const platform::Window& w, platform::Hsla colour) {
    std::size_t n = 0;
    for (auto* q : w.scene().all<platform::Quad>())
        if (q->background.solid() == colour) ++n;
    return n;
}

// ---- paragraphs

TEST(RichTextParagraph, MarkHighlights) {
    platform::TestApp t;
    base::TextViewStyle style;
    const platform::Hsla pink = platform::hsla(0.9f, 1, 0.8f, 1);
    base::TextMark bold_italic_code;
    // The three flags fill different fields of one highlight, so none may overwrite another. Of
    // them, code is what brings the background, the smaller size and the font family.
    bold_italic_code.bold = bold_italic_code.italic = bold_italic_code.code = true;
    base::InlineHighlight h = base::mark_highlight(bold_italic_code, style, t.app);
    EXPECT_EQ(h.style.font_weight, 700);
    EXPECT_EQ(h.style.font_style, platform::FontStyle::italic);
    EXPECT_EQ(h.style.background_color, style.code_background);
    EXPECT_EQ(h.size, 0.875f);
    EXPECT_EQ(h.font_family, "Menlo");

    // A background set on the mark itself wins over the one that code would bring.
    base::TextMark code_on_pink = bold_italic_code;
    code_on_pink.background = pink;
    EXPECT_EQ(base::mark_highlight(code_on_pink, style, t.app).style.background_color, pink);

    base::TextMark plain_struck;
    plain_struck.strikethrough = true;
    auto struck = base::mark_highlight(plain_struck, style, t.app);
    // Without code, size and family stay unset, rather than repeating a default, so that the
    // surrounding text's own values can apply.
    EXPECT_EQ(struck.size, std::nullopt);
    EXPECT_EQ(struck.font_family, std::nullopt);
    ASSERT_TRUE(struck.style.strikethrough.has_value());
    EXPECT_EQ(struck.style.strikethrough->thickness, 1);
}

// A link's reference is looked up in the context's definitions, and the url found there replaces
// the link's own. An unknown reference or none at all keeps the own url.
TEST(RichTextParagraph, LinksTakeTheLinkColourAndResolveReferences) {
    platform::TestApp t;
    base::NodeContext context;
    context.link_definitions["doc"] = base::LinkMark{base::share_text("https://defined.org"), nullptr,
                                                     base::share_text("Defined")};
    struct Case {
        const char* name;
        base::SharedText reference;
        std::string url;
    } cases[] = {
        {"a defined reference", base::share_text("doc"), "https://defined.org"},
        {"an undefined one keeps its own", base::share_text("nowhere"), "https://own.org"},
        {"no reference", nullptr, "https://own.org"},
    };
    for (const auto& c : cases) {
        base::TextMark mark;
        mark.link = base::LinkMark{base::share_text("https://own.org"), c.reference, nullptr};
        // Gives the mark a colour of its own, so the check below shows that the link colour wins
        // over it.
        mark.color = platform::hsla(0.3f, 1, 0.5f, 1);
        base::TextGroup group;
        group.add_run(base::InlineNode("link").with_marks({{{0, 4}, mark}}), context, t.app);
        // Stops the test here if the link is missing, as the next lines index into both lists.
        ASSERT_EQ(group.links.size(), 1u) << c.name;
        EXPECT_EQ(base::text_of(group.links[0].second.url), c.url) << c.name;
        ASSERT_EQ(group.highlights.size(), 1u);
        EXPECT_EQ(group.highlights[0].second.style.color, context.style.link) << c.name;
        EXPECT_TRUE(group.highlights[0].second.style.underline.has_value());
    }
}

// A group's highlights are one sorted list without overlaps: each run's
// marks are merged where they overlap within the run and placed after the
// runs before it, unmarked runs adding none.
TEST(RichTextParagraph, GroupedRunsGiveOneSortedListOfHighlights) {
    platform::TestApp t;
    base::NodeContext context;
    base::TextMark bold, italic;
    bold.bold = true;
    italic.italic = true;
    base::TextGroup group;
    group.add_run(base::InlineNode("bold ").with_marks({{{0, 5}, bold}}), context, t.app);
    group.add_run(base::InlineNode("plain "), context, t.app);
    // This run starts at 5 + 6 = 11 in the group. Its italic 0..7 and bold 0..4 are split where
    // the bold ends: 0..4 with both becomes 11..15, and 4..7 with italic alone becomes 15..18. The
    // bold comes second in the list, so the order of the marks must not matter.
    group.add_run(base::InlineNode("both it").with_marks({{{0, 7}, italic}, {{0, 4}, bold}}), context, t.app);
    EXPECT_EQ(group.text, "bold plain both it");
    struct Expected {
        std::size_t start, end;
        // An empty optional expects the field to stay unset; a merge that filled in a normal
        // weight or style would fail.
        std::optional<float> weight;
        std::optional<platform::FontStyle> style;
    } expected[] = {{0, 5, 700, std::nullopt}, {11, 15, 700, platform::FontStyle::italic}, {15, 18, std::nullopt, platform::FontStyle::italic}};
    ASSERT_EQ(group.highlights.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& [range, h] = group.highlights[i];
        EXPECT_EQ(range.start, expected[i].start) << i;
        EXPECT_EQ(range.end, expected[i].end) << i;
        EXPECT_EQ(h.style.font_weight, expected[i].weight) << i;
        EXPECT_EQ(h.style.font_style, expected[i].style) << i;
    }
}

// Text is kept in different states depending on how a paragraph is drawn, and code that reads a
// selection or copies text has to look in the same places. Each scene below is already drawn when
// its states are read.
TEST(RichTextParagraph, TheFormChosenAndWhichStateHoldsWhichText) {
    {  // text only: the paragraph's state holds it all
        Scene s(rich_text_scene::parse("<p>one <b>two</b></p>"));
        EXPECT_EQ(base::text_of(s.block(0).get<Paragraph>()->state->text()), "one two");
        // The scene's text has a newline between glyph runs, so the bold word shows as a separate
        // run although the state holds the sentence in one piece.
        EXPECT_EQ(s.window->scene().text(), "one \ntwo");
    }
    {  // text, an image, text: a flow; the image run keeps the text before it
        Scene s(rich_text_scene::parse("<p>a <img src=\"x.png\"> b</p>"));
        const auto& p = *s.block(0).get<Paragraph>();
        ASSERT_EQ(p.children.size(), 3u);
        // The text is divided at the image: what comes before it belongs to the image's own run,
        // and the paragraph's state gets only what follows the last image. Neither holds the whole
        // text.
        EXPECT_EQ(base::text_of(p.children[1].state->text()), "a ");
        EXPECT_EQ(base::text_of(p.state->text()), " b");
        EXPECT_EQ(s.window->scene().all<platform::ImagePrimitive>().size(), 1u);
    }
    {  // images only: image elements 0 and 1
        Scene s(rich_text_scene::parse("<p><img src=\"a.png\"><img src=\"b.png\"></p>"));
        auto images = s.window->scene().all<platform::ImagePrimitive>();
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[1]->source, "b.png");
        EXPECT_TRUE(s.window->bounds_of(platform::ElementId(std::int64_t{0})).has_value());
        EXPECT_TRUE(s.window->bounds_of(platform::ElementId(std::int64_t{1})).has_value());
    }
    {  // inline code: a flow with the code boxed on its background
        Scene s(rich_text_scene::parse("<p>run <code>make</code> now</p>"));
        EXPECT_EQ(quads_of(*s.window, s.context.style.code_background), 1u);
        // Unlike an image, inline code does not divide the text: the paragraph's state still holds
        // all of it, code included.
        EXPECT_EQ(base::text_of(s.block(0).get<Paragraph>()->state->text()), "run make now");
    }
    {  // a pill without colours: medium 0.75 rem text in hue 230° on a 15% background
        Paragraph p;
        p.push_str("tagged");
        p.push_tag(base::TagPillNode{base::share_text("work"), std::nullopt, std::nullopt});
        Scene s(doc_of({p}));
        // Hues run from 0 to 1 here, so 230° is 230 / 360 = 0.6388889.
        EXPECT_EQ(quads_of(*s.window, platform::hsla(0.6388889f, 0.55f, 0.62f, 0.15f)), 1u);
        auto runs = s.window->scene().all<platform::GlyphRun>();
        auto pill = std::find_if(runs.begin(), runs.end(), [](auto* r) { return r->text == "work"; });
        ASSERT_NE(pill, runs.end());
        // 0.75 rem at 16 px a rem is 12 px.
        EXPECT_EQ((*pill)->font_size, 12);
        EXPECT_EQ((*pill)->color, platform::hsla(0.6388889f, 0.55f, 0.53f, 1.0f));
        // The box takes the flow's whole item (text, 6 px padding at both sides,
        // the 6 px margin) and the text's line plus 1 px above and below.
        const platform::Quad* box = nullptr;
        for (auto* q : s.window->scene().all<platform::Quad>())
            if (q->background.solid() == platform::hsla(0.6388889f, 0.55f, 0.62f, 0.15f)) box = q;
        // The box is looked up by its colour and stays null if none matches, so this has to stop
        // the test before it is dereferenced.
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE((*pill)->glyphs.empty());
        // The run's width is where its last glyph starts plus that glyph's advance, which is why
        // the glyphs must not be empty.
        const float text_width = (*pill)->glyphs.back().x + (*pill)->glyphs.back().advance;
        EXPECT_EQ(box->corner_radii, platform::Corners<float>::all(4));
        // 18 is the padding of 6 at each side plus the margin of 6. The text starts 6 px into the
        // box, so the remaining 12 px lie on its right.
        EXPECT_FLOAT_EQ(box->bounds.size.width, text_width + 18);
        // 12 px text has a line of 12 * 1.25 = 15 px, which with 1 px above and below makes 17.
        EXPECT_FLOAT_EQ(box->bounds.size.height, 12 * 1.25f + 2);
        EXPECT_FLOAT_EQ((*pill)->origin.x, box->bounds.origin.x + 6);
    }
    {  // a pill's broken bytes are drawn as replacement characters, never split
        Paragraph p;
        p.push_str("tagged");
        // The hex escape ends before the k, which is no hex digit, so this is three bytes: w, the
        // invalid byte 0xFF, and k.
        p.push_tag(base::TagPillNode{base::share_text("w\xffk"), std::nullopt, std::nullopt});
        Scene s(doc_of({p}));
        auto runs = s.window->scene().all<platform::GlyphRun>();
        // Found by its 12 px size, since the text itself changes when the broken byte is replaced.
        auto pill = std::find_if(runs.begin(), runs.end(), [](auto* r) { return r->font_size == 12; });
        ASSERT_NE(pill, runs.end());
        EXPECT_EQ((*pill)->text, platform::unicode::to_valid_utf8_lossy("w\xffk"));
    }
}

// ---- blocks

TEST(RichTextBlocks, BottomGapsFollowTheContainerChain) {
    // A paragraph is 20 px high and the gap between two is 16 px (1 rem), so two give 20 + 16 + 20
    // = 56 and three give 92. The last child of a container takes its gap from what follows the
    // container: none at the end of the document, and a single one, not two, when another block
    // comes next.
    auto p = [](const char* t) { return BlockNode(Paragraph(t)); };
    struct Case {
        const char* name;
        std::vector<BlockNode> blocks;
        float height;
    } cases[] = {
        {"one paragraph", {p("a")}, 20},
        {"two paragraphs", {p("a"), p("b")}, 56},
        {"a div's last child ends the document", {BlockNode::Div{std::nullopt, {p("a"), p("b")}}}, 56},
        {"a div before a paragraph", {BlockNode::Div{std::nullopt, {p("a"), p("b")}}, p("c")}, 92},
        {"a quote's last child", {BlockNode::Blockquote{std::nullopt, {p("a"), p("b")}}, p("c")}, 92},
        {"a centred block", {BlockNode::Center{std::nullopt, {p("a")}}, p("b")}, 56},
        {"a rule", {BlockNode::HorizontalRule{}, p("b")}, 38},
    };
    for (auto& c : cases) {
        // Moves the blocks out of the case, so each case can be drawn only once; the name and
        // height stay usable.
        Scene s(doc_of(std::move(c.blocks)));
        auto bounds = s.window->bounds_of(platform::ElementId(std::string_view("md-0:0")));
        ASSERT_TRUE(bounds) << c.name;
        // The bottom edge stands for the height, which holds because the document begins at the
        // top of the window.
        EXPECT_FLOAT_EQ(bounds->bottom(), c.height) << c.name;
    }
}

TEST(RichTextBlocks, ADescriptionIsSetInUnderItsTerm) {
    Scene s(rich_text_scene::parse("<dl><dt>Term</dt><dd>Meaning</dd></dl>"));
    auto runs = s.window->scene().all<platform::GlyphRun>();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->text, "Term");
    EXPECT_EQ(runs[1]->text, "Meaning");
    EXPECT_GT(runs[1]->origin.y, runs[0]->origin.y) << "a line of its own";
    // Measured from the term and not from the window's edge, so only the indent counts: 2 * 16 =
    // 32 px.
    EXPECT_FLOAT_EQ(runs[1]->origin.x - runs[0]->origin.x, 32) << "2 rem in";
}

TEST(RichTextBlocks, HeadingSizesAndWeights) {
    // Sizes follow from the style's text_size of 14, not from the 16 px of paragraphs: 14 times 2,
    // 1.5, 1.25, 1.125, 1 and 1.
    const float sizes[] = {28, 21, 17.5f, 15.75f, 14, 14};
    const float weights[] = {700, 600, 600, 600, 600, 500};
    for (std::uint8_t level = 1; level <= 6; ++level) {
        Scene s(doc_of({BlockNode::Heading{Paragraph("Title"), std::nullopt, level}}));
        auto runs = s.window->scene().all<platform::GlyphRun>();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_FLOAT_EQ(runs[0]->font_size, sizes[level - 1]);
        EXPECT_EQ(base::heading_font_weight(level), weights[level - 1]);
        // 0.3 rem below the heading even as the last block.
        auto box = s.window->bounds_of(platform::ElementId(std::string_view("h" + std::to_string(level) + "-0")));
        ASSERT_TRUE(box);
        // A line is 1.25 times the text size and 0.3 rem is 4.8 px, so level 1 takes 28 * 1.25 +
        // 4.8 = 39.8 px.
        EXPECT_FLOAT_EQ(box->size.height, sizes[level - 1] * 1.25f + 4.8f);
    }
    // A level outside 1 to 6 falls back to the normal weight.
    EXPECT_EQ(base::heading_font_weight(9), 400);
    base::TextViewStyle own = base::TextViewStyle().with_heading_font_size([](std::uint8_t l, float) { return 40.0f - l; });
    // A custom function's result is used as it is: 40 - 2 = 38 at level 2.
    EXPECT_EQ(base::heading_font_size(own, 2), 38);
}

TEST(RichTextBlocks, ListMarkersRowsAndTaskBoxes) {
    {  // nested ordered lists number by depth
        // The outer item "a" gets "1. ", the second depth numbers "b" and "d" as "A. " and "B. ",
        // and "c" at the third gets "a. ". Item "d" follows a deeper list, so its count has to go
        // on from "b".
        Scene s(rich_text_scene::parse("<ol><li>a<ol><li>b<ol><li>c</li></ol></li><li>d</li></ol></li></ol>"));
        std::string text = s.window->scene().text();
        for (const char* marker : {"1. ", "A. ", "B. ", "a. "}) EXPECT_EQ(count(text, marker), 1u) << marker;
    }
    {  // a continuation paragraph sits under the row; after a nested list a new row
        BlockNode item = BlockNode::ListItem{std::nullopt,
                                             {Paragraph("one"), Paragraph("two"),
                                              BlockNode::List{std::nullopt, {BlockNode::ListItem{std::nullopt, {Paragraph("sub")}}}},
                                              Paragraph("three")}};
        Scene s(doc_of({BlockNode::List{std::nullopt, {item}, true}}));
        std::string text = s.window->scene().text();
        // The marker is drawn twice for the one item: before "one" and again before "three", which
        // opens a new row after the nested list. Its number stays 1, as both rows belong to the
        // same item.
        EXPECT_EQ(count(text, "1. "), 2u) << text;
        auto runs = s.window->scene().all<platform::GlyphRun>();
        // Gives -1 for a word that was not drawn. That can equal neither 24 nor 16, so a missing
        // paragraph fails the checks on x below even where a comparison of y would let it pass.
        auto x_of = [&](const char* word) {
            auto it = std::find_if(runs.begin(), runs.end(), [&](auto* r) { return r->text == word; });
            return it == runs.end() ? -1.0f : (*it)->origin.x;
        };
        auto y_of = [&](const char* word) {
            auto it = std::find_if(runs.begin(), runs.end(), [&](auto* r) { return r->text == word; });
            return it == runs.end() ? -1.0f : (*it)->origin.y;
        };
        EXPECT_LT(y_of("one"), y_of("two"));  // rows and continuations stack, never overlap
        EXPECT_LT(y_of("two"), y_of("sub"));
        EXPECT_LT(y_of("sub"), y_of("three"));
        // Three characters of marker at 8 px each.
        EXPECT_EQ(x_of("one"), 24);    // after "1. "
        EXPECT_EQ(x_of("two"), 16);    // indented 1 rem, no marker
        EXPECT_EQ(x_of("three"), 24);  // a row of its own again
    }
    {  // task boxes; no markers in a list nested in a task item
        Scene s(rich_text_scene::parse("<ul><li>\u2610 open<ul><li>sub</li></ul></li><li>\u2611 done</li></ul>"));
        auto svgs = s.window->scene().all<platform::SvgPrimitive>();
        // Only the ticked box draws a tick, so one SVG for two task items shows that the open one
        // stays empty.
        ASSERT_EQ(svgs.size(), 1u);
        EXPECT_EQ(svgs[0]->tint, platform::white());
        EXPECT_EQ(svgs[0]->bounds.size.width, 10);
        EXPECT_EQ(quads_of(*s.window, s.context.style.foreground), 1u);  // the ticked box's fill
        std::string text = s.window->scene().text();
        // Looks for both bullet shapes, since the nested list could have used the one for its
        // depth. The task rows show a box in place of a bullet, and "sub" has neither.
        EXPECT_EQ(text.find("\u25e6"), std::string::npos) << text;
        EXPECT_EQ(text.find("\u2022"), std::string::npos) << text;
    }
    {  // a numbered task list keeps its numbers, each before its box
        Scene s(rich_text_scene::parse("<ol><li>\u2610 open</li><li>\u2611 done</li></ol>"));
        EXPECT_EQ(s.window->scene().all<platform::SvgPrimitive>().size(), 1u);
        const std::string text = s.window->scene().text();
        EXPECT_NE(text.find("1. "), std::string::npos) << text;
        EXPECT_NE(text.find("2. "), std::string::npos) << text;
    }
}

// The fake text system, logging the lines it shapes.
class ShapeLog final : public platform::TextSystem {
public:
    std::vector<std::string> all_font_families() const override { return fake.all_font_families(); }
    platform::Result<platform::FontId> font_id(const platform::Font& font) override { return fake.font_id(font); }
    platform::FontMetrics metrics(platform::FontId font, float font_size) const override {
        return fake.metrics(font, font_size);
    }
    float advance(platform::FontId font, float font_size, char32_t c) const override {
        return fake.advance(font, font_size, c);
    }
    platform::ShapedLine shape_line(std::string_view text, float font_size,
                                    const std::vector<platform::TextRun>& runs) override {
        // Copies the line, because the view passed in need not outlive the call, while the log is
        // read after the frame. Only shaping is recorded; the other calls just pass through to the
        // fake.
        shaped.emplace_back(text);
        return fake.shape_line(text, font_size, runs);
    }
    platform::Result<void> add_font_data(std::string data) override { return fake.add_font_data(std::move(data)); }
    platform::FakeTextSystem fake;
    std::vector<std::string> shaped;
};

// Layout offers a nested item's text several widths in one frame; a frame
// with nothing changed reuses the rows of all of them instead of shaping again.
TEST(RichTextBlocks, AnUnchangedFrameShapesNoTextAgain) {
    Scene s(rich_text_scene::parse("<p>a paragraph</p><ul><li>first<ul><li>nested one<ul><li>deeper</li></ul></li></ul></li></ul>"
                                   "<table><tr><th>head</th><th>cell</th></tr><tr><td>left</td><td>right</td></tr></table>"));
    auto log = std::make_shared<ShapeLog>();
    // The logging system is put in after the first drawing, so the next redraw runs once with it
    // and fills whatever is kept between frames.
    s.t.app.set_text_system(log);
    s.redraw();
    const std::string drawn = s.window->scene().text();
    // Forgets the lines of that first frame, so that only the unchanged one is counted.
    log->shaped.clear();
    s.redraw();
    // Makes sure the quiet frame still draws everything; a frame that drew nothing would shape
    // nothing either.
    EXPECT_EQ(s.window->scene().text(), drawn);
    for (const char* word : {"a paragraph", "first", "nested one", "deeper", "head", "cell", "left", "right"})
        EXPECT_EQ(std::count(log->shaped.begin(), log->shaped.end(), word), 0) << word;
}

TEST(RichTextBlocks, CodeLineNumbers) {
    // Numbers are padded to the width of the largest one, so 98 and 99 get a leading space because
    // the last line is 100. Blank lines at the end are dropped and get no number.
    base::NumberedCode n = base::number_code_lines("a\nb\nc\n\n\n", 98);
    EXPECT_EQ(n.text, " 98 \u2502 a\n 99 \u2502 b\n100 \u2502 c");
    EXPECT_EQ(n.prefixes.size(), 3u);
    // Empty code still gives one numbered line.
    EXPECT_EQ(base::number_code_lines("", 1).text, "1 \u2502 ");

    // A start near the largest value numbers up to it, never from 0 again.
    const std::size_t max = std::numeric_limits<std::size_t>::max();
    base::NumberedCode top = base::number_code_lines("x\ny\nz", max - 1);
    EXPECT_EQ(top.text, std::to_string(max - 1) + " \u2502 x\n" + std::to_string(max) + " \u2502 y\n" +
                            std::to_string(max) + " \u2502 z");

    base::CodeBlock code(base::share_text("a\nb\nc\n\n"), nullptr, std::nullopt);
    code.line_start = 98;
    Scene s(doc_of({code}));
    const auto& drawn = *s.block(0).get<base::CodeBlock>();
    EXPECT_EQ(base::text_of(drawn.gutter_state->text()), " 98 \u2502 a\n 99 \u2502 b\n100 \u2502 c");
    rich_text_scene::select_all(s.block(0));
    // Selecting everything covers the numbers too, yet they are left out of the copied text. It
    // has the three drawn lines and one newline to end the block.
    EXPECT_EQ(base::text_by_kind(s.block(0), base::TextKind::SelectedText), "a\nb\nc\n");
    // The plain text comes from the code as stored: its two trailing newlines are kept, with one
    // more to end the block.
    EXPECT_EQ(base::text_by_kind(s.block(0), base::TextKind::Plain), "a\nb\nc\n\n\n");
}

TEST(RichTextBlocks, AHighlighterHighlightsEachBlockOnce) {
    int calls = 0;
    // The lambda counts through a reference to calls, which therefore has to outlive the scene's
    // use of the highlighter.
    auto highlighter = std::make_shared<const base::CodeBlockHighlighterFn>([&calls](const base::CodeBlock&) {
        ++calls;
        platform::HighlightStyle red;
        red.color = platform::hsla(0, 1, 0.5f, 1);
        // One range within the code, one reversed and one past its end (dropped).
        return base::CodeBlockHighlights{{{0, 3}, red}, {{3, 1}, red}, {{2, 99}, red}};
    });
    Scene s(doc_of({base::CodeBlock(base::share_text("let x"), base::share_text("rust"), std::nullopt)}));
    EXPECT_EQ(calls, 0);
    s.context.code_block_highlighter = highlighter;
    s.redraw();
    s.redraw();
    // Two redraws with the same highlighter make one call, so the result is kept with the block
    // and reused.
    EXPECT_EQ(calls, 1);
    auto runs = s.window->scene().all<platform::GlyphRun>();
    // The red "let" and the rest make two runs. Had 2..99 been cut to the code's five bytes
    // instead of dropped, the rest would have been coloured as well.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->text, "let");
    EXPECT_EQ(runs[0]->color, platform::hsla(0, 1, 0.5f, 1));
    // A new highlighter function highlights again.
    s.context.code_block_highlighter = std::make_shared<const base::CodeBlockHighlighterFn>(*highlighter);
    // The copy does the same work but is another object, so a second call shows that the kept
    // result is tied to the object, not to what the function returns.
    s.redraw();
    EXPECT_EQ(calls, 2);
}

// ---- tables

TEST(RichTextTable, ProportionalLengthsAndScrollWidths) {
    // Builds a table of one row, with a cell of the given number of characters for each width.
    auto table_of = [](std::vector<std::size_t> widths) {
        base::Table t;
        t.rows.emplace_back();
        for (auto w : widths) t.rows[0].push_back(base::TableCell{Paragraph(std::string(w, 'x'))});
        return t;
    };
    // A column counts for at least 5 characters, so that a short one is not squeezed by its
    // neighbours: 3 becomes 5, and longer ones keep their length.
    EXPECT_EQ(base::table_column_lengths(table_of({3, 40, 400})), (std::vector<std::size_t>{5, 40, 400}));

    platform::TestApp t;
    auto window = t.open_window([](platform::Window&, platform::App&) { return platform::AnyElement(platform::div()); });
    base::NodeContext context;
    // 8 px a character: 3 → 24 px (the start value 48 holds), 13 → 104 + 16 + 1.
    auto w = base::table_column_widths(table_of({3, 13, 13}), context, *window, t.app);
    EXPECT_EQ(w.measured, (std::vector<float>{48, 121, 120}));  // the last column has no border
    EXPECT_EQ(w.clamped, (std::vector<float>{48, 121, 120}));   // narrower than 160: kept
    auto wide = base::table_column_widths(table_of({100, 200, 30}), context, *window, t.app);
    // Each is 8 px a character plus 16, and 1 more for the border except in the last column: 800 +
    // 17, 1600 + 17 and 240 + 16.
    EXPECT_EQ(wide.measured, (std::vector<float>{817, 1617, 256}));
    // Wide columns are halved and then held between 160 and 480: 817 gives 408.5, 1617 gives 808.5
    // and is cut to 480, and 256 gives 128 and is raised to 160.
    EXPECT_EQ(wide.clamped, (std::vector<float>{408.5f, 480, 160}));
    EXPECT_FLOAT_EQ(wide.content_width, 408.5f + 480 + 160 + 2);
    context.style.table_cell.text.white_space = platform::WhiteSpace::nowrap;
    // Text that cannot wrap keeps its full width, 100 * 8 + 16 = 816, instead of being halved. As
    // the only column it is also the last, so no border is added.
    EXPECT_EQ(base::table_column_widths(table_of({100}), context, *window, t.app).clamped, (std::vector<float>{816}));
}

TEST(RichTextTable, RowsStripesBordersAndActions) {
    const platform::Hsla stripe = platform::hsla(0.1f, 0.5f, 0.9f, 1);
    base::NodeContext context;
    context.style.table_background = stripe;
    std::vector<base::TableData> seen;
    // Keeps what the callback is given and returns a small box, so the test can check both the
    // data and that an element was placed.
    context.table_actions = std::make_shared<const base::TableActions::element_type>(
        [&seen](const base::TableData& data, platform::Window&, platform::App&) {
            seen.push_back(data);
            return platform::AnyElement(platform::div().w(platform::px(10)).h(platform::px(10)));
        });
    std::string html = "<table>";
    for (int r = 0; r < 5; ++r) html += "<tr><td>r" + std::to_string(r) + "</td><td>x</td></tr>";
    Scene s(rich_text_scene::parse(html + "</table>"), context);
    EXPECT_EQ(quads_of(*s.window, stripe), 2u);  // rows 2 and 4
    EXPECT_EQ(quads_of(*s.window, s.context.style.code_background), 1u);  // the header row
    std::size_t right = 0, bottom = 0;
    for (auto* q : s.window->scene().all<platform::Quad>()) {
        // Asking for no border on the opposite side leaves out boxes with a border all round, so
        // only the lines between cells and between rows are counted.
        if (q->border_widths.right == 1 && q->border_widths.left == 0) ++right;
        if (q->border_widths.bottom == 1 && q->border_widths.top == 0) ++bottom;
    }
    EXPECT_EQ(right, 5u);   // the first cell of each row
    EXPECT_EQ(bottom, 4u);  // every row but the last
    ASSERT_FALSE(seen.empty());
    // The first row serves as the header although its cells are plain td. The last call is read
    // because the number of calls is not fixed here.
    EXPECT_EQ(seen.back().headers, (std::vector<std::string>{"r0", "x"}));
    EXPECT_TRUE(s.window->bounds_of(platform::ElementId("table-actions", 0)).has_value());

    // Without a callback in the context there is no actions element at all, and a table with a
    // single row still draws it as the header.
    Scene plain(rich_text_scene::parse("<table><tr><td>only</td></tr></table>"));
    EXPECT_FALSE(plain.window->bounds_of(platform::ElementId("table-actions", 0)).has_value());
    EXPECT_EQ(quads_of(*plain.window, plain.context.style.code_background), 1u);  // one row: the header
}

TEST(RichTextTable, TheScrollOffsetSurvivesRedraws) {
    base::NodeContext context;
    context.style.table.overflow_x = platform::Overflow::scroll;
    base::Table table;
    table.span = base::Span{10, 90};
    table.rows.emplace_back();
    // Four columns of 60 characters are far wider than the 400 passed to the scene, even at the
    // reduced widths checked above, so there is something to scroll.
    for (int c = 0; c < 4; ++c) table.rows[0].push_back(base::TableCell{Paragraph(std::string(60, 'a' + c))});
    Scene s(doc_of({table}), context, 400);
    auto before = s.window->bounds_of(platform::ElementId("cell", 0));
    ASSERT_TRUE(before);
    // Points 5 px below the top of the first cell, so that the table and not the space around it
    // receives the scroll.
    s.window->simulate_scroll({100, before->top() + 5}, platform::ScrollDelta{{-120, 0}, false});
    s.t.run_until_parked();
    auto scrolled = s.window->bounds_of(platform::ElementId("cell", 0));
    ASSERT_TRUE(scrolled);
    // Has to come before the last check: if nothing had moved, an offset lost on redraw would go
    // unnoticed.
    EXPECT_NE(scrolled->left(), before->left());
    // Draws twice, since an offset handed on for a single frame would pass after one redraw.
    s.redraw();
    s.redraw();
    EXPECT_EQ(s.window->bounds_of(platform::ElementId("cell", 0))->left(), scrolled->left());
}

}  // namespace

}  // namespace rich_text_render_test
