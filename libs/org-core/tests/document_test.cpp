/*
 * Exercises the life of an open document against real files in a temporary folder: opening,
 * editing, saving, autosaving, recovering, and noticing changes made from outside. Most tests put
 * files in place, drive an OrgDocument through a sequence of edits and saves, then compare both
 * its fields and the bytes on disk. The order of steps matters, because the backup and dirty state
 * left by one save decide what the next one does. The last tests need no files and check how names
 * are derived from paths and from the clock.
 */
#include "org_core/document.hpp"

#include "platform/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace document_test {

namespace {

namespace fs = platform::fs;
using document::OrgDocument;
using document::Path;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Each test gets its own folder, so fixed names such as "a.org" cannot clash between tests.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = fs::TempDir::create("org-document");
        ASSERT_TRUE(dir.ok());
        dir_.emplace(std::move(dir).value());
    }
    Path at(const std::string& name) const { return dir_->path() / name; }
    // An unreadable file gives a marker text, so a comparison fails with a visible value instead
    // of reading an absent result.
    static std::string read(const Path& path) {
        auto text = fs::read_bytes(path);
        return text.ok() ? std::move(text).value() : std::string("<missing>");
    }
    static void write(const Path& path, std::string_view text) { ASSERT_TRUE(fs::write_atomic(path, text).ok()); }
    // Sets access and modification time alike. The nanoseconds must stay below one second (at most
    // 999999999), or utimensat refuses the call.
    static void set_mtime(const Path& path, std::int64_t seconds, long nanoseconds) {
        const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                   {static_cast<time_t>(seconds), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    std::optional<fs::TempDir> dir_;
};

// Without a path a save is an error and leaves the document dirty, but an autosave succeeds, since
// a periodic caller has nothing to report. The display name then falls back to a time stamp.
TEST_F(DocumentTest, NewDocumentHasNoPathToSaveOrAutosave) {
    OrgDocument doc;
    doc.set_text("* draft");
    EXPECT_TRUE(doc.dirty);
    auto saved = doc.save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().full_message(), "No file path set for this document");
    EXPECT_TRUE(doc.dirty);
    EXPECT_TRUE(doc.autosave().ok());
    EXPECT_THAT(doc.display_name(), MatchesRegex(R"([0-9]{4}\.[0-9]{2}\.[0-9]{2}_[0-9]{2}\.[0-9]{2})"));
}

// Dirty means that the text differs from saved_text, not that an edit took place, so undoing by
// hand clears it.
TEST_F(DocumentTest, EditingBackToTheSavedTextIsClean) {
    write(at("a.org"), "* one\n");
    auto doc = OrgDocument::open(at("a.org"));
    ASSERT_TRUE(doc.ok());
    EXPECT_FALSE(doc->dirty);
    EXPECT_EQ(doc->saved_text, "* one\n");
    doc->set_text("* one\nx");
    EXPECT_TRUE(doc->dirty);
    doc->set_text("* one\n");
    EXPECT_FALSE(doc->dirty);
    EXPECT_EQ(doc->text(), "* one\n");
}

// Recovery takes the text from the autosave file and saved_text from the note itself, so the
// document starts dirty when the two differ. Setting the text it already has must not clear that.
TEST_F(DocumentTest, UnchangedTextNeverTouchesTheDirtyFlag) {
    write(at("a.org"), "saved");
    write(at("#a.org#"), "recovered");
    auto doc = OrgDocument::open_from_autosave(at("a.org"));
    ASSERT_TRUE(doc.ok());
    EXPECT_TRUE(doc->dirty);
    EXPECT_EQ(doc->saved_text, "saved");
    EXPECT_EQ(doc->text(), "recovered");
    doc->set_text("recovered");
    EXPECT_TRUE(doc->dirty);

    // The same rule holds for the clean case: a document opened from an equal
    // autosave file stays clean.
    write(at("#a.org#"), "saved");
    auto same = OrgDocument::open_from_autosave(at("a.org"));
    ASSERT_TRUE(same.ok());
    EXPECT_FALSE(same->dirty);
}

