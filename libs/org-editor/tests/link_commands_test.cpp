// Following links through the editor: targets in the text, other notes with
// a search, the ID index on the background pool, what reaches the desktop
// opener and what is refused, and the note saved before another replaces it.

#include "commands_fixture.hpp"

#include "org_editor/link_commands.hpp"
#include "org_core/graph.hpp"
#include "org_editor/link_targets.hpp"
#include "org_editor/note_links.hpp"
#include "platform/log.hpp"

namespace link_commands_test {

namespace {

using namespace org_editor;
using platform::log::Level;

// Gives the tests a home folder with one target for each way a link can go: a note that opens in
// the editor, files for the desktop opener, and a script, a launcher and a folder that are
// refused. The helpers write a note around a link and read back what reached the opener.
class LinkCommands : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        note("notes.org", "* Intro\nhello\n* Tasks\nwork\n");
        note("pic.png", "png");
        // A blank, "#" and "?" in a name are legal on disk but have a meaning of their own in a
        // URL, so this file shows whether the name is encoded on its way to the opener.
        note("a b#c?.png", "png");
        note("Upper.ORG", "* Upper\n");
        note("run.sh", "#!/bin/sh\n");
        // Sets the owner's execute bit along with read and write, so the script really is a
        // program to the file system.
        std::filesystem::permissions(home() / "run.sh", std::filesystem::perms::owner_all);
        note("app.desktop", "[Desktop Entry]\n");
        std::filesystem::create_directory(home() / "folder");
    }
    // The note main.org holding `link` on its second line, the cursor inside it.
    void load_link(const std::string& link, const std::string& name = "main.org") {
        // The targets stand behind the link: a heading that carries both a CUSTOM_ID and an ID,
        // then a radio target. One note thus serves the heading, "#cid", "id:" and plain text
        // links.
        load("* Main\nsee " + link + " here\n* Target\n:PROPERTIES:\n:CUSTOM_ID: cid\n:ID: local-id\n:END:\n"
             "<<<Radio>>> text\n",
             0, name);
        // Two bytes in is just behind the opening brackets. For the default note the link starts
        // at 11, after "* Main\n" and "see ", so the cursor is at 13.
        const std::size_t inside = at(link) + 2;
        select(inside, inside);
    }
    std::string file_url(const std::string& name) {
        // Slashes are left as they are, so the path keeps its shape, while "#" and "?" are encoded
        // and cannot cut the URL into a fragment or a query.
        return "file://" + percent_encode((home() / name).string(), "/");
    }
    std::vector<std::string>& opened() { return t.url_opener().opened; }
};

