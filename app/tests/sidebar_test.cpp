// The notes sidebar on the headless backend: HOME in a temporary folder, the
// deterministic executor and a headless window over the sidebar alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "component/init.hpp"
#include "component/theme/theme.hpp"
#include "file_tree/file_tree.hpp"
#include "notes_index/note_record.hpp"
#include "org_core/settings.hpp"
#include "paths/paths.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"
#include "platform/scene.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"
#include "sidebar/collapsible_section.hpp"
#include "sidebar/ellipsis_text.hpp"
#include "sidebar/folder_rows.hpp"
#include "sidebar/sidebar.hpp"
#include "sidebar/sidebar_fit.hpp"
#include "sidebar/sidebar_rows.hpp"
#include "globals/app_globals.hpp"
#include "kit/kit_init.hpp"
#include "test_support/temp_home.hpp"

namespace sidebar_test {

namespace {

using quorvel::FileEntry;
using quorvel::Path;
using quorvel::Sidebar;
using quorvel::SortMode;

class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override {
        component::init(t.app);
        // The flags and timers are what these tests read; the drawn motion
        // would ask for frames without end under the stopped clock.
        t.app.set_reduced_motion(true);
        notes = home.path() / "notes";
        write("notes/top.org", "#+FILETAGS: :work:\n* Top :head:\nTop body\n", 3000);
        write("notes/zeta.org", "#+FILETAGS: :home:\n* Zeta\nhidden needle inside\n", 1000);
        write("notes/sub/deep/inner.org", "#+FILETAGS: :work:\n* Inner\n", 2000);
        write("notes/sub/readme.md", "# Read me\n", 2000);
        write("other/far.org", "* Far\n", 500);
        settings_json(false);
    }
    void TearDown() override {
        window.reset();
        sidebar.reset();
    }

    Path write(const std::string& rel, std::string_view text, std::int64_t mtime = 1000) {
        Path p = home.write(rel, text);
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        return p;
    }
    void settings_json(bool animations) {
        home.write_config("settings.json", "{\n  \"default_save_directory\": \"" + notes.string() +
                                               "\",\n  \"animations\": " + (animations ? "true" : "false") + "\n}");
        settings::AppSettings s = settings::AppSettings::load();
        t.app.set_global(quorvel::SettingsGlobal{s});
    }
    void state_json(const std::string& body) { home.write_config("state.json", body); }
    std::string favourites_state(const std::vector<Path>& folders) {
        std::string list;
        for (const Path& f : folders) list += (list.empty() ? "\"" : ", \"") + f.string() + "\"";
        return "{\n  \"favorite_folders\": [" + list + "]\n}";
    }

    void open() {
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                if (!sidebar || hidden) return platform::AnyElement(platform::div());
                return platform::AnyElement(platform::div().size_full().child(platform::view(*sidebar)));
            },
            platform::WindowOptions{.size = {700, 600}});
        sidebar = t.app.new_entity<Sidebar>([&](Sidebar::Cx& cx) { return Sidebar::make(*window, cx); });
        draw();
    }
    void draw() {
        t.run_until_parked();
        window->draw();
        t.run_until_parked();
    }
    template <class F>
    auto with(F f) {
        return sidebar->update(t.app, [&](Sidebar& s, Sidebar::Cx& cx) { return f(s, cx); });
    }
    const Sidebar& s() { return sidebar->read(t.app); }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const FileEntry& e : s().visible_entries) out.push_back(e.name);
        return out;
    }
    std::size_t id_of(const std::string& name) {
        for (const FileEntry& e : s().right_entries)
            if (e.name == name) return e.id;
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }
    std::optional<std::string> selected_name() {
        for (const FileEntry& e : s().right_entries)
            if (s().selected_id && e.id == *s().selected_id) return e.name;
        return std::nullopt;
    }
    std::string state_file() { return test_support::TempHome::read(home.config_dir() / "state.json").value_or(""); }

    test_support::TempHome home;
    platform::TestApp t;
    Path notes;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<Sidebar>> sidebar;
    bool hidden = false;  // the window draws no sidebar
};

// In a narrow window the sidebar leaves the editor a usable width: the
// favourites pane gives way first, then the folder pane, and the favourites
// pane goes when both no longer fit; the pane beside the editor gives way too.
TEST(SidebarFit, PanelsGiveWayToTheEditor) {
    struct Case {
        float window, left, right;
        quorvel::SidebarFit fit;
    };
    const float e = quorvel::min_editor_width;
    for (const Case& c : std::vector<Case>{
             {1200, 160, 240, {160, 240, true}},                  // room to spare
             {e + 401, 160, 240, {160, 240, true}},               // just fits
             {e + 361, 160, 240, {120, 240, true}},               // the favourites pane narrows first
             {e + 301, 160, 240, {120, 180, true}},               // then the folder pane
             {e + 281, 160, 240, {120, 160, true}},               // both at their least
             {380, 160, 240, {0, 380 - e, false}},                // the folder pane alone
             {e - 10, 160, 240, {0, 0, false}},                   // nothing but the editor
             {1200, 60, 240, {120, 240, true}},                   // a stored width below the least
         }) {
        const quorvel::SidebarFit fit = quorvel::fit_sidebar(c.window, c.left, c.right);
        EXPECT_EQ(fit.left, c.fit.left) << c.window;
        EXPECT_EQ(fit.right, c.fit.right) << c.window;
        EXPECT_EQ(fit.left_shown, c.fit.left_shown) << c.window;
        EXPECT_LE(fit.total(), std::max(0.0f, c.window - e)) << c.window;
    }
    // The side pane: its share, less what the editor keeps; a sliver goes.
    EXPECT_EQ(quorvel::side_panel_width(900, 0.33f), 0.33f * 900);
    EXPECT_EQ(quorvel::side_panel_width(e + 1 + 150, 0.9f), 150);
    EXPECT_EQ(quorvel::side_panel_width(e + 1 + 100, 0.5f), 0);
    EXPECT_EQ(quorvel::side_panel_width(100, 0.5f), 0);
}

