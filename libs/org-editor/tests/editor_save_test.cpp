// Saving (tag alignment, the LAST_MODIFIED stamp, the bytes on disk) and
// autosaving (the 300th edit, 30 seconds idle, only dirty titled documents).

#include "editor_fixture.hpp"

#include <sys/stat.h>

#include <ctime>

#include "org_core/org_ops.hpp"
#include "org_editor/editor_messages.hpp"
#include "org_core/state.hpp"
#include "org_core/tags.hpp"

namespace editor_save_test {

namespace {

using namespace std::chrono_literals;

// Each test drives the editor through the fixture and then compares places that can differ: the
// text shown, the note on disk, its backup and its autosave copy. Idle time is simulated with
// t.advance_clock, so a 30 second wait costs nothing. An edit comes before a save that is expected
// to write, because a clean note is not written.
class EditorSave : public EditorTest {
protected:
    // Built from the machine's real local time, not from the clock the tests advance, and
    // formatted by org_ops::last_modified_stamp so that the expectations do not spell out the
    // format.
    std::string today_stamp() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return org_ops::last_modified_stamp(local);
    }
    bool autosaved(const Path& path) { return on_disk(document::autosave_path(path)).has_value(); }
};

// No cursor is set after opening: the expected text relies on the typed x landing at the end of
// the note. The backup must hold the note as it was before the save, without the x.
TEST_F(EditorSave, TagsColumnZeroNeverTouchesTags) {
    write_settings(R"({"tags_column": 0})");
    const Path path = note("a.org", "* Heading :tag:\n");
    ASSERT_TRUE(open(path).ok());
    type("x");
    ASSERT_TRUE(save().ok());
    EXPECT_EQ(on_disk(path), "* Heading :tag:\nx");
    EXPECT_FALSE(doc().dirty);
    EXPECT_EQ(on_disk(document::backup_path(path)), "* Heading :tag:\n");
}

TEST_F(EditorSave, TagsAreAlignedAsOneUndoStepOnlyWhenTheyMove) {
    write_settings(R"({"tags_column": 77})");
    const std::string loose = "* Heading :tag:\nbody\n";
    const std::string aligned = tags::align_all_tags(loose + "x", 77);
    // Guards the test itself: if alignment changed nothing here, the second undo step expected
    // below would have no cause.
    ASSERT_NE(aligned, loose + "x");

    const Path path = note("a.org", loose);
    ASSERT_TRUE(open(path).ok());
    select(loose.size(), loose.size());
    type("x");
    ASSERT_TRUE(save().ok());
    EXPECT_EQ(on_disk(path), aligned);
    EXPECT_EQ(text(), aligned);
    // One step for the typed x and one for the alignment, so a single undo can take back the
    // alignment and leave the typing.
    EXPECT_EQ(undo_depth(), 2u);
    // The tag ends at column 77, so the heading grows from 15 to 77 characters. The cursor, at
    // byte 22 after the typed x, has to move by those 62 bytes to 84.
    EXPECT_EQ(cursor(), aligned.size()) << "the cursor keeps its line and column";

    // Clean and on disk as shown: nothing to write, nothing to realign.
    ASSERT_TRUE(save().ok());
    EXPECT_EQ(undo_depth(), 2u) << "already aligned: no further step";
    EXPECT_EQ(on_disk(path), aligned);
}

TEST_F(EditorSave, AligningTagsAboveTheCursorKeepsItsLineAndColumn) {
    // Alignment lengthens the heading line above the cursor: the cursor stays on
    // its line and column in the text, not at the old byte offset.
    write_settings(R"({"tags_column": 40})");
    const std::string loose = "* Heading :tag:\nbody text\n";
    const Path path = note("a.org", loose);
    ASSERT_TRUE(open(path).ok());
    select(loose.size(), loose.size());
    type("x");
    // The typed x only makes the note dirty; the cursor then goes back into the body. "text"
    // starts at byte 21 here and at byte 46 once the heading above is 40 characters long, so a
    // cursor kept by offset would end up inside the heading.
    const std::size_t in_body = loose.find("text");
    select(in_body, in_body);
    ASSERT_TRUE(save().ok());
    const std::string saved = text();
    ASSERT_NE(saved, loose);
    EXPECT_EQ(cursor(), saved.find("text"));
}

TEST_F(EditorSave, AligningTagsKeepsFoldsAndCursor) {
    // The first and the last heading move: the lines between them, the folded
    // heading among them, are not touched. A few moved lines are edited one by
    // one, many in one replacement; both keep the folds.
    write_settings(R"({"tags_column": 30})");
    // The second note gets one more tagged heading than max_tag_line_edits, so it passes the limit
    // whatever its value is, while the first stays a handful of lines. Both must give the same
    // text, folds, cursor and undo depth.
    for (const std::size_t extra : {std::size_t(0), OrgEditor::max_tag_line_edits + 1}) {
        std::string loose = "* One :a:\nbody\n* Two :b:\nmore *bold*\nand\n";
        for (std::size_t i = 0; i < extra; ++i) loose += "* More :m:\nx\n";
        loose += "* Three :c:\nend\n";
        const Path path = note(extra == 0 ? "few.org" : "many.org", loose);
        ASSERT_TRUE(open(path).ok());
        // An edit: a save of a note as it is on disk writes nothing.
        select(loose.size(), loose.size());
        type("x");
        loose += "x";
        render();
        // Folds are set by zero-based line: 0 is "* One" and 2 is "* Two". They are checked before
        // the save, since the later checks would prove nothing if the folds had not taken.
        input().update(t.app, [](Input& s, Input::Cx&) {
            s.view.map().set_folded(0, true);
            s.view.map().set_folded(2, true);
        });
        ASSERT_TRUE(folded_at(0));
        ASSERT_TRUE(folded_at(2));
        // Two bytes into the word, between "bo" and "ld", so the test sees a lost column as well
        // as a lost line.
        const std::size_t in_bold = loose.find("bold") + 2;
        select(in_bold, in_bold);

        ASSERT_TRUE(save().ok());
        const std::string aligned = tags::align_all_tags(loose, 30);
        EXPECT_EQ(on_disk(path), aligned) << extra;
        EXPECT_EQ(text(), aligned);
        EXPECT_TRUE(folded_at(0)) << "the fold of an edited heading stays, " << extra;
        EXPECT_TRUE(folded_at(2)) << "the fold of a heading between edits stays, " << extra;
        EXPECT_EQ(cursor(), aligned.find("bold") + 2) << extra;
        // The typed x is the first step and the whole alignment the second, however many lines it
        // moved and whichever way they were edited.
        EXPECT_EQ(undo_depth(), 2u) << extra;

        // One undo restores the loose tags everywhere but keeps the x, which was added to loose
        // above. The folds must survive this way back too.
        undo();
        EXPECT_EQ(text(), loose) << extra;
        EXPECT_TRUE(folded_at(0)) << extra;
        EXPECT_TRUE(folded_at(2)) << extra;
    }
}

TEST_F(EditorSave, ALastModifiedLineIsStampedAndOtherTextSavedAsEdited) {
    write_settings(R"({"tags_column": 0})");
    struct Case {
        std::string content;
        std::string expected;
    };
    // The second case has only one CRLF among plain line feeds, plus a tab and trailing spaces.
    // Such a mixed note keeps its carriage return in the editor's text as well as on disk, unlike
    // the note in the next test, whose lines all end in CRLF.
    const std::vector<Case> cases = {
        {"#+TITLE: T\n#+LAST_MODIFIED: old\n* A\n", "#+TITLE: T\n#+LAST_MODIFIED: " + today_stamp() + "\n* A\n"},
        {"#+TITLE: T\n* A\r\n\tx  \n", "#+TITLE: T\n* A\r\n\tx  \n"},
    };
    for (const auto& c : cases) {
        const Path path = note("a.org", c.content);
        ASSERT_TRUE(open(path).ok());
        select(c.content.size(), c.content.size());
        type("x");
        ASSERT_TRUE(save().ok());
        EXPECT_EQ(on_disk(path), c.expected + "x");
        EXPECT_EQ(text(), c.expected + "x");
    }
}

TEST_F(EditorSave, ACrLfNoteStaysCrLfThroughTypedLinesTheStampAndTagAlignment) {
    write_settings(R"({"tags_column": 20})");
    const std::string bom = "\xEF\xBB\xBF";
    const Path path = note("win.org", bom + "#+TITLE: W\r\n#+LAST_MODIFIED: old\r\n* A :x:\r\nbody\r\n");
    ASSERT_TRUE(open(path).ok());
    // The editor holds the text with plain line feeds and no mark.
    EXPECT_EQ(text(), "#+TITLE: W\n#+LAST_MODIFIED: old\n* A :x:\nbody\n");
    type("new line\nand more");
    ASSERT_TRUE(save().ok());
    // The tag ends at column 20: 3 characters of "* A", 14 spaces and 3 of ":x:". The carriage
    // return is not counted. The line feed typed inside "new line\nand more" is written as CRLF
    // like the others, and the mark comes back at the start.
    EXPECT_EQ(on_disk(path), bom + "#+TITLE: W\r\n#+LAST_MODIFIED: " + today_stamp() + "\r\n* A" + std::string(14, ' ') +
                                 ":x:\r\nbody\r\nnew line\r\nand more");
}

TEST_F(EditorSave, AnUntitledDocumentCannotBeSaved) {
    type("* new\n");
    auto result = save();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "No file path set for this document");
    // A refused save must leave the document dirty, or the text would pass for saved while no file
    // holds it.
    EXPECT_TRUE(doc().dirty);
}