TEST_F(LinkCommands, WhereALinkLeads) {
    struct Case {
        std::string link;
        std::string document;      // the file shown afterwards
        std::string cursor_on;     // text the cursor is at afterwards (in that file); empty: unmoved
        std::string opened;        // what the desktop opener got; empty: nothing
        std::string refused;       // a warning naming this; empty: none
    };
    // An empty column is a check too: nothing opened, nothing refused. The Radio row expects the
    // cursor at the second "<", because the target is matched as "<<Radio>>" within the triple
    // brackets. Upper.ORG goes to the desktop opener, so the suffix that opens a note in the
    // editor is matched by case.
    const std::vector<Case> cases = {
        {"[[file:notes.org::*Tasks]]", "notes.org", "* Tasks", "", ""},
        {"[[notes.org::hello]]", "notes.org", "hello", "", ""},
        {"[[./notes.org]]", "notes.org", "", "", ""},
        {"[[*Target]]", "main.org", "* Target", "", ""},
        {"[[#cid]]", "main.org", "* Target", "", ""},
        {"[[id:local-id]]", "main.org", "* Target", "", ""},
        {"[[Radio]]", "main.org", "<<Radio>>>", "", ""},
        {"[[*Nowhere]]", "main.org", "", "", ""},
        {"[[https://example.org/a?b#c]]", "main.org", "", "https://example.org/a?b#c", ""},
        {"[[www.example.org]]", "main.org", "", "https://www.example.org", ""},
        {"[[mailto:me@example.org]]", "main.org", "", "mailto:me@example.org", ""},
        {"[[doi:10.1000/x y]]", "main.org", "", "https://doi.org/10.1000/x%20y", ""},
        {"[[file:pic.png]]", "main.org", "", "FILE pic.png", ""},
        {"[[file:a b#c?.png]]", "main.org", "", "FILE a b#c?.png", ""},
        {"[[file:Upper.ORG]]", "main.org", "", "FILE Upper.ORG", ""},
        {"[[file:run.sh]]", "main.org", "", "", "run.sh"},
        {"[[./app.desktop]]", "main.org", "", "", "./app.desktop"},
        {"[[file:folder]]", "main.org", "", "", "folder"},
        {"[[file:missing.png]]", "main.org", "", "", "missing.png"},
        {"[[file://etc/passwd]]", "main.org", "", "", "file://etc/passwd"},
        {"[[ftp://example.org/f]]", "main.org", "", "", "ftp://example.org/f"},
        {"[[ssh://host]]", "main.org", "", "", "ssh://host"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so a refusal logged for one link cannot satisfy the check of
        // the next.
        platform::log::CapturedLog log;
        load_link(c.link);
        const std::size_t before = cursor();
        opened().clear();
        run(handle_follow_link_at_point);
        EXPECT_EQ(editor->read(t.app).document_path(), home() / c.document) << c.link;
        // Without a search the cursor is where the other note opens.
        if (!c.cursor_on.empty()) {
            EXPECT_EQ(cursor(), at(c.cursor_on)) << c.link;
        } else if (c.document == "main.org") {
            EXPECT_EQ(cursor(), before) << c.link;
        }
        std::vector<std::string> expected_opened;
        // The table cannot hold the full URL, since the home folder is known at run time. The five
        // characters of "FILE " are cut off and the URL is built from the name that remains.
        if (c.opened.starts_with("FILE ")) expected_opened.push_back(file_url(c.opened.substr(5)));
        else if (!c.opened.empty()) expected_opened.push_back(c.opened);
        EXPECT_EQ(opened(), expected_opened) << c.link;
        // With an empty column the text looked for is the bare start of the message, so such a row
        // fails on a refusal of whatever link.
        EXPECT_EQ(log.contains(Level::Warn, "Refused to open link " + c.refused), !c.refused.empty()) << c.link;
        EXPECT_EQ(marks().back(), before) << c.link << ": a mark whatever the link led to";
    }
}

// A jump into a folded subtree opens what hides its target, so the next key
// is typed where the cursor is seen; a heading link that leads nowhere says so.
TEST_F(LinkCommands, AJumpIntoAFoldShowsItsTarget) {
    const std::string note_text = "* Intro\nsee [[*Learning Agents]] [[#agents]] [[id:a-id]] [[*Nowhere]]\n"
                             "* Chapter\nintro\n** Learning Agents\n:PROPERTIES:\n:CUSTOM_ID: agents\n"
                             ":ID: a-id\n:END:\nbody\n* End\n";
    for (const std::string link : {"[[*Learning", "[[#agents", "[[id:a-id"}) {
        load(note_text, 0, "fold.org");
        fold(2);
        // Without a closed fold at this point, the later check that no folds remain would pass
        // without testing anything.
        ASSERT_FALSE(folds().empty()) << link;
        select(at(link) + 3, at(link) + 3);
        run(handle_follow_link_at_point);
        EXPECT_EQ(cursor(), at("** Learning Agents")) << link;
        EXPECT_TRUE(folds().empty()) << link << ": the fold hiding the target stays closed";
        // Types at the cursor the jump left, without moving it first. The "Z" must land in front
        // of the heading's stars, which shows that the input and the editor agree on the position.
        input().update(t.app, [](Input& s, Input::Cx& cx) {
            s.edit(cx, [](input::InputCore& c) { c.replace_text_in_range(std::nullopt, "Z"); });
        });
        t.run_until_parked();
        EXPECT_NE(text().find("Z** Learning Agents"), std::string::npos) << link;
    }
    std::vector<std::string> said;
    // Set after the loop, with nothing but the message callback filled in, so the one message
    // collected belongs to the link that leads nowhere.
    NoteLinksGlobal links;
    links.show_message = [&](std::string message, platform::App&) { said.push_back(std::move(message)); };
    t.app.set_global(std::move(links));
    load(note_text, 0, "fold.org");
    select(at("[[*Nowhere") + 3, at("[[*Nowhere") + 3);
    run(handle_follow_link_at_point);
    EXPECT_EQ(said, std::vector<std::string>{"No heading Nowhere"});
}

TEST_F(LinkCommands, AnIdLinkInAnUntitledNoteStaysButLeavesAMark) {
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit("see [[id:nowhere]]\n", 8, *window, cx); });
    t.run_until_parked();
    // Without a path the note has no folder to search, so no lookup is started. The mark is set
    // all the same, at 8, where the cursor stood in the link.
    run(handle_follow_link_at_point);
    EXPECT_FALSE(editor->read(t.app).id_lookup_pending());
    EXPECT_EQ(cursor(), 8u);
    EXPECT_EQ(marks(), std::vector<std::size_t>{8});
    EXPECT_FALSE(editor->read(t.app).document_path());
}

