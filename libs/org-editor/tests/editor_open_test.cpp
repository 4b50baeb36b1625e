// Opening files: autosave companions, Markdown imports and their names, read
// failures, view states across file switches and "#+STARTUP:" visibility.

#include "editor_fixture.hpp"

#include "org_core/md_import.hpp"
#include "org_core/state.hpp"
#include "org_editor/line_limit.hpp"

namespace editor_open_test {

namespace {

using org_editor::GlobalVisibility;

// Opens notes from the temporary home and checks which text, path, dirty flag and last-opened
// record result, and which part of the view comes back. Leaving a file by opening another one
// stores its selection, scroll and folds under its path, and opening it again brings them back as
// far as the text and a "#+STARTUP:" line allow. The helper sets up a fold and a scroll offset for
// that round trip. Folds depend on the input's render step, so tests call `render` where a fold or
// a waiting visibility has to settle first.
class EditorOpen : public EditorTest {
protected:
    // Opens the file, folds its first section and scrolls down.
    void open_folded_and_scrolled(const Path& path) {
        ASSERT_TRUE(open(path).ok());
        render();
        input().update(t.app, [](Input& s, Input::Cx&) {
            s.view.map().set_folded(0, true);
            s.view.pending_scroll.reset();
            // The window draws no editor in these tests, so the layout is given by hand: content
            // 1000 high in a view of 100 leaves room for the offset of -42.
            s.view.scroll_handle.update_layout({{0, 0}, {400, 100}}, {400, 1000});
            s.view.scroll_handle.set_offset({0, -42});
        });
    }
};

TEST_F(EditorOpen, AnAutosaveNewerThanTheFileIsShownDirty) {
    const Path path = note("a.org", "* saved\n");
    ASSERT_TRUE(platform::fs::write_atomic(document::autosave_path(path), "* recovered\n").ok());
    // The times are set a minute apart because two files written in a row can carry nearly the
    // same modification time.
    touch(document::autosave_path(path), 60);
    ASSERT_TRUE(open(path).ok());
    EXPECT_EQ(text(), "* recovered\n");
    EXPECT_TRUE(doc().dirty);
    // The saved text stays that of the file, not of the autosave; the difference between the two
    // is what makes the document dirty.
    EXPECT_EQ(doc().saved_text, "* saved\n");
}

// A sync tool may touch the note after a crash: an older autosave holding
// other text is still the only copy of it, and shown as one that is newer.
TEST_F(EditorOpen, AnAutosaveOlderThanTheFileIsShownDirtyToo) {
    const Path path = note("a.org", "* saved\n");
    ASSERT_TRUE(platform::fs::write_atomic(document::autosave_path(path), "* older\n").ok());
    touch(document::autosave_path(path), -60);
    ASSERT_TRUE(open(path).ok());
    EXPECT_EQ(text(), "* older\n");
    EXPECT_TRUE(doc().dirty);
    // A recovered text is dirty although nobody typed it, and this flag tells that state apart
    // from the user's own changes.
    EXPECT_TRUE(editor->read(t.app).recovered_unedited());
    EXPECT_EQ(settings::AppState::load_last_opened_file(), path.string());
}

TEST_F(EditorOpen, OpeningIsNeitherAnEditNorAnUndoStep) {
    // Were loading counted as an edit, merely looking at a note would schedule an autosave, and an
    // undo could take away its text.
    ASSERT_TRUE(open(note("a.org", "* one\n")).ok());
    EXPECT_EQ(editor->read(t.app).edit_count(), 0u);
    EXPECT_FALSE(editor->read(t.app).autosave_pending());
    EXPECT_EQ(undo_depth(), 0u);
    EXPECT_EQ(cursor(), 0u);
}

TEST_F(EditorOpen, AReadFailureLeavesEverythingAsItWas) {
    const Path a = note("a.org", "* A\n");
    ASSERT_TRUE(open(a).ok());
    // Leaves an unsaved change in the note, so that the failed open is also shown to keep text
    // that is not on disk.
    type("x");
    auto failed = open(home() / "missing.org");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Failed to read " + platform::fs::quoted(home() / "missing.org"));
    EXPECT_EQ(text(), "* A\nx");
    EXPECT_EQ(doc().file_path, a);
    EXPECT_TRUE(doc().dirty);
    EXPECT_EQ(settings::AppState::load_last_opened_file(), a.string());
}

TEST_F(EditorOpen, ANoteWithALineTooLongToShowIsRefusedWithAMessage) {
    const Path a = note("a.org", "* A\n");
    ASSERT_TRUE(open(a).ok());
    const std::size_t limit = org_editor::max_line_bytes;
    struct Case {
        const char* name;
        std::string text;
        bool opens;
        std::string message;
    };
    // The limit counts a line without its ending, so a full line followed by CR LF still opens.
    // Lines are numbered from 1: "* A" and the empty line put the long one at 3. A line one byte
    // over is refused although its rounded size still reads 1.0 MB.
    const std::vector<Case> cases = {
        {"at the limit", std::string(limit, 'a') + "\n", true, ""},
        {"at the limit with CR LF", "* x\r\n" + std::string(limit, 'a') + "\r\n", true, ""},
        {"one byte over", std::string(limit + 1, 'a'), false,
         "Line 1 of long.org is 1.0 MB long; the editor opens lines of up to 1 MB"},
        {"further down", "* A\n\n" + std::string(3 * limit, '$') + "\n* B\n", false,
         "Line 3 of long.org is 3.0 MB long; the editor opens lines of up to 1 MB"},
    };
    for (const auto& c : cases) {
        const Path path = note("long.org", c.text);
        auto opened = open(path);
        EXPECT_EQ(opened.ok(), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(doc().file_path, path) << c.name;
            // The text is compared as file bytes, so the CR LF endings have to survive the round
            // trip.
            EXPECT_EQ(doc().saved_file_bytes(), c.text) << c.name;
            // Goes back to a.org, which the refusal cases expect to find still shown.
            ASSERT_TRUE(open(a).ok());
            continue;
        }
        EXPECT_EQ(opened.error().message(), c.message) << c.name;
        // The note shown before stays, and the refused file is left as it was.
        EXPECT_EQ(doc().file_path, a) << c.name;
        EXPECT_EQ(text(), "* A\n") << c.name;
        EXPECT_EQ(on_disk(path), c.text) << c.name;
        EXPECT_EQ(settings::AppState::load_last_opened_file(), a.string()) << c.name;
    }
}

TEST(LineLimit, APasteIsMeasuredWithTheLineItLandsIn) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t start, end;
        std::string pasted;
        std::optional<std::size_t> long_line;  // its bytes
    };
    // With the limit of 10 passed below, what counts is the line after the paste: "abc" plus 8
    // bytes gives 11, and 9 bytes plus "abc" gives 12. Replacing all of "abcdef" leaves just the 9
    // pasted bytes. A line feed inside the paste splits "abcdef" into "abc123" and "456def", 6
    // bytes each, so neither is too long.
    const std::vector<Case> cases = {
        {"a short paste", "ab\ncd\n", 1, 1, "xyz", std::nullopt},
        {"joins the text before", "abc\n", 3, 3, "12345678", 11},
        {"joins the text after", "\nabc", 1, 1, "123456789", 12},
        {"the selection is replaced", "abcdef\n", 0, 6, "123456789", std::nullopt},
        {"a long middle line alone", "a\nb", 1, 1, "\n" + std::string(12, 'x') + "\n", 12},
        {"split by its own line feed", "abcdef", 3, 3, "123\n456", std::nullopt},
        {"CR LF ends are no part of the line", "", 0, 0, std::string(10, 'x') + "\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = org_editor::pasted_line_longer_than(c.text, c.start, c.end, c.pasted, 10);
        EXPECT_EQ(got ? std::optional<std::size_t>(got->bytes) : std::nullopt, c.long_line) << c.what;
    }
}

TEST_F(EditorOpen, MarkdownIsImportedUnderAFreeName) {
    const Path md = note("notes.md", "# Title\n\nSome *text*.\n");
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    // The names pile up from case to case, as files made for one stay for the next. This works
    // because an import writes nothing: a written notes.org would already take the first name. The
    // taken files hold other text than the conversion, so none of them can pass for an earlier
    // import of the same Markdown.
    const std::vector<Case> cases = {
        {{}, "notes.org"},
        {{"notes.org"}, "notes_imported.org"},
        {{"notes.org", "notes_imported.org"}, "notes_imported_2.org"},
        {{"notes.org", "notes_imported.org", "notes_imported_2.org"}, "notes_imported_3.org"},
    };
    for (const auto& c : cases) {
        for (const auto& name : c.existing) note(name, "* taken\n");
        ASSERT_TRUE(open(md).ok());
        EXPECT_EQ(doc().file_path, home() / c.expected);
        EXPECT_EQ(text(), md_import::markdown_to_org("# Title\n\nSome *text*.\n"));
        EXPECT_FALSE(doc().dirty) << "a conversion nobody edited is not written when the user moves on";
        EXPECT_FALSE(on_disk(home() / c.expected).has_value()) << "nothing is written";
        EXPECT_EQ(editor->read(t.app).global_visibility(), GlobalVisibility::ShowAll);
    }
    // None of the imports has reached the disk, so there is no file that the next start could open
    // again.
    EXPECT_FALSE(settings::AppState::load_last_opened_file().has_value());
}

TEST_F(EditorOpen, OpeningAMarkdownFileAgainOpensTheNoteItMade) {
    const std::string markdown = "# Title\n\nSome *text*.\n";
    const std::string converted = md_import::markdown_to_org(markdown);
    const Path md = note("readme.md", markdown);
    // Takes the plain name with unrelated text, which pushes the import on to readme_imported.org.
    note("readme.org", "* someone else's note\n");
    ASSERT_TRUE(open(md).ok());
    ASSERT_EQ(doc().file_path, home() / "readme_imported.org");
    ASSERT_TRUE(save().ok());

    // Again, after another note in between: the saved conversion is opened, no copy is made.
    const Path other = note("other.org", "* other\n");
    ASSERT_TRUE(open(other).ok());
    ASSERT_TRUE(open(md).ok());
    // The file is found again by its content: it still equals what the Markdown converts to, so it
    // is opened from disk instead of being converted under a new name.
    EXPECT_EQ(doc().file_path, home() / "readme_imported.org");
    EXPECT_EQ(text(), converted);
    EXPECT_FALSE(doc().dirty);
    EXPECT_FALSE(on_disk(home() / "readme_imported_2.org").has_value());

    // A conversion that was edited since is the user's note now: opening the
    // Markdown file shows a fresh conversion, unwritten, under the next name.
    note("readme_imported.org", converted + "my own line\n");
    ASSERT_TRUE(open(md).ok());
    EXPECT_EQ(doc().file_path, home() / "readme_imported_2.org");
    EXPECT_FALSE(doc().dirty);
    EXPECT_FALSE(on_disk(home() / "readme_imported_2.org").has_value());

    // The import command always makes a new note, to be saved by its caller.
    auto imported = with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return e.import_markdown(md, *window, cx); });
    ASSERT_TRUE(imported.ok());
    // The number does not go up, because the conversion shown before was never written and its
    // name is still free.
    EXPECT_EQ(doc().file_path, home() / "readme_imported_2.org");
    // Here the command differs from opening the Markdown file: the new note is dirty, so a save
    // has something to write.
    EXPECT_TRUE(doc().dirty);
}