TEST_F(SidebarTest, SortModeFromTheStateFile) {
    struct Case {
        std::optional<std::string> stored;
        SortMode mode;
    } cases[] = {{std::nullopt, SortMode::DateModified}, {"alphabetical", SortMode::Alphabetical}, {"by-size", SortMode::DateModified}};
    for (const Case& c : cases) {
        state_json(c.stored ? "{\n  \"sort_mode\": \"" + *c.stored + "\"\n}" : "{}");
        open();
        EXPECT_EQ(s().sort_mode, c.mode) << c.stored.value_or("none");
        window.reset();
        sidebar.reset();
    }
    EXPECT_EQ(quorvel::sort_mode_label(SortMode::DateModified), "Sort by Date Modified");
}

TEST_F(SidebarTest, SortModeStoredOnlyWhenItChanges) {
    state_json(favourites_state({notes}));
    open();
    std::string before = state_file();
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.set_sort_mode(SortMode::DateModified, cx); });
    EXPECT_EQ(state_file(), before);
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "top.org", "zeta.org"}));
    std::size_t top = id_of("top.org");
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.set_sort_mode(SortMode::Alphabetical, cx); });
    EXPECT_NE(state_file().find("\"sort_mode\": \"alphabetical\""), std::string::npos);
    EXPECT_EQ(id_of("top.org"), top);
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.set_sort_mode(SortMode::DateModified, cx); });
    EXPECT_NE(state_file().find("\"sort_mode\": \"date_modified\""), std::string::npos);
}

TEST_F(SidebarTest, RefreshKeepsOpenFoldersAndFindsTheActiveRowAgain) {
    state_json(favourites_state({notes}));
    open();
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(notes / "sub" / "deep" / "inner.org", cx); });
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org", "readme.md", "top.org", "zeta.org"}));
    EXPECT_EQ(selected_name(), "inner.org");
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx); });
    // The folder is read on the pool: the rows shown stay until it is done.
    EXPECT_TRUE(s().loading);
    EXPECT_EQ(rows().size(), 6u);
    t.run_until_parked();
    EXPECT_FALSE(s().loading);
    // The folders open before stay open (their rows' ids are new).
    EXPECT_EQ(s().expanded.size(), 2u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org", "readme.md", "top.org", "zeta.org"}));
    EXPECT_EQ(selected_name(), "inner.org");
    // A folder closed by hand stays closed through the next reading.
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sb.right_entries.front().id, cx); });
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx); });
    t.run_until_parked();
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "top.org", "zeta.org"}));
    EXPECT_EQ(selected_name(), "inner.org");  // a row of the tree, though hidden
}

// A sidebar not yet drawn reads nothing (the start-up's cores go to the notes
// index); what was asked of it until then is done at its first draw.
TEST_F(SidebarTest, NothingIsReadBeforeTheFirstDraw) {
    state_json(favourites_state({notes}));
    hidden = true;
    open();
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(notes / "sub" / "deep" / "inner.org", cx); });
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx, true); });
    t.run_until_parked();
    EXPECT_FALSE(s().loading);
    EXPECT_TRUE(s().right_entries.empty());
    EXPECT_TRUE(s().tags.empty());
    hidden = false;
    window->refresh();
    draw();
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org", "readme.md", "top.org", "zeta.org"}));
    EXPECT_EQ(selected_name(), "inner.org");
    EXPECT_FALSE(s().tags.empty());
}

// Rows are sorted by what they show: a note's title, else its file name.
TEST_F(SidebarTest, SortByNameFollowsTheShownTitles) {
    write("notes/a.org", "#+title: Zebra crossing\n* A\n");
    write("notes/z.org", "#+title: apple pie\n* Z\n");
    write("notes/m.org", "* No title\n");
    write("notes/b.org", "#+TITLE: ZEBRA\n");
    state_json("{\n  \"sort_mode\": \"alphabetical\"\n}");
    open();
    std::vector<std::string> shown;
    for (const FileEntry& e : s().visible_entries)
        if (e.depth == 0 && !e.is_dir) shown.push_back(quorvel::shown_name(e));
    EXPECT_EQ(shown, (std::vector<std::string>{"apple pie", "m.org", "top.org", "ZEBRA", "Zebra crossing", "zeta.org"}));
}

// The index's records stand in for the files they are still true of; a note
// written since is read.
TEST_F(SidebarTest, ListingsTakeUnchangedNotesFromTheIndex) {
    open();
    auto records = std::make_shared<quorvel::NoteRecords>();
    auto record_of = [&](const Path& path, std::string title) {
        auto r = std::make_shared<quorvel::NoteRecord>();
        r->listed = path.native();
        r->stamp = *quorvel::stamp_of(path);
        r->scanned.node.path = std::filesystem::canonical(path);
        r->title = std::move(title);
        r->summary = "kept summary";
        r->tags = {"kept"};
        (*records)[r->listed] = r;
        return r;
    };
    record_of(notes / "top.org", "Kept title");
    auto stale = record_of(notes / "zeta.org", "Old title");
    write("notes/zeta.org", "#+title: New title\n", 4000);
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_notes(records, cx); });
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx); });
    t.run_until_parked();
    std::map<std::string, std::string> titles, summaries;
    for (const FileEntry& e : s().right_entries) {
        titles[e.name] = quorvel::shown_name(e);
        summaries[e.name] = e.summary.value_or("");
    }
    EXPECT_EQ(titles["top.org"], "Kept title");
    EXPECT_EQ(summaries["top.org"], "kept summary");
    EXPECT_EQ(titles["zeta.org"], "New title");
    std::set<std::string> tags;
    for (const auto& tag : s().tags) tags.insert(tag.name);
    EXPECT_TRUE(tags.count("kept"));
    EXPECT_FALSE(tags.count("home"));  // zeta.org lost its file tag when written
    EXPECT_TRUE(tags.count("work"));   // inner.org, unknown to the records, was read
}