TEST_F(EditorSave, SaveAsWritesUnderTheNewNameAndRemembersIt) {
    type("* new\n");
    const Path path = home() / "new.org";
    auto result = with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return e.save_as(path, cx); });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(on_disk(path), "* new\n");
    EXPECT_EQ(editor->read(t.app).document_path(), path);
    EXPECT_EQ(editor->read(t.app).display_name(), "new.org");
    EXPECT_EQ(settings::AppState::load_last_opened_file(), path.string());
}

TEST_F(EditorSave, TheThreeHundredthEditAutosavesAtOnce) {
    const Path path = note("a.org", "* A\n");
    ASSERT_TRUE(open(path).ok());
    // Each call to type counts as one edit. The clock is not advanced in this test, so the idle
    // autosave cannot be what writes the file.
    for (int i = 0; i < 299; ++i) type("x");
    EXPECT_FALSE(autosaved(path));
    EXPECT_EQ(editor->read(t.app).edit_count(), 299u);
    type("y");
    EXPECT_EQ(on_disk(document::autosave_path(path)), "* A\n" + std::string(299, 'x') + "y");
    // The autosave starts the count again, so the next one by count is due after another full
    // round of edits.
    EXPECT_EQ(editor->read(t.app).edit_count(), 0u);
    EXPECT_EQ(on_disk(path), "* A\n") << "the note itself is not written";
}

