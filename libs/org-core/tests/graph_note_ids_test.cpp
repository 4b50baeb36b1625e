// Notes that carry their ID in their own drawer and link to each other by it,
// across sub-folders, as most notes folders do; and such a folder kept current
// while notes are written, created, renamed and deleted.
#include "org_core/graph.hpp"
#include "org_core/link_resolver.hpp"

#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace graph_note_ids_test {

using graph::BacklinkEntry;
using link_resolver::OrgIdEntry;
using Entries = std::vector<BacklinkEntry>;

namespace {

std::string note(std::string_view id, std::string_view title, std::string_view body) {
    return ":PROPERTIES:\n:ID: " + std::string(id) + "\n:END:\n#+title: " + std::string(title) + "\n\n" +
           std::string(body);
}

class IdNotes {
public:
    IdNotes() : dir_(platform::fs::TempDir::create("id-notes").value()) {
        root_ = platform::fs::canonical_or_self(dir_.path());
        write("index.org", note("hub", "Index", "* All notes\n- [[id:alpha][Alpha]]\n- [[id:beta][Beta]]\n"));
        write("projects/alpha.org",
              note("alpha", "Alpha", "* Plan\n:PROPERTIES:\n:ID: alpha-plan\n:END:\nSee [[id:hub][Index]], [[id:beta]].\n"));
        // A keyword line above the drawer still leaves it the note's own.
        write("reading/beta.org", "#+title: Beta\n:PROPERTIES:\n:ID: beta\n:END:\nBack to [[id:hub]] and [[id:alpha-plan]].\n");
        write("journal/2026/day.org", note("day", "Day", "[[id:hub]] [[id:day]] [[id:nowhere]]\n"));
    }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path file(std::string_view relative) const { return root_ / relative; }
    std::string id(std::string_view relative) const { return graph::file_node_id(file(relative)); }
    BacklinkEntry entry(const char* title, std::string_view relative) const {
        return BacklinkEntry{title, platform::fs::lossy(file(relative))};
    }

    void write(std::string_view relative, std::string_view contents) const {
        const auto path = root_ / relative;
        ASSERT_TRUE(platform::fs::create_dir_all(path.parent_path()).ok());
        ASSERT_TRUE(platform::fs::write_atomic(path, contents).ok());
    }

private:
    platform::fs::TempDir dir_;
    std::filesystem::path root_;
};

}  // namespace

TEST(GraphNoteIds, LinksToNotesOwnIdsAcrossFolders) {
    IdNotes notes;
    const graph::GraphData g = graph::scan_directory(notes.root());
    ASSERT_EQ(g.nodes.size(), 4u);
    EXPECT_EQ(g.nodes[g.node_index_for_file(notes.file("reading/beta.org")).value()].properties.at("ID"), "beta");
    // index ↔ alpha, index ↔ beta, alpha → beta, beta → alpha (through a heading's ID),
    // day → index; a note's link to its own ID and one to no note give none.
    EXPECT_EQ(g.links.size(), 7u);
    EXPECT_EQ(g.backlinks_for_file(notes.file("index.org")),
              (Entries{notes.entry("Day", "journal/2026/day.org"), notes.entry("Alpha", "projects/alpha.org"),
                       notes.entry("Beta", "reading/beta.org")}));
    EXPECT_EQ(g.outgoing_links_for_file(notes.file("reading/beta.org")),
              (Entries{notes.entry("Index", "index.org"), notes.entry("Alpha", "projects/alpha.org")}));
    EXPECT_EQ(g.degree(notes.id("index.org")), 5u);
}

TEST(GraphNoteIds, IdIndexOfTheWholeFolder) {
    IdNotes notes;
    graph::FolderScan scan(notes.root());
    EXPECT_TRUE(scan.refresh());
    const link_resolver::OrgIdIndex index = scan.id_index();
    // A note's own ID has no heading: a link to it opens the note at its top.
    EXPECT_EQ(index.resolve_id("hub"), (OrgIdEntry{notes.file("index.org"), ""}));
    EXPECT_EQ(index.resolve_id("day"), (OrgIdEntry{notes.file("journal/2026/day.org"), ""}));
    EXPECT_EQ(index.resolve_id("alpha-plan"), (OrgIdEntry{notes.file("projects/alpha.org"), "Plan"}));
    EXPECT_EQ(index.resolve_id("nowhere"), std::nullopt);
    // The same answers as a scan of the folder on its own.
    EXPECT_EQ(index.ids, link_resolver::OrgIdIndex::scan_directory(notes.root()).ids);
    EXPECT_EQ(scan.graph().links, graph::scan_directory(notes.root()).links);
}

