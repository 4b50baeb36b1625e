// Quit, save, save as, open and new file of the main view, on recording
// panels, fake dialogs and a temporary HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "org_core/state.hpp"

#include <regex>

#include "actions/actions.hpp"
#include "commands/file_commands.hpp"
#include "org_editor/editor_messages.hpp"
#include "view_harness.hpp"

namespace file_commands_test {

namespace {

class FileCommandsTest : public ::testing::Test, public CommandHarness {
protected:
    // A note whose folder has become a file: every save of it fails.
    void make_unsavable(const Path& note) {
        std::filesystem::remove_all(note.parent_path());
        home.write(note.parent_path().lexically_relative(home.path()).string(), "not a folder");
    }
};

// ---- quit

TEST_F(FileCommandsTest, QuitSavesWhatIsDirtyAndNothingElse) {
    struct Case {
        const char* name;
        const char* settings;         // settings.json, or none
        bool titled;
        bool dirty;
        const char* taken;            // a file already in the save folder, relative to HOME
        const char* expected_file;    // relative to HOME, "{}" for the display name
    };
    const Case cases[] = {
        {"clean", nullptr, true, false, nullptr, nullptr},
        {"dirty with a path", nullptr, true, true, nullptr, "notes/a.org"},
        {"untitled into a folder it creates", R"({"default_save_directory": "~/new/place/"})", false, true, nullptr,
         "new/place/{}.org"},
        {"empty setting: the configuration folder", R"({"default_save_directory": ""})", false, true, nullptr,
         ".config/quorvel/{}.org"},
        {"a name taken in the same minute", R"({"default_save_directory": "~/new/place/"})", false, true,
         "new/place/{}.org", "new/place/{}_2.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home.path() / "new");
        std::filesystem::remove(home.config_dir() / "settings.json");
        if (c.settings) home.write_config("settings.json", c.settings);
        auto a = home.write("notes/a.org", "* A\n");
        if (c.titled) open(a);
        else act<quorvel::NewFile>();
        if (c.dirty) edit("* A\nchanged\n");
        std::string name = editor().display_name();
        auto fill = [&](std::string s) {
            if (auto at = s.find("{}"); at != std::string::npos) s.replace(at, 2, name);
            return s;
        };
        if (c.taken) home.write(fill(c.taken), "older note\n");
        host.quits = 0;
        act<quorvel::Quit>();
        EXPECT_EQ(host.quits, 1);
        if (!c.expected_file) {
            EXPECT_EQ(file("notes/a.org"), "* A\n");
            EXPECT_FALSE(std::filesystem::exists(home.path() / "notes/a.org~"));
        } else {
            EXPECT_EQ(file(fill(c.expected_file)), "* A\nchanged\n");
        }
        if (c.taken) EXPECT_EQ(file(fill(c.taken)), "older note\n");
        // Back to a clean titled note for the next row.
        open(a);
    }
}

TEST_F(FileCommandsTest, AFailedSaveAsksBeforeQuitting) {
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    edit("* A\nunsaved\n");
    make_unsavable(a);
    act<quorvel::Quit>();
    // The note is gone with its folder: saved only where the user says.
    EXPECT_EQ(prompt(), "a.org is no longer on disk; save it in:");
    answer(input());
    EXPECT_EQ(host.quits, 0);
    EXPECT_TRUE(prompt().starts_with("Save failed: ")) << prompt();
    EXPECT_TRUE(prompt().ends_with("; quit anyway? (y/n)")) << prompt();
    EXPECT_EQ(logs.count("Save before quit failed: "), 1);
    press("n");
    EXPECT_EQ(host.quits, 0);
    EXPECT_FALSE(mb().active());
    EXPECT_EQ(text(), "* A\nunsaved\n");
    act<quorvel::Quit>();
    answer(input());
    press("Y");
    EXPECT_EQ(host.quits, 1);
}

// Unsaved edits found in a newer autosave are shown (and said so), but a
// switch or quit does not write them into the note before the user touches them.
TEST_F(FileCommandsTest, RecoveredEditsAreNeitherLostNorWrittenUnasked) {
    auto a = home.write("notes/a.org", "* A\n");
    auto b = home.write("notes/b.org", "* B\n");
    home.write("notes/#a.org#", "* A\nrecovered\n");
    std::filesystem::last_write_time(a, std::filesystem::last_write_time(a) - std::chrono::seconds(10));
    open(a);
    EXPECT_EQ(text(), "* A\nrecovered\n");
    EXPECT_EQ(prompt(), "Unsaved edits of a.org recovered from #a.org#: keep editing them, or r to revert to the saved note");
    open(b);
    EXPECT_EQ(file("notes/a.org"), "* A\n");
    EXPECT_EQ(file("notes/#a.org#"), "* A\nrecovered\n");
    // Offered again; once edited, the text is the user's and a switch saves it.
    open(a);
    EXPECT_EQ(text(), "* A\nrecovered\n");
    host.quits = 0;
    act<quorvel::Quit>();
    EXPECT_EQ(host.quits, 1);
    EXPECT_EQ(file("notes/a.org"), "* A\n");
    edit("* A\nrecovered\nkept\n");
    open(b);
    EXPECT_EQ(file("notes/a.org"), "* A\nrecovered\nkept\n");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "notes/#a.org#"));
}

// An autosave older than the note (a sync tool touched the note after a
// crash) is offered too; "r", then "y", goes back to the note and puts the
// autosave into the Trash, never away unasked.
TEST_F(FileCommandsTest, RecoveredEditsCanBeTakenBackToTheSavedNote) {
    auto a = home.write("notes/a.org", "* A\n");
    const Path autosave = home.write("notes/#a.org#", "* A\nrecovered\n");
    std::filesystem::last_write_time(autosave, std::filesystem::last_write_time(a) - std::chrono::seconds(10));
    open(a);
    EXPECT_EQ(text(), "* A\nrecovered\n");
    EXPECT_EQ(prompt(), "Unsaved edits of a.org recovered from #a.org#, older than the note: keep editing them, or r "
                        "to revert to the saved note");
    press("r");
    EXPECT_EQ(prompt(), "Revert a.org to the saved note? #a.org# goes to the Trash (y/n)");
    press("n");
    EXPECT_EQ(text(), "* A\nrecovered\n");
    EXPECT_TRUE(trash().trashed.empty());

    open(a);
    press("r");
    press("y");
    EXPECT_EQ(text(), "* A\n");
    EXPECT_FALSE(editor().document().dirty);
    EXPECT_EQ(trash().trashed, std::vector<std::string>{autosave.string()});
    EXPECT_EQ(message(), "Reverted a.org to the saved note");
}

// ---- another program's version of the open note

// Every save of a dirty note (explicit, before a switch, at quit) asks before
// writing over what another program wrote: "n" writes nothing and keeps both,
// "y" writes the buffer, the other version going to the backup.
TEST_F(FileCommandsTest, ANoteChangedOnDiskIsWrittenOverOnlyAfterYes) {
    struct Case {
        const char* name;
        std::function<void()> save;
        std::function<bool()> went_on;  // the command's own step after the save
    };
    const Path b = home.write("notes/b.org", "* B\n");
    const Case cases[] = {
        {"C-x C-s", [&] { act<quorvel::Save>(); }, [&] { return message() == std::optional<std::string>("Wrote a.org"); }},
        {"a switch", [&] { (void)with([&](AppView& v, AppView::Cx& cx) { return v.switch_document(b, *window, cx); }); t.run_until_parked(); },
         [&] { return doc_path() == b; }},
        {"quit", [&] { host.quits = 0; act<quorvel::Quit>(); }, [&] { return host.quits == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(home.path() / "notes/a.org~");
        auto a = home.write("notes/a.org", "* A\n");
        open(a);
        edit("* A\nmine\n");
        home.write("notes/a.org", "* A\ntheirs\n");
        c.save();
        EXPECT_EQ(prompt(), "a.org changed on disk; overwrite it? (y/n)");
        press("n");
        EXPECT_EQ(file("notes/a.org"), "* A\ntheirs\n");
        EXPECT_EQ(text(), "* A\nmine\n");
        EXPECT_TRUE(editor().document().dirty);
        EXPECT_FALSE(c.went_on());
        c.save();
        press("y");
        EXPECT_EQ(file("notes/a.org"), "* A\nmine\n");
        EXPECT_EQ(file("notes/a.org~"), "* A\ntheirs\n");
        EXPECT_TRUE(c.went_on());
    }
}

// A clean note follows its file: the window's focus, the slow timer or a
// save shows the other program's text, the cursor kept on its line.
TEST_F(FileCommandsTest, ACleanNoteShowsWhatAnotherProgramWrote) {
    auto a = home.write("notes/a.org", "* A\nline two\n");
    open(a);
    read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.move_cursor_to(9, *window, cx); });
    home.write("notes/a.org", "* A\nline two\nappended\n");
    t.advance_clock(AppView::disk_check_interval + std::chrono::milliseconds(10));
    t.run_until_parked();
    EXPECT_EQ(text(), "* A\nline two\nappended\n");
    EXPECT_FALSE(editor().document().dirty);
    EXPECT_EQ(editor().cursor_offset(t.app), 9u);
    EXPECT_EQ(message(), "Reverted a.org: changed on disk");

    // What the folder's watcher says of another file changes nothing; of this
    // one, the note is compared with the disk at once.
    home.write("notes/a.org", "* A\nby the watcher\n");
    with([&](AppView& v, AppView::Cx& cx) { v.check_note_on_disk(cx, home.path() / "notes/other.org"); });
    EXPECT_EQ(text(), "* A\nline two\nappended\n");
    with([&](AppView& v, AppView::Cx& cx) { v.check_note_on_disk(cx, home.path() / "notes/./a.org"); });
    EXPECT_EQ(text(), "* A\nby the watcher\n");

    home.write("notes/a.org", "* A\nby save\n");
    act<quorvel::Save>();
    EXPECT_EQ(text(), "* A\nby save\n");
    EXPECT_EQ(file("notes/a.org"), "* A\nby save\n");
    EXPECT_EQ(message(), "Reverted a.org: changed on disk");

    // Under unsaved edits the text stays, and the user is told once.
    t.app.set_global(org_editor::EditorMessages{[this](std::string said, platform::App& a) {
        read().minibuffer().update(a, [&](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx& cx) { m.show_message(std::move(said), cx); });
    }});
    edit("* A\nby save\nmine\n");
    home.write("notes/a.org", "* A\nagain\n");
    read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.insert_text("x", *window, cx); });
    t.run_until_parked();
    EXPECT_EQ(message(), "a.org changed on disk; saving will ask before writing over it");
    read().minibuffer().update(t.app, [](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx& cx) { m.clear_message(cx); });
    t.advance_clock(AppView::disk_check_interval + std::chrono::milliseconds(10));
    t.run_until_parked();
    EXPECT_FALSE(message());
    EXPECT_EQ(file("notes/a.org"), "* A\nagain\n");
    EXPECT_TRUE(editor().document().dirty);
}

