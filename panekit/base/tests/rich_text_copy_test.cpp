// Copying rich text: documents parsed from small HTML (or Markdown), drawn
// once so the renderers fill the inline states, then selected and copied as
// plain text, selected text or Markdown source.
#include "base/text/copy.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/text/format/markdown.hpp"
#include "rich_text_scene.hpp"

namespace rich_text_copy_test {

namespace {

using base::TextKind;
using rich_text_scene::Scene;

// Joins the text of the top-level blocks in order with no separator, so the line feeds in the
// expected strings come from the blocks themselves.
std::string copy(const Scene& s, TextKind kind) {
    std::string out;
    for (const auto& b : *s.document.blocks) out += base::text_by_kind(b, kind);
    return out;
}

// Selects the cell (row, column) of the first block, a table.
std::function<void(const Scene&)> cell(std::size_t row, std::size_t column) {
    // Row 0 is the header row when the table has one. The pointer from get is dereferenced
    // unchecked, so a case using this must have a table as its first block.
    return [row, column](const Scene& s) {
        rich_text_scene::select_all(s.block(0).get<base::Table>()->rows[row][column].paragraph);
    };
}

TEST(RichTextCopy, BlocksByKind) {
    const auto everything = [](const Scene& s) {
        for (const auto& b : *s.document.blocks) rich_text_scene::select_all(b);
    };
    // Leaves the drawn states without a selection: the selected kinds then give an empty string
    // for a heading or a table, while the plain kind still gives the whole text.
    const auto nothing = [](const Scene&) {};
    // Continuation lines are indented by the marker's width, so three spaces follow "3. ". A
    // partly selected table keeps its full shape: unselected cells become empty and the delimiter
    // row is still written. In the last image case the paragraph's own state holds the text after
    // the image, so bytes 0 to 5 are " here" and neither the image nor the text before it is
    // copied.
    struct Case {
        const char* name;
        std::string html;
        std::function<void(const Scene&)> select;
        TextKind kind;
        std::string expected;
    } cases[] = {
        {"heading source", "<h3>Intro</h3>", everything, TextKind::SelectedSource, "### Intro\n"},
        {"heading with nothing selected", "<h3>Intro</h3>", nothing, TextKind::SelectedSource, ""},
        {"fenced code with its language", "<pre><code class=\"language-sh\">echo a\necho b\n\n</code></pre>", everything,
         TextKind::SelectedSource, "```sh\necho a\necho b\n```\n"},
        {"fenced code without a language", "<pre><code>echo a\n</code></pre>", everything, TextKind::SelectedSource,
         "```\necho a\n```\n"},
        {"task item", "<ul><li>\u2610 buy milk</li></ul>", everything, TextKind::SelectedSource, "- [ ] buy milk\n"},
        {"ordered continuation indent", "<ol><li>a</li><li>b</li><li>third<br>line two</li></ol>", everything,
         TextKind::SelectedSource, "1. a\n2. b\n3. third\n   line two\n"},
        {"item holding only a nested list", "<ul><li>\u2611 <ul><li>x</li></ul></li></ul>", everything,
         TextKind::SelectedSource, "- [x]\n  - x\n"},
        {"empty quote line", "<blockquote><p>a<br><br>b</p></blockquote>", everything, TextKind::SelectedSource,
         "> a\n>\n> b\n"},
        {"partly selected table", "<table><tr><th>h1</th><th>h2</th></tr><tr><td>c</td><td>d</td></tr></table>",
         cell(1, 0), TextKind::SelectedSource, "|  |  |\n| :-- | :-- |\n| c |  |\n"},
        {"table with nothing selected", "<table><tr><td>a</td></tr></table>", nothing, TextKind::SelectedSource, ""},
        {"plain table", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>", nothing,
         TextKind::Plain, "a b\nc d\n\n"},
        {"selected table cells, one line a row", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
         cell(1, 1), TextKind::SelectedText, " \n d\n\n"},
        {"image between texts", "<p>see <img alt=\"alt\" src=\"src\"> here</p>", everything, TextKind::SelectedSource,
         "see ![alt](src) here\n"},
        {"image not reached by the selection",
         "<p>see <img alt=\"alt\" src=\"src\"> here</p>",
         [](const Scene& s) { s.block(0).get<base::Paragraph>()->state->set_selection(base::ByteRange{0, 5}); },
         TextKind::SelectedSource, " here\n"},
        // The two blocks sit in the document's root division, which ends with a line feed of its own.
        {"plain text of a quote and a list", "<blockquote><p>q</p></blockquote><ul><li>one</li><li>two</li></ul>",
         nothing, TextKind::Plain, "q\n\none\ntwo\n\n"},
    };
    for (const auto& c : cases) {
        Scene s(rich_text_scene::parse(c.html));
        c.select(s);
        EXPECT_EQ(copy(s, c.kind), c.expected) << c.name;
    }
}

TEST(RichTextCopy, NestedMarksCopyBackAsWritten) {
    // Each source is parsed, drawn, wholly selected and written back, and must come out byte for
    // byte the same, including the nested marks and the link's title.
    for (const std::string source : {"**bold *it* more**", "plain `code` and [a **link**](https://x.org \"T\")"}) {
        base::NodeContext context;
        auto doc = markdown::parse(source, context);
        ASSERT_TRUE(doc.ok());
        // The document is moved into the scene, so from here on it is reached through s and not
        // through doc.
        Scene s(std::move(*doc));
        rich_text_scene::select_all(s.block(0));
        EXPECT_EQ(base::selected_source(*s.block(0).get<base::Paragraph>()), source);
    }
    base::NodeContext context;
    auto doc = markdown::parse("**bold *it* more**", context);
    ASSERT_TRUE(doc.ok());
    // This takes the paragraph straight from the parser, with no drawing and no selection, and
    // ends it with a blank line that selected_source leaves out.
    EXPECT_EQ(base::to_markdown(*(*doc->blocks)[0].get<base::Paragraph>()), "**bold *it* more**\n\n");
}

TEST(RichTextCopy, TagPillsEndAGroupAndWriteNothing) {
    base::Paragraph p;
    p.push_str("one ");
    p.push_tag(base::TagPillNode{base::share_text("work"), std::nullopt, std::nullopt});
    p.push_str(" two");
    base::ParsedDocument doc;
    // The list holds a copy of p, so the checks below read the paragraph back from the scene.
    doc.blocks = std::make_shared<const std::vector<base::BlockNode>>(std::vector<base::BlockNode>{p});
    Scene s(std::move(doc));
    const auto& drawn = *s.block(0).get<base::Paragraph>();
    // The renderer keeps the text before the pill in the pill run's state.
    EXPECT_EQ(base::text_of(drawn.children[1].state->text()), "one ");
    // The paragraph's own state holds only what follows the last pill, so reading that state alone
    // would lose "one ".
    EXPECT_EQ(base::text_of(drawn.state->text()), " two");
    rich_text_scene::select_all(drawn);
    // The two spaces are the one before the pill and the one after it; the pill's own text,
    // "work", is not copied.
    EXPECT_EQ(base::selected_source(drawn), "one  two");
    EXPECT_EQ(base::selected_text(drawn), "one  two");
}

TEST(RichTextCopy, SelectionsLeftFromAnEarlierTextAreClamped) {
    base::InlineState state(base::share_text("h\xC3\xA9llo"));  // "héllo": é is bytes 1..3
    // The text is six bytes long. A start inside a character moves back and an end inside one
    // moves forward, so 2..99 becomes 1..6 and 0..2 becomes 0..3. The reversed 4..1 is read as
    // 1..4, which is é and the first l.
    struct Case {
        base::ByteRange selection;
        std::string expected;
    } cases[] = {
        {{2, 99}, "\xC3\xA9llo"},  // starts inside é, runs past the end
        {{0, 2}, "h\xC3\xA9"},     // ends inside é
        {{40, 50}, ""},            // wholly past the end
        {{4, 1}, "\xC3\xA9l"},     // reversed
    };
    for (const auto& c : cases) {
        // The same state is used for all cases, and each new selection replaces the one before it.
        state.set_selection(c.selection);
        EXPECT_EQ(base::selected_slice(state), c.expected) << c.selection.start << ".." << c.selection.end;
    }
}

TEST(RichTextCopy, TableDataAndListMarkers) {
    Scene s(rich_text_scene::parse(
        "<table><tr><th> a|b </th><th>c</th></tr><tr><td><b>bold</b></td><td>d</td></tr></table>"));
    base::TableData data = base::table_data(*s.block(0).get<base::Table>());
    // Headers and rows hold plain cell text: the spaces around the header are trimmed, its bar is
    // left unescaped and the bold mark is dropped.
    EXPECT_EQ(data.headers, (std::vector<std::string>{"a|b", "c"}));
    EXPECT_EQ(data.rows, (std::vector<std::vector<std::string>>{{"bold", "d"}}));
    // The Markdown form escapes the bar, which would otherwise split the cell in two, and keeps
    // the bold marks. It has no line feed at the end.
    EXPECT_EQ(data.markdown, "| a\\|b | c |\n| :-- | :-- |\n| **bold** | d |");

    // The index counts from zero, so 26 gives "27." at depth 0. Depths 1 and 2 use letters that
    // start again after 26: index 26 is A and index 27 is b. Unordered items ignore the index and
    // choose their bullet by depth.
    struct Marker {
        std::size_t index;
        bool ordered;
        std::size_t depth;
        const char* expected;
    } markers[] = {
        {26, true, 0, "27. "}, {26, true, 1, "A. "}, {27, true, 2, "b. "}, {0, false, 0, "\u2022 "},
        {0, false, 1, "\u25e6 "}, {0, false, 3, "\u2023 "}, {0, false, 7, "\u2043 "},
    };
    for (const auto& m : markers) EXPECT_EQ(base::list_item_prefix(m.index, m.ordered, m.depth), m.expected);
}

}  // namespace

}  // namespace rich_text_copy_test