// The open note's row: shown again when the sidebar is, never a stale one.
TEST_F(SidebarTest, RevealOpensTheFoldersAboveTheOpenNoteAndNoRowStaysStale) {
    open();
    const Path inner = notes / "sub" / "deep" / "inner.org";
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(inner, cx); });
    for (std::size_t id : std::set<std::size_t>(s().expanded))
        with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(id, cx); });
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "top.org", "zeta.org"}));
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx, true); });
    t.run_until_parked();
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org", "readme.md", "top.org", "zeta.org"}));
    EXPECT_EQ(selected_name(), "inner.org");

    // A note outside the shown folder: no row stays highlighted.
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(home.path() / "other" / "far.org", cx); });
    EXPECT_EQ(selected_name(), std::nullopt);

    // A row whose note another program deleted: nothing is opened, the row goes.
    std::vector<Path> opened;
    with([&](Sidebar& sb, Sidebar::Cx&) {
        sb.set_on_file_select([&](const Path& p, platform::Window&, platform::App&) { opened.push_back(p); });
    });
    std::filesystem::remove(notes / "zeta.org");
    FileEntry zeta;
    for (const FileEntry& e : s().visible_entries)
        if (e.name == "zeta.org") zeta = e;
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.select_row(zeta, *window, cx); });
    t.run_until_parked();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(selected_name(), std::nullopt);
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org", "readme.md", "top.org"}));
}

TEST_F(SidebarTest, ActiveFileInAnotherFavouriteOrInNone) {
    state_json(favourites_state({notes, home.path() / "other"}));
    open();
    EXPECT_EQ(s().right_root, notes);
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(home.path() / "other" / "far.org", cx); });
    t.run_until_parked();
    EXPECT_EQ(s().right_root, home.path() / "other");
    EXPECT_EQ(selected_name(), "far.org");
    Path outside = write("elsewhere/x.org", "x");
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(outside, cx); });
    EXPECT_EQ(s().right_root, home.path() / "other");
    EXPECT_EQ(rows(), (std::vector<std::string>{"far.org"}));
}

TEST_F(SidebarTest, NextVisibleFile) {
    state_json(favourites_state({notes}));
    open();
    // Rows: sub (closed), top.org, zeta.org.
    struct Case {
        Path path;
        std::optional<Path> next;
    } cases[] = {
        {notes / "top.org", notes / "zeta.org"},
        {notes / "zeta.org", notes / "top.org"},
        {notes / "sub", std::nullopt},                   // folders are never rows here
        {notes / "sub" / "readme.md", std::nullopt},     // hidden in a closed folder
    };
    for (const Case& c : cases) EXPECT_EQ(s().next_visible_file(c.path), c.next) << c.path;
    with([](Sidebar& sb, Sidebar::Cx& cx) {
        sb.filter_text_changed("zeta", cx);
    });
    EXPECT_EQ(s().next_visible_file(notes / "zeta.org"), std::nullopt);  // the only file row
}

// The rows by keys: taking the keys selects the open note's row; Down and Up
// stop at the ends; Enter opens a folder in place (the selection stays on it)
// and hands a note to the main view; Down in the filter field goes to the
// first row it leaves. With the filter field focused, Up and Down are not the rows'.
TEST_F(SidebarTest, RowsByKeys) {
    quorvel::rebind_kit_key_tables(t.app);
    open();
    std::vector<Path> opened;
    with([&](Sidebar& sb, Sidebar::Cx& cx) {
        sb.set_on_file_select([&](const Path& p, platform::Window&, platform::App&) { opened.push_back(p); });
        sb.set_active_file(notes / "zeta.org", cx);
    });
    draw();
    auto press = [&](const char* keys) {
        window->simulate_keystrokes(keys);
        draw();
    };
    ASSERT_TRUE(with([&](Sidebar& sb, Sidebar::Cx& cx) { return sb.take_keys(*window, cx); }));
    draw();
    EXPECT_TRUE(s().list_has_keys(*window));
    EXPECT_EQ(selected_name(), "zeta.org");
    const std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    press("down down down down");
    EXPECT_EQ(selected_name(), shown.back()) << "Down stops at the last row";
    press("up up up up");
    EXPECT_EQ(selected_name(), shown.front()) << "Up stops at the first";
    ASSERT_EQ(shown.front(), "sub");
    press("enter");
    EXPECT_TRUE(s().expanded.count(id_of("sub"))) << "Enter opens the folder";
    EXPECT_EQ(selected_name(), "sub");
    EXPECT_GT(rows().size(), shown.size());
    EXPECT_TRUE(opened.empty());
    // Down to the first note below and open it.
    auto on_folder = [&] {
        for (const FileEntry& e : s().visible_entries)
            if (s().selected_id && e.id == *s().selected_id) return e.is_dir;
        return false;
    };
    for (int i = 0; i < 8 && on_folder(); ++i) press("down");
    const std::string note = selected_name().value_or("");
    press("space");
    ASSERT_EQ(opened.size(), 1u) << note;
    EXPECT_EQ(opened.back().filename().string(), note);

    // The filter: its field's keys stay the field's; Down goes into its rows.
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.filter_text_changed("zeta", cx); });
    window->focus(s().filter_input->read(t.app).focus_handle);
    draw();
    const auto before = s().selected_id;
    press("up");
    EXPECT_EQ(s().selected_id, before) << "Up in the filter field moves no row";
    press("down");
    EXPECT_TRUE(s().list_has_keys(*window));
    EXPECT_EQ(selected_name(), "zeta.org");
}

