#include "org_core/graph.hpp"

#include "notes_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace graph_test {

using graph::BacklinkEntry;
using graph::GraphData;
using Entries = std::vector<BacklinkEntry>;
using Ids = std::vector<std::string>;

namespace {

std::vector<std::string> titles(const GraphData& g) {
    std::vector<std::string> out;
    for (const auto& node : g.nodes) out.push_back(node.title);
    return out;
}

BacklinkEntry entry(const NotesFolder& notes, const char* title, const char* relative) {
    return BacklinkEntry{title, platform::fs::lossy(notes.file(relative))};
}

}  // namespace

TEST(GraphHeadings, TitlesTagsAndDrawers) {
    const std::string text =
        "* TODO [#A] Plan :work: [1/3]\n"
        "** DONE Ship :a:b:\n"
        "*\tTabbed\n"
        "***\nNext line\n"
        "* Bare\n"
        "* Owner\n:PROPERTIES:\n:ID: abc\n:Name:  Some value  \n:ID: later\n:END:\n"
        "* CRLF\r\n:PROPERTIES:\r\n:CUSTOM_ID: crlf\r\n:END:\r\n";
    const auto headings = graph::extract_headings(text);
    ASSERT_EQ(headings.size(), 7u);
    EXPECT_EQ(headings[0].title, "Plan :work:");  // tags before a cookie stay
    EXPECT_TRUE(headings[0].tags.empty());
    EXPECT_EQ(headings[0].level, 1u);
    EXPECT_EQ(headings[1].title, "Ship");
    EXPECT_EQ(headings[1].tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(headings[1].level, 2u);
    EXPECT_EQ(headings[2].title, "Tabbed");
    EXPECT_EQ(headings[3].title, "Next line");  // stars alone, then the text on the next line
    EXPECT_EQ(headings[3].offset, text.find("***"));
    // No drawer of its own, but one within reach.
    EXPECT_EQ(headings[4].title, "Bare");
    EXPECT_EQ(headings[4].properties.at("ID"), "later");
    EXPECT_EQ(headings[5].properties.at("Name"), "Some value");
    EXPECT_EQ(headings[5].properties.count("name"), 0u);
    EXPECT_EQ(headings[6].title, "CRLF");
    EXPECT_EQ(headings[6].properties.at("CUSTOM_ID"), "crlf");

    // The drawer window is 500 bytes and never splits a character.
    const std::string far = "* A\n" + std::string(498, 'x') + "é:PROPERTIES:\n:ID: z\n:END:\n";
    EXPECT_TRUE(graph::extract_headings(far)[0].properties.empty());
}

TEST(GraphScan, FixtureFolderNodes) {
    NotesFolder notes;
    // Ends although "loop" and "sub/up" lead back to the top.
    const GraphData g = graph::scan_directory(notes.root());
    EXPECT_EQ(titles(g), (std::vector<std::string>{".scratch", "Alpha", "c", "meeting notes", "b"}));
    const graph::GraphNode& a = g.nodes[1];
    EXPECT_EQ(a.path, notes.file("a.org"));
    EXPECT_EQ(a.id, platform::fs::lossy(notes.file("a.org")));
    EXPECT_EQ(a.tags, (std::vector<std::string>{"work", "home"}));
    EXPECT_EQ(a.headings, (std::vector<std::string>{"Intro"}));
    EXPECT_EQ(a.level, 0u);
    EXPECT_EQ(g.nodes[3].headings, (std::vector<std::string>{"Project X"}));
    EXPECT_EQ(g.nodes[2].heading_tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(g.all_tags_by_frequency(), (std::vector<std::string>{"work", "home"}));
    EXPECT_EQ(g.node_index_for_file(notes.file("c.org")), 2u);
    EXPECT_EQ(g.node_index_for_file(notes.file("bad.org")), std::nullopt);
    EXPECT_EQ(g.node_index_for_file(notes.file("loop/c.org")), std::nullopt);  // not canonicalised here

    EXPECT_TRUE(graph::scan_directory(notes.file("missing")).nodes.empty());
    EXPECT_EQ(graph::scan_file(notes.file("bad.org")), std::nullopt);
}

TEST(GraphScan, AWindowsFileIsScannedAsTheEditorShowsIt) {
    // A byte-order mark before "#+title:" and CR LF lines: the title is found,
    // and offsets are those of the text the editor holds (LF, no mark).
    auto dir = platform::fs::TempDir::create("graph-crlf");
    ASSERT_TRUE(dir.ok());
    const auto path = dir->path() / "win.org";
    ASSERT_TRUE(platform::fs::write_atomic(path, "\xEF\xBB\xBF#+title: Windows note\r\n* One\r\n[[x.org]]\r\n").ok());
    const auto scanned = graph::scan_file(path);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->node.title, "Windows note");
    ASSERT_EQ(scanned->links.size(), 1u);
    EXPECT_EQ(scanned->links[0].offset, std::string_view("#+title: Windows note\n* One\n").size());
}

TEST(GraphScan, FixtureFolderLinks) {
    NotesFolder notes;
    const GraphData g = graph::scan_directory(notes.root());
    const auto id = [&](const char* relative) { return graph::file_node_id(notes.file(relative)); };
    const std::vector<graph::GraphLink> expected = {
        {id("a.org"), id("sub/b.org"), graph::LinkType::Reference},  // file link with a search part
        {id("a.org"), id("c.org"), graph::LinkType::Reference},      // id: of a heading's drawer
        {id("sub/b.org"), id("a.org"), graph::LinkType::Reference},  // relative to the source's folder
        // .scratch's [[Alpha]] (a's title), a's [[Meeting Notes]] (a file's stem), b's
        // [[Project X]] and [[*project x]] (another note's heading) search their own note.
    };
    EXPECT_EQ(g.links, expected);

    EXPECT_EQ(g.backlinks_for_file(notes.file("a.org")), (Entries{entry(notes, "b", "sub/b.org")}));
    // A path through a link to a folder names the same file.
    EXPECT_EQ(g.backlinks_for_file(notes.file("loop/a.org")), g.backlinks_for_file(notes.file("a.org")));
    EXPECT_EQ(g.outgoing_links_for_file(notes.file("a.org")),
              (Entries{entry(notes, "b", "sub/b.org"), entry(notes, "c", "c.org")}));
    EXPECT_TRUE(g.backlinks_for_file(notes.file("meeting notes.org")).empty());
    EXPECT_TRUE(g.backlinks_for_file(notes.file("bad.org")).empty());
    EXPECT_TRUE(g.outgoing_links_for_file(notes.file("nowhere.org")).empty());

    EXPECT_EQ(g.neighbors(id("a.org")), (Ids{id("sub/b.org"), id("c.org"), id("sub/b.org")}));
    EXPECT_EQ(g.degree(id("a.org")), 3u);
    EXPECT_EQ(g.degree("unknown"), 0u);
    EXPECT_EQ(g.max_degree(), 3u);
}

TEST(GraphScan, WhichLinksLeadToAnotherNote) {
    // Each case: the linking note's text, and whether it links to other.org,
    // a note titled "Other" with a file-level and a heading ID in lower case.
    struct Case {
        const char* name;
        const char* text;
        bool links;
    };
    const Case cases[] = {
        {"dangling fuzzy link named like the file", "See [[Other]].\n", false},
        {"fuzzy link named like the title, described", "See [[other][the other note]].\n", false},
        {"heading search", "See [[*Other]].\n", false},
        {"file-level id written in lower case", "See [[id:other-file]].\n", true},
        {"heading id written in lower case", "See [[id:other-heading]].\n", true},
        {"id of no note", "See [[id:nothing]].\n", false},
        {"file link", "See [[file:other.org]].\n", true},
        {"relative path", "See [[./other.org][it]].\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = platform::fs::TempDir::create("graph-which-links").value();
        const auto root = platform::fs::canonical_or_self(dir.path());
        ASSERT_TRUE(platform::fs::write_atomic(root / "other.org",
                                               ":properties:\n:id: other-file\n:end:\n#+title: Other\n"
                                               "* Part\n:properties:\n:Id: other-heading\n:end:\n")
                        .ok());
        ASSERT_TRUE(platform::fs::write_atomic(root / "source.org", c.text).ok());
        const GraphData g = graph::scan_directory(root);
        const auto backlinks = g.backlinks_for_file(root / "other.org");
        EXPECT_EQ(backlinks.size(), c.links ? 1u : 0u);
        EXPECT_EQ(g.links.size(), c.links ? 1u : 0u);
    }
}

TEST(GraphScan, LinksWithoutAFilePartStayInTheirNote) {
    // Every note has a heading "Plan"; links to it from inside a note, in any
    // of the forms without a file part, are no links between notes.
    const auto dir = platform::fs::TempDir::create("graph-own-headings").value();
    const auto root = platform::fs::canonical_or_self(dir.path());
    const auto write = [&](const char* name, const char* text) {
        ASSERT_TRUE(platform::fs::write_atomic(root / name, text).ok());
    };
    write("a.org", "* Plan\n* Notes\n:PROPERTIES:\n:CUSTOM_ID: notes\n:END:\n");
    write("b.org", "* Plan\nSee [[Plan]], [[*Plan]], [[ plan ]], [[*Plan][the plan]] and [[#notes]].\n");
    write("c.org", "#+TITLE: Plan\n* Other\nSee [[file:a.org::*Plan]] and [[Plan]], its own title.\n");
    const GraphData g = graph::scan_directory(root);
    const auto id = [&](const char* name) { return graph::file_node_id(root / name); };
    EXPECT_EQ(g.links, (std::vector<graph::GraphLink>{{id("c.org"), id("a.org"), graph::LinkType::Reference}}));
    EXPECT_TRUE(g.backlinks_for_file(root / "a.org").size() == 1);
    EXPECT_TRUE(g.outgoing_links_for_file(root / "b.org").empty());
    EXPECT_TRUE(g.backlinks_for_file(root / "c.org").empty());
}

TEST(GraphQueries, HopsAndLinkKinds) {
    GraphData g;
    for (const char* name : {"/n/a.org", "/n/b.org", "/n/c.org", "/n/d.org"}) {
        graph::GraphNode node;
        node.id = name;
        node.path = name;
        node.title = name;
        g.nodes.push_back(node);
    }
    g.links = {{"/n/a.org", "/n/b.org", graph::LinkType::Reference},
               {"/n/b.org", "/n/c.org", graph::LinkType::Reference},
               {"/n/c.org", "/n/d.org", graph::LinkType::Reserved2}};
    g.rebuild_indices();
    using Set = std::unordered_set<std::string>;
    EXPECT_EQ(g.n_hop_neighbors({"/n/a.org", "ghost"}, 0), (Set{"/n/a.org", "ghost"}));
    EXPECT_EQ(g.n_hop_neighbors({"/n/a.org"}, 2), (Set{"/n/a.org", "/n/b.org", "/n/c.org"}));
    EXPECT_EQ(g.n_hop_neighbors({"/n/a.org"}, 5).size(), 4u);
    // Only references count as backlinks and outgoing links.
    EXPECT_TRUE(g.backlinks_for_node("/n/d.org").empty());
    EXPECT_TRUE(g.outgoing_links_for_file("/n/c.org").empty());
    EXPECT_EQ(g.backlinks_for_file("/n/c.org"), (Entries{{"/n/b.org", "/n/b.org"}}));
    EXPECT_TRUE(GraphData{}.all_tags_by_frequency().empty());
    EXPECT_EQ(GraphData{}.max_degree(), 0u);
}

}  // namespace graph_test