// The backup is a copy of what is on disk just before the overwrite. The first save finds no file
// and leaves backup_created false, the second copies "v1", and the third must not replace that
// copy with "v2".
TEST_F(DocumentTest, BackupIsMadeOnceByTheFirstSaveThatFindsAFile) {
    const Path path = at("new.org");
    OrgDocument doc;
    doc.set_file_path(path);
    doc.set_text("v1");
    ASSERT_TRUE(doc.save().ok());
    EXPECT_FALSE(fs::exists(at("new.org~"))) << "nothing to back up yet";
    EXPECT_FALSE(doc.backup_created);

    doc.set_text("v2");
    ASSERT_TRUE(doc.save().ok());
    EXPECT_EQ(read(at("new.org~")), "v1");
    EXPECT_TRUE(doc.backup_created);

    doc.set_text("v3");
    ASSERT_TRUE(doc.save().ok());
    EXPECT_EQ(read(at("new.org~")), "v1") << "only the first save backs up";
    EXPECT_EQ(read(path), "v3");
    EXPECT_FALSE(doc.dirty);
    EXPECT_EQ(doc.saved_text, "v3");
}

// The backup is made once per open document, not once per file: a backup left from earlier is
// replaced by the text this document was opened with.
TEST_F(DocumentTest, OpenedFileIsBackedUpBeforeItIsOverwritten) {
    write(at("notes.org"), "original");
    write(at("notes.org~"), "older backup");
    auto doc = OrgDocument::open(at("notes.org"));
    ASSERT_TRUE(doc.ok());
    doc->set_text("edited");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("notes.org~")), "original");
    EXPECT_EQ(read(at("notes.org")), "edited");
}

TEST_F(DocumentTest, SaveOverTextAnotherProgramWroteKeepsThatTextAsTheBackup) {
    write(at("notes.org"), "original");
    auto doc = OrgDocument::open(at("notes.org"));
    ASSERT_TRUE(doc.ok());
    doc->set_text("mine 1");
    ASSERT_TRUE(doc->save().ok());
    // This document's one regular backup is now used up, so a later change of the backup can only
    // come from the outside rewrite.
    ASSERT_EQ(read(at("notes.org~")), "original");

    // Rewritten from outside while open: a checked save leaves it alone.
    write(at("notes.org"), "written by another program");
    doc->set_text("mine 2");
    auto refused = doc->save();
    // The refusal must come before any write: the other program's text stays on disk and the
    // document stays dirty, so neither version is lost.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "notes.org changed on disk");
    EXPECT_EQ(read(at("notes.org")), "written by another program");
    EXPECT_TRUE(doc->dirty);

    // Told to, it writes over it, and the other version becomes the backup.
    ASSERT_TRUE(doc->save(document::SaveGuard::Overwrite).ok());
    EXPECT_EQ(read(at("notes.org")), "mine 2");
    EXPECT_EQ(read(at("notes.org~")), "written by another program");

    // A file nobody else touched keeps the backup as it is.
    doc->set_text("mine 3");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("notes.org~")), "written by another program");

    // Deleted from outside: written again only when told to.
    ASSERT_TRUE(fs::remove_file(at("notes.org")).ok());
    doc->set_text("mine 4");
    auto gone = doc->save();
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().message(), "notes.org is no longer on disk");
    EXPECT_FALSE(fs::exists(at("notes.org")));
    ASSERT_TRUE(doc->save(document::SaveGuard::Overwrite).ok());
    EXPECT_EQ(read(at("notes.org")), "mine 4");
    // With the file gone there was nothing to copy, so the forced save leaves the earlier backup
    // alone.
    EXPECT_EQ(read(at("notes.org~")), "written by another program");
}