TEST(SidebarDivider, DragWidths) {
    struct Case {
        float left, right, dx;
        std::optional<float> left_after;
    } cases[] = {
        {160, 240, +100, std::nullopt},  // already at its most: 400 − 240
        {160, 240, -20, 140},
        {160, 240, -100, 120},
        {280, 280, +200, 320},           // widened to 561: up to 560 − 240
        {160, 240, -0.5f, std::nullopt}, // under 1 px
        {100, 200, +50, 120},            // too narrow for both minimums: the left keeps 120
    };
    for (const Case& c : cases) {
        auto w = quorvel::divider_drag_widths(c.left, 0, c.dx, c.left, c.right);
        if (!c.left_after) {
            EXPECT_FALSE(w) << c.left << " " << c.dx;
            continue;
        }
        ASSERT_TRUE(w) << c.left << " " << c.dx;
        EXPECT_EQ(w->first, *c.left_after);
        EXPECT_EQ(w->first + w->second, c.left + c.right);
    }
}

TEST_F(SidebarTest, DividerDragThroughTheEntity) {
    open();
    with([](Sidebar& sb, Sidebar::Cx& cx) {
        sb.start_divider_drag(300, cx);
        sb.drag_divider(250, cx);
    });
    EXPECT_EQ(s().left_width, 120);
    EXPECT_EQ(s().right_width, 280);
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.end_divider_drag(cx); sb.drag_divider(400, cx); });
    EXPECT_EQ(s().left_width, 120);
}

TEST(SidebarRows, IconsHeightsAndBars) {
    auto entry = [](const char* name, bool dir) {
        FileEntry e;
        e.path = Path("/n") / name;
        e.name = name;
        e.is_dir = dir;
        return e;
    };
    EXPECT_EQ(quorvel::row_icon(entry("photo.JPG", false), false), "icons/file.svg");
    EXPECT_EQ(quorvel::row_icon(entry("photo.jpeg", false), false), "icons/image.svg");
    EXPECT_EQ(quorvel::row_icon(entry("d", true), true), "icons/folder-open.svg");
    EXPECT_EQ(quorvel::row_icon(entry("d", true), false), "icons/folder.svg");
    FileEntry with_summary = entry("a.org", false), without = entry("b.org", false);
    with_summary.summary = "text";
    EXPECT_EQ(quorvel::row_height(with_summary), quorvel::row_height(without));
    EXPECT_GT(quorvel::row_height(without), quorvel::row_height(entry("c.md", false)));

    theme::ThemeColor colors;
    colors.list_active_background = platform::Hsla{0.5f, 0.2f, 0.8f, 1};
    EXPECT_EQ(quorvel::row_bar_color(true, true, colors), quorvel::accent_color());
    EXPECT_EQ(quorvel::row_bar_color(true, false, colors), colors.list_active_background);
    EXPECT_EQ(quorvel::row_bar_color(false, true, colors).a, 0);
}

TEST_F(SidebarTest, WindowActivityIsFollowed) {
    open();
    window->deactivate();
    EXPECT_FALSE(s().window_active);
    window->activate();
    EXPECT_TRUE(s().window_active);
}

TEST_F(SidebarTest, FolderTogglesWithAndWithoutAnimations) {
    state_json(favourites_state({notes}));
    open();
    std::size_t sub = id_of("sub");
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    EXPECT_EQ(rows().size(), 5u);
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    EXPECT_EQ(rows().size(), 3u);

    settings_json(true);
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    EXPECT_TRUE(s().expanding.count(sub));
    EXPECT_EQ(rows().size(), 5u);
    t.advance_clock(std::chrono::milliseconds(250));
    t.run_until_parked();
    EXPECT_FALSE(s().expanding.count(sub));
    // Closing: the rows stay while they slide out; a second click meanwhile
    // closes it again and it ends closed.
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    EXPECT_TRUE(s().collapsing.count(sub));
    EXPECT_EQ(rows().size(), 5u);
    t.advance_clock(std::chrono::milliseconds(100));
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    t.advance_clock(std::chrono::milliseconds(150));
    t.run_until_parked();
    EXPECT_FALSE(s().expanded.count(sub));
    EXPECT_EQ(rows().size(), 3u);
    t.advance_clock(std::chrono::milliseconds(250));
    t.run_until_parked();
    EXPECT_EQ(rows().size(), 3u);
    draw();
}