// ---- save

TEST_F(FileCommandsTest, SaveReportsOnlyAfterTheWriteAndFadesTheDot) {
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    edit("* A\nmore\n");
    log.calls.clear();
    act<quorvel::Save>();
    EXPECT_EQ(file("notes/a.org"), "* A\nmore\n");
    EXPECT_EQ(file("notes/a.org~"), "* A\n");
    EXPECT_EQ(message(), "Wrote a.org");
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_TRUE(read().dirty_dot_fading.on());
    EXPECT_TRUE(window->bounds_of("dirty-dot"));
    t.advance_clock(std::chrono::milliseconds(151));
    EXPECT_FALSE(read().dirty_dot_fading.on());
    EXPECT_FALSE(window->bounds_of("dirty-dot"));

    // A clean note whose file holds its text writes nothing.
    std::filesystem::last_write_time(a, std::filesystem::last_write_time(a) - std::chrono::hours(1));
    const auto before = std::filesystem::last_write_time(a);
    act<quorvel::Save>();
    EXPECT_EQ(std::filesystem::last_write_time(a), before);
    EXPECT_EQ(message(), "No changes need to be saved");

    // Deleted on disk: written again only where the user says, without the fade.
    std::filesystem::remove(a);
    act<quorvel::Save>();
    EXPECT_EQ(prompt(), "a.org is no longer on disk; save it in:");
    EXPECT_EQ(input(), "~/notes/a.org");
    answer(input());
    EXPECT_EQ(file("notes/a.org"), "* A\nmore\n");
    EXPECT_EQ(message(), "Wrote ~/notes/a.org");
    EXPECT_FALSE(read().dirty_dot_fading.on());

    // No fade with animations off.
    read().minibuffer().update(t.app, [](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx&) { m.animations = false; });
    edit("* A\nagain\n");
    act<quorvel::Save>();
    EXPECT_FALSE(read().dirty_dot_fading.on());
}