TEST_F(EditorOpen, ASwitchBackRestoresSelectionScrollAndFolds) {
    const Path a = note("a.org", "* A\nbody\nmore\n* B\nx\n");
    const Path b = note("b.org", "* Other\n");
    open_folded_and_scrolled(a);
    // A backward selection, with the head before the anchor, shows that the direction is restored
    // along with the range.
    select(6, 2);
    ASSERT_TRUE(folded_at(0));

    ASSERT_TRUE(open(b).ok());
    EXPECT_FALSE(folded_at(0));
    ASSERT_TRUE(open(a).ok());
    const auto& selection = input_state().core().selections.active();
    EXPECT_EQ(selection.anchor(), 6u);
    EXPECT_EQ(selection.head(), 2u);
    // The offset comes back as a pending scroll, to be applied once there is a layout to scroll
    // in.
    EXPECT_EQ(input_state().view.pending_scroll, (input::ScrollOffset{0, -42}));
    EXPECT_TRUE(folded_at(0));
    const auto& state = editor->read(t.app).file_view_states().at(a);
    EXPECT_EQ(state.length, std::string("* A\nbody\nmore\n* B\nx\n").size());
}

TEST_F(EditorOpen, ANoteReachedByAnotherSpellingGetsItsViewBack) {
    const Path a = note("a.org", "* A\nbody\nmore\n* B\nx\n");
    const Path b = note("b.org", "* Other\n");
    // The folder has to exist, since the system resolves `sub/..` step by step and a missing `sub`
    // would make the path name nothing.
    std::filesystem::create_directory(home() / "sub");
    open_folded_and_scrolled(a);
    ASSERT_TRUE(open(b).ok());
    ASSERT_TRUE(open(home() / "sub" / ".." / "." / "a.org").ok());
    // The document takes the plain spelling of the path, so both the stored view and the
    // last-opened record match the first open.
    EXPECT_EQ(editor->read(t.app).document_path(), a);
    EXPECT_TRUE(folded_at(0));
    EXPECT_EQ(settings::AppState::load().last_opened_file, a.string());
}