TEST(SidebarRows, SlideAndStagger) {
    struct Case {
        std::size_t index, count;
        bool showing;
        float t, v;
    } cases[] = {
        {0, 8, true, 0.0f, 0.0f}, {0, 8, true, 0.5f, 0.5f}, {1, 8, true, 0.12f, 0.0f}, {5, 8, true, 0.6f, 0.0f},
        {7, 8, true, 0.8f, 0.5f}, {7, 8, true, 1.0f, 1.0f}, {7, 8, false, 0.5f, 0.5f}, {0, 8, false, 0.6f, 1.0f},
        {0, 8, false, 1.0f, 0.0f}, {3, 2, false, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(quorvel::stagger_visibility(c.index, c.count, c.showing, c.t), c.v, 1e-5)
            << c.index << "/" << c.count << " " << c.showing << " " << c.t;

    auto e = [](std::size_t id, std::size_t depth, bool dir, const char* name) {
        FileEntry f;
        f.id = id;
        f.depth = depth;
        f.is_dir = dir;
        f.name = name;
        f.path = Path("/n") / name;
        return f;
    };
    std::vector<FileEntry> visible{e(1, 0, true, "a"), e(2, 1, false, "x.org"), e(3, 1, false, "y.md"),
                                   e(4, 0, false, "z.org")};
    auto slide = quorvel::row_slide(visible, 2, {1}, {});
    ASSERT_TRUE(slide);
    EXPECT_TRUE(slide->sliding_in);
    EXPECT_EQ(slide->index, 1u);
    EXPECT_EQ(slide->count, 2u);
    EXPECT_FALSE(quorvel::row_slide(visible, 2, {}, {}));
    EXPECT_FALSE(quorvel::row_slide(visible, 3, {1}, {}));  // top level
    EXPECT_EQ(quorvel::slide_height(visible[1]), 80);
    EXPECT_EQ(quorvel::slide_height(visible[2]), 40);
}

TEST(SidebarRows, MenuItemsFollowTheCallbacksSet) {
    auto labels = [](bool a, bool b, bool c, bool d) {
        std::string out;
        for (const auto& item : quorvel::row_menu_items(a, b, c, d)) out += (item.label.empty() ? "-" : std::string(item.label)) + ";";
        return out;
    };
    EXPECT_EQ(labels(true, true, true, true), "New File;New Folder;Rename;-;Add to Favorites;Delete;");
    EXPECT_EQ(labels(false, false, false, false), "-;Add to Favorites;");
    EXPECT_EQ(labels(true, false, false, true), "New File;-;Add to Favorites;Delete;");
    FileEntry top;
    top.path = "/n/top.org";
    EXPECT_EQ(quorvel::row_menu_target(top), Path("/n"));
}

TEST_F(SidebarTest, MovesNeverReplaceAndTheOpenDocumentFollows) {
    state_json(favourites_state({notes}));
    open();
    std::vector<std::pair<Path, Path>> moved;
    with([&](Sidebar& sb, Sidebar::Cx&) {
        sb.set_on_entry_moved([&](const Path& from, const Path& to, platform::Window&, platform::App&) { moved.push_back({from, to}); });
    });
    auto move = [&](const Path& path, const Path& folder) {
        with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.move_entry_to_folder(path, folder, *window, cx); });
        t.run_until_parked();
    };
    move(notes / "sub", notes / "sub");                 // into itself
    move(notes / "sub", notes / "sub" / "deep");        // into its own subtree
    write("notes/sub/top.org", "other");
    move(notes / "top.org", notes / "sub");             // a name clash
    EXPECT_EQ(test_support::TempHome::read(notes / "sub" / "top.org"), "other");
    EXPECT_TRUE(std::filesystem::exists(notes / "top.org"));
    EXPECT_TRUE(std::filesystem::exists(notes / "sub" / "deep"));
    EXPECT_TRUE(moved.empty());

    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sb.right_entries.front().id, cx); });
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.set_active_file(notes / "zeta.org", cx); });
    move(notes / "zeta.org", notes / "sub" / "deep");
    EXPECT_TRUE(std::filesystem::exists(notes / "sub" / "deep" / "zeta.org"));
    // The folder opened by hand stays open after the move.
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "readme.md", "top.org", "top.org"}));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].second, std::filesystem::canonical(notes / "sub" / "deep" / "zeta.org"));
    // A folder holding the open document.
    move(notes / "sub" / "deep", notes);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].second, std::filesystem::canonical(notes / "deep" / "zeta.org"));
    EXPECT_EQ(selected_name(), "zeta.org");
}

TEST(SidebarSections, AnimateSectionItems) {
    struct Case {
        std::size_t k, total;
        bool closing;
        float p, v;
    } cases[] = {
        {0, 8, false, 0.01f, 0.01f}, {5, 8, false, 0.6f, 0.0f}, {7, 8, false, 0.6f, 0.0f}, {6, 8, false, 1.0f, 1.0f},
        {7, 8, true, 0.3f, 0.7f},    {0, 8, true, 0.3f, 1.0f},  {0, 0, false, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(quorvel::section_item_visibility(c.k, c.total, c.closing, c.p), c.v, 1e-5) << c.k << " " << c.closing;
    auto items = [](int n) {
        std::vector<platform::AnyElement> out;
        for (int i = 0; i < n; ++i) out.emplace_back(platform::div());
        return out;
    };
    EXPECT_TRUE(quorvel::animate_section_items(items(3), 3, 0, false, false, true, "x").empty());
    EXPECT_EQ(quorvel::animate_section_items(items(3), 3, 0, true, false, false, "x").size(), 3u);
    EXPECT_EQ(quorvel::animate_section_items(items(3), 5, 2, false, true, true, "x").size(), 3u);
}

TEST_F(SidebarTest, FavouritesSectionWrapsFilesAfterFolders) {
    Path a = home.path() / "fa", b = home.path() / "fb";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    state_json("{\n  \"favorite_folders\": [\"" + a.string() + "\", \"" + b.string() + "\"],\n  \"favorite_files\": [\"" +
               (notes / "top.org").string() + "\", \"" + (notes / "zeta.org").string() + "\", \"" +
               (home.path() / "other" / "far.org").string() + "\"]\n}");
    settings_json(true);
    open();
    // Open: folders at positions 0–1, files at 2–4 (ids 2k).
    EXPECT_TRUE(window->bounds_of(platform::ElementId("fav-slide", 2)));
    EXPECT_TRUE(window->bounds_of(platform::ElementId("fav-file-slide", 4)));
    EXPECT_TRUE(window->bounds_of(platform::ElementId("fav-file-slide", 8)));
    EXPECT_FALSE(window->bounds_of(platform::ElementId("fav-file-slide", 0)));
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_favorites_section(cx); });
    draw();
    EXPECT_TRUE(window->bounds_of(platform::ElementId("fav-file-slide", 5)));  // closing: 2k + 1
    t.advance_clock(std::chrono::milliseconds(250));
    draw();
    EXPECT_FALSE(s().favorites_expanded);
    EXPECT_FALSE(window->bounds_of(platform::ElementId("fav-file-slide", 5)));
}