TEST_F(FileCommandsTest, AFailedSaveSaysSoAndKeepsTheDot) {
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    edit("* A\nmore\n");
    make_unsavable(a);
    log.calls.clear();
    act<quorvel::Save>();
    answer(input());
    ASSERT_TRUE(message());
    EXPECT_TRUE(message()->starts_with("Failed to save: ")) << *message();
    EXPECT_EQ(logs.count("Failed to save: "), 1);
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_FALSE(read().dirty_dot_fading.on());
    EXPECT_TRUE(editor().document().dirty);
    EXPECT_TRUE(window->bounds_of("dirty-dot"));
}

TEST_F(FileCommandsTest, SavingAnUntitledNoteAsksForItsPath) {
    std::filesystem::create_directories(home.path() / "notes");
    edit("* New\n");
    act<quorvel::Save>();
    EXPECT_EQ(prompt(), "File to save in:");
    const std::string expected_folder = (home.path() / "Documents").string() + "/";
    EXPECT_TRUE(input().starts_with(expected_folder)) << input();
    EXPECT_TRUE(std::regex_match(input().substr(expected_folder.size()),
                                 std::regex(R"(\d{4}\.\d{2}\.\d{2}_\d{2}\.\d{2}\.org)")))
        << input();

    // A folder that does not exist: nothing written, still untitled and dirty.
    answer("~/missing/a.org");
    ASSERT_TRUE(message());
    EXPECT_TRUE(message()->starts_with("Failed to save: ")) << *message();
    EXPECT_FALSE(doc_path());
    EXPECT_TRUE(editor().document().dirty);

    act<quorvel::Save>();
    log.calls.clear();
    answer("~/notes/a.org");
    EXPECT_EQ(file("notes/a.org"), "* New\n");
    EXPECT_EQ(message(), "Wrote ~/notes/a.org");
    EXPECT_EQ(doc_path(), home.path() / "notes/a.org");
    EXPECT_TRUE(log.has("sidebar.refresh"));
}