TEST_F(EditorOpen, AFileChangedOnDiskGetsOnlyItsSelectionAndScrollBack) {
    const Path a = note("a.org", "* A\nbody\nmore\n* B\nx\n");
    const Path b = note("b.org", "* Other\n");
    open_folded_and_scrolled(a);
    // Both ends lie in the first line, which the change on disk leaves alone, so the offsets still
    // fit the new text.
    select(1, 3);
    ASSERT_TRUE(open(b).ok());
    note("a.org", "* A\nbody changed\nmore\n* B\nx\n");
    ASSERT_TRUE(open(a).ok());
    // Gives a remembered fold the chance to be applied, so that the check below does not pass
    // merely because it is still waiting.
    render();
    EXPECT_EQ(input_state().core().selections.active().anchor(), 1u);
    EXPECT_EQ(input_state().core().selections.active().head(), 3u);
    EXPECT_EQ(input_state().view.pending_scroll, (input::ScrollOffset{0, -42}));
    EXPECT_FALSE(folded_at(0));
}

TEST_F(EditorOpen, StartupOverviewWinsOverARememberedViewAndIsAppliedOnce) {
    const std::string content = "#+STARTUP: overview\n* A\nbody\nmore\n* B\nx\ny\n";
    const Path a = note("a.org", content);
    const Path b = note("b.org", "* Other\n");
    ASSERT_TRUE(open(a).ok());
    // Leaves a selection worth remembering, so that the cursor at 0 after the second open shows
    // that it was passed over.
    select(3, 3);
    ASSERT_TRUE(open(b).ok());
    ASSERT_TRUE(open(a).ok());
    render();
    EXPECT_EQ(editor->read(t.app).global_visibility(), GlobalVisibility::Overview);
    EXPECT_FALSE(editor->read(t.app).pending_startup_visibility().has_value());
    EXPECT_TRUE(folded_at(1));
    EXPECT_TRUE(folded_at(4));
    EXPECT_EQ(cursor(), 0u) << "the remembered selection is not restored";

    // Once applied, later notifications of the input leave the folds to the user.
    input().update(t.app, [](Input& s, Input::Cx& cx) {
        s.view.map().set_folded(1, false);
        cx.notify();
    });
    t.run_until_parked();
    render();
    EXPECT_FALSE(folded_at(1));
    EXPECT_TRUE(folded_at(4));
}