// What another program may do to an open note, and what the check says of it.
TEST_F(DocumentTest, CheckDiskTellsChangesFromTouches) {
    // Each case acts on a freshly opened note holding "* one\n"; expected is what check_disk must
    // then report.
    struct Case {
        const char* name;
        std::function<void(const Path&)> act;
        document::DiskChange expected;
    };
    // Content decides, not size or time: "* ONE\n" has the same six bytes in length but counts as
    // changed, while a new time or a rewrite with equal bytes does not.
    const Case cases[] = {
        {"nothing", [](const Path&) {}, document::DiskChange::None},
        {"appended in place", [](const Path& p) { ASSERT_EQ(std::system(("echo more >> '" + p.string() + "'").c_str()), 0); },
         document::DiskChange::Changed},
        {"replaced through a rename", [](const Path& p) { write(p, "other text\n"); }, document::DiskChange::Changed},
        {"same size, other bytes", [](const Path& p) { write(p, "* ONE\n"); }, document::DiskChange::Changed},
        {"touched only", [](const Path& p) { set_mtime(p, 1000, 5); }, document::DiskChange::None},
        {"rewritten with the same text", [](const Path& p) { write(p, "* one\n"); }, document::DiskChange::None},
        {"deleted", [](const Path& p) { ASSERT_TRUE(fs::remove_file(p).ok()); }, document::DiskChange::Missing},
        {"renamed away", [](const Path& p) { ASSERT_TRUE(fs::rename(p, Path(p.string() + ".moved")).ok()); },
         document::DiskChange::Missing},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate file for each case keeps leftovers such as a deleted or renamed note out of
        // the next one.
        const Path path = at("c" + std::to_string(i++) + ".org");
        write(path, "* one\n");
        auto doc = OrgDocument::open(path);
        ASSERT_TRUE(doc.ok());
        c.act(path);
        EXPECT_EQ(doc->check_disk(), c.expected);
        // The answer holds until the file moves again; a touch needs no second read.
        EXPECT_EQ(doc->check_disk(), c.expected);
    }

    // A note with CR LF line ends and a byte-order mark is compared as the bytes it holds.
    write(at("crlf.org"), "\xEF\xBB\xBF* one\r\ntwo\r\n");
    auto crlf = OrgDocument::open(at("crlf.org"));
    ASSERT_TRUE(crlf.ok());
    // The new time makes the file look touched, so the answer has to come from its bytes.
    // Comparing them with the document's text would fail, as that has neither the mark nor the
    // CRs.
    set_mtime(at("crlf.org"), 1000, 0);
    EXPECT_EQ(crlf->check_disk(), document::DiskChange::None);
    crlf->set_text("* one\ntwo\nthree\n");
    ASSERT_TRUE(crlf->save().ok());
    EXPECT_EQ(crlf->check_disk(), document::DiskChange::None);

    // The program's own save is not another program's change; nor is a file
    // that was never on disk (a new note) missing.
    OrgDocument fresh;
    fresh.set_file_path(at("fresh.org"));
    EXPECT_EQ(fresh.check_disk(), document::DiskChange::None);
    fresh.set_text("v1");
    ASSERT_TRUE(fresh.save().ok());
    EXPECT_EQ(fresh.check_disk(), document::DiskChange::None);
    // A second program saving the same note is a change, like any other.
    auto second = OrgDocument::open(at("fresh.org"));
    ASSERT_TRUE(second.ok());
    second->set_text("v2 from the other window");
    ASSERT_TRUE(second->save().ok());
    // The first document still expects "v1" on disk, so the other document's save is reported to
    // it.
    EXPECT_EQ(fresh.check_disk(), document::DiskChange::Changed);
    // After adopting the text the document takes it as the known state of the disk, and the same
    // file is no longer a change.
    fresh.adopt_disk_text("v2 from the other window");
    EXPECT_EQ(fresh.check_disk(), document::DiskChange::None);
}

// The backup is a convenience and the save is not: a failed copy is only logged, and
// backup_created stays false so that the next save tries again.
TEST_F(DocumentTest, FailedBackupIsLoggedAndTriedAgainByTheNextSave) {
    write(at("notes.org"), "original");
    // A folder where the backup should go makes the copy fail.
    ASSERT_TRUE(fs::create_dir_all(at("notes.org~")).ok());
    auto doc = OrgDocument::open(at("notes.org"));
    ASSERT_TRUE(doc.ok());
    // Has to exist before the save, so that the warning is captured.
    platform::log::CapturedLog log;
    doc->set_text("first");
    ASSERT_TRUE(doc->save().ok()) << "a failed backup does not stop the save";
    EXPECT_EQ(read(at("notes.org")), "first");
    EXPECT_FALSE(doc->backup_created);
    EXPECT_TRUE(log.contains(platform::log::Level::Warn, "Failed to back up"));

    // rmdir removes only an empty folder, so this also shows that the failed backup left nothing
    // inside it.
    ASSERT_EQ(::rmdir(at("notes.org~").c_str()), 0);
    doc->set_text("second");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_TRUE(doc->backup_created);
    // The late backup holds "first", not "original": it copies what is on disk at that moment, and
    // the first save had already overwritten the original.
    EXPECT_EQ(read(at("notes.org~")), "first");
}