TEST_F(LinkCommands, TheIdIndexIsBuiltInTheBackground) {
    std::filesystem::create_directories(home() / "deep" / "er");
    note("deep/er/one.org", "* One\n:PROPERTIES:\n:ID: id-one\n:END:\n");
    note("deep/two.org", "* Two\n:PROPERTIES:\n:ID: id-two\n:END:\n");
    load("[[id:id-one]] [[id:id-two]] [[id:id-none]]\n", 3, "start.org");
    const Path start = home() / "start.org";

    // Found in a note further down: opened once the scan is back.
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handle_follow_link_at_point(e, *window, cx); });
    EXPECT_TRUE(editor->read(t.app).id_lookup_pending());
    EXPECT_EQ(editor->read(t.app).document_path(), start) << "nothing opens before the scan is back";
    t.run_until_parked();
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "deep/er/one.org");
    EXPECT_EQ(cursor(), 0u);

    // A newer link supersedes the pending scan.
    load("[[id:id-one]] [[id:id-two]]\n", 3, "start.org");
    // Both links are followed within one update, so the first scan has no chance to answer in
    // between. The first link is 13 bytes long and the second starts at 14, which puts 17 inside
    // it.
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) {
        handle_follow_link_at_point(e, *window, cx);
        e.move_cursor_to(17, *window, cx);
        handle_follow_link_at_point(e, *window, cx);
    });
    t.run_until_parked();
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "deep/two.org");

    // The editor moved on to another note before the scan came back.
    load("[[id:id-one]]\n", 3, "start.org");
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handle_follow_link_at_point(e, *window, cx); });
    // The note changes while the scan for start.org is outstanding. Its late answer must not pull
    // the user away from notes.org into one.org.
    ASSERT_TRUE(open(home() / "notes.org").ok());
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "notes.org");

    // An id found nowhere does nothing.
    load("[[id:id-none]]\n", 3, "start.org");
    run(handle_follow_link_at_point);
    EXPECT_EQ(editor->read(t.app).document_path(), start);
    EXPECT_EQ(cursor(), 3u);
}

