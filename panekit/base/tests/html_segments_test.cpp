// The segment parser: where it cuts a text and where it refuses to, and that a
// parse after an edit parses only the changed segment, lists what the whole
// parse lists and keeps the unchanged blocks' states.
// (That every text of the HTML parser's corpus lists the same blocks segment by
// segment is checked in html_parse_test.cpp.)

#include "base/text/format/html.hpp"
#include "base/text/format/html_segments.hpp"
#include "org_syntax/html.hpp"
#include "rich_text_dump.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace html_segments_test {

namespace {

// The segments as "containers|text" lines, or "whole" when the text is not cut.
std::string cuts(std::string_view html, std::size_t opened = 0) {
    const auto segments = html::cut_into_segments(html, opened);
    if (!segments) return "whole";
    std::string out;
    for (const auto& segment : *segments) out += segment.containers + "|" + std::string(segment.text) + "\n";
    return out;
}

struct CutCase {
    const char* name;
    const char* html;
    const char* segments;
};

const CutCase kCuts[] = {
    {"blocks_side_by_side", "<p>a</p><h2>b</h2><hr><pre>c</pre>", "|<p>a</p>\n|<h2>b</h2>\n|<hr>\n|<pre>c</pre>\n"},
    {"plain_containers_opened", "<div><main><h1>x</h1><section><p>a</p> <p>b</p></section></main></div>",
     "<div><main>|<h1>x</h1>\n<div><main><section>|<p>a</p>\n<div><main><section>|<p>b</p>\n"},
    {"container_with_attributes_is_one_segment", "<div class=\"x\"><p>a</p></div><p>b</p>",
     "|<div class=\"x\"><p>a</p></div>\n|<p>b</p>\n"},
    {"container_with_text_is_one_segment", "<div><p>a</p>text</div><p>b</p>", "|<div><p>a</p>text</div>\n|<p>b</p>\n"},
    {"container_with_inline_child_is_one_segment", "<section><b>a</b><p>b</p></section><p>c</p>",
     "|<section><b>a</b><p>b</p></section>\n|<p>c</p>\n"},
    {"quoted_greater_than", "<p title=\"a>b\" id=x>a</p><p>b</p>", "|<p title=\"a>b\" id=x>a</p>\n|<p>b</p>\n"},
    {"comment_between", "<p>a</p><!-- </p><p> --><p>b</p>", "|<p>a</p>\n|<p>b</p>\n"},
    {"text_between_blocks", "<p>a</p>text<p>b</p>", "whole"},
    {"inline_at_the_top", "<p>a</p><b>b</b>", "whole"},
    {"unclosed", "<p>a<p>b", "whole"},
    {"misnested", "<p><b><i>a</b></i></p><p>b</p>", "whole"},
    {"stray_end_tag", "<p>a</p></div><p>b</p>", "whole"},
    {"self_closing_div", "<div/><p>a</p>", "whole"},
    {"script", "<p>a</p><script>x</script><p>b</p>", "whole"},
    {"svg", "<p><svg><path/></svg></p><p>b</p>", "whole"},
    {"unclosed_comment", "<p>a</p><!-- <p>b</p>", "whole"},
    {"link_in_link", "<p><a href=x>a<a href=y>b</a></a></p><p>c</p>", "whole"},
    {"end_tag_with_attributes", "<p>a</p x><p>b</p>", "whole"},
};

TEST(HtmlSegments, WhereTheTextIsCut) {
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cuts(c.html), c.segments);
    }
    // Small containers stay whole by default.
    EXPECT_EQ(cuts("<div><p>a</p><p>b</p></div><p>c</p>", html::SegmentParser::kOpenedContainerBytes),
              "|<div><p>a</p><p>b</p></div>\n|<p>c</p>\n");
}

std::vector<const base::BlockNode*> items_of(const base::ParsedDocument& document) {
    std::vector<const base::BlockNode*> items;
    base::list_document_blocks(document, items);
    return items;
}

// A long note as the preview shows it: many sections alike, each with the
// same "Details" heading.
std::string note_html(const std::string& changed_paragraph = "Some *text* of section 120.", int sections = 240) {
    std::string org = "#+TITLE: Long\n";
    for (int i = 0; i < sections; ++i) {
        const std::string n = std::to_string(i);
        org += "* Section " + n + " :tag:\n";
        org += i == 120 ? changed_paragraph + "\n\n" : "Some *text* of section " + n + ".\n\n";
        org += "- [ ] an item\n- [X] another\n\n** Details\n| a | b |\n|---+---|\n| " + n + " | x |\n\n";
        org += "#+begin_src python\nprint(" + n + ")\n#+end_src\n\n";
    }
    return "<div>" + org_syntax::org_to_html(org) + "</div>";
}

