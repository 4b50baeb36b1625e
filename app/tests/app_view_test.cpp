/*
 * Drives the main view in a headless window, with fake panels that write the calls they receive
 * into one shared log. Most tests set the view's flags or send keys and mouse events, run the
 * executor until it is parked so that observers and background work have finished, and then check
 * element bounds, the log or the editor's text. The log is cleared between phases so that a check
 * speaks of the last step alone. The drag arithmetic and the free note names are checked by
 * calling plain functions, with no window.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "view_harness.hpp"
#include "component/init.hpp"
#include "interceptor/keystroke_interceptor.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/universal_argument.hpp"
#include "main_view/app_view.hpp"
#include "sidebar/sidebar_fit.hpp"
#include "windows/main_view_commands.hpp"
#include "main_view_port/untitled_note.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/prefix_arg.hpp"
#include "platform/div.hpp"
#include "platform/menu.hpp"
#include "globals/app_globals.hpp"
#include "window_host/bounds_writer.hpp"

namespace app_view_test {

namespace {

using org_editor::OrgEditor;
using quorvel::AppView;
using quorvel::Path;

// The harness is a plain second base and not a fixture, because SwitchDocument builds a new one
// for each row of its table.
class AppViewTest : public ::testing::Test, public ViewHarness {};

TEST_F(AppViewTest, AFreshViewShowsHeaderEditorAndNoPane) {
    EXPECT_TRUE(window->bounds_of("editor-header"));
    EXPECT_EQ(window->bounds_of("editor-header")->size.height, 40);
    EXPECT_TRUE(window->bounds_of("editor-only"));
    EXPECT_TRUE(window->bounds_of("editor"));
    // An element that was not drawn has no bounds, so an empty result here means that the pane or
    // line is absent from the frame.
    for (const char* id : {"split-content", "preview-pane", "sidebar-pane", "panel-divider", "minibuffer-line",
                           "universal-argument-line", "dirty-dot"})
        EXPECT_FALSE(window->bounds_of(id)) << id;
    EXPECT_TRUE(window->bounds_of("titlebar-sidebar-toggle"));
    // With no side pane the header spans the whole 900 px window. With a pane at its 0.33 share it
    // would be about 602 px: 900 less 297 for the pane and 1 for the divider.
    EXPECT_EQ(window->bounds_of("editor-header")->size.width, 900);
    const AppView& v = read();
    EXPECT_FALSE(v.show_preview || v.show_sidebar || v.show_graph || v.show_backlinks || v.show_column_view);
    with([](AppView& v, AppView::Cx& cx) { v.install_menus(cx); });
    std::string labels = menu_labels();
    // The wording follows the flags: "Turn On" is offered because the panels are off.
    for (const char* item : {"Turn On Preview", "Turn On Sidebar", "Turn On Backlinks", "Turn On Graph View"})
        EXPECT_NE(labels.find(item), std::string::npos) << item;
}

// The view is put together by hand so that the log can be read between construction and the first
// run of the executor.
TEST(AppViewConstruction, CallbacksInConstructionOrder) {
    test_support::TempHome home;
    // The folder exists before the view does, because the scan expected further down is the one of
    // Documents.
    std::filesystem::create_directories(home.path() / "Documents");
    platform::TestApp t;
    component::init(t.app);
    org_highlight::register_language();
    t.app.set_global(quorvel::SettingsGlobal{settings::AppSettings{}});
    t.app.set_global(quorvel::UaGlobal{});
    HeadlessHost host{t};
    // The window draws an empty div and never the view, so no call in the log can come from
    // rendering.
    auto window = t.open_window([](platform::Window&, platform::App&) { return platform::AnyElement(platform::div()); });
    Log log;
    quorvel::PanelPorts ports{std::make_shared<FakePreview>(log), std::make_shared<FakeSidebar>(log),
                              std::make_shared<FakeGraph>(log), std::make_shared<FakeColumns>(log),
                              std::make_shared<FakeBacklinks>(log)};
    auto writer = quorvel::BoundsWriter::create(t.app, [](const quorvel::SavedBounds&) {});
    auto view = t.app.new_entity<AppView>(
        [&](AppView::Cx& cx) { return AppView::make(*window, host, writer, std::move(ports), quorvel::main_view_commands(), cx); });
    // The whole list is compared, so an extra call or a changed order fails as well. The column
    // view's fake is expected to hear nothing.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"preview.set_on_link_click", "sidebar.set_on_file_select",
                                                   "graph.set_on_node_click", "backlinks.set_on_file_open"}));
    // The folder is scanned on the pool, once, for both panels.
    log.calls.clear();
    // The scan's result reaches the panels only once the executor runs, which is why neither
    // set_graph call is in the list above.
    t.run_until_parked();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"backlinks.set_graph Documents", "graph.set_graph Documents"}));
    // The editor has the focus.
    EXPECT_TRUE(window->is_focused(view.read(t.app).editor().read(t.app).input().read(t.app).focus_handle.id()));
}

TEST_F(AppViewTest, EditorObserverFollowsTheFlags) {
    auto a = home.write("notes/a.org", "* A\n");
    open(a);
    // The sidebar is told of the active file even while it is hidden. The linked files, the graph
    // and the preview hear of it only when their flag is set.
    EXPECT_TRUE(log.has("sidebar.set_active_file a.org"));
    EXPECT_FALSE(log.has("backlinks.set_active_file a.org"));
    EXPECT_FALSE(log.has("graph.follow_file a.org"));
    // Entries for the preview carry the text after the call's name, so the prefix is compared to
    // catch an update with whatever content.
    for (const auto& c : log.calls) EXPECT_FALSE(c.starts_with("preview.update_content")) << c;
    log.calls.clear();
    // The flags are written without a notify. It is the edit below that makes the observer run,
    // and it must read the flags as they are then, not as they were when it was registered.
    with([](AppView& v, AppView::Cx&) {
        v.show_preview = true;
        v.show_backlinks = true;
        v.show_graph = true;
    });
    edit("* A\nmore\n");
    EXPECT_TRUE(log.has("preview.update_content * A\nmore\n"));
    EXPECT_TRUE(log.has("backlinks.set_active_file a.org"));
    EXPECT_TRUE(log.has("graph.follow_file a.org"));
    // The header shows the unsaved dot.
    EXPECT_TRUE(window->bounds_of("dirty-dot"));
}

TEST_F(AppViewTest, AReplacedEditorIsTheOneObserved) {
    auto a = home.write("notes/a.org", "* A\n");
    // The new editor is made outside the view, so nothing observes it on the view's behalf until
    // replace_editor takes it in.
    auto fresh = t.app.new_entity<OrgEditor>([&](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
    with([&](AppView& v, AppView::Cx& cx) { v.replace_editor(fresh, *window, cx); });
    t.run_until_parked();
    log.calls.clear();
    // The file is opened through the editor's own handle and not through the view, so the sidebar
    // can hear of it only if the view now observes this editor. A failed ASSERT_TRUE leaves just
    // the lambda, not the test.
    fresh.update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { ASSERT_TRUE(e.open_file(a, *window, cx)); });
    t.run_until_parked();
    EXPECT_TRUE(log.has("sidebar.set_active_file a.org"));
    EXPECT_EQ(read().editor(), fresh);
    // Replacing the editor has to move the focus too, or the keys would still go to the input of
    // the old one.
    EXPECT_TRUE(window->is_focused(fresh.read(t.app).input().read(t.app).focus_handle.id()));
}

TEST_F(AppViewTest, SettingsObserver) {
    // last_layout is filled in by drawing, so a frame is needed before it can be read.
    window->draw();
    ASSERT_TRUE(editor().input().read(t.app).view.last_layout);
    EXPECT_TRUE(editor().input().read(t.app).view.last_layout->wrap_width) << "soft wrap is on by default";
    int minibuffer_notes = 0;
    auto counting = t.app.observe(read().minibuffer().id(), [&](platform::App&) {
        ++minibuffer_notes;
        return true;
    });
    // Three settings change within one update, so the observer has to deal with them together. The
    // list at the end allows the graph a single apply_settings call for all three.
    t.app.update_global<quorvel::SettingsGlobal>([](quorvel::SettingsGlobal& g, platform::App&) {
        g.settings.animations = false;
        g.settings.line_numbers = true;
        g.settings.soft_wrap = false;
    });
    t.run_until_parked();
    // The input's flag changes at once, while last_layout still holds the previous frame's lines;
    // hence the separate check after the next draw.
    EXPECT_FALSE(editor().input().read(t.app).core().soft_wrap);
    // Soft Wrap off shows at the next frame: the lines are laid out unwrapped.
    window->draw();
    EXPECT_FALSE(editor().input().read(t.app).view.last_layout->wrap_width);
    EXPECT_FALSE(read().minibuffer().read(t.app).animations);
    EXPECT_EQ(minibuffer_notes, 0);  // the flag is set without a redraw
    EXPECT_TRUE(editor().line_numbers());
    EXPECT_NE(menu_labels().find("Hide Line Numbers"), std::string::npos);
    // The exact list also shows that a change of settings makes no call to the other panels, such
    // as a new folder scan handed to them.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"graph.apply_settings numbers"}));
}

TEST_F(AppViewTest, PendingKeysAndTheUniversalArgumentLine) {
    (void)quorvel::register_keybindings(t.app);
    auto interceptor = quorvel::install_keystroke_interceptor(t.app);
    // Both globals get downgraded handles, so they refer to the view's minibuffer and editor
    // without keeping them alive.
    t.app.set_global(quorvel::MinibufferGlobal{read().minibuffer().downgrade(), read().editor().downgrade()});
    t.app.update_global<quorvel::UaGlobal>([&](quorvel::UaGlobal& g, platform::App&) { g.editor = read().editor().downgrade(); });
    // ctrl-c alone is the start of longer bindings, so it stays pending and the minibuffer shows
    // it with a trailing dash.
    window->simulate_keystrokes("ctrl-c");
    t.run_until_parked();
    EXPECT_EQ(read().minibuffer().read(t.app).line_text(t.app), "C-c-");
    ASSERT_TRUE(window->bounds_of("minibuffer-line"));
    t.advance_clock(std::chrono::milliseconds(200));  // it has slid into place
    window->draw();
    // The minibuffer lies over the bottom of the content, taking no room.
    EXPECT_EQ(window->bounds_of("minibuffer-line")->origin.y + 28, 676);
    // Escape drops the pending C-c first; otherwise ctrl-u would be taken as the next key of that
    // sequence instead of starting a universal argument.
    window->simulate_keystrokes("escape ctrl-u");
    t.advance_clock(std::chrono::milliseconds(200));  // the minibuffer's closing ends
    auto line = window->bounds_of("universal-argument-line");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size.height, 24);
    // This line is 24 px high and shares the bottom edge at 676, so it begins at y 652.
    EXPECT_EQ(line->origin.y + 24, 676);
    window->simulate_keystrokes("ctrl-c");
    t.run_until_parked();
    // The argument typed so far stays in front of the keys still pending, so the user sees the
    // whole input.
    EXPECT_EQ(read().minibuffer().read(t.app).line_text(t.app), "C-u C-c-");
}

TEST_F(AppViewTest, PreviewLinkRouter) {
    auto other = home.write("notes/x.org", "intro\n* H\nbody\n");
    home.write("notes/x.md", "# x\n");
    auto a = home.write("notes/a.org",
                        "* Top\nSee[fn:n] and more.\n* Big Plan\n:PROPERTIES:\n:ID: abc\n:END:\n[fn:n] The note.\n");
    open(a);
    std::string base = text();
    struct Case {
        const char* url;
        bool handled;
        std::size_t cursor;  // after the click
        const char* document;
    };
    // Offsets are searched for in the loaded text, so the note can be edited without recounting.
    // Here the reference is at 9, the heading at 26 and the definition at 65. The definition needs
    // the longer search string, since the bare label is found first at the reference.
    const std::size_t def = base.find("[fn:n] The");
    const std::size_t ref = base.find("[fn:n]");
    const std::size_t plan = base.find("* Big Plan");
    // Handled means that the router knows this kind of link, not that it found a target: a missing
    // footnote is handled and leaves the cursor at 0. The escaped heading name and the ID both
    // lead to the same heading. A file that is not Org and the web links are declined, so the
    // caller can deal with them.
    const Case cases[] = {
        {"org-fnote://def/n", true, def, "a.org"},
        {"org-fnote://ref/n", true, ref, "a.org"},
        {"org-fnote://def/missing", true, 0, "a.org"},
        {"org-fnote://other/n", true, 0, "a.org"},
        {"org-internal://Big%20Plan", true, plan, "a.org"},
        {"org-id://abc", true, plan, "a.org"},
        {"file://x.md", false, 0, "a.org"},
        {"http:/", false, 0, "a.org"},
        {"https://example.org", false, 0, "a.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        open(a);
        // The cursor goes back to the start for every row; otherwise a link that should move
        // nothing would be judged by where the previous row left it.
        read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.move_cursor_to(0, *window, cx); });
        bool handled = preview->on_link(c.url, *window, t.app);
        t.run_until_parked();
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(name_of(*editor().document_path()), c.document);
        // The cursor may stand up to two bytes past the target: for the heading at 26 the offsets
        // 26 to 28 pass, which covers a cursor placed after the star and the space.
        EXPECT_GE(editor().cursor_offset(t.app), c.cursor);
        EXPECT_LE(editor().cursor_offset(t.app), c.cursor + 2);
    }
    // Another Org file, with a heading search.
    bool handled = preview->on_link("file://" + other.string() + "::*H", *window, t.app);
    t.run_until_parked();
    EXPECT_TRUE(handled);
    EXPECT_EQ(name_of(*editor().document_path()), "x.org");
    // "intro" and its newline are six bytes, so the cursor must be at exactly 6, without the slack
    // the table allows.
    EXPECT_EQ(editor().cursor_offset(t.app), std::string("intro\n").size());
}

TEST_F(AppViewTest, ImageViewerFromTheSidebar) {
    auto a = home.write("notes/a.org", "* A\n");
    // The content is no picture, so the viewer has to open without depending on a successful
    // decode.
    auto png = home.write("notes/pic.png", "not really a png");
    open(a);
    // The edit leaves the note unsaved, which lets the test tell the two selections apart: the
    // image only covers the buffer, the other note replaces it and so forces a save.
    edit("* A\nunsaved\n");
    sidebar->on_select(png, *window, t.app);
    t.run_until_parked();
    EXPECT_TRUE(read().image_viewer_open);
    EXPECT_TRUE(window->bounds_of("image-viewer-scroll"));
    EXPECT_EQ(window->title(), "pic.png");
    EXPECT_EQ(text(), "* A\nunsaved\n");  // the buffer is kept
    auto b = home.write("notes/b.org", "* B\n");
    // Choosing a note has to do two things, close the viewer and switch the document; the checks
    // below cover both.
    sidebar->on_select(b, *window, t.app);
    t.run_until_parked();
    EXPECT_FALSE(read().image_viewer_open);
    EXPECT_FALSE(window->bounds_of("image-viewer-scroll"));
    EXPECT_EQ(name_of(*editor().document_path()), "b.org");
    EXPECT_EQ(test_support::TempHome::read(a), "* A\nunsaved\n");  // saved before the switch
}

TEST(AppViewSwitch, SwitchDocument) {
    // The state of the editor before the switch. It decides whether something must be saved first,
    // where to, and whether that can succeed.
    enum class Start { Clean, DirtyTitled, DirtyUntitled, FailingSave };
    struct Case {
        const char* name;
        Start start;
        bool target_is_fifo;
        bool switched;
        const char* message_prefix;  // empty: no message
    };
    const Case cases[] = {
        {"clean: switched", Start::Clean, false, true, ""},
        {"dirty with a file: saved first", Start::DirtyTitled, false, true, ""},
        {"dirty untitled: saved under a free name", Start::DirtyUntitled, false, true, "Saved untitled note as ~/Documents/"},
        // The note went with its folder: the switch waits for where to save it.
        {"note gone from disk: not switched before the answer", Start::FailingSave, false, false, ""},
        {"a FIFO is not opened", Start::DirtyTitled, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own HOME, app and view, so files and names taken in one row cannot
        // change the outcome of another.
        ViewHarness h;
        // Writing the regular target also creates the folder t, which mkfifo needs for the pipe,
        // as it makes no parent folders.
        auto target = h.home.write("t/target.org", "* Target\n");
        if (c.target_is_fifo) {
            target = h.home.path() / "t" / "pipe.org";
            // Opening a FIFO to read blocks until something writes to it, so a switch that tried
            // would hang the test instead of failing it.
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        }
        Path a;
        std::string taken;
        if (c.start == Start::Clean || c.start == Start::DirtyTitled || c.start == Start::FailingSave) {
            a = h.home.write("d/a.org", "* A\n");
            h.open(a);
        }
        if (c.start != Start::Clean) h.edit("* A\nedited\n");
        if (c.start == Start::DirtyUntitled) {
            // The name the note would be saved under is taken by another file beforehand, so the
            // save has to move on to the same name with _2.
            taken = h.editor().display_name();
            h.home.write("Documents/" + taken + ".org", "someone else's\n");
        }
        if (c.start == Start::FailingSave) {
            // Moving the folder away would not be enough, since a save could create it again. A
            // plain file under the old name makes that impossible.
            std::filesystem::rename(h.home.path() / "d", h.home.path() / "d-moved");
            h.home.write("d", "a file where the folder was");
        }
        auto result = h.with([&](AppView& v, AppView::Cx& cx) { return v.switch_document(target, *h.window, cx); });
        h.t.run_until_parked();
        EXPECT_EQ(result.ok(), c.switched);
        auto shown = h.editor().document_path();
        // An untitled note has no path, so the optional is tested before it is compared.
        EXPECT_EQ(shown && *shown == target, c.switched);
        std::string said = h.message().value_or("");
        if (*c.message_prefix) EXPECT_TRUE(said.starts_with(c.message_prefix)) << said;
        else EXPECT_EQ(said, "");
        // When the switch goes through, the edit must be on disk; when the FIFO is refused, the
        // edit must still be in the editor.
        if (c.start == Start::DirtyTitled && !c.target_is_fifo) EXPECT_EQ(test_support::TempHome::read(a), "* A\nedited\n");
        if (c.start == Start::DirtyTitled && c.target_is_fifo) EXPECT_EQ(h.text(), "* A\nedited\n");
        if (c.start == Start::DirtyUntitled) {
            // Both files are read: the one that was there keeps its content and the note goes
            // beside it.
            EXPECT_EQ(test_support::TempHome::read(h.home.path() / "Documents" / (taken + ".org")), "someone else's\n");
            EXPECT_EQ(test_support::TempHome::read(h.home.path() / "Documents" / (taken + "_2.org")), "* A\nedited\n");
        }
        if (c.start == Start::FailingSave) {
            // After a save that could not be made the text and its dirty mark both stay, so the
            // edit is neither lost nor taken for saved.
            EXPECT_EQ(h.text(), "* A\nedited\n");
            EXPECT_TRUE(h.editor().document().dirty);
        }
    }
}

TEST(AppViewDrags, SidePanelFraction) {
    struct Case {
        float start_fraction, start_x, x, width, expected;
    };
    // Moving left widens the pane: from 600 to 510 is 90 of 900 px, so 0.1 is added to 0.33.
    // Results are held between 0.15 and 0.85, however far the mouse goes. A width of zero gives
    // the starting share back, as there is nothing to divide by.
    const Case cases[] = {
        {0.33f, 600, 600, 900, 0.33f},  {0.33f, 600, 510, 900, 0.43f}, {0.33f, 600, 690, 900, 0.23f},
        {0.33f, 600, 0, 900, 0.85f},    {0.33f, 600, 900, 900, 0.15f}, {0.5f, 10, 5000, 900, 0.15f},
        {0.4f, 600, 100, 0, 0.4f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(quorvel::side_panel_fraction_after_drag(c.start_fraction, c.start_x, c.x, c.width), c.expected, 1e-4)
            << c.x;
}

TEST(AppViewDrags, SidebarEdge) {
    struct Case {
        float start_width, start_x, x, left, folder;
        std::optional<std::pair<float, float>> expected;
    };
    // The total is the starting width plus the distance moved, and one pixel of it is the line
    // between the panes. In the second row 580 leaves 579, shared as 140 to 240, which gives 213.3
    // and 365.7. In the last row 419 would give the left pane about 63, so it is raised to 120 and
    // the folder pane takes the remaining 299.
    const Case cases[] = {
        {380, 380, 381, 140, 240, std::nullopt},                // within 2 px of the total
        {380, 380, 580, 140, 240, std::pair{213.3f, 365.7f}},  // the ratio kept
        {380, 380, 0, 140, 240, std::pair{120.0f, 240.0f}},    // never below 361 in total
        {380, 380, 2000, 140, 240, std::pair{294.4f, 504.6f}}, // never above 800
        {400, 380, 400, 60, 340, std::pair{120.0f, 299.0f}},   // the left pane at least 120
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto got = quorvel::sidebar_widths_after_drag(c.start_width, c.start_x, c.x, c.left, c.folder);
        // This has to be an ASSERT, because both optionals are read below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_GE(got->first, 120 - 1e-3);
        EXPECT_GE(got->second, 240 - 1e-3);
        // The extra pixel is the line between the panes, which counts towards the limits on the
        // total.
        float total = got->first + got->second + 1;
        EXPECT_GE(total, 361 - 1e-3);
        EXPECT_LE(total, 800 + 1e-3);
        // The expected widths are rounded to one decimal, so half a pixel is allowed.
        EXPECT_NEAR(got->first, c.expected->first, 0.5);
        EXPECT_NEAR(got->second, c.expected->second, 0.5);
    }
}

TEST_F(AppViewTest, HeaderDoubleClickTogglesMaximise) {
    auto b = window->bounds_of("editor-header");
    ASSERT_TRUE(b);
    platform::Point p{b->origin.x + 300, b->origin.y + 20};
    // A double click arrives as two clicks, with counts 1 and 2. Only the second may toggle, so
    // the host must have counted exactly one.
    window->simulate_click(p, {}, 1);
    window->simulate_click(p, {}, 2);
    t.run_until_parked();
    EXPECT_EQ(host.maximize_toggles, 1);
}

TEST(UntitledNote, FreeNames) {
    test_support::TempHome home;
    settings::AppSettings s;
    s.default_save_directory = "~/new/folder/";
    auto first = quorvel::free_untitled_note_path("note", s);
    ASSERT_TRUE(first);
    // The folder does not exist yet, and the tilde has to resolve to the temporary HOME.
    EXPECT_EQ(*first, home.path() / "new/folder/note.org");
    home.write("new/folder/note.org", "x");
    home.write("new/folder/note_2.org", "x");
    // Both the plain name and the _2 name are taken by now, so the numbering goes on to 3.
    EXPECT_EQ(*quorvel::free_untitled_note_path("note", s), home.path() / "new/folder/note_3.org");
    s.default_save_directory = "";
    EXPECT_EQ(*quorvel::free_untitled_note_path("note", s), home.config_dir() / "note.org");
}

}  // namespace

namespace {

TEST_F(AppViewTest, EscapeLeavesTheGraphsLocalModeOnlyWhileTheGraphIsShown) {
    // The first dispatch is made with the graph hidden and must have no effect. The second is the
    // same action after the flag is set and the view redrawn.
    window->dispatch_action(graph_view::ExitLocalGraph{});
    t.run_until_parked();
    EXPECT_FALSE(log.has("graph.exit_local_mode"));
    with([](AppView& v, AppView::Cx& cx) {
        v.show_graph = true;
        cx.notify();
    });
    t.run_until_parked();
    window->dispatch_action(graph_view::ExitLocalGraph{});
    t.run_until_parked();
    EXPECT_TRUE(log.has("graph.exit_local_mode"));
}

}  // namespace

namespace {

// F6 and Shift+F6 take the keys round the editor and the panels shown,
// passing over a panel that takes none; Escape in a panel brings them back
// to the editor, after leaving the graph's local mode.
TEST_F(AppViewTest, F6GoesRoundThePanelsShownAndEscapeComesBack) {
    install_keys();
    // Reads the real focus in the window, not a record kept by the view, so a step passes only if
    // the keys would truly arrive there.
    auto where = [&]() -> std::string {
        if (window->is_focused(editor().input().read(t.app).focus_handle.id())) return "editor";
        if (sidebar->keys.has(*window)) return "sidebar";
        if (graph->keys.has(*window)) return "graph";
        if (backlinks->keys.has(*window)) return "backlinks";
        return "none";
    };
    auto press = [&](const char* keys) {
        window->simulate_keystrokes(keys);
        t.run_until_parked();
        return where();
    };
    auto show = [&](bool sidebar_shown, bool graph_shown, bool backlinks_shown) {
        with([&](AppView& v, AppView::Cx& cx) {
            v.show_sidebar = sidebar_shown;
            v.show_graph = graph_shown;
            v.show_backlinks = backlinks_shown;
            cx.notify();
        });
        // The panels are drawn before the keys are handed out, and every part of the test then
        // starts from the editor.
        t.run_until_parked();
        window->draw();
        with([&](AppView& v, AppView::Cx& cx) { v.keys_back_to_editor(*window, cx); });
        t.run_until_parked();
    };
    show(false, false, false);
    EXPECT_EQ(press("f6"), "editor") << "nothing shown: the keys stay";
    show(true, false, true);
    // Each step starts where the one before it ended, so the order of the rows matters: forwards
    // through sidebar, linked files and editor, then the same way backwards.
    const std::pair<const char*, const char*> steps[] = {
        {"f6", "sidebar"}, {"f6", "backlinks"}, {"f6", "editor"}, {"shift-f6", "backlinks"},
        {"shift-f6", "sidebar"}, {"escape", "editor"}, {"shift-f6", "backlinks"}, {"escape", "editor"},
    };
    for (const auto& [keys, expected] : steps) EXPECT_EQ(press(keys), expected) << keys;
    sidebar->keys.takes_keys = false;
    EXPECT_EQ(press("f6"), "backlinks") << "a panel that takes no keys is passed over";
    // The sidebar takes keys again, because the next part counts it as the first of its two F6
    // steps.
    sidebar->keys.takes_keys = true;

    // The graph in place of the linked files: Escape leaves its local mode first.
    show(true, true, true);
    // One press reaches the sidebar and the next the graph. With both flags set the graph is shown
    // in place of the linked files, so it is the second stop.
    EXPECT_EQ(press("f6 f6"), "graph");
    graph->local = true;
    log.calls.clear();
    // The first Escape is used up by leaving the local mode and the focus stays in the graph; only
    // the second goes back to the editor.
    EXPECT_EQ(press("escape"), "graph");
    EXPECT_TRUE(log.has("graph.exit_local_mode"));
    EXPECT_EQ(press("escape"), "editor");
    // Escape in the editor is not the panels' to take.
    log.calls.clear();
    EXPECT_EQ(press("escape"), "editor");
}

// The body's four modes, chosen graph first, then preview, then backlinks.
TEST_F(AppViewTest, BodyModesInTheirOrderWithTheSidePaneAtItsShare) {
    // With animations on, the editor stays drawn under the preview for the cross-fade, and the
    // checks that the other modes are absent would fail.
    read().minibuffer().update(t.app, [](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx&) { m.animations = false; });
    struct Case {
        bool graph, preview, backlinks;
        const char* shown;   // the mode's element
        const char* pane;    // the right-hand pane, or none
    };
    // The rows with several flags set fix the precedence: the graph wins with all three on, and
    // the preview wins over the linked files.
    const Case cases[] = {
        {false, false, false, "editor-only", nullptr},
        {true, false, false, "split-content", "graph-pane"},
        {true, true, true, "split-content", "graph-pane"},
        {false, true, false, "preview-pane", nullptr},
        {false, true, true, "preview-pane", nullptr},
        {false, false, true, "split-content", "backlinks-pane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.pane ? std::string(" ") + c.pane : ""));
        with([&](AppView& v, AppView::Cx& cx) {
            v.show_graph = c.graph;
            v.show_preview = c.preview;
            v.show_backlinks = c.backlinks;
            cx.notify();
        });
        t.run_until_parked();
        EXPECT_TRUE(window->bounds_of(c.shown));
        EXPECT_TRUE(window->bounds_of("editor-header"));
        for (const char* other : {"editor-only", "split-content", "preview-pane"})
            if (std::string(other) != c.shown) EXPECT_FALSE(window->bounds_of(other)) << other;
        for (const char* pane : {"graph-pane", "backlinks-pane"})
            if (!c.pane || std::string(pane) != c.pane) EXPECT_FALSE(window->bounds_of(pane)) << pane;
        EXPECT_EQ(bool(window->bounds_of("fake-preview")), std::string(c.shown) == "preview-pane");
        // The full-width modes end here; what follows measures the split.
        if (!c.pane) continue;
        auto pane = window->bounds_of(c.pane);
        auto divider = window->bounds_of("panel-divider");
        auto header = window->bounds_of("editor-header");
        ASSERT_TRUE(pane && divider && header);
        // A share of 0.33 of 900 px is 297, which leaves 602 for the left column beside the 1 px
        // divider.
        EXPECT_NEAR(pane->size.width, 0.33 * 900, 1);
        EXPECT_EQ(divider->size.width, 1);
        // The left column (header, content) takes the rest; the pane sits at the right edge.
        EXPECT_NEAR(header->size.width + 1 + pane->size.width, 900, 1);
        EXPECT_NEAR(pane->origin.x + pane->size.width, 900, 1);
    }
}

// The preview covers the editor, which stays drawn under it for the
// cross-fade: a press or a drag there is the preview's, the hidden editor's
// cursor stays where it was and the pointer shows no text cursor of it.
TEST_F(AppViewTest, ThePreviewTakesThePointerFromTheEditorUnderIt) {
    // Without animations the hidden editor would not be there to receive a press, and the test
    // would prove nothing.
    ASSERT_TRUE(read().minibuffer().read(t.app).animations) << "the editor stays drawn under the preview";
    read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
        // The note has several lines so that a press or drag reaching the editor would move the
        // cursor away from 0.
        e.apply_edit("* Heading\nfirst line of the note\nsecond line of the note\n", 0, *window, cx);
    });
    with([](AppView& v, AppView::Cx& cx) {
        v.show_preview = true;
        cx.notify();
    });
    t.run_until_parked();
    auto pane = window->bounds_of("preview-container");
    ASSERT_TRUE(pane);
    platform::Point from = pane->origin + platform::Point{60, 40}, to = pane->origin + platform::Point{300, 80};
    window->simulate_mouse_down(from);
    // The button is passed along so that the move counts as a drag, which in an editor would
    // extend a selection.
    window->simulate_mouse_move(to, platform::MouseButton::left);
    window->simulate_mouse_up(to);
    t.run_until_parked();
    EXPECT_TRUE(log.has("preview.press"));
    EXPECT_EQ(editor().cursor_offset(t.app), 0u);
    EXPECT_EQ(window->cursor_style_at(from), platform::CursorStyle::arrow) << "no text cursor of the hidden editor";
}

// The divider drag through the window: the pane follows the mouse within
// 15 % and 85 % of the width, and the release ends the drag. The line is 1 px;
// a press a few pixels beside it still takes it, over the panes on either
// side, and the pointer shows that it would.
TEST_F(AppViewTest, DraggingThePanelDividerThroughTheWindow) {
    with([](AppView& v, AppView::Cx& cx) {
        v.show_graph = true;
        cx.notify();
    });
    t.run_until_parked();
    auto divider = window->bounds_of("panel-divider");
    ASSERT_TRUE(divider);
    const float x = divider->origin.x, y = divider->origin.y + 100;
    // Each side is pressed and released in turn, so the flag is clear again before the next press.
    for (float dx : {-3.0f, 3.0f}) {
        const platform::Point at{x + dx, y};
        EXPECT_EQ(window->cursor_style_at(at), platform::CursorStyle::resize_left_right) << dx;
        window->simulate_mouse_down(at);
        EXPECT_TRUE(read().dragging_side_divider) << dx;
        window->simulate_mouse_up(at);
        t.run_until_parked();
        EXPECT_FALSE(read().dragging_side_divider);
    }
    window->simulate_mouse_down({x + 8, y});  // further off, the press is the pane's own
    EXPECT_FALSE(read().dragging_side_divider);
    window->simulate_mouse_up({x + 8, y});
    window->simulate_mouse_down({x, y});
    EXPECT_TRUE(read().dragging_side_divider);
    // The divider starts at about x 602, and every step is measured from the press, not from the
    // step before. Moving 90 px left adds 0.1 to 0.33, so 387 px. At x 5 the share alone would
    // allow 765 px, but the editor's least width is kept. At x 895 the lower bound of 0.15 gives
    // 135 px.
    struct Step {
        float to_x;
        double pane;
    };
    // At its largest share the pane still leaves the editor its least width.
    for (const Step& s : {Step{x - 90, 0.43 * 900}, Step{5, 900 - quorvel::min_editor_width - 1}, Step{895, 0.15 * 900}}) {
        SCOPED_TRACE(s.to_x);
        window->simulate_mouse_move({s.to_x, y}, platform::MouseButton::left);
        t.run_until_parked();
        auto pane = window->bounds_of("graph-pane");
        ASSERT_TRUE(pane);
        EXPECT_NEAR(pane->size.width, s.pane, 1);
    }
    // The release comes far from the divider and at another height, and must end the drag all the
    // same.
    window->simulate_mouse_up({450, 5});
    t.run_until_parked();
    EXPECT_FALSE(read().dragging_side_divider);
    // If the drag were still on, this move would bring the share to about 0.5; it has to stay at
    // the 0.15 of the last step.
    window->simulate_mouse_move({450, y});
    t.run_until_parked();
    EXPECT_NEAR(read().side_panel_fraction, 0.15, 1e-4);
}

// The header's buttons are the kit's: a click on the play button shows the
// preview; the sidebar toggle goes once the sidebar is shown.
TEST_F(AppViewTest, HeaderButtonsDispatchTheirActions) {
    auto centre = [&](const char* id) {
        auto b = window->bounds_of(id);
        EXPECT_TRUE(b) << id;
        // A missing element is reported above, and the default point keeps the empty optional from
        // being read.
        return b ? platform::Point{b->origin.x + b->size.width / 2, b->origin.y + b->size.height / 2} : platform::Point{};
    };
    EXPECT_TRUE(window->bounds_of("preview-popout"));
    window->simulate_click(centre("preview-toggle"));
    t.run_until_parked();
    EXPECT_TRUE(read().show_preview);
    EXPECT_TRUE(window->bounds_of("preview-pane"));
    window->simulate_click(centre("titlebar-sidebar-toggle"));
    t.run_until_parked();
    EXPECT_TRUE(read().show_sidebar);
    EXPECT_FALSE(window->bounds_of("titlebar-sidebar-toggle"));
    // The buttons lie in the header, so this checks that clicks on them are not also taken as a
    // double click on the header.
    EXPECT_EQ(host.maximize_toggles, 0);
}

}  // namespace

}  // namespace app_view_test