// At start-up the last note opens in an editor that was never drawn: its
// keyword block is folded by the editor itself before the outline's folds
// exist, and the visibility waits for the outline's folds all the same.
TEST_F(EditorOpen, AStartupVisibilityAtTheFirstOpenOfANewEditorFoldsTheOutline) {
    // The second value checks that the keyword is read without regard to case and next to another
    // word on the same line.
    for (const std::string word : {"overview", "OVERVIEW indent"}) {
        const Path a = note("a.org", "#+TITLE: Notes\n#+STARTUP: " + word + "\n* A\nbody\nmore\n* B\nx\ny\n");
        // The fixture has already run the render step on its own editor, so a new one is needed to
        // get the state before any rendering. The fixture's helpers act on that other editor,
        // which is why the open and the render step are written out here.
        auto fresh = t.app.new_entity<OrgEditor>([this](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
        auto result = fresh.update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { return e.open_file(a, *window, cx); });
        ASSERT_TRUE(result.ok());
        t.run_until_parked();
        const auto& in = fresh.read(t.app).input();
        in.update(t.app, [](Input& s, Input::Cx& cx) {
            s.render_step(cx);
            cx.notify();
        });
        t.run_until_parked();
        const auto& map = in.read(t.app).view.map();
        EXPECT_EQ(fresh.read(t.app).global_visibility(), GlobalVisibility::Overview) << word;
        EXPECT_TRUE(map.fold_map().is_folded_at(2)) << word << ": A is folded";
        EXPECT_TRUE(map.fold_map().is_folded_at(5)) << word << ": B is folded";
    }
}

TEST_F(EditorOpen, AVisibilityReadBeforeTheFoldsExistWaitsForThem) {
    const Path a = note("a.org", "#+STARTUP: content\n* A\n** B\nbody\nmore\n* C\nx\n");
    // Without highlighting the input has no fold candidates at the open.
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.set_syntax_highlighting_value(false, cx); });
    ASSERT_TRUE(open(a).ok());
    // The keyword is read at the open but cannot be applied without fold candidates, so it is kept
    // as pending rather than dropped.
    EXPECT_EQ(editor->read(t.app).pending_startup_visibility(), GlobalVisibility::Contents);
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.set_syntax_highlighting_value(true, cx); });
    // Asks the next render step to collect the fold candidates again, now that highlighting is on;
    // the waiting visibility is applied with them.
    input().update(t.app, [](Input& s, Input::Cx&) { s.refresh_fold_candidates = true; });
    render();
    EXPECT_FALSE(editor->read(t.app).pending_startup_visibility().has_value());
    EXPECT_EQ(editor->read(t.app).global_visibility(), GlobalVisibility::Contents);
    EXPECT_FALSE(folded_at(1)) << "A shows its child heading";
    EXPECT_TRUE(folded_at(2));
}

}  // namespace

}  // namespace editor_open_test
