// The notes folder scan, its sort, summaries, date labels and the content cache.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "file_tree/content_cache.hpp"
#include "file_tree/file_tree.hpp"
#include "paths/paths.hpp"
#include "platform/fs.hpp"

namespace file_tree_test {

namespace {

using quorvel::FileEntry;
using quorvel::SortMode;
using Path = platform::fs::Path;

// gtest builds a new fixture object for each test and calls SetUp before the body, so tests don't
// see each other's files. A test writes below root(), scans, and compares the flat entry list
// through shape().
class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.emplace(platform::fs::TempDir::create("file-tree").value()); }
    const Path& root() const { return dir_->path(); }

    // Creates missing parent folders and replaces the whole content of an existing file, which the
    // cache tests use to change a note in place.
    Path write(const std::string& rel, std::string_view text, std::optional<std::int64_t> mtime = std::nullopt) {
        Path p = root() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        // The temporary stream closes at the end of its own statement, so the text is written out
        // before the time is set; a later flush would stamp the current time over it.
        if (mtime) set_mtime(p, *mtime);
        return p;
    }
    // ASSERT_EQ needs a function returning void, which write() is not. A failure here is recorded
    // but returns from this helper alone, so the calling test goes on.
    static void set_mtime(const Path& p, std::int64_t seconds) {
        // Access and modification time get the same whole second with no nanoseconds, so files
        // given equal numbers tie exactly in the date sort.
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
    // scan_directory appends to out and advances next by reference; the 0 is the depth of the top
    // entries. The ID test relies on the default of 10000.
    std::vector<FileEntry> scan(const Path& dir, std::size_t first_id = 10000) {
        std::vector<FileEntry> out;
        std::size_t next = first_id;
        quorvel::scan_directory(dir, 0, out, next);
        return out;
    }
    // "name@depth" per entry, in order.
    static std::vector<std::string> shape(const std::vector<FileEntry>& entries) {
        std::vector<std::string> out;
        for (const FileEntry& e : entries) out.push_back(e.name + "@" + std::to_string(e.depth));
        return out;
    }

    std::optional<platform::fs::TempDir> dir_;
};

// The rule differs by level: at the top readme.md and NOTES.ORG are left out, while sub lists its
// .md and .png. The .git folder is dropped with its content, although config.org has a matching
// ending.
TEST_F(FileTreeTest, ScanListsOrgFilesAtTopAndEveryFileBelow) {
    write("notes.org", "x");
    write("notes.org~", "x");
    write(".hidden.org", "x");
    write("#notes.org#", "x");
    write("readme.md", "x");
    write("NOTES.ORG", "x");
    write("sub/readme.md", "x");
    write("sub/image.png", "x");
    write(".git/config.org", "x");
    auto entries = scan(root());
    EXPECT_EQ(shape(entries), (std::vector<std::string>{"sub@0", "image.png@1", "readme.md@1", "notes.org@0"}));
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_FALSE(entries[0].modified || entries[0].date_label || entries[0].summary);
}

// The default notes folder is written "~/Documents/": trailing separators
// name the same folder.
TEST_F(FileTreeTest, FolderWrittenWithTrailingSeparatorsGivesTheSameTree) {
    write("notes.org", "x");
    write("sub/readme.md", "x");
    const auto plain = shape(scan(root()));
    ASSERT_EQ(plain, (std::vector<std::string>{"sub@0", "readme.md@1", "notes.org@0"}));
    // Only the spelling of the root changes. The ASSERT above makes sure that two empty lists
    // cannot pass as the same tree.
    EXPECT_EQ(shape(scan(Path(root().native() + "/"))), plain);
    EXPECT_EQ(shape(scan(Path(root().native() + "//"))), plain);
    // The file system root keeps its separator, since stripping it would leave an empty path.
    EXPECT_EQ(quorvel::without_trailing_separators("/"), Path("/"));
    EXPECT_EQ(quorvel::without_trailing_separators("/home/me/Documents/"), Path("/home/me/Documents"));
    EXPECT_EQ(quorvel::without_trailing_separators("notes//"), Path("notes"));
}

// Names longer than a short string's inline room (15 bytes) are listed too,
// in folders and files, at the top and below.
TEST_F(FileTreeTest, LongNamesAreListed) {
    // The folder name has 25 bytes and the file below it 203, beyond the inline room but within
    // the 255 bytes that common file systems allow for a name.
    const std::string folder = "a folder with a long name", note = "meeting notes of the whole quarter.org";
    const std::string accented = "\u00e9t\u00e9 \u00e0 la montagne, \u00e9crit.org";
    write(note, "x");
    write(accented, "x");
    write(folder + "/" + std::string(200, 'n') + ".md", "x");
    write("." + std::string(40, 'h') + ".org", "x");  // hidden, however long
    // In UTF-8 the accented name starts with byte 0xC3, above the ASCII letters, so it is expected
    // after the meeting note.
    EXPECT_EQ(shape(scan(root())), (std::vector<std::string>{folder + "@0", std::string(200, 'n') + ".md@1", note + "@0",
                                                              accented + "@0"}));
}

TEST_F(FileTreeTest, FoldersFirstInCaseInsensitiveOrderAndIdsInPreOrder) {
    std::filesystem::create_directories(root() / "b");
    std::filesystem::create_directories(root() / "A");
    write("c.org", "x");
    write("B.org", "x");
    EXPECT_EQ(shape(scan(root())), (std::vector<std::string>{"A@0", "b@0", "B.org@0", "c.org@0"}));

    // A file inside a subfolder tells pre-order from numbering by level: a gets 10000, its child
    // x.org 10001 and b.org 10002, where level by level b.org would get 10001.
    auto other = platform::fs::TempDir::create("ids").value();
    std::filesystem::create_directories(other.path() / "a");
    std::ofstream(other.path() / "a" / "x.org") << "x";
    std::ofstream(other.path() / "b.org") << "x";
    auto entries = scan(other.path());
    ASSERT_EQ(shape(entries), (std::vector<std::string>{"a@0", "x.org@1", "b.org@0"}));
    EXPECT_EQ(entries[0].id, 10000u);
    EXPECT_EQ(entries[1].id, 10001u);
    EXPECT_EQ(entries[2].id, 10002u);
    // The scan hands out the IDs and both sorts must keep them. Entries are matched by path
    // because a sort may move them.
    for (SortMode mode : {SortMode::Alphabetical, SortMode::DateModified}) {
        auto sorted = quorvel::sort_tree(entries, mode);
        ASSERT_EQ(sorted.size(), 3u);
        for (const FileEntry& e : sorted) {
            auto same = std::find_if(entries.begin(), entries.end(), [&](const FileEntry& o) { return o.path == e.path; });
            EXPECT_EQ(same->id, e.id) << e.name;
        }
    }
}

// Folders stay in name order even by date: a precedes z although its one file, from second 10, is
// the oldest. Inside z the dates decide, 5000 before 1000.
TEST_F(FileTreeTest, DateOrderNewestFirstStableAndFoldersByName) {
    write("z/old.md", "x", 1000);
    write("z/new.md", "x", 5000);
    write("a/only.org", "x", 10);
    write("m.org", "x", 2000);
    write("k.org", "x", 2000);
    write("n.org", "x", 3000);
    auto entries = scan(root());
    // A file whose time cannot be read counts as the oldest.
    FileEntry timeless = entries.back();
    // The copy is of n.org, last in the scan, and keeps that path; name, time and ID are what
    // change.
    timeless.name = "aaa.org";
    timeless.modified.reset();
    timeless.id = 1;
    // The scan gives a, only.org, z, new.md, old.md, k.org, m.org, n.org, so index 5 is just past
    // both folders' content. At index 3 this depth 0 entry would part z from its files.
    entries.insert(entries.begin() + 5, timeless);
    auto sorted = quorvel::sort_tree(entries, SortMode::DateModified);
    // n.org leads with 3000, then k.org and m.org tie at 2000 and keep their scan order.
    EXPECT_EQ(shape(sorted), (std::vector<std::string>{"a@0", "only.org@1", "z@0", "new.md@1", "old.md@1", "n.org@0",
                                                       "k.org@0", "m.org@0", "aaa.org@0"}));
    auto by_name = quorvel::sort_tree(entries, SortMode::Alphabetical);
    EXPECT_EQ(shape(by_name), (std::vector<std::string>{"a@0", "only.org@1", "z@0", "new.md@1", "old.md@1", "aaa.org@0",
                                                        "k.org@0", "m.org@0", "n.org@0"}));
}

TEST_F(FileTreeTest, DateLabels) {
    // 2001-01-09 and 2025-03-07, both late in the UTC day.
    EXPECT_EQ(quorvel::date_label(979084799), "01/09/01");
    // This time and the one above are 23:59:59 UTC, so a label made in a zone east of UTC would
    // show the next day.
    EXPECT_EQ(quorvel::date_label(1741391999), "03/07/25");
    // The opposite edge: a zone west of UTC would give 12/31/69.
    EXPECT_EQ(quorvel::date_label(0), "01/01/70");
    write("d.org", "x", 979000000);
    EXPECT_EQ(scan(root()).at(0).date_label, "01/09/01");
    EXPECT_EQ(scan(root()).at(0).modified, 979000000u);
}

TEST(Summary, Table) {
    std::string long_line(100, 'a');
    std::string many;
    for (int i = 0; i < 20; ++i) many += long_line + "\n";
    std::string after_cut;
    // The limit is checked after whole lines: four lines with their joining spaces make 403 bytes,
    // the fifth brings 504 and ends the summary, so the other fifteen are dropped.
    for (int i = 0; i < 5; ++i) after_cut += (after_cut.empty() ? "" : " ") + long_line;
    // A nullopt means no summary at all, not an empty one. In the invalid UTF-8 row the text ends
    // at the last whole line before the bad byte, so the started "tw" is lost too.
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> summary;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"only keywords, comments, blanks and stars", "#+TITLE: x\n# note\n\n   \n***\n* \n", std::nullopt},
        {"keyword, blank, heading, body", "#+TITLE: T\n\n* Buy milk\nSome text\n", "Buy milk Some text"},
        {"a lone #", "#\n", "#"},
        {"# and a letter", "#a\n", "#a"},
        {"cut after the line passing 499 bytes", many, after_cut},
        {"CR LF", "first\r\n** second \r\n", "first second"},
        {"invalid UTF-8 midway", "one\ntw\xff" "o\nthree\n", "one"},
        {"last line without a line feed", "a\nb", "a b"},
        {"the note's ID drawer", ":PROPERTIES:\n:ID: 4f1c\n:END:\n#+title: T\n\nFirst words\n", "First words"},
        {"drawers under headings, any case, CR LF", "* H\r\n  :properties:\r\n  :ID: x\r\n  :end:\r\nbody\r\n", "H body"},
        {"an unclosed drawer is text", ":PROPERTIES:\n:ID: x\n", ":PROPERTIES: :ID: x"},
        {"a byte-order mark before a keyword", "\xEF\xBB\xBF#+title: T\r\nBody\r\n", "Body"},
        {"links show their descriptions, else their targets",
         "See [[https://example.org/a][the site]] and [[file:b.org]], [[id:1f][Hub]].\n",
         "See the site and file:b.org, Hub."},
        {"an unclosed link stays as typed", "a [[b and [[c][d]] e [[f\n", "a [[b and d e [[f"},
        {"HTML tags and export snippets go, their text stays",
         "<b>Bold</b> words<br/> and @@html:<span>@@kept@@html:</span>@@\n", "Bold words and kept"},
        {"a < that opens no tag stays", "1 < 2 and a<-b\n", "1 < 2 and a<-b"},
        {"emphasis markers go", "Some *bold* and /slanted/ and =code= text\n", "Some bold and slanted and code text"},
        {"a line of markup only adds nothing", "@@latex:\\newpage@@\nText\n", "Text"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::summary_of_text(c.text), c.summary) << c.name;
}