// A favourite dragged by the mouse onto another takes its place; the chip
// under the pointer is as wide as its name, not the window.
TEST_F(SidebarTest, AFavouriteDraggedOntoAnotherMovesThere) {
    std::filesystem::create_directories(notes / "sub");
    state_json(favourites_state({notes, notes / "sub"}));
    open();
    auto from = window->bounds_of(platform::ElementId("fav", 1));
    auto to = window->bounds_of(platform::ElementId("fav", 0));
    ASSERT_TRUE(from && to);
    window->simulate_mouse_move(from->center());
    window->simulate_mouse_down(from->center());
    for (int step = 1; step <= 4; ++step)
        window->simulate_mouse_move({from->center().x, from->center().y + (to->center().y - from->center().y) * step / 4},
                                    platform::MouseButton::left);
    auto chip = window->bounds_of("drag-favorite");
    ASSERT_TRUE(chip);
    EXPECT_LT(chip->size.width, 120);
    window->simulate_mouse_up(to->center());
    draw();
    EXPECT_EQ(s().favorite_folders, (std::vector<Path>{notes / "sub", notes}));
    // Stored in the new order.
    const std::string stored = state_file();
    auto at = [&](const Path& p) { return stored.find("\"" + p.string() + "\""); };
    ASSERT_NE(at(notes), std::string::npos) << stored;
    EXPECT_LT(at(notes / "sub"), at(notes)) << stored;
    EXPECT_FALSE(window->bounds_of("drag-favorite"));
}

TEST_F(SidebarTest, NotesFolderShownAtStartWithoutFavourites) {
    // The default folder is written "~/Documents/", with a trailing slash.
    home.write_config("settings.json", "{\n  \"default_save_directory\": \"" + notes.string() + "/\"\n}");
    t.app.set_global(quorvel::SettingsGlobal{settings::AppSettings::load()});
    state_json("{}");
    open();
    EXPECT_EQ(s().root_dir, notes);
    EXPECT_EQ(s().right_root, notes);
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "top.org", "zeta.org"}));

    // A new notes folder replaces the one shown.
    auto settings = t.app.global<quorvel::SettingsGlobal>().settings;
    settings.default_save_directory = (home.path() / "other").string() + "/";
    t.app.set_global(quorvel::SettingsGlobal{settings});
    draw();
    EXPECT_EQ(s().right_root, home.path() / "other");
    EXPECT_EQ(rows(), (std::vector<std::string>{"far.org"}));
}

// A long folder scrolled down: another folder or another filter starts at the
// top, the same folder read again stays where it was.
TEST_F(SidebarTest, AnotherFolderOrFilterStartsAtTheTop) {
    for (int i = 0; i < 60; ++i) write("notes/n" + std::to_string(100 + i) + ".org", "* Note\n", 1000 + i);
    state_json(favourites_state({notes, home.path() / "other"}));
    open();
    auto scrolled_down = [&] {
        window->simulate_scroll(window->bounds_of(platform::ElementId("rp-entry", 2))->center(),
                                platform::ScrollDelta{{0, -100000}});
        draw();
        return s().list_state.offset().y < -100;
    };
    const float top = 0;
    ASSERT_TRUE(scrolled_down());
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx); });
    draw();
    EXPECT_LT(s().list_state.offset().y, -100) << "the same folder read again";

    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.filter_text_changed("n1", cx); });
    draw();
    EXPECT_EQ(s().list_state.offset().y, top) << "a filter typed";
    ASSERT_TRUE(scrolled_down());
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.press_tag("work", cx); });
    draw();
    EXPECT_EQ(s().list_state.offset().y, top) << "a tag chosen";
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.clear_filter(cx); });
    draw();

    ASSERT_TRUE(scrolled_down());
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.select_favorite(home.path() / "other", cx); });
    draw();
    EXPECT_EQ(s().list_state.offset().y, top) << "another folder";
}

TEST_F(SidebarTest, FavouritesAddedOnceMovedAndRemoved) {
    state_json("{}");
    open();
    EXPECT_EQ(s().right_root, notes);  // the notes folder, with no favourite to show
    std::filesystem::create_directory_symlink(notes, home.path() / "link");
    with([&](Sidebar& sb, Sidebar::Cx& cx) {
        sb.add_to_favorites(notes, cx);
        sb.add_to_favorites(home.path() / "link", cx);
    });
    EXPECT_EQ(s().favorite_folders, std::vector<Path>{notes});
    EXPECT_NE(state_file().find(notes.string()), std::string::npos);
    with([&](Sidebar& sb, Sidebar::Cx& cx) {
        sb.add_to_favorites(home.path() / "A", cx);
        sb.add_to_favorites(home.path() / "B", cx);
        sb.favorite_folders = {home.path() / "A", home.path() / "B", home.path() / "C"};
        sb.move_favorite(0, 2, cx);
    });
    EXPECT_EQ(s().favorite_folders, (std::vector<Path>{home.path() / "B", home.path() / "C", home.path() / "A"}));
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.move_favorite(1, 1, cx); sb.move_favorite(0, 9, cx); });
    EXPECT_EQ(s().favorite_folders.front(), home.path() / "B");

    with([&](Sidebar& sb, Sidebar::Cx& cx) {
        sb.add_to_favorites(notes, cx);
        sb.select_favorite(notes, cx);
    });
    EXPECT_FALSE(rows().empty());
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.remove_from_favorites(home.path() / "link", cx); });
    EXPECT_FALSE(s().right_root);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(s().right_entries.empty());
}