// After a failed save the autosave file is the only copy on disk, so it may be removed only once
// the write has succeeded.
TEST_F(DocumentTest, FailedWriteKeepsTheDocumentDirtyAndTheAutosaveFile) {
    // A folder in place of the file makes the write fail; the autosave beside it works.
    const Path path = at("blocked.org");
    ASSERT_TRUE(fs::create_dir_all(path).ok());
    OrgDocument doc;
    doc.set_file_path(path);
    doc.set_text("unsaved work");
    ASSERT_TRUE(doc.autosave().ok());
    EXPECT_EQ(read(at("#blocked.org#")), "unsaved work");

    auto saved = doc.save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message(), "Failed to write " + fs::quoted(path));
    // The message names the path, and the underlying error is kept as its cause.
    EXPECT_NE(saved.error().cause(), nullptr);
    EXPECT_TRUE(doc.dirty);
    // The document was never saved or opened from a file, so saved_text is still empty and must
    // not take on the text that failed to be written.
    EXPECT_EQ(doc.saved_text, "");
    EXPECT_EQ(read(at("#blocked.org#")), "unsaved work");
}

// A clean document writes no autosave, a dirty one writes it beside the note without touching the
// note, and a successful save removes it.
TEST_F(DocumentTest, AutosaveLifecycle) {
    write(at("a.org"), "saved");
    auto doc = OrgDocument::open(at("a.org"));
    ASSERT_TRUE(doc.ok());
    ASSERT_TRUE(doc->autosave().ok());
    EXPECT_FALSE(fs::exists(at("#a.org#"))) << "a clean document is not autosaved";

    doc->set_text("changed");
    ASSERT_TRUE(doc->autosave().ok());
    EXPECT_EQ(read(at("#a.org#")), "changed");
    EXPECT_TRUE(doc->dirty) << "autosaving changes nothing in the document";
    EXPECT_EQ(doc->saved_text, "saved");
    EXPECT_EQ(read(at("a.org")), "saved");

    ASSERT_TRUE(doc->save().ok());
    EXPECT_FALSE(fs::exists(at("#a.org#")));
    // A save with no autosave file to remove is fine too.
    doc->set_text("again");
    EXPECT_TRUE(doc->save().ok());
}

// A folder at the autosave path makes the write fail. The error must name that path and not the
// note's, and the document stays dirty.
TEST_F(DocumentTest, FailedAutosaveNamesTheAutosavePath) {
    ASSERT_TRUE(fs::create_dir_all(at("#a.org#")).ok());
    OrgDocument doc;
    doc.set_file_path(at("a.org"));
    doc.set_text("x");
    auto result = doc.autosave();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "Failed to write autosave " + fs::quoted(at("#a.org#")));
    EXPECT_TRUE(doc.dirty);
}

