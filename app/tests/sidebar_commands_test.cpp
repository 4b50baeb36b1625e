// The sidebar's new file, new folder, rename and delete, through the
// callbacks the main view gives a recording sidebar.
#include <gtest/gtest.h>

#include "commands/sidebar_commands.hpp"
#include "org_core/state.hpp"
#include "view_harness.hpp"

namespace sidebar_commands_test {

namespace {

class SidebarCommandsTest : public ::testing::Test, public CommandHarness {
protected:
    void call(const quorvel::FileCallback& callback, const Path& path) {
        ASSERT_TRUE(callback);
        callback(path, *window, t.app);
        t.run_until_parked();
    }
    std::size_t prompt_cursor() { return mb().input().read(t.app).core().selections.active().head(); }
    Path notes() { return home.path() / "notes"; }
};

TEST(SidebarCommandNames, NewFileNamesAndRenameCursor) {
    EXPECT_EQ(quorvel::new_file_name("notes"), "notes.org");
    EXPECT_EQ(quorvel::new_file_name("  readme.txt "), "readme.txt");
    EXPECT_EQ(quorvel::new_file_name("version 1.2 plan"), "version 1.2 plan");
    EXPECT_EQ(quorvel::new_file_name(" \t "), std::nullopt);
    EXPECT_EQ(quorvel::rename_cursor("plan.org"), 4u);
    EXPECT_EQ(quorvel::rename_cursor("archive.tar.gz"), 11u);
    EXPECT_EQ(quorvel::rename_cursor("README"), 6u);

    using quorvel::path_after_rename;
    EXPECT_EQ(path_after_rename("/n/a.org", "/n/a.org", "/n/b.org"), Path("/n/b.org"));
    EXPECT_EQ(path_after_rename("/n/sub/a.org", "/n/sub", "/n/old"), Path("/n/old/a.org"));
    EXPECT_EQ(path_after_rename("/n/sub/a.org", "/n/sub/", "/n/old"), Path("/n/old/a.org"));
    EXPECT_EQ(path_after_rename("/n/subway/a.org", "/n/sub", "/n/old"), std::nullopt);
    EXPECT_EQ(path_after_rename("/n/a.org", "/n/a.org.bak", "/n/x"), std::nullopt);
}

TEST_F(SidebarCommandsTest, NewFileIsCreatedOnlyWhenTheNameIsFree) {
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    edit("* A\nedited\n");
    for (auto [typed, created] : {std::pair{"plan", "plan.org"}, {"readme.txt", "readme.txt"},
                                  {"version 1.2 plan", "version 1.2 plan"}}) {
        SCOPED_TRACE(typed);
        call(sidebar->on_new_file, notes());
        EXPECT_EQ(prompt(), "New file name:");
        EXPECT_EQ(input(), "");
        log.calls.clear();
        answer(typed);
        EXPECT_EQ(file(std::string("notes/") + created), "");
        EXPECT_EQ(doc_path(), notes() / created);
        EXPECT_TRUE(log.has("sidebar.refresh"));
    }
    // The dirty note was saved by the switch.
    EXPECT_EQ(file("notes/a.org"), "* A\nedited\n");

    call(sidebar->on_new_file, notes());
    log.calls.clear();
    answer("   ");
    EXPECT_FALSE(log.has("sidebar.refresh"));
    EXPECT_EQ(doc_path(), notes() / "version 1.2 plan");

    // An existing name: nothing written, nothing opened.
    edit("typed in the open note\n");
    call(sidebar->on_new_file, notes());
    answer("a");
    EXPECT_EQ(message(), "File already exists: a.org");
    EXPECT_EQ(file("notes/a.org"), "* A\nedited\n");
    EXPECT_EQ(doc_path(), notes() / "version 1.2 plan");
    EXPECT_EQ(text(), "typed in the open note\n");
    EXPECT_EQ(logs.count("Failed to create file: "), 1);
}

TEST_F(SidebarCommandsTest, NewFolderIsOneLevelAndNeverReplaces) {
    std::filesystem::create_directories(notes());
    call(sidebar->on_new_folder, notes());
    EXPECT_EQ(prompt(), "New folder name:");
    log.calls.clear();
    answer(" archive ");
    EXPECT_TRUE(std::filesystem::is_directory(notes() / "archive"));
    EXPECT_TRUE(log.has("sidebar.refresh"));

    call(sidebar->on_new_folder, notes());
    answer("archive");
    EXPECT_EQ(logs.count("Failed to create folder: "), 1);
    call(sidebar->on_new_folder, notes());
    log.calls.clear();
    answer("");
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(SidebarCommandsTest, RenameNeverReplacesAndTheEditorFollows) {
    home.config_dir();  // where the last opened file is recorded
    auto plan = home.write("notes/plan.org", "* Plan\n");
    auto b = home.write("notes/b.org", "* B\n");
    open(plan);
    edit("* Plan\nunsaved\n");

    call(sidebar->on_rename, plan);
    EXPECT_EQ(prompt(), "Rename to:");
    EXPECT_EQ(input(), "plan.org");
    EXPECT_EQ(prompt_cursor(), 4u);
    log.calls.clear();
    answer(" plan.org ");  // unchanged: nothing, not even a refresh
    EXPECT_FALSE(log.has("sidebar.refresh"));

    // Onto an existing name: both files kept.
    call(sidebar->on_rename, plan);
    answer("b.org");
    EXPECT_EQ(message(), "b.org already exists");
    EXPECT_EQ(logs.count("Failed to rename "), 1);
    EXPECT_EQ(file("notes/b.org"), "* B\n");
    EXPECT_EQ(file("notes/plan.org"), "* Plan\n");

    // The open note: the editor takes the new path, the edits stay (its autosave moves along),
    // and the next save reaches it.
    home.write("notes/#plan.org#", "* Plan\nunsaved\n");
    call(sidebar->on_rename, plan);
    log.calls.clear();
    answer("goals.org");
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_FALSE(std::filesystem::exists(plan));
    EXPECT_EQ(doc_path(), notes() / "goals.org");
    EXPECT_EQ(settings::AppState::load_last_opened_file(), (notes() / "goals.org").string());
    EXPECT_EQ(text(), "* Plan\nunsaved\n");
    EXPECT_FALSE(std::filesystem::exists(notes() / "#plan.org#"));
    EXPECT_EQ(file("notes/#goals.org#"), "* Plan\nunsaved\n");
    window->dispatch_action(quorvel::Save{});
    t.run_until_parked();
    EXPECT_EQ(file("notes/goals.org"), "* Plan\nunsaved\n");
    EXPECT_FALSE(std::filesystem::exists(plan));

    // A folder holding the open note.
    call(sidebar->on_rename, notes());
    EXPECT_EQ(input(), "notes");
    answer("journal");
    EXPECT_EQ(doc_path(), home.path() / "journal/goals.org");
    EXPECT_EQ(file("journal/b.org"), "* B\n");
}

// A note's "name.org~" backup belongs to it: renamed with it, trashed with
// it, never left behind for another note of the old name.
TEST_F(SidebarCommandsTest, TheBackupGoesWithItsNoteAndAFailedRenameSaysWhy) {
    auto a = home.write("notes/a.org", "* A\n");
    home.write("notes/a.org~", "* A before\n");
    auto taken = home.write("notes/taken.org", "* Taken\n");
    home.write("notes/taken.org~", "* Taken before\n");
    auto b = home.write("notes/b.org", "* B\n");
    open(b);

    call(sidebar->on_rename, a);
    answer("c.org");
    EXPECT_EQ(file("notes/c.org"), "* A\n");
    EXPECT_EQ(file("notes/c.org~"), "* A before\n");
    EXPECT_FALSE(std::filesystem::exists(notes() / "a.org~"));

    // Into a folder that is not there: nothing moves, and the line says why.
    struct Case {
        const char* typed;
        const char* said;
    };
    for (const Case& c : {Case{"missing/c.org", "Not renamed: there is no folder missing"},
                          Case{"deep/er/c.org", "Not renamed: there is no folder deep/er"}}) {
        SCOPED_TRACE(c.typed);
        call(sidebar->on_rename, notes() / "c.org");
        answer(c.typed);
        EXPECT_EQ(message(), c.said);
        EXPECT_EQ(file("notes/c.org"), "* A\n");
        EXPECT_EQ(file("notes/c.org~"), "* A before\n");
    }

    // A backup already under the new name is another note's: it stays.
    std::filesystem::remove(taken);
    call(sidebar->on_rename, notes() / "c.org");
    answer("taken.org");
    EXPECT_EQ(file("notes/taken.org"), "* A\n");
    EXPECT_EQ(file("notes/taken.org~"), "* Taken before\n");
    EXPECT_EQ(file("notes/c.org~"), "* A before\n");

    call(sidebar->on_delete, notes() / "taken.org");
    press("y");
    EXPECT_EQ(trash().trashed,
              (std::vector<std::string>{(notes() / "taken.org").string(), (notes() / "taken.org~").string()}));
}

TEST_F(SidebarCommandsTest, DeleteAsksForALowerCaseYAndNeverWritesTheDeletedNoteBack) {
    auto a = home.write("notes/a.org", "* A\n");
    auto b = home.write("notes/b.org", "* B\n");
    auto c = home.write("notes/c.org", "* C\n");
    open(a);
    edit("* A\nedited\n");

    // "n" and "Y" delete nothing.
    for (const char* key : {"n", "Y"}) {
        call(sidebar->on_delete, b);
        EXPECT_EQ(prompt(), "Delete b.org? (y/n)");
        log.calls.clear();
        press(key);
        EXPECT_TRUE(trash().trashed.empty()) << key;
        EXPECT_FALSE(log.has("sidebar.refresh")) << key;
        EXPECT_EQ(doc_path(), a);
    }

    // Another note deleted: the dirty open note is saved before the next file opens.
    sidebar->next_file = c;
    call(sidebar->on_delete, b);
    press("y");
    EXPECT_EQ(trash().trashed, std::vector<std::string>{b.string()});
    EXPECT_TRUE(log.has("sidebar.next_visible_file b.org"));
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_EQ(file("notes/a.org"), "* A\nedited\n");
    EXPECT_EQ(doc_path(), c);
    EXPECT_TRUE(log.has("sidebar.set_active_file c.org"));

    // The open dirty note deleted, with its autosave: the question names the
    // edits, "n" keeps everything, and after "y" the Trash gets what the user
    // saw; opening the one before it does not write it back.
    edit("* C\nnot to keep\n");
    home.write("notes/#c.org#", "* C\nautosaved\n");
    sidebar->next_file = a;
    call(sidebar->on_delete, c);
    EXPECT_EQ(prompt(), "c.org has unsaved edits: delete anyway? (y/n)");
    press("n");
    EXPECT_EQ(trash().trashed.size(), 1u);
    EXPECT_EQ(file("notes/c.org"), "* C\n");
    EXPECT_EQ(text(), "* C\nnot to keep\n");
    call(sidebar->on_delete, c);
    press("y");
    EXPECT_EQ(trash().trashed.at(1), c.string());
    EXPECT_EQ(trash().trashed.back(), (notes() / "#c.org#").string());
    EXPECT_EQ(file("notes/c.org"), "* C\nnot to keep\n");  // the fake trash leaves it: what went to the Trash
    EXPECT_EQ(doc_path(), a);

    // The only file (or a folder holding the open note): nothing opens; the
    // deleted open note is dropped for an empty one.
    edit("* A\nnot to keep either\n");
    sidebar->next_file.reset();
    call(sidebar->on_delete, notes());
    EXPECT_EQ(prompt(), "a.org has unsaved edits: delete anyway? (y/n)");
    press("y");
    EXPECT_EQ(trash().trashed.back(), notes().string());
    EXPECT_EQ(file("notes/a.org"), "* A\nnot to keep either\n");
    EXPECT_FALSE(doc_path());
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(editor().document().dirty);

    open(b);
    call(sidebar->on_delete, home.path() / "other");
    press("y");
    EXPECT_EQ(doc_path(), b);
}

}  // namespace

}  // namespace sidebar_commands_test