TEST_F(LinkCommands, TheNotesFolderIndexAnswersForEveryFolderOfIt) {
    std::filesystem::create_directories(home() / "projects");
    std::filesystem::create_directories(home() / "reading");
    // The home path may lead through a symlink. The canonical form is used for the scan and the
    // global, and for the paths compared below, so that they agree.
    const Path notes = platform::fs::canonical_or_self(home());
    const Path alpha = note("projects/alpha.org",
                            ":PROPERTIES:\n:ID: alpha\n:END:\n#+title: Alpha\nwords\n* Plan\n:PROPERTIES:\n:ID: plan\n:END:\n");
    graph::FolderScan scan(notes);
    ASSERT_TRUE(scan.refresh());
    std::vector<std::string> said;
    // The index is built beforehand and shared as const, so these links are answered from it for
    // notes in sibling folders as well as in the linking note's own.
    t.app.set_global(NoteLinksGlobal{notes, std::make_shared<const link_resolver::OrgIdIndex>(scan.id_index()),
                                     [&](std::string message, platform::App&) { said.push_back(std::move(message)); }});
    const std::string links = "[[id:alpha][Alpha]] [[id:plan]] [[id:nowhere]] [[file:../gone.org]]\n";
    // Writes beta.org anew for each link, which puts the editor back in reading/ with a known
    // text. The link is given without its last bracket, so "[[id:alpha]" also finds the one that
    // has a description.
    const auto follow = [&](std::string_view link) {
        load(links, 0, "reading/beta.org");
        select(at(link) + 2, at(link) + 2);
        run(handle_follow_link_at_point);
    };

    // A note's own ID, in a sibling folder, opens the note at its top (not where it was left).
    ASSERT_TRUE(open(alpha).ok());
    select(at("words"), at("words"));
    follow("[[id:alpha]");
    EXPECT_EQ(editor->read(t.app).document_path(), notes / "projects/alpha.org");
    EXPECT_EQ(cursor(), 0u);
    // A heading's ID: the heading.
    follow("[[id:plan]");
    EXPECT_EQ(editor->read(t.app).document_path(), notes / "projects/alpha.org");
    EXPECT_EQ(cursor(), at("* Plan"));
    EXPECT_TRUE(said.empty());

    // What leads nowhere is said, and the note stays.
    follow("[[id:nowhere]");
    follow("[[file:../gone.org]");
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "reading/beta.org");
    // Two failures, two messages, in the order the links were followed. The second names the path
    // as written in the link and not the one it resolves to.
    EXPECT_EQ(said, (std::vector<std::string>{"No note with ID nowhere", "No note ../gone.org"}));

    // A note outside the notes folder looks in its own folder only.
    t.app.set_global(NoteLinksGlobal{notes / "projects", std::make_shared<const link_resolver::OrgIdIndex>(scan.id_index()),
                                     [&](std::string message, platform::App&) { said.push_back(std::move(message)); }});
    load("[[id:alpha]]\n", 3, "reading/beta.org");
    run(handle_follow_link_at_point);
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "reading/beta.org");
    EXPECT_EQ(said.back(), "No note with ID alpha");
}

TEST_F(LinkCommands, AnUnsavedNoteIsSavedBeforeAnotherReplacesIt) {
    const Path main = load("see [[file:notes.org::*Tasks]]\n", 8, "main.org");
    type("edited\n");
    // The typed text went to the end of the note, as the expected file shows, so the cursor has to
    // be put back into the link before it can be followed.
    select(8, 8);
    run(handle_follow_link_at_point);
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "notes.org");
    // Read from disk and not from the editor, which by now shows notes.org: the edit has to be
    // written before the other note takes its place.
    EXPECT_EQ(on_disk(main), "see [[file:notes.org::*Tasks]]\nedited\n");
}

TEST_F(LinkCommands, AnUntitledOrUnsavableNoteIsKept) {
    platform::log::CapturedLog log;
    // The path is absolute, because an untitled note has no folder a relative one could start
    // from. The target exists, so the unsaved text is the one thing that holds the link back.
    const std::string link = "see [[file:" + (home() / "notes.org").string() + "]]\n";
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(link, 8, *window, cx); });
    t.run_until_parked();
    run(handle_follow_link_at_point);
    EXPECT_FALSE(editor->read(t.app).document_path());
    EXPECT_EQ(text(), link);
    EXPECT_TRUE(log.contains(Level::Warn, "Link not followed: the untitled note has unsaved changes"));

    // The note's folder is gone, so saving it fails.
    std::filesystem::create_directory(home() / "gone");
    const Path doomed = load("see [[file:../notes.org]]\n", 8, "gone/doomed.org");
    type("x");
    // Removed after the note was loaded and changed. The editor still has the text, but there is
    // no folder left to write it to.
    std::filesystem::remove_all(home() / "gone");
    select(8, 8);
    run(handle_follow_link_at_point);
    EXPECT_EQ(editor->read(t.app).document_path(), doomed);
    // Still dirty, so the failed save was not taken for a success and the typed "x" is known to be
    // unsaved.
    EXPECT_TRUE(doc().dirty);
    // Just the start of the message is matched, as the reason behind it comes from the failed
    // save.
    EXPECT_TRUE(log.contains(Level::Warn, "Link not followed: "));
}