TEST(GraphNoteIds, RefreshFollowsWritesNewNotesRenamesAndDeletes) {
    IdNotes notes;
    graph::FolderScan scan(notes.root());
    ASSERT_TRUE(scan.refresh());
    EXPECT_FALSE(scan.refresh());  // nothing changed: nothing read again

    // A note written: day no longer links to the index, but to beta.
    notes.write("journal/2026/day.org", note("day", "Day", "[[id:beta][Beta]]\n"));
    ASSERT_TRUE(scan.refresh());
    EXPECT_EQ(scan.graph().backlinks_for_file(notes.file("reading/beta.org")),
              (Entries{notes.entry("Index", "index.org"), notes.entry("Day", "journal/2026/day.org"),
                       notes.entry("Alpha", "projects/alpha.org")}));
    EXPECT_EQ(scan.graph().backlinks_for_file(notes.file("index.org")).size(), 2u);

    // A new note in a new folder, linking to alpha.
    notes.write("archive/old notes/new.org", note("new", "New", "[[id:alpha]]\n"));
    ASSERT_TRUE(scan.refresh());
    EXPECT_EQ(scan.id_index().resolve_id("new"), (OrgIdEntry{notes.file("archive/old notes/new.org"), ""}));
    const Entries to_alpha = scan.graph().backlinks_for_file(notes.file("projects/alpha.org"));
    EXPECT_NE(std::find(to_alpha.begin(), to_alpha.end(), notes.entry("New", "archive/old notes/new.org")), to_alpha.end());

    // Renamed: its ID and its links follow it.
    std::filesystem::rename(notes.file("projects/alpha.org"), notes.file("projects/renamed.org"));
    ASSERT_TRUE(scan.refresh());
    EXPECT_EQ(scan.id_index().resolve_id("alpha"), (OrgIdEntry{notes.file("projects/renamed.org"), ""}));
    EXPECT_EQ(scan.graph().backlinks_for_file(notes.file("projects/renamed.org")).size(), 3u);

    // Deleted: nothing points at it any more.
    std::filesystem::remove(notes.file("reading/beta.org"));
    ASSERT_TRUE(scan.refresh());
    EXPECT_EQ(scan.id_index().resolve_id("beta"), std::nullopt);
    const graph::GraphData g = scan.graph();
    EXPECT_EQ(g.nodes.size(), 4u);
    EXPECT_TRUE(g.backlinks_for_file(notes.file("reading/beta.org")).empty());
    EXPECT_EQ(scan.file_count(), 4u);

    // A note that stops being UTF-8 leaves the graph instead of keeping its old links.
    notes.write("index.org", "[[id:day]] \xff\n");
    ASSERT_TRUE(scan.refresh());
    EXPECT_EQ(scan.id_index().resolve_id("hub"), std::nullopt);
    EXPECT_EQ(scan.file_count(), 3u);
}

// The notes the scan met, by the path a link names them with: a note in a
// folder reached through a symbolic link under both its paths, one that is
// not UTF-8 all the same, none from a folder starting with ".".
TEST(GraphNoteIds, NotePathsNameEveryNoteTheWalkMet) {
    IdNotes notes;
    const platform::fs::TempDir elsewhere = platform::fs::TempDir::create("elsewhere").value();
    const std::filesystem::path shared = platform::fs::canonical_or_self(elsewhere.path());
    ASSERT_TRUE(platform::fs::write_atomic(shared / "far.org", "far\n").ok());
    std::filesystem::create_directory_symlink(shared, notes.file("shared"));
    notes.write("broken.org", "\xff\n");
    notes.write(".trash/gone.org", "gone\n");
    graph::FolderScan scan(notes.root());
    ASSERT_TRUE(scan.refresh());
    const auto paths = scan.note_paths();
    for (const std::filesystem::path& known :
         {notes.file("index.org"), notes.file("journal/2026/day.org"), notes.file("shared/far.org"), shared / "far.org",
          notes.file("broken.org")})
        EXPECT_TRUE(paths.contains(known.native())) << known;
    EXPECT_FALSE(paths.contains(notes.file(".trash/gone.org").native()));
    EXPECT_FALSE(paths.contains(notes.file("projects/missing.org").native()));

    // Gone from the folder, gone from the paths (the scan says it changed).
    std::filesystem::remove(notes.file("broken.org"));
    EXPECT_TRUE(scan.refresh());
    EXPECT_FALSE(scan.note_paths().contains(notes.file("broken.org").native()));
}

TEST(GraphNoteIds, MissingFolderGivesAnEmptyScan) {
    graph::FolderScan scan(std::filesystem::path("/nonexistent/notes folder"));
    EXPECT_FALSE(scan.refresh());
    EXPECT_TRUE(scan.graph().nodes.empty());
    EXPECT_TRUE(scan.id_index().ids.empty());
}

}  // namespace graph_note_ids_test