TEST_F(EditorSave, ThirtySecondsAfterTheLastEditAutosaves) {
    const Path path = note("a.org", "#+LAST_MODIFIED: old\n* A\n");
    ASSERT_TRUE(open(path).ok());
    type("x");
    t.advance_clock(20s);
    type("y");
    // This makes 49 seconds since the x but only 29 since the y. A timer still running from the x
    // would have fired 10 seconds into this step.
    t.advance_clock(29s);
    EXPECT_FALSE(autosaved(path)) << "each edit moves the idle autosave";
    t.advance_clock(1s);
    EXPECT_EQ(on_disk(document::autosave_path(path)), "#+LAST_MODIFIED: " + today_stamp() + "\n* A\nxy");
    EXPECT_EQ(text(), "#+LAST_MODIFIED: old\n* A\nxy") << "the stamp reaches the autosave copy only";
    // The document's own copy must stay unstamped like the editor's text, and still dirty, because
    // an autosave does not stand in for a save.
    EXPECT_EQ(doc().text(), text());
    EXPECT_TRUE(doc().dirty);
}

TEST_F(EditorSave, ShortenedLimitsAutosaveSooner) {
    const Path path = note("a.org", "* A\n");
    ASSERT_TRUE(open(path).ok());
    // With these limits the z, as third edit, autosaves by count without any time passing. The w
    // is then the first edit of a new count and has to wait for the idle limit, which is reached
    // at exactly 200 ms.
    editor->update(t.app, [](OrgEditor& e, OrgEditor::Cx&) { e.set_autosave_limits({.edits = 3, .idle = 200ms}); });
    type("x");
    type("y");
    EXPECT_FALSE(autosaved(path));
    type("z");
    EXPECT_EQ(on_disk(document::autosave_path(path)), "* A\nxyz");
    type("w");
    t.advance_clock(199ms);
    EXPECT_EQ(on_disk(document::autosave_path(path)), "* A\nxyz");
    t.advance_clock(1ms);
    EXPECT_EQ(on_disk(document::autosave_path(path)), "* A\nxyzw");
}