// The first #+title: line with a value wins, in any letter case but only from the first column. A
// drawer or byte-order mark before it does not hide it.
TEST(Summary, Title) {
    struct Case {
        const char* text;
        std::optional<std::string> title;
    } cases[] = {
        {":PROPERTIES:\n:ID: x\n:END:\n#+title:  Garden Plans \n", "Garden Plans"},
        {"#+TITLE: Upper\r\n#+title: second\n", "Upper"},
        {"#+title:\n#+title: the first with a value\n", "the first with a value"},
        {"#+titles: no\n  #+title: indented is no keyword\n* #+title: nor a heading\n", std::nullopt},
        {"", std::nullopt},
        {"\xEF\xBB\xBF#+title: After the mark\r\n", "After the mark"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::title_of_text(c.text), c.title) << c.text;
}

TEST_F(FileTreeTest, SummaryReadsAtMostTheCap) {
    // One first line of 4 MB: only the cap is read, so the summary is the cap's text.
    std::string huge(4 << 20, 'x');
    write("big.org", huge + "\nlater\n");
    auto entries = scan(root());
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].summary);
    // The 499-byte limit does not shorten this, as it acts after a whole line and the first line
    // fills the cap.
    EXPECT_EQ(entries[0].summary->size(), quorvel::summary_read_cap);
    // A multi-byte character cut by the cap is dropped, not taken as bad text.
    std::string accents;
    while (accents.size() < quorvel::summary_read_cap + 10) accents += "\xc3\xa9";
    // The leading x puts each two-byte character at an odd offset. With an even cap the last one
    // starts at cap - 1 and loses its second byte, which leaves cap - 1 bytes.
    write("acc.org", "x" + accents);
    auto s = quorvel::read_summary(root() / "acc.org");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), quorvel::summary_read_cap - 1);
}