// The path may change only after the write succeeds. Otherwise a failed save_as would leave the
// document pointing at a file that does not exist, with its recovery copy gone.
TEST_F(DocumentTest, SaveAsRemovesTheOldAutosaveOnlyAfterTheNewFileIsWritten) {
    write(at("old.org"), "old");
    auto doc = OrgDocument::open(at("old.org"));
    ASSERT_TRUE(doc.ok());
    doc->set_text("work");
    ASSERT_TRUE(doc->autosave().ok());

    // The new path cannot be written: the old autosave file is the only copy of the work.
    const Path blocked = at("missing-folder") / "new.org";
    // The parent folder does not exist, so the write fails.
    auto failed = doc->save_as(blocked);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Failed to write " + fs::quoted(blocked));
    EXPECT_EQ(read(at("#old.org#")), "work");
    EXPECT_EQ(doc->file_path, at("old.org"));
    EXPECT_TRUE(doc->dirty);

    ASSERT_TRUE(doc->save_as(at("new.org")).ok());
    EXPECT_FALSE(fs::exists(at("#old.org#")));
    EXPECT_EQ(read(at("new.org")), "work");
    // The old note keeps its old text, as the edits went only to the new path.
    EXPECT_EQ(read(at("old.org")), "old");
    EXPECT_EQ(doc->file_path, at("new.org"));
    EXPECT_FALSE(doc->dirty);
    EXPECT_FALSE(doc->backup_created);
    EXPECT_FALSE(fs::exists(at("new.org~")));

    // The next save goes to the new path and, no backup step having run, backs it up.
    doc->set_text("more");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("new.org")), "more");
    EXPECT_EQ(read(at("new.org~")), "work");
}

// The autosave at the target path was not written by this document, so save_as leaves it in place.
TEST_F(DocumentTest, SaveAsKeepsTheNewPathsAutosaveFile) {
    write(at("#other.org#"), "someone's autosave");
    OrgDocument doc;
    doc.set_text("text");
    ASSERT_TRUE(doc.save_as(at("other.org")).ok());
    EXPECT_EQ(read(at("#other.org#")), "someone's autosave");
}

// An autosave is offered when it exists and its text differs from the note's, or when the note is
// missing. The times vary from case to case to show that they do not decide.
TEST_F(DocumentTest, HasAutosaveOffersEveryOtherText) {
    struct Case {
        const char* name;
        bool file;
        bool autosave;
        const char* autosave_text;
        // Times are split into whole seconds and nanoseconds; those of a file the case does not
        // create are unused.
        std::int64_t file_s;
        long file_ns;
        std::int64_t autosave_s;
        long autosave_ns;
        bool expected;
    };
    const Case cases[] = {
        {"no autosave", true, false, "autosave", 100, 0, 0, 0, false},
        {"only the autosave", false, true, "autosave", 0, 0, 100, 0, true},
        {"same time", true, true, "autosave", 100, 500, 100, 500, true},
        {"autosave newer by seconds", true, true, "autosave", 100, 900, 101, 0, true},
        {"autosave newer by nanoseconds", true, true, "autosave", 100, 500, 100, 501, true},
        // Older but holding text the note lacks (a sync tool touched the note after a crash).
        {"autosave older", true, true, "autosave", 200, 0, 100, 999999999, true},
        // Edits typed and undone: the autosave holds nothing the note lacks.
        {"newer autosave of the same text", true, true, "file", 100, 0, 200, 0, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path = at("f" + std::to_string(i++) + ".org");
        if (c.file) {
            write(path, "file");
            set_mtime(path, c.file_s, c.file_ns);
        }
        if (c.autosave) {
            write(document::autosave_path(path), c.autosave_text);
            // Set after the write, which would otherwise stamp the file with the current time.
            set_mtime(document::autosave_path(path), c.autosave_s, c.autosave_ns);
        }
        // In "autosave older" the autosave is a good hundred seconds behind the note and still
        // counts, while a newer one with the note's own text does not.
        EXPECT_EQ(OrgDocument::has_autosave(path), c.expected);
    }
}

// The first discard comes while the document is dirty and must do nothing. The second comes after
// the text is back to the saved one, so the autosave of the undone edit is of no more use.
TEST_F(DocumentTest, DiscardAutosaveRemovesItOnlyForACleanTitledDocument) {
    write(at("a.org"), "* one\n");
    auto doc = OrgDocument::open(at("a.org"));
    ASSERT_TRUE(doc.ok());
    doc->set_text("* one\nundone\n");
    ASSERT_TRUE(doc->autosave().ok());
    doc->set_text("* one\nagain\n");
    doc->discard_autosave();
    EXPECT_TRUE(fs::exists(at("#a.org#")));
    doc->set_text("* one\n");
    doc->discard_autosave();
    EXPECT_FALSE(fs::exists(at("#a.org#")));
    EXPECT_EQ(read(at("a.org")), "* one\n");
}

// Another instance's (or an older session's) unsaved edits in the autosave
// file are the only copy of that text: neither a save nor a discard removes them.
TEST_F(DocumentTest, AnAutosaveThisDocumentDidNotWriteIsKept) {
    write(at("a.org"), "* one\n");
    auto doc = OrgDocument::open(at("a.org"));
    ASSERT_TRUE(doc.ok());
    write(at("#a.org#"), "* one\nother instance\n");
    // The document is clean here, so only the fact that it did not write this autosave keeps the
    // file.
    doc->discard_autosave();
    EXPECT_EQ(read(at("#a.org#")), "* one\nother instance\n");
    doc->set_text("* one\nmine\n");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("#a.org#")), "* one\nother instance\n");
    // Its own autosave goes with the save, as does one that holds what was saved.
    doc->set_text("* one\nmine again\n");
    ASSERT_TRUE(doc->autosave().ok());
    ASSERT_TRUE(doc->save().ok());
    EXPECT_FALSE(fs::exists(at("#a.org#")));
}