// Back from a note a link led into: the note the link was in opens again,
// with the cursor where it was; a mark in the same note only moves the cursor.
TEST_F(LinkCommands, GoingBackReopensTheNoteTheMarkWasLeftIn) {
    load_link("[[file:notes.org::*Tasks]]");
    const std::size_t before = cursor();
    run(handle_follow_link_at_point);
    ASSERT_EQ(editor->read(t.app).document_path(), home() / "notes.org");
    // Moves away from where the link led, so the way back has to come from the mark and cannot
    // depend on the cursor in notes.org.
    select(3, 3);
    run(handle_mark_ring_back);
    EXPECT_EQ(editor->read(t.app).document_path(), home() / "main.org");
    EXPECT_EQ(cursor(), before);
    // Going back uses the mark up; a second step back would find none.
    EXPECT_TRUE(marks().empty());

    // The link and its heading are in one note here. The jump goes from 2 to "* A" at 13, and
    // going back returns to 2 without another file being opened.
    const Path start = load("[[*A][to A]]\n* A\n", 2, "start.org");
    run(handle_follow_link_at_point);
    run(handle_mark_ring_back);
    EXPECT_EQ(editor->read(t.app).document_path(), start);
    EXPECT_EQ(cursor(), 2u);
}

TEST_F(LinkCommands, SeventeenJumpsKeepTheSixteenNewestMarks) {
    load("[[*A][a long description for many places]]\n* A\n", 2);
    for (std::size_t i = 1; i <= 17; ++i) {
        // The jumps start at bytes 2 to 18, a different one each time, so the marks can be told
        // apart. The long description keeps all these positions inside the one link.
        select(i + 1, i + 1);
        run(handle_follow_link_at_point);
        EXPECT_EQ(cursor(), at("* A"));
    }
    std::vector<std::size_t> expected;
    // Seventeen marks were set, 2 to 18. The oldest, 2, has dropped out, and the sixteen left are
    // listed from oldest to newest.
    for (std::size_t i = 3; i <= 18; ++i) expected.push_back(i);
    EXPECT_EQ(marks(), expected);
}

TEST_F(LinkCommands, NextAndPreviousLinkAndShellNavigation) {
    load("a [[x]] b [[y]] c <<t>>\n", 0);
    run(handle_next_link);
    EXPECT_EQ(cursor(), 2u);
    run(handle_next_link);
    EXPECT_EQ(cursor(), 10u);
    run(handle_next_link);
    // From the last link the cursor stays put: the search does not wrap to the first one, and
    // "<<t>>" is a target, not a link.
    EXPECT_EQ(cursor(), 10u);
    run(handle_previous_link);
    EXPECT_EQ(cursor(), 2u);
    // Stepping between links leaves no marks, unlike following one.
    EXPECT_TRUE(marks().empty());

    platform::log::CapturedLog log;
    // The target is passed by its bare name, without brackets. When the name is unknown, as in the
    // next call, the cursor stays and a warning names it.
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { navigate_to_internal_link(e, "t", *window, cx); });
    EXPECT_EQ(cursor(), at("<<t>>"));
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { navigate_to_internal_link(e, "missing", *window, cx); });
    EXPECT_EQ(cursor(), at("<<t>>"));
    EXPECT_TRUE(log.contains(Level::Warn, "No heading missing"));
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { navigate_to_internal_link_offset(e, 4, *window, cx); });
    EXPECT_EQ(cursor(), 4u);
    // Moves asked for through these two functions set no marks either, so they add nothing to the
    // way back.
    EXPECT_TRUE(marks().empty());
}

}  // namespace

}  // namespace link_commands_test