TEST_F(SidebarTest, TagsAndFilterRules) {
    state_json(favourites_state({notes}));
    open();
    std::vector<std::string> names;
    for (const auto& t2 : s().tags) names.push_back(t2.name);
    EXPECT_EQ(names, (std::vector<std::string>{"head", "home", "work"}));
    auto press = [&](const std::string& tag) { with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.press_tag(tag, cx); }); };
    auto type = [&](const std::string& text) {
        with([&](Sidebar& sb, Sidebar::Cx& cx) {
            sb.filter_input->update(t.app, [&](Sidebar::FilterInput& in, Sidebar::FilterInput::Cx& icx) { in.set_value(text, icx); });
            sb.filter_text_changed(text, cx);
        });
        t.run_until_parked();  // the contents are searched on the pool
    };
    auto placeholder = [&] { return s().filter_placeholder(t.app); };

    press("work");
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org", "top.org"}));
    EXPECT_EQ(placeholder(), "");
    press("Work");  // the same tag, ASCII case ignored: the filter goes
    EXPECT_TRUE(s().filter_tags.empty());
    EXPECT_EQ(placeholder(), "Filter…");
    press("home");
    press("work");  // another tag takes the place of the first
    EXPECT_EQ(s().filter_tags, std::vector<std::string>{"work"});
    press("work");
    press("head");  // on a heading only: the list offers it, so it filters by it
    EXPECT_EQ(rows(), std::vector<std::string>{"top.org"});
    EXPECT_EQ(s().empty_filter_text(), std::nullopt);
    press("head");

    // A tag that leaves no row says so in the pane.
    press("home");
    type("top");
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(s().empty_filter_text(), "No notes with tag home");
    draw();
    EXPECT_TRUE(window->bounds_of("right-pane-empty"));
    type("");
    press("home");
    draw();
    EXPECT_FALSE(window->bounds_of("right-pane-empty"));

    // A match in the content alone shows the file, and folders open whatever the expansion.
    type("needle");
    EXPECT_EQ(rows(), std::vector<std::string>{"zeta.org"});
    type("INNER");
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "deep", "inner.org"}));
    type("");
    EXPECT_EQ(rows(), (std::vector<std::string>{"sub", "top.org", "zeta.org"}));

    // Backspace in the empty field takes the chip and brings the placeholder back.
    press("work");
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.filter_text_changed("", cx); });
    EXPECT_TRUE(s().filter_tags.empty());
    EXPECT_EQ(placeholder(), "Filter…");

    // Escape: first the text, then the tag.
    press("work");
    type("top");
    EXPECT_EQ(rows(), std::vector<std::string>{"top.org"});
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.filter_escape(cx); });
    EXPECT_EQ(s().filter_field_text(t.app), "");
    EXPECT_EQ(s().filter_tags, std::vector<std::string>{"work"});
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.filter_escape(cx); });
    EXPECT_TRUE(s().filter_tags.empty());
    EXPECT_EQ(placeholder(), "Filter…");

    // Clear-all drops both.
    press("home");
    type("zeta");
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.clear_filter(cx); });
    EXPECT_TRUE(s().filter_tags.empty());
    EXPECT_TRUE(s().filter_text.empty());
    EXPECT_EQ(rows().size(), 3u);
    draw();
}

TEST_F(SidebarTest, SectionHeaderPressedAgainWhileClosing) {
    settings_json(true);
    open();
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_tags_section(cx); });
    EXPECT_TRUE(s().tags_expanded && s().tags_animating);
    t.advance_clock(std::chrono::milliseconds(150));
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_tags_section(cx); });
    EXPECT_TRUE(s().tags_expanded);  // still closing, not reopened
    t.advance_clock(std::chrono::milliseconds(100));
    t.run_until_parked();
    EXPECT_FALSE(s().tags_expanded || s().tags_animating);
    t.advance_clock(std::chrono::milliseconds(200));
    t.run_until_parked();
    EXPECT_FALSE(s().tags_expanded);
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_tags_section(cx); });
    EXPECT_TRUE(s().tags_expanded && !s().tags_animating);
    settings_json(false);
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_tags_section(cx); });
    EXPECT_FALSE(s().tags_expanded);
}

TEST_F(SidebarTest, ContentMatchesArriveFromThePoolForTheTextTheyAreFor) {
    // A word on a keyword line is in the content, not in the summary.
    write("notes/quiet.org", "#+keywords: secretword\n* Quiet\n");
    state_json(favourites_state({notes}));
    open();
    auto type = [&](const std::string& text) {
        with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.filter_text_changed(text, cx); });
    };
    // A name match shows at once; a content match once the search is done.
    type("quiet");
    EXPECT_EQ(rows(), std::vector<std::string>{"quiet.org"});
    type("secretword");
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(s().searching);
    // A newer text before the search is done: only its own matches ever show.
    type("secretwords");
    t.run_until_parked();
    EXPECT_TRUE(rows().empty());
    type("SecretWord");
    t.run_until_parked();
    EXPECT_EQ(rows(), std::vector<std::string>{"quiet.org"});
    // A changed file is searched as it is now, after the folder was read again.
    write("notes/top.org", "#+keywords: secretword\n* Top\n", 4000);
    with([](Sidebar& sb, Sidebar::Cx& cx) { sb.refresh(cx); });
    t.run_until_parked();
    EXPECT_EQ(rows(), (std::vector<std::string>{"top.org", "quiet.org"}));
}

}  // namespace