TEST_F(FileCommandsTest, ATypedPathNamingAnotherFileAsksBeforeReplacingIt) {
    home.write("notes/b.org", "* B\n");
    edit("* New\n");
    act<quorvel::Save>();
    answer("~/notes/b.org");
    EXPECT_EQ(prompt(), "~/notes/b.org exists; overwrite? (y/n)");
    press("n");
    EXPECT_EQ(file("notes/b.org"), "* B\n");
    EXPECT_FALSE(doc_path());

    act<quorvel::Save>();
    answer("~/notes/b.org");
    EXPECT_FALSE(editor_focused());
    press("y");
    EXPECT_EQ(file("notes/b.org"), "* New\n");
    // Once answered, the keys go to the editor again.
    EXPECT_TRUE(editor_focused());
    EXPECT_EQ(message(), "Wrote ~/notes/b.org");
    // Nothing to write.
    act<quorvel::Save>();
    EXPECT_FALSE(mb().active());
    EXPECT_EQ(message(), "No changes need to be saved");
}

// ---- save as and open, through the dialog and the minibuffer

TEST_F(FileCommandsTest, SaveAsThroughTheDialogOrTheMinibuffer) {
    std::filesystem::create_directories(home.path() / "notes");
    edit("* Saved as\n");
    dialogs().save_answers = {std::nullopt, (home.path() / "notes/c.org").string()};
    act<quorvel::SaveAs>();  // cancelled
    ASSERT_EQ(dialogs().save_requests.size(), 1u);
    EXPECT_EQ(dialogs().save_requests[0].first, ".");
    EXPECT_TRUE(dialogs().save_requests[0].second.ends_with(".org"));
    EXPECT_FALSE(doc_path());
    act<quorvel::SaveAs>();  // chosen
    EXPECT_EQ(file("notes/c.org"), "* Saved as\n");
    EXPECT_EQ(doc_path(), home.path() / "notes/c.org");

    dialogs().unavailable = true;
    act<quorvel::SaveAs>();
    EXPECT_EQ(prompt(), "Write file:");
    answer("~/notes/d.org");
    EXPECT_EQ(file("notes/d.org"), "* Saved as\n");
    EXPECT_EQ(doc_path(), home.path() / "notes/d.org");
}

