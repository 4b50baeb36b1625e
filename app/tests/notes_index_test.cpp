// The notes index: its records, the cache kept between runs and the passes
// that read only what changed, over small notes folders in a temporary home.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "notes_index/folder_index.hpp"
#include "notes_index/folder_watcher.hpp"
#include "platform/test_app.hpp"
#include "notes_index/note_record.hpp"
#include "notes_index/notes_cache.hpp"
#include "test_support/temp_home.hpp"

namespace notes_index_test {

namespace {

using quorvel::FolderIndex;
using quorvel::NotesCache;
using quorvel::Path;

class NotesIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        notes = platform::fs::canonical_or_self(home.path()) / "notes";
        write("hub.org", ":PROPERTIES:\n:ID: hub-id\n:END:\n#+title: Hub\n#+filetags: :index:\n* All\n");
        write("a.org", "#+title: A\n* One :work:\nSee [[id:hub-id][the hub]] and [[file:b.org][B]].\n");
        write("b.org", "#+title: B\nBody of B\n* Two\n[[file:hub.org]]\n");
        write("sub/c.org", "#+title: C\n[[file:../hub.org]] [[Hub]]\n");
        write(".hidden/d.org", "[[file:../hub.org]]\n");
        cache = home.path() / "cache" / "notes-index.sqlite3";
    }
    Path write(const std::string& rel, std::string_view text, std::int64_t mtime = 1000) {
        Path p = notes / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        return p;
    }
    static std::vector<std::string> backlinks(const quorvel::NotesSnapshot& s, const Path& file) {
        std::vector<std::string> out;
        for (const auto& b : s.graph.data->backlinks_for_file(file)) out.push_back(b.title);
        std::sort(out.begin(), out.end());
        return out;
    }

    test_support::TempHome home;
    Path notes;
    Path cache;
};

TEST_F(NotesIndexTest, RecordsSurviveTheirBytesAndDamagedBytesGiveNothing) {
    auto record = quorvel::read_note_record(notes / "a.org");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "A");
    EXPECT_EQ(record->tags, std::vector<std::string>{"work"});
    const std::string bytes = quorvel::encode_note_record(*record);
    auto back = quorvel::decode_note_record(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->listed, record->listed);
    EXPECT_EQ(back->stamp, record->stamp);
    EXPECT_EQ(back->scanned.node.title, "A");
    ASSERT_EQ(back->scanned.links.size(), 2u);
    EXPECT_EQ(back->scanned.links[1].target, "file:b.org");
    EXPECT_EQ(back->summary, record->summary);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x20;
    const Case damaged[] = {
        {"empty", ""},
        {"cut short", bytes.substr(0, bytes.size() - 3)},
        {"a byte changed", flipped},
        {"bytes added", bytes + "x"},
        {"not a record", std::string(64, '\xff')},
    };
    for (const Case& c : damaged) EXPECT_FALSE(quorvel::decode_note_record(c.bytes)) << c.what;
}

TEST_F(NotesIndexTest, ASecondStartReadsOnlyWhatChangedSinceTheFirst) {
    {
        FolderIndex first(notes, cache);
        EXPECT_TRUE(first.refresh_all(4));
        const auto s = first.snapshot();
        EXPECT_EQ(s.source, "disk");
        EXPECT_EQ(s.read, 4u) << "the hidden folder's note is not a note";
        EXPECT_EQ(first.cache_state(), "created");
        EXPECT_EQ(backlinks(s, notes / "hub.org"), (std::vector<std::string>{"A", "B", "C"}));
        first.flush_cache();
    }
    // Changed while the program was away: one note written, one deleted, one new.
    write("b.org", "#+title: B\nno link any more\n", 2000);
    std::filesystem::remove(notes / "sub/c.org");
    write("e.org", "#+title: E\n[[id:hub-id]]\n");
    FolderIndex second(notes, cache);
    EXPECT_TRUE(second.refresh_all(4));
    const auto s = second.snapshot();
    EXPECT_EQ(second.cache_state(), "opened");
    EXPECT_EQ(s.source, "cache");
    EXPECT_EQ(s.read, 2u) << "b.org and e.org";
    EXPECT_EQ(backlinks(s, notes / "hub.org"), (std::vector<std::string>{"A", "E"}));
    ASSERT_TRUE(s.notes->count((notes / "a.org").native()));
    EXPECT_EQ(s.notes->at((notes / "a.org").native())->title, "A");
    EXPECT_TRUE(s.ids->ids.count("hub-id"));
    // Nothing changed: nothing read, nothing to hand on.
    EXPECT_FALSE(second.refresh_all(4));
}