TEST_F(FileTreeTest, LinkLoopEndsAndFifoIsListedNotOpened) {
    write("sub/x.md", "x");
    // The root holds sub, and sub holds this link back to the root. It is expected as an entry
    // with nothing listed below it.
    std::filesystem::create_directory_symlink(root(), root() / "sub" / "up");
    ASSERT_EQ(::mkfifo((root() / "sub" / "pipe").c_str(), 0600), 0);
    auto entries = scan(root());  // would block on the FIFO or never end on the loop
    std::vector<std::string> names = shape(entries);
    EXPECT_EQ(names, (std::vector<std::string>{"sub@0", "up@1", "pipe@1", "x.md@1"}));
    EXPECT_FALSE(entries[2].summary);
    EXPECT_FALSE(quorvel::read_regular_file_prefix(root() / "sub" / "pipe", 10));
    quorvel::ContentCache cache;
    EXPECT_EQ(cache.get(root() / "sub" / "pipe"), nullptr);
}

TEST_F(FileTreeTest, ContentCacheReadsOnlyChangedFiles) {
    Path a = write("a.org", "alpha", 1000);
    Path b = write("b.org", "beta", 1000);
    quorvel::ContentCache cache;
    EXPECT_EQ(cache.get(a)->bytes, "alpha");
    EXPECT_EQ(cache.get(b)->bytes, "beta");
    EXPECT_EQ(cache.get(a)->bytes, "alpha");
    EXPECT_EQ(cache.disk_reads(), 2u);
    write("a.org", "alpha2", 1000);  // same time, other size
    EXPECT_EQ(cache.get(a)->bytes, "alpha");  // trusted until revalidated
    // The next get of a must now notice that the size went from 5 to 6 bytes, the time being
    // equal.
    cache.revalidate();
    EXPECT_EQ(cache.get(a)->bytes, "alpha2");
    write("b.org", "bet4", 2000);  // same size, other time
    cache.revalidate();
    EXPECT_EQ(cache.get(b)->bytes, "bet4");
    // Two first reads plus one for each rewritten file; revalidate() itself adds none.
    EXPECT_EQ(cache.disk_reads(), 4u);
    EXPECT_EQ(cache.get(a)->lowered(), "alpha2");
    std::filesystem::remove(a);
    cache.revalidate();
    EXPECT_EQ(cache.get(a), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(FileTreeTest, ContentCacheDropsLeastRecentlyUsed) {
    Path a = write("a", std::string(100, 'a'));
    Path b = write("b", std::string(100, 'b'));
    Path c = write("c", std::string(100, 'c'));
    Path big = write("big", std::string(1000, 'x'));
    // Three texts of 100 bytes would fit in 600, yet two entries are expected, so an entry must be
    // charged more than its text: over 200 and at most 300 bytes each.
    quorvel::ContentCache cache(600);  // room for two small texts
    auto held_a = cache.get(a);
    cache.get(b);
    cache.get(a);  // b is now the least recently used
    cache.get(c);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_LE(cache.held_bytes(), 600u);
    std::size_t reads = cache.disk_reads();
    cache.get(a);
    EXPECT_EQ(cache.disk_reads(), reads);
    // b made room for c, so it is read again; its return pushes out c, because a was used just
    // before.
    cache.get(b);
    EXPECT_EQ(cache.disk_reads(), reads + 1);
    // Too large to keep, still read; a handed-out text outlives its entry.
    EXPECT_EQ(cache.get(big)->bytes.size(), 1000u);
    // The 1000-byte text exceeds the limit by itself and must not displace the two entries held.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(held_a->bytes, std::string(100, 'a'));
}

}  // namespace

}  // namespace file_tree_test