TEST_F(FileCommandsTest, OpenThroughTheDialogOrTheMinibufferKeepsTheEdits) {
    auto a = home.write("notes/a.org", "* A\n");
    auto b = home.write("notes/b.org", "* B\n");
    auto c = home.write("notes/c.org", "* C\n");
    open(a);
    edit("* A\nedited\n");
    dialogs().open_answers = {std::nullopt, std::vector<std::string>{b.string()}};
    act<quorvel::OpenFile>();  // cancelled
    ASSERT_EQ(dialogs().open_requests.size(), 1u);
    EXPECT_TRUE(dialogs().open_requests[0].files);
    EXPECT_FALSE(dialogs().open_requests[0].directories || dialogs().open_requests[0].multiple);
    EXPECT_EQ(doc_path(), a);
    act<quorvel::OpenFile>();
    EXPECT_EQ(doc_path(), b);
    EXPECT_EQ(file("notes/a.org"), "* A\nedited\n");

    dialogs().unavailable = true;
    act<quorvel::OpenFile>();
    EXPECT_EQ(prompt(), "Find file:");
    EXPECT_EQ(input(), "~/notes/");
    answer("~/notes/c.org");
    EXPECT_EQ(doc_path(), c);
    EXPECT_EQ(text(), "* C\n");
}

// Without a note open, the prompt starts in the notes folder, not in the
// folder the program was started from; a path typed with ".." is stored as
// the one place it names.
TEST_F(FileCommandsTest, FindFileStartsInTheNotesFolderAndStoresOneSpelling) {
    auto a = home.write("notes/a.org", "* A\n");
    std::filesystem::create_directories(home.path() / "notes" / "sub");
    std::filesystem::create_directories(home.path() / ".config" / "quorvel");
    dialogs().unavailable = true;
    act<quorvel::OpenFile>();
    EXPECT_EQ(prompt(), "Find file:");
    EXPECT_EQ(input(), "~/Documents/");
    answer("~/notes/sub/../a.org");
    EXPECT_EQ(doc_path(), a);
    const auto last = settings::AppState::load().last_opened_file;
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, a.string());
}

// ---- new file

TEST_F(FileCommandsTest, NewFileKeepsTheEditsAndRewiresTheNewEditor) {
    auto a = home.write("notes/a.org", "* A\n");
    auto b = home.write("notes/b.org", "* B\n");
    open(a);
    edit("* A\nedited\n");
    auto first = read().editor();
    act<quorvel::NewFile>();
    EXPECT_EQ(file("notes/a.org"), "* A\nedited\n");
    EXPECT_FALSE(read().editor() == first);
    EXPECT_FALSE(doc_path());
    EXPECT_EQ(text(), "");

    // Typing in the new buffer reaches the preview.
    with([](AppView& v, AppView::Cx&) { v.show_preview = true; });
    log.calls.clear();
    edit("* Fresh\n");
    EXPECT_TRUE(log.has("preview.update_content * Fresh\n"));
    // A sidebar click opens in the new editor (the untitled note is kept in the save folder).
    sidebar->on_select(b, *window, t.app);
    t.run_until_parked();
    EXPECT_EQ(doc_path(), b);
    EXPECT_TRUE(read().editor() != first);
}

}  // namespace

}  // namespace file_commands_test