TEST_F(NotesIndexTest, ADamagedOrOldCacheIsRebuiltFromTheNotes) {
    {
        FolderIndex first(notes, cache);
        first.refresh_all(2);
        first.flush_cache();
    }
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"not a database", [&] { std::ofstream(cache, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); }},
        {"another schema version",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(cache.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"damaged pages",
         [&] {
             // Everything after the first page (the schema) overwritten.
             const auto size = std::filesystem::file_size(cache);
             std::fstream f(cache, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096);
             f << std::string(size > 4096 ? size - 4096 : 0, 'x');
         }},
        {"a row that lies",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(cache.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "UPDATE notes SET record = x'00ff00ff'", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        c.spoil();
        FolderIndex again(notes, cache);
        EXPECT_TRUE(again.refresh_all(2)) << c.what;
        const auto s = again.snapshot();
        EXPECT_EQ(s.read, 4u) << c.what << ": every note read again";
        EXPECT_EQ(backlinks(s, notes / "hub.org"), (std::vector<std::string>{"A", "B", "C"})) << c.what;
        again.flush_cache();
        if (std::string(c.what) != "a row that lies") EXPECT_EQ(again.cache_state(), "rebuilt") << c.what;
        // Written anew: the next start trusts it again.
        FolderIndex next(notes, cache);
        next.refresh_all(2);
        EXPECT_EQ(next.snapshot().read, 0u) << c.what;
    }
}

TEST_F(NotesIndexTest, NamedPathsAreTheOnlyOnesLookedAt) {
    FolderIndex index(notes, Path());
    index.refresh_all(2);
    // Another program: a note written, a note created, a folder moved away, a
    // hidden file; only what is named is read.
    write("a.org", "#+title: A again\nno links\n", 3000);
    write("new.org", "#+title: New\n[[file:hub.org]]\n");
    std::filesystem::rename(notes / "sub", notes / ".trash");
    write(".x.org", "[[file:hub.org]]\n");
    EXPECT_TRUE(index.refresh_paths({notes / "a.org", notes / "new.org", notes / "sub", notes / ".x.org"}, 2));
    auto s = index.snapshot();
    EXPECT_EQ(s.read, 2u);
    EXPECT_EQ(backlinks(s, notes / "hub.org"), (std::vector<std::string>{"B", "New"}));
    EXPECT_FALSE(s.notes->count((notes / "sub/c.org").native()));
    // A folder moved back in is read as a whole; a path outside the folder is not ours.
    std::filesystem::rename(notes / ".trash", notes / "back");
    EXPECT_TRUE(index.refresh_paths({notes / "back", home.path() / "elsewhere.org"}, 2));
    s = index.snapshot();
    EXPECT_EQ(s.read, 1u);
    EXPECT_EQ(backlinks(s, notes / "hub.org"), (std::vector<std::string>{"B", "C", "New"}));
    // A path whose note did not change reads nothing and hands nothing on.
    EXPECT_FALSE(index.refresh_paths({notes / "b.org"}, 2));
}

// A folder shaped like a real one (hubs, IDs, file links from sub-folders):
// after a note was written, the pass over its path alone gives the graph a
// whole new read gives.
TEST(NotesIndexFolder, APassOverOneNoteGivesTheGraphOfAWholeRead) {
    test_support::TempHome home;
    const Path notes = platform::fs::canonical_or_self(home.path()) / "notes";
    // The test data folder is <root>/app/tests/data (it need not exist).
    const Path tool = Path(QUORVEL_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "tests/support/make-notes-folder.py";
    const std::string make = "python3 '" + tool.native() + "' '" + notes.native() + "' 400 >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto links_of = [](const quorvel::NotesSnapshot& s) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& l : s.graph.data->links) out.emplace_back(l.source, l.target);
        std::sort(out.begin(), out.end());
        return out;
    };
    FolderIndex kept(notes, Path());
    kept.refresh_all(4);
    const auto before = links_of(kept.snapshot());
    ASSERT_GT(before.size(), 1000u);
    const Path note = notes / "journal.org";
    std::ofstream(note, std::ios::app) << "One more line\n";
    EXPECT_TRUE(kept.refresh_paths({note, notes / ".#journal.org", notes / "journal.org.tmp"}, 4));
    EXPECT_EQ(kept.snapshot().read, 1u);
    FolderIndex fresh(notes, Path());
    fresh.refresh_all(4);
    EXPECT_EQ(links_of(kept.snapshot()), links_of(fresh.snapshot()));
    EXPECT_EQ(links_of(kept.snapshot()), before);
}

// What the index keeps of a note is less than a scan (no web links, no links
// to its own headings, no heading tags), and its links are resolved on
// several threads: the graph must still be the one a plain scan of the folder
// gives, link for link, and the same whatever the number of threads.
TEST(NotesIndexFolder, TheGraphIsTheFolderScansOnAnyNumberOfThreads) {
    test_support::TempHome home;
    const Path notes = platform::fs::canonical_or_self(home.path()) / "notes";
    const Path tool = Path(QUORVEL_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "tests/support/make-notes-folder.py";
    const std::string make = "python3 '" + tool.native() + "' '" + notes.native() + "' 300 >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // Two listed paths of one note (a link beside it) and a heading ID that
    // a second note's link names.
    std::filesystem::create_symlink(notes / "inbox.org", notes / "inbox-link.org");
    std::ofstream(notes / "ids.org", std::ios::binary)
        << "#+title: Ids\n* Target :tag:\n:PROPERTIES:\n:ID: heading-id\n:OTHER: x\n:END:\n"
        << "* Lower\n:PROPERTIES:\n:id: lower-id\n:END:\n";
    std::ofstream(notes / "to-ids.org", std::ios::binary)
        << "[[id:heading-id][t]] [[https://example.org]] [[*Target]] [[Ids]] [[mailto:a@b.c]]\n";
    std::ofstream(notes / "to-lower.org", std::ios::binary) << "[[id:lower-id]]\n";
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    auto pairs_of = [](const graph::GraphData& g) {
        Pairs out;
        for (const auto& l : g.links) out.emplace_back(l.source, l.target);
        return out;
    };
    auto sorted = [](Pairs p) {
        std::sort(p.begin(), p.end());
        return p;
    };
    const graph::GraphData scanned = graph::scan_directory(notes);
    FolderIndex index(notes, Path());
    index.refresh_all(4);
    const quorvel::NotesSnapshot one = index.snapshot(1), many = index.snapshot(8);
    EXPECT_EQ(pairs_of(*one.graph.data), pairs_of(*many.graph.data));
    EXPECT_EQ(sorted(pairs_of(*many.graph.data)), sorted(pairs_of(scanned)));
    EXPECT_NE(std::find(scanned.links.begin(), scanned.links.end(),
                        graph::GraphLink{graph::file_node_id(notes / "to-ids.org"), graph::file_node_id(notes / "ids.org")}),
              scanned.links.end());
    EXPECT_NE(std::find(scanned.links.begin(), scanned.links.end(),
                        graph::GraphLink{graph::file_node_id(notes / "to-lower.org"), graph::file_node_id(notes / "ids.org")}),
              scanned.links.end());
    ASSERT_TRUE(many.graph.communities);
    EXPECT_EQ(*many.graph.communities, many.graph.data->detect_communities());
    EXPECT_EQ(*many.graph.tags_by_frequency, many.graph.data->all_tags_by_frequency());
}

// The watcher hands on what another program does in the folder, sub-folders
// made after it started included.
TEST_F(NotesIndexTest, TheWatcherSeesNotesCreatedWrittenAndDeleted) {
    platform::TestApp t;
    std::vector<std::string> seen;
    auto watcher = quorvel::FolderWatcher::start(notes, t.app, [&](std::vector<Path> paths, bool, platform::App&) {
        for (const Path& p : paths) seen.push_back(p.lexically_relative(notes).native());
    });
    ASSERT_TRUE(watcher);
    auto saw = [&](const std::string& rel) {
        for (int i = 0; i < 100; ++i) {
            t.run_until_parked();
            if (std::find(seen.begin(), seen.end(), rel) != seen.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its watches set
    write("new.org", "#+title: New\n");
    EXPECT_TRUE(saw("new.org"));
    std::filesystem::create_directories(notes / "later");
    EXPECT_TRUE(saw("later"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    write("later/inner.org", "x\n");
    EXPECT_TRUE(saw("later/inner.org"));
    std::filesystem::remove(notes / "b.org");
    EXPECT_TRUE(saw("b.org"));
}

}  // namespace

}  // namespace notes_index_test