TEST(HtmlSegments, AnEditParsesOnlyItsSegment) {
    html::SegmentParser parser;
    const auto first = parser.parse(note_html());
    ASSERT_TRUE(first.ok());
    EXPECT_GT(parser.last_segments(), 500u);
    EXPECT_EQ(parser.last_parsed(), parser.last_segments());

    const std::string edited = note_html("Some *text* of section 120, edited.");
    const auto second = parser.parse(edited);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(parser.last_parsed(), 1u);
    const auto whole = html::parse(edited);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(rich_text_test::listed(*second), rich_text_test::listed(*whole));
    EXPECT_EQ(base::text_of(second->source), edited);
}

// A long text met for the first time is parsed in pieces on several threads:
// it lists what the whole parse lists, in order, and an edit after it still
// parses only its segment.
TEST(HtmlSegments, AFirstParseInPiecesListsWhatTheWholeParseLists) {
    const std::string text = note_html("Some *text* of section 120.", 1500);
    html::SegmentParser parser;
    const auto pieces = parser.parse(text);
    ASSERT_TRUE(pieces.ok());
    EXPECT_EQ(parser.last_parsed(), parser.last_segments());
    const auto whole = html::parse(text);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(rich_text_test::listed(*pieces), rich_text_test::listed(*whole));
    ASSERT_TRUE(parser.parse(note_html("Some *text* of section 120, edited.", 1500)).ok());
    EXPECT_EQ(parser.last_parsed(), 1u);
}

// Alike segments each get their own states; an unchanged block keeps its state
// from one parse to the next (its measured layout with it).
TEST(HtmlSegments, StatesAreKeptPerBlock) {
    html::SegmentParser parser;
    const auto first = parser.parse(note_html());
    ASSERT_TRUE(first.ok());
    const auto before = items_of(*first);
    std::set<const base::InlineState*> states;
    std::size_t headings = 0;
    for (const base::BlockNode* item : before) {
        if (const auto* heading = item->get<base::BlockNode::Heading>()) {
            ++headings;
            EXPECT_TRUE(states.insert(heading->paragraph.state.get()).second);
        }
    }
    EXPECT_EQ(headings, 480u);

    const auto* kept = before.front()->get<base::BlockNode::Heading>();
    ASSERT_NE(kept, nullptr);
    const auto second = parser.parse(note_html("Changed."));
    ASSERT_TRUE(second.ok());
    const auto after = items_of(*second);
    ASSERT_EQ(after.size(), before.size());
    const auto* same = after.front()->get<base::BlockNode::Heading>();
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->paragraph.state, kept->paragraph.state);
}