namespace {

// Every icon the sidebar draws is one the application carries: the tags, the
// favourites, the folder rows and the toolbar (an icon without its file draws nothing).
TEST_F(SidebarTest, EveryDrawnIconIsCarried) {
    quorvel::register_app_icons(t.app);
    write("notes/sub/photo.png", "png");
    write("notes/ctx.org", "#+FILETAGS: :@home:\n* Context\n");
    state_json("{\n  \"favorite_folders\": [\"" + notes.string() + "\"],\n  \"favorite_files\": [\"" +
               (notes / "top.org").string() + "\"]\n}");
    open();
    const std::size_t sub = id_of("sub");
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    draw();
    std::set<std::string> drawn;
    for (const auto* svg : window->scene().all<platform::SvgPrimitive>())
        if (!svg->path.empty()) drawn.insert(svg->path);
    for (const char* icon : {"icons/tag.svg", "icons/tags.svg", "icons/folder.svg", "icons/image.svg", "icons/file.svg"})
        EXPECT_TRUE(drawn.count(icon)) << icon << " is not drawn";
    for (const std::string& path : drawn) EXPECT_TRUE(t.app.services().assets->load(path)) << path << " is not carried";
}

// A row sliding into or out of a folder takes in the list only the part of it
// that shows, so the rows below follow it without a gap.
TEST_F(SidebarTest, SlidingRowsTakeTheHeightTheyShow) {
    settings_json(true);
    t.app.set_reduced_motion(false);
    state_json(favourites_state({notes}));
    open();
    const std::size_t sub = id_of("sub"), readme = id_of("readme.md");
    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    // Rows: sub, deep, readme.md (sliding in), then the first top-level note.
    ASSERT_EQ(rows().at(2), "readme.md");
    auto y = [&](std::size_t position) { return window->bounds_of(platform::ElementId("rp-entry", position))->origin.y; };
    auto slot_end = [&](const char* direction) {
        auto b = window->bounds_of(platform::ElementId(direction, readme));
        return b ? b->bottom() : -1.0f;
    };
    auto follows = [&](const char* direction) {
        window->draw();
        const float top = y(0), below = y(3);
        EXPECT_NEAR(below, slot_end(direction), 0.01f);
        return below - top;
    };
    // The animation asks for frames while it runs: the clock moves by hand here.
    auto step = [&](int ms) {
        t.dispatcher->advance_clock(std::chrono::milliseconds(ms));
        t.dispatcher->run_until_parked();
    };
    std::vector<float> opening;
    for (int i = 0; i < 4; ++i) {
        opening.push_back(follows("rp-slide-in"));
        step(60);
    }
    for (std::size_t i = 1; i < opening.size(); ++i) EXPECT_GT(opening[i], opening[i - 1]) << i;
    step(100);
    window->draw();
    const float open_height = y(3) - y(0);
    EXPECT_GT(open_height, opening.back() - 0.01f);

    with([&](Sidebar& sb, Sidebar::Cx& cx) { sb.toggle_right_expanded(sub, cx); });
    step(100);
    const float closing = follows("rp-slide-out");
    EXPECT_LT(closing, open_height);
    step(200);
    window->draw();
    EXPECT_EQ(rows().size(), 3u);
}

// Long names end in "…" at a character boundary where the row is too narrow for them.
TEST_F(SidebarTest, LongNamesEndInAnEllipsis) {
    const std::string long_name = "ééé a very long note name that cannot fit in the folder pane at all " + std::string(60, 'x');
    ASSERT_TRUE(std::filesystem::exists(write("notes/" + long_name + ".org", "* Long\n")));
    state_json(favourites_state({notes}));
    open();
    std::optional<std::string> shown;
    for (const auto* run : window->scene().all<platform::GlyphRun>())
        if (run->text.starts_with("ééé")) shown = run->text;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->ends_with("\u2026")) << *shown;
    EXPECT_LT(shown->size(), long_name.size());
    EXPECT_TRUE(platform::unicode::is_valid_utf8(*shown));
    // Short names are whole.
    bool whole = false;
    for (const auto* run : window->scene().all<platform::GlyphRun>()) whole = whole || run->text == "top.org";
    EXPECT_TRUE(whole);
}

TEST(EllipsisCut, CharacterBoundaries) {
    // The fake text system gives every character the same advance.
    platform::TestApp t;
    platform::TextStyle style;
    style.font_size = 10;
    auto line = [&](const std::string& text) {
        return platform::TextLayout::shape(t.app.text_system(), text, platform::text_runs(text, style, {}), style.font(),
                                           style.font_size, style.line_height_px(), std::nullopt)
            .rows()
            .front()
            .line;
    };
    const platform::ShapedLine ascii = line("abcdefgh"), accented = line("ééééé");
    const float advance = ascii.x_for_index(1);
    ASSERT_GT(advance, 0);
    struct Case {
        const platform::ShapedLine* line;
        float width, ellipsis;
        std::size_t cut;
    };
    for (const Case& c : std::vector<Case>{
             {&ascii, 8 * advance, advance, 8},        // fits whole
             {&ascii, 5 * advance, advance, 4},        // four characters and the ellipsis
             {&ascii, 5.5f * advance, advance, 4},     // a half character more is not a character
             {&ascii, 0.5f * advance, advance, 0},     // not even the ellipsis
             {&accented, 3 * advance, advance, 4},     // two two-byte characters
             {&accented, 3.5f * advance, advance, 4},
         }) {
        EXPECT_EQ(quorvel::ellipsis_cut(*c.line, c.width, c.ellipsis), c.cut) << c.width / advance;
    }
}

}  // namespace

}  // namespace sidebar_test