// With no note on disk, saved_text is empty and the recovered text counts as unsaved. A plain save
// is enough, without Overwrite, because this document never saw a file that could have gone
// missing. There is nothing to back up either.
TEST_F(DocumentTest, AutosaveOfADeletedFileReopensDirtyAndSavesWithoutBackup) {
    write(at("#gone.org#"), "recovered");
    auto doc = OrgDocument::open_from_autosave(at("gone.org"));
    ASSERT_TRUE(doc.ok());
    EXPECT_TRUE(doc->dirty);
    EXPECT_EQ(doc->saved_text, "");
    EXPECT_FALSE(doc->backup_created);
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("gone.org")), "recovered");
    EXPECT_FALSE(fs::exists(at("gone.org~")));
    EXPECT_FALSE(fs::exists(at("#gone.org#")));
}

// In memory the text has plain line feeds and no byte-order mark; form keeps what is needed to put
// both back. Save, autosave and save_as must all go through it, or a note would change its line
// ends on the first write.
TEST_F(DocumentTest, EveryWriteKeepsTheFilesLineEndsAndByteOrderMark) {
    const std::string bom(document::byte_order_mark);
    write(at("win.org"), bom + "#+title: W\r\n* a\r\n");
    auto doc = OrgDocument::open(at("win.org"));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->text(), "#+title: W\n* a\n");
    // The saved text turned back into file form must equal the bytes on disk.
    EXPECT_EQ(doc->saved_file_bytes(), read(at("win.org")));

    // Lines the editor adds have plain line feeds; on disk they are CR LF.
    doc->set_text("#+title: W\n* a\nnew line\n");
    ASSERT_TRUE(doc->autosave().ok());
    EXPECT_EQ(read(at("#win.org#")), bom + "#+title: W\r\n* a\r\nnew line\r\n");
    auto recovered = OrgDocument::open_from_autosave(at("win.org"));
    ASSERT_TRUE(recovered.ok());
    EXPECT_EQ(recovered->text(), "#+title: W\n* a\nnew line\n");
    EXPECT_EQ(recovered->saved_text, "#+title: W\n* a\n");
    // A recovered document must carry the same form, or its next save would drop the CRs and the
    // mark.
    EXPECT_EQ(recovered->form, doc->form);

    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("win.org")), bom + "#+title: W\r\n* a\r\nnew line\r\n");
    EXPECT_EQ(read(at("win.org~")), bom + "#+title: W\r\n* a\r\n");
    ASSERT_TRUE(doc->save_as(at("copy.org")).ok());
    EXPECT_EQ(read(at("copy.org")), read(at("win.org")));

    // A save over a file nobody else touched keeps its first version as the only backup.
    doc->set_text("#+title: W\n");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("copy.org")), bom + "#+title: W\r\n");
    // The save to win.org already made this document's backup and save_as does not start that
    // over, so no second one appears beside the copy.
    EXPECT_FALSE(fs::exists(at("copy.org~")));
}