TEST_F(EditorSave, ASaveCancelsTheIdleAutosave) {
    write_settings(R"({"tags_column": 0})");
    const Path path = note("a.org", "* A\n");
    ASSERT_TRUE(open(path).ok());
    type("x");
    ASSERT_TRUE(save().ok());
    EXPECT_FALSE(editor->read(t.app).autosave_pending());
    t.advance_clock(60s);
    EXPECT_FALSE(autosaved(path));
}

TEST_F(EditorSave, AnUntitledDocumentIsNeverAutosaved) {
    // Both triggers are met, 300 edits for the count and then 60 seconds for the idle limit, so it
    // is the missing path that keeps a file from being written.
    for (int i = 0; i < 300; ++i) type("x");
    t.advance_clock(60s);
    EXPECT_TRUE(doc().dirty);
    EXPECT_FALSE(doc().file_path.has_value());
    EXPECT_EQ(editor->read(t.app).edit_count(), 0u);
    std::size_t files = 0;
    // The iterator does not descend, so only files directly in the home folder are counted and
    // anything in its subfolders is left out.
    for (const auto& entry : std::filesystem::directory_iterator(home())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST_F(EditorSave, ACleanDocumentIsNotStampedNorAutosaved) {
    const std::string content = "#+LAST_MODIFIED: old\n* A\n";
    const Path path = note("a.org", content);
    ASSERT_TRUE(open(path).ok());
    type("x");
    undo();
    ASSERT_EQ(text(), content);
    EXPECT_FALSE(doc().dirty);
    t.advance_clock(30s);
    EXPECT_FALSE(autosaved(path));
    EXPECT_FALSE(doc().dirty);
    EXPECT_EQ(doc().text(), content);

    // Called directly, without the timer or the count, to show that do_autosave itself turns down
    // a clean document.
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.do_autosave(cx); });
    EXPECT_FALSE(autosaved(path));
    EXPECT_FALSE(doc().dirty);
}

// Typed, autosaved, then undone: the autosave holds only edits taken back and
// must not return with the next open, nor be saved by it.
TEST_F(EditorSave, UndoingBackToTheSavedTextTakesBackTheAutosave) {
    const Path path = note("a.org", "* A\n");
    const Path other = note("b.org", "* B\n");
    ASSERT_TRUE(open(path).ok());
    type("typed then undone");
    t.advance_clock(30s);
    ASSERT_TRUE(autosaved(path));
    undo();
    ASSERT_EQ(text(), "* A\n");
    EXPECT_FALSE(doc().dirty);
    EXPECT_FALSE(autosaved(path));
    // Opening another note first makes the second open of a.org read from disk again, where an
    // autosave left behind would be found and recovered.
    ASSERT_TRUE(open(other).ok());
    ASSERT_TRUE(open(path).ok());
    EXPECT_EQ(text(), "* A\n");
    EXPECT_FALSE(doc().dirty);
    EXPECT_FALSE(editor->read(t.app).recovered_unedited());
    EXPECT_EQ(on_disk(path), "* A\n");
}

TEST_F(EditorSave, RecoveredTextIsTheAutosavesUntilTheUserTouchesIt) {
    const Path path = note("a.org", "* A\n");
    // Written under the autosave's name by hand, as if an earlier session had left it. The note is
    // then dated back so that it is the older of the two.
    note("#a.org#", "* A\nunsaved\n");
    touch(path, -10);
    ASSERT_TRUE(open(path).ok());
    EXPECT_EQ(text(), "* A\nunsaved\n");
    EXPECT_TRUE(doc().dirty);
    EXPECT_TRUE(editor->read(t.app).recovered_unedited());
    type("x");
    EXPECT_FALSE(editor->read(t.app).recovered_unedited());
    // An autosave that holds the note's own text is nothing to recover.
    note("#a.org#", "* A\n");
    ASSERT_TRUE(open(path).ok());
    EXPECT_FALSE(doc().dirty);
    EXPECT_FALSE(editor->read(t.app).recovered_unedited());
}