// Random documents of the blocks the preview writes and of oddities the tree
// builder restructures (a division inside a paragraph, text inside a table, a
// heading inside a heading, stray items): each parsed segment by segment, after a
// variant of itself whose segments it may reuse, lists what its whole parse lists.
TEST(HtmlSegments, RandomMarkupListsWhatTheWholeParseLists) {
    std::mt19937 random(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::vector<std::string> inlines = {"a",          " b ",      "<b>x</b>",   "<i> y</i> ", "&amp;",
                                              "<a href=\"x\">l</a>", "<br>", "<code>c</code>",  "\u2610 ",
                                              "<span class=\"org-tag\" style=\"color: red\">t</span>",
                                              "<img src=\"/a.png\" width=\"20\">", "<sub>2</sub>"};
    std::function<std::string(int)> blocks;
    const auto inline_text = [&] {
        std::string out;
        for (std::size_t i = 0, n = 1 + pick(4); i < n; ++i) out += inlines[pick(inlines.size())];
        return out;
    };
    const auto block = [&](int depth) -> std::string {
        switch (pick(depth > 2 ? 12 : 20)) {
            case 0: return "<p>" + inline_text() + "</p>";
            case 1: return "<h2>" + inline_text() + "</h2>";
            case 2: return "<ul><li>" + inline_text() + "</li><li><p>" + inline_text() + "</p></li></ul>";
            case 3: return "<pre>\n" + std::string(pick(2) ? "x < y\n" : "  code\n") + "</pre>";
            case 4: return "<table><tr><td>" + inline_text() + "</td><td style=\"text-align: right\">1</td></tr></table>";
            case 5: return "<hr>";
            case 6: return "<dl><dt>" + inline_text() + "</dt><dd>" + inline_text() + "</dd></dl>";
            case 7: return "<div class=\"center\">" + inline_text() + "</div>";
            case 8: return "<p><div>" + inline_text() + "</div></p>";
            case 9: return "<table>stray<tr><td>x</td></tr></table>";
            case 10: return "<h1><h2>" + inline_text() + "</h2></h1>";
            case 11: return pick(2) ? " " : "<!-- c -->";
            case 12: return "<li>" + inline_text() + "</li>";
            case 13: return "<blockquote>" + blocks(depth + 1) + "</blockquote>";
            case 14: case 15: return "<section>" + blocks(depth + 1) + "</section>";
            case 16: return "<div>" + blocks(depth + 1) + "</div>";
            case 17: return "<main>" + blocks(depth + 1) + "</main>";
            case 18: return "<article>" + blocks(depth + 1) + "</article>";
            default: return inline_text();
        }
    };
    blocks = [&](int depth) {
        std::string out;
        for (std::size_t i = 0, n = pick(6); i < n; ++i) out += block(depth);
        return out;
    };
    std::size_t cut = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string text = "<div>" + blocks(0) + "</div>";
        std::string variant = text;
        variant.insert(pick(variant.size() + 1), block(1));
        SCOPED_TRACE(text);
        const auto whole = html::parse(text);
        ASSERT_TRUE(whole.ok());
        html::SegmentParser parser(0);
        (void)parser.parse(variant);
        const auto segments = parser.parse(text);
        ASSERT_TRUE(segments.ok());
        EXPECT_EQ(rich_text_test::listed(*segments), rich_text_test::listed(*whole));
        if (parser.last_segments() > 0) ++cut;
    }
    EXPECT_GT(cut, 100u);  // the cutting itself was tried
}

// A long code block or table is listed in pieces, as a note cut in segments
// and as one parsed whole: together the pieces hold every line and row once,
// the lines numbered on, the table's header once and its column lengths shared.
TEST(SegmentParser, LongBlocksAreListedInPieces) {
    std::string code, table = "<table><tr><th>Name</th><th>Value</th></tr>";
    for (int i = 0; i < 101; ++i) code += "line " + std::to_string(i) + "\n";
    for (int i = 0; i < 99; ++i) table += "<tr><td>row " + std::to_string(i) + "</td><td>" + std::string(i == 50 ? 30 : 2, 'v') + "</td></tr>";
    table += "</table>";
    const std::string pre = "<pre data-line-start=\"5\"><code>" + code + "</code></pre>";
    for (const std::string& html : {"<p>a</p>" + pre + table + "<p>b</p>", pre}) {
        SCOPED_TRACE(html.substr(0, 20));
        html::SegmentParser parser;
        const auto document = parser.parse(html);
        ASSERT_TRUE(document.ok());
        std::string joined;
        std::vector<std::size_t> starts;
        std::vector<base::BlockPiece> code_order, table_order;
        std::vector<std::size_t> first_rows;
        std::size_t rows = 0;
        for (const base::BlockNode* block : items_of(*document)) {
            if (const auto* c = block->get<base::BlockNode::CodeBlock>()) {
                if (!joined.empty()) joined += '\n';  // the seam
                joined += base::text_of(c->code());
                starts.push_back(c->line_start.value_or(0));
                code_order.push_back(c->piece);
            }
            if (const auto* t = block->get<base::BlockNode::Table>()) {
                first_rows.push_back(t->first_row);
                rows += t->rows.size();
                table_order.push_back(t->piece);
                ASSERT_TRUE(t->column_lengths);
                EXPECT_EQ(*t->column_lengths, (std::vector<std::size_t>{6, 30}));
            }
        }
        EXPECT_EQ(joined, code);
        EXPECT_EQ(starts, (std::vector<std::size_t>{5, 45, 85}));
        using P = base::BlockPiece;
        EXPECT_EQ(code_order, (std::vector<P>{P::first, P::middle, P::last}));
        if (html == pre) continue;
        EXPECT_EQ(rows, 100u);
        EXPECT_EQ(first_rows, (std::vector<std::size_t>{0, 40, 80}));
        EXPECT_EQ(table_order, (std::vector<P>{P::first, P::middle, P::last}));
    }
    // The plain parser keeps every block whole.
    const auto whole = html::parse(pre);
    ASSERT_TRUE(whole.ok());
    const auto items = items_of(*whole);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->get<base::BlockNode::CodeBlock>()->piece, base::BlockPiece::whole);
}

}  // namespace

}  // namespace html_segments_test
