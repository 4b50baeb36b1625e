// The Markdown export read back by a CommonMark reader (the rich text
// Markdown parser): the headings, tables, lists and code blocks the Org text
// holds are all there, none swallowed by a fence or a list that ran on.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "base/text/format/markdown.hpp"
#include "org_render/md_export.hpp"
#include "org_syntax/parser.hpp"
#include "org_syntax/traverse.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"

namespace md_export_read_back_test {

namespace {

// Compared as a whole, so a block lost in one place shows up even when the other counts agree.
struct Structures {
    int headings = 0;
    int tables = 0;
    int lists = 0;
    int code_blocks = 0;
    bool operator==(const Structures&) const = default;
};

// Lets gtest print the counts when a comparison fails, and gives the text recorded as a test
// property.
std::ostream& operator<<(std::ostream& out, const Structures& s) {
    return out << s.headings << " headings, " << s.tables << " tables, " << s.lists << " lists, " << s.code_blocks
               << " code blocks";
}

// Goes through the nodes by number, not by depth, so a list within a list is counted without
// recursion.
Structures count_org(std::string_view org) {
    const org_syntax::Tree tree = org_syntax::parse(org);
    Structures s;
    for (org_syntax::NodeId n = 0; n < tree.size(); ++n) {
        switch (tree.kind(n)) {
            case org_syntax::Kind::headline: ++s.headings; break;
            case org_syntax::Kind::table: ++s.tables; break;
            case org_syntax::Kind::plain_list: ++s.lists; break;
            // Four kinds of Org block share one count because the export writes them as the same
            // thing, a Markdown code block.
            case org_syntax::Kind::src_block:
            case org_syntax::Kind::example_block:
            case org_syntax::Kind::verse_block:
            case org_syntax::Kind::fixed_width: ++s.code_blocks; break;
            default: break;
        }
    }
    return s;
}

// Adds to s and goes down into the blocks that can hold others. A list item counts for nothing
// itself but is entered, so "- a" with "- b" nested under it gives two lists, as on the Org side.
void count_blocks(const std::vector<base::BlockNode>& blocks, Structures& s) {
    for (const base::BlockNode& b : blocks) {
        if (b.is<base::BlockNode::Heading>()) ++s.headings;
        if (b.is<base::BlockNode::Table>()) ++s.tables;
        if (b.is<base::BlockNode::CodeBlock>()) ++s.code_blocks;
        if (const auto* list = b.get<base::BlockNode::List>()) {
            ++s.lists;
            count_blocks(list->children, s);
        }
        if (const auto* item = b.get<base::BlockNode::ListItem>()) count_blocks(item->children, s);
        if (const auto* quote = b.get<base::BlockNode::Blockquote>()) count_blocks(quote->children, s);
        if (const auto* div = b.get<base::BlockNode::Div>()) count_blocks(div->children, s);
        if (const auto* centre = b.get<base::BlockNode::Center>()) count_blocks(centre->children, s);
    }
}

Structures count_markdown(std::string_view markdown) {
    // The reader would take the front matter for a code block.
    if (markdown.starts_with("---\n")) {
        // Finds the line end before the closing marks, and the 5 skips that line end, the marks
        // and their own line end. For a note with only the title "Notes" the match is at 18 and 23
        // characters go. Without closing marks the text is left whole.
        const std::size_t end = markdown.find("\n---\n");
        if (end != std::string_view::npos) markdown.remove_prefix(end + 5);
    }
    base::NodeContext context;
    const auto document = markdown::parse(markdown, context);
    // ASSERT cannot be used in a function that returns a value, so a failed parse is recorded here
    // and zero counts are returned.
    EXPECT_TRUE(document.ok());
    Structures s;
    if (document.ok()) count_blocks(*document->blocks, s);
    return s;
}

// The text a reader shows for the first block, and whether any of it is styled.
struct Shown {
    std::string text;
    bool marked = false;
};

// Joins the runs of the first block if it is a paragraph or a heading. A failed parse, an empty
// document or another kind of block gives empty text, which then fails the comparison.
Shown first_block_text(std::string_view markdown) {
    base::NodeContext context;
    const auto document = markdown::parse(markdown, context);
    Shown shown;
    if (!document.ok() || document->blocks->empty()) return shown;
    const base::BlockNode& block = document->blocks->front();
    const base::Paragraph* paragraph = block.get<base::BlockNode::Paragraph>();
    // A heading keeps its text in a paragraph of its own.
    if (const auto* heading = block.get<base::BlockNode::Heading>()) paragraph = &heading->paragraph;
    if (paragraph == nullptr) return shown;
    for (const base::InlineNode& run : paragraph->children) {
        shown.text += *run.text;
        // One run with a mark other than the default is enough to set the flag.
        for (const base::RangeMark& mark : run.marks) shown.marked = shown.marked || mark.mark != base::TextMark{};
    }
    return shown;
}

// Tags and character references in the note are read back as the characters typed.
TEST(MarkdownReadBack, TextStaysText) {
    // Pairs of Org text and what a reader should see. "&copy;" must stay six characters and not
    // turn into the sign, and only the star of the headline goes.
    const std::pair<std::string, std::string> cases[] = {
        {"<b>not bold</b> and <i>x</i>\n", "<b>not bold</b> and <i>x</i>"},
        {"&amp; &#60; &copy; AT&T <!x>\n", "&amp; &#60; &copy; AT&T <!x>"},
        {"* <em>heading</em>\n", "<em>heading</em>"},
    };
    for (const auto& [org, text] : cases) {
        const std::string markdown = md_export::org_to_markdown(org);
        const Shown shown = first_block_text(markdown);
        EXPECT_EQ(shown.text, text) << markdown;
        EXPECT_FALSE(shown.marked) << markdown;
    }
}

// The fixtures folder lies beside the test data folder, whose path the build passes in as a macro.
const platform::fs::Path fixtures = platform::fs::Path(QUORVEL_TEST_DATA_DIR).parent_path() / "fixtures";

TEST(MarkdownReadBack, SameStructuresAsTheOrgText) {
    for (const char* name : {"structures.org", "dialect.org"}) {
        const std::string org = platform::fs::read_to_string(fixtures / name).value();
        const std::string markdown = md_export::org_to_markdown(org);
        // The message holds the whole Markdown, since the counts alone do not say where a block
        // was lost.
        EXPECT_EQ(count_markdown(markdown), count_org(org)) << name << ":\n" << markdown;
    }
}

// A note of 1 MiB as the generator writes them (headings with drawers and
// tags, paragraphs, checkbox lists, tables, source blocks, formulas).
// The note of 1 MiB the generator writes; empty when it could not run.
std::string generated_note() {
    // A folder that cannot be made, a script that does not start or exits with an error, and a
    // file that cannot be read all end in empty text, which the callers turn into a failure.
    auto dir = platform::fs::TempDir::create("md-read-back");
    if (!dir.ok()) return {};
    const platform::fs::Path path = dir->path() / "note.org";
    platform::process::Command command;
    command.program = "python3";
    // The last argument is the size wanted: 1 << 20 is 1048576 bytes.
    command.args = {QUORVEL_MAKE_NOTE, path.string(), std::to_string(1 << 20)};
    const auto ran = platform::process::run(command);
    if (!ran.ok() || !ran->success()) return {};
    return platform::fs::read_to_string(path).value_or(std::string());
}

TEST(MarkdownReadBack, SameStructuresOnALargeNote) {
    const std::string org = generated_note();
    ASSERT_FALSE(org.empty()) << "the note generator did not run";
    const Structures expected = count_org(org);
    // Keeps the comparison below from passing on a note that holds next to nothing.
    EXPECT_GT(expected.tables, 1000);
    const Structures read_back = count_markdown(md_export::org_to_markdown(org));
    EXPECT_EQ(read_back, expected);
    ::testing::Test::RecordProperty("structures", (std::ostringstream() << read_back).str());
}

// The same read by pandoc's CommonMark reader with its extensions, which
// (unlike the GFM reader) does not let a table or a fence interrupt a paragraph.
std::optional<Structures> count_with_pandoc(std::string_view markdown) {
    platform::process::Command command;
    command.program = "pandoc";
    command.args = {"-f", "commonmark_x", "-t", "json"};
    command.stdin_text = std::string(markdown);
    command.timeout = std::chrono::minutes(2);
    const auto ran = platform::process::run(command);
    if (!ran.ok() || !ran->success()) return std::nullopt;
    const std::string& json = ran->stdout_text;
    // Counts nodes by searching the JSON text instead of parsing it. Quotes inside a note's own
    // text are escaped in JSON and so cannot match, and the closing quote keeps "Table" from
    // matching a longer type name.
    const auto count = [&](std::string_view type) {
        int n = 0;
        const std::string needle = fmt::format("\"t\":\"{}\"", type);
        for (std::size_t at = json.find(needle); at != std::string::npos; at = json.find(needle, at + 1)) ++n;
        return n;
    };
    // The order has to follow the fields of Structures. Pandoc has separate types for bulleted and
    // numbered lists, which are added up here.
    return Structures{count("Header"), count("Table"), count("BulletList") + count("OrderedList"), count("CodeBlock")};
}

TEST(MarkdownReadBack, PandocReadsTheSameStructures) {
    std::vector<std::pair<std::string, std::string>> notes;
    for (const char* name : {"structures.org", "dialect.org"})
        notes.emplace_back(name, platform::fs::read_to_string(fixtures / name).value());
    // Added last, so that back() on the next line is this note.
    notes.emplace_back("the generated note", generated_note());
    ASSERT_FALSE(notes.back().second.empty()) << "the note generator did not run";
    for (const auto& [name, org] : notes) {
        const std::string markdown = md_export::org_to_markdown(org);
        const auto read_back = count_with_pandoc(markdown);
        // An ASSERT, because the value is dereferenced on the next line.
        ASSERT_TRUE(read_back.has_value()) << "pandoc (scripts/install-deps.sh installs it) did not read " << name;
        EXPECT_EQ(*read_back, count_org(org)) << name;
        if (name == "the generated note")
            ::testing::Test::RecordProperty("pandoc_structures", (std::ostringstream() << *read_back).str());
    }
}

}  // namespace

}  // namespace md_export_read_back_test