// A name of 254 or 255 bytes leaves no room for "#name#": the edits go to a
// shorter name beside the note, and the next open finds them there.
TEST_F(EditorSave, ANoteWithTheLongestNameIsAutosavedUnderAShorterOne) {
    std::string cjk;
    for (int i = 0; i < 83; ++i) cjk += "\u65e5";  // three bytes each
    // Both names come to 254 bytes: 250 + 4, and 83 * 3 + 5. A "#" on each side would make 256,
    // over the usual limit of 255. The second name also covers shortening where characters take
    // several bytes.
    for (const std::string& name : {std::string(250, 'a') + ".org", cjk + "x.org"}) {
        SCOPED_TRACE(name.size());
        ASSERT_GE(name.size(), 254u);
        const Path path = note(name, "* A\n");
        ASSERT_TRUE(open(path).ok());
        type("kept ");
        t.advance_clock(30s);
        const Path autosave = document::autosave_path(path);
        EXPECT_EQ(autosave.parent_path(), path.parent_path());
        EXPECT_LE(autosave.filename().native().size(), 255u);
        EXPECT_EQ(on_disk(autosave), "* A\nkept ");
        ASSERT_TRUE(open(note("other.org", "* B\n")).ok());
        ASSERT_TRUE(open(path).ok());
        EXPECT_EQ(text(), "* A\nkept ");
        EXPECT_TRUE(doc().dirty);
    }
}

// A failing autosave is said on the bottom line once per cause, not at every
// later attempt; after one that worked, a new failure is said again.
TEST_F(EditorSave, AFailedAutosaveIsSaidOncePerCause) {
    std::vector<std::string> said;
    t.app.set_global(org_editor::EditorMessages{[&](std::string text, platform::App&) { said.push_back(std::move(text)); }});
    const Path path = note("a.org", "* A\n");
    const Path autosave = document::autosave_path(path);
    ASSERT_TRUE(open(path).ok());
    // A folder where the autosave file belongs: every rename onto it fails.
    std::filesystem::create_directory(autosave);
    type("x");
    t.advance_clock(30s);
    type("y");
    t.advance_clock(30s);
    // Two idle autosaves have failed by now, after the x and after the y, with the same error, and
    // only the first is reported.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Autosave of a.org failed: Is a directory (os error 21)");

    std::filesystem::remove(autosave);
    type("z");
    t.advance_clock(30s);
    // The edits made during the failures are all in the first autosave that works, and that
    // success adds no message.
    EXPECT_EQ(on_disk(autosave), "* A\nxyz");
    EXPECT_EQ(said.size(), 1u);

    // The autosave file has to go first, since a directory cannot be created where a file of that
    // name exists.
    std::filesystem::remove(autosave);
    std::filesystem::create_directory(autosave);
    type("w");
    t.advance_clock(30s);
    EXPECT_EQ(said.size(), 2u);
}

// A note its file says may not be written: neither typing nor a command
// changes it, each says so, and a save writes nothing; the next writable note
// is edited as usual.
TEST_F(EditorSave, AReadOnlyNoteTakesNoEditAndNoSave) {
    std::vector<std::string> said;
    t.app.set_global(org_editor::EditorMessages{[&](std::string text, platform::App&) { said.push_back(std::move(text)); }});
    const Path path = note("a.org", "* A\n");
    // The mode is changed before the note is opened, so that the editor finds it read-only from
    // the start.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(open(path).ok());
    EXPECT_TRUE(editor->read(t.app).read_only());
    type("typed");
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.insert_text("inserted", *window, cx); });
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit("replaced", 0, *window, cx); });
    EXPECT_EQ(text(), "* A\n");
    EXPECT_FALSE(doc().dirty);
    // Three edits were attempted but two messages are expected, so one of the attempts is turned
    // down silently.
    EXPECT_EQ(said, (std::vector<std::string>{"a.org is read-only", "a.org is read-only"}));
    auto saved = save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message(), "a.org is read-only");
    EXPECT_EQ(on_disk(path), "* A\n");
    // No backup either: the save has to stop before it touches anything beside the note.
    EXPECT_FALSE(on_disk(document::backup_path(path)).has_value());

    ASSERT_TRUE(open(note("b.org", "* B\n")).ok());
    EXPECT_FALSE(editor->read(t.app).read_only());
    type("x");
    EXPECT_EQ(text(), "* B\nx");
}

}  // namespace

}  // namespace editor_save_test