// With CR LF, LF and a lone CR in one file no single form could restore the bytes, so the text is
// kept as it is, CRs included, and a line added with a plain line feed stays that way.
TEST_F(DocumentTest, AFileWithMixedLineEndsIsWrittenBackByteForByte) {
    const std::string mixed = "a\r\nb\nc\rd\r\n";
    write(at("mixed.org"), mixed);
    auto doc = OrgDocument::open(at("mixed.org"));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->text(), mixed);
    doc->set_text(mixed + "e\n");
    ASSERT_TRUE(doc->save().ok());
    EXPECT_EQ(read(at("mixed.org")), mixed + "e\n");
}

// Each failure names the file that was being read, with the reason kept as its cause or in the
// full message.
TEST_F(DocumentTest, ReadErrorsNameThePath) {
    auto missing = OrgDocument::open(at("none.org"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "Failed to read " + fs::quoted(at("none.org")));
    ASSERT_NE(missing.error().cause(), nullptr);

    // The byte E9 opens a three-byte UTF-8 sequence, but the text ends there, so the file is
    // refused instead of being loaded with altered characters.
    write(at("latin1.org"), "caf\xe9");
    auto latin1 = OrgDocument::open(at("latin1.org"));
    ASSERT_FALSE(latin1.ok());
    EXPECT_THAT(latin1.error().full_message(), HasSubstr("valid UTF-8"));

    auto no_autosave = OrgDocument::open_from_autosave(at("none.org"));
    ASSERT_FALSE(no_autosave.ok());
    // The autosave path is named, not the note's, although neither file exists.
    EXPECT_EQ(no_autosave.error().message(), "Failed to read autosave " + fs::quoted(at("#none.org#")));
}

// The autosave name wraps the file name in "#" within the same folder, and the backup name adds
// "~" to the path.
TEST(DocumentPaths, AutosaveAndBackupNames) {
    struct Case {
        const char* path;
        const char* autosave;
        const char* backup;
    };
    // The later rows are edge cases. A trailing slash is dropped, so "notes/" gives "#notes#", and
    // a path with no usable file name, such as "/" or "a/..", wraps an empty one as "##".
    const Case cases[] = {
        {"notes/plan.org", "notes/#plan.org#", "notes/plan.org~"},
        {"plan.org", "#plan.org#", "plan.org~"},
        {"/home/a/notes.org", "/home/a/#notes.org#", "/home/a/notes.org~"},
        {"notes/", "#notes#", "notes~"},
        {"/", "./##", "/~"},
        {"", "./##", "~"},
        {"a/..", "a/##", "a/..~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(document::autosave_path(c.path).native(), c.autosave);
        EXPECT_EQ(document::backup_path(c.path).native(), c.backup);
    }
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD, written as EF BF
    // BD.
    EXPECT_EQ(document::autosave_path("d/\xff.org").native(), "d/#\xEF\xBF\xBD.org#");
}

TEST(DocumentPaths, DisplayNameIsTheFileName) {
    OrgDocument doc;
    doc.set_file_path("notes/plan.org");
    EXPECT_EQ(doc.display_name(), "plan.org");
}

TEST(DocumentPaths, TimestampNameUsesLocalMinutes) {
    const char* old = std::getenv("TZ");
    // Copied before the variable is changed, as setenv may invalidate the pointer that getenv
    // returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", "UTC0", 1);
    // 2024-03-07 09:05:59 UTC: seconds are not part of the name.
    platform::time::ManualClock clock(platform::time::from_unix(1709802359));
    EXPECT_EQ(document::local_timestamp_name(clock), "2024.03.07_09.05");
    // Five seconds before 1970 would fall on 31 December 1969; the expected name shows that times
    // before the epoch are held at it.
    clock.set(platform::time::from_unix(-5));
    EXPECT_EQ(document::local_timestamp_name(clock), "1970.01.01_00.00");
    // The time zone variable is shared by the whole process, so it is put back for the tests that
    // follow.
    if (saved) ::setenv("TZ", saved->c_str(), 1);
    else ::unsetenv("TZ");
}

}  // namespace

}  // namespace document_test
